// Props made by their archetypes in a world with real collision: the
// prop data read from the type, hits, breaking and what it leaves, falling
// and stacking, the environmental cues, gates, item props and the counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <gmock/gmock.h>
#include <new>

#include "aPropSystem_PropSupport.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "game/PropSystem/aPropSystem_PropCounterSystem.h"
#include "support/kTestSupport_SeededRand.h"

using namespace proptest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace
{
using tItems = std::map<std::string, std::string>;

// The hit message carries its damage type as a signed 32-bit argument, so the mask looked up by
// name is cast here. A test that compares it with getDamageMask().toMask() casts it back to kMask
// first.
std::int32_t damage(const char* type)
{
    return static_cast<std::int32_t>(aDamageMask::fromName(kToken(type)).toMask());
}

// The cases share one route: make() writes the DDFs, starts the level, runs a frame and attaches
// the watcher; the case then acts on the prop and reads what was recorded through takeEvents(). A
// case that calls fresh() and then make() again has to set watcher to null in between, because
// watchProp() makes a new watcher only while the pointer is null.
class PropTest : public PropFixture
{
protected:
    // One prop "P" of the type at the position, the level started and one
    // frame run (the prop is then active); the watcher records its events.
    aProp* make(const tItems& replace, kVectorF3 at = kVectorF3(), const char* typeName = "aProp",
                const char* mask = "\"prop\"")
    {
        // Everything a broken prop can leave is the same plain kTestThing under a different DDF
        // name, so countOf() can tell crates, barrels and coins apart by that name alone.
        setDDFs({{"Prop", propDDF(replace, typeName, mask)},
                 {"Thing", objtest::ddfText("kTestThing")},
                 {"Crate", objtest::ddfText("kTestThing")},
                 {"Barrel", objtest::ddfText("kTestThing")},
                 {"SilverCoinSpawned", objtest::ddfText("kTestThing")},
                 {"GoldCoinSpawned", objtest::ddfText("kTestThing")},
                 {"GreenVeltriumSpawned", objtest::ddfText("kTestThing")},
                 {"Watcher", objtest::ddfText("tWatcher")}});
        // The prop's name shows up in the recorded events ("onHit P null"), and its record takes
        // id 1, so an attacker id of 1 would mean the prop itself.
        addRecord("Prop", "P", 1, at);
        // A null result means that the level did not start or that no prop was made. The cases
        // assert on the pointer and print initialiseError as the reason.
        if (startProps() != K_RESULT_SUCCEEDED)
            return nullptr;
        // This frame already ticks the prop, so a falling one has moved by one step before the
        // case sees it; the falling test works that step into its numbers.
        frame();
        aProp* p = prop("P");
        if (p)
            watchProp(*p);
        return p;
    }
    // Attaches the watcher to a prop, creating the watcher on first use. The type has to load
    // before an object can be made from it; if either step fails, the pointer stays null and the
    // prop goes unwatched.
    void watchProp(aProp& p)
    {
        if (!watcher && manager.loadArchetype(kToken("Watcher")))
            watcher = static_cast<tWatcher*>(
                manager.createGameObjectWithName(kToken("Watcher"), kTransform(), kToken("W")));
        if (watcher)
            watcher->watch(p);
        // Drops what was recorded while the level started and ran its first frame, so that a
        // case's first takeEvents() holds just what the case itself caused.
        takeEvents();
    }
    // Falling boxes (box()) named in order, placed 0.5, 2.5, 4.5 ... above a
    // floor, run until each has landed on the one below; empty when the
    // level does not start.
    std::vector<aProp*> settledStack(std::initializer_list<const char*> names);
    // The archetype's load error of the "Prop" type.
    std::string typeError(const tItems& replace)
    {
        // This overload hides the fixture's typeError(const char*) inside PropTest. It loads the
        // type without placing a prop, so a failure comes from reading the DDF and not from making
        // an object.
        setDDFs({{"Prop", propDDF(replace)}, {"Thing", objtest::ddfText("kTestThing")}});
        startProps();
        kGameObjectArchetype* type = manager.loadArchetype(kToken("Prop"));
        if (type)
            return "";
        // The manager keeps the text of the failed load; it is copied into a std::string here, and
        // the callers match part of it or compare it with "".
        return manager.getLoadArchetypeError().c_str();
    }
    // Returns a reference into the archetype held by the manager, so it may be used only as long
    // as that type stays loaded; calling fresh() ends that.
    const aPropArchetypeComponent& dataOf(const tItems& replace)
    {
        EXPECT_EQ(typeError(replace), "");
        auto* type = static_cast<aPropArchetype*>(manager.loadArchetype(kToken("Prop")));
        return type->getPropData();
    }
    // Sends the hit as a message, the way the prop receives one in the game. The default attacker
    // 99 is the id of no object in these cases, which is why such a hit is recorded as "onHit P
    // null". The result tells whether the prop handled the message: a prop that is not hit
    // sensitive answers false.
    bool hit(aProp& p, const char* type = "Blunt", std::int32_t attacker = 99)
    {
        return p.processMessage(
            kToken("message_hit"),
            objtest::args(attacker, damage(type), kVectorF3(1, 0, 0), 10.0f, kToken("BODY")));
    }

    // The last emittance change the test renderer saw ("setColour 3 r g b a"
    // or "restoreColour 3", without the model's number); "" for none.
    std::string lastEmittance() const
    {
        // Walks the log from the newest entry back and cuts the first match from the found text
        // on, which drops the model's number before it. The space after "setColour 3" keeps other
        // numbers beginning with 3 from matching; "restoreColour 3" has no arguments after it, so
        // a comparison with that exact text also proves that nothing follows.
        for (auto it = renderer.log.rbegin(); it != renderer.log.rend(); ++it)
            for (const char* what : {"setColour 3 ", "restoreColour 3"})
                if (const std::size_t at = it->find(what); at != std::string::npos)
                    return it->substr(at);
        return "";
    }

    // Not owned: the manager made the object. It stays null until watchProp() has run.
    tWatcher* watcher = nullptr;
};

// The breakable, whackable vase of most cases: two hit animations.
tItems vase(tItems more = {})
{
    // Breakable together with whackable makes hits count towards breaking, and the number of
    // animation names sets how many hits it takes: with "once" and "walk" the second hit breaks
    // it.
    tItems items = {{"breakable", "bool breakable = true;"},
                    {"whackable", "bool whackable = true;"},
                    {"animationNames", "string[] animationNames = {\"once\", \"walk\"};"}};
    // An entry of the argument replaces the default of the same name, so a case can give the vase
    // one animation or three; an empty text leaves the item out of the DDF altogether.
    for (const auto& [k, v] : more)
        items[k] = v;
    return items;
}

// ---------------------------------------------------------------------------
// Prop data

TEST_F(PropTest, TheTypeReadsItsDataAndDerivesItsPredicates)
{
    // whackable sets both flags without their own items; no collision needs
    // neither extents nor gravity; unbreakable needs no break mask.
    const aPropArchetypeComponent& data =
        dataOf({{"whackable", "bool whackable = true;"},
                {"whackablePlayer", ""},
                {"whackableNPC", ""},
                {"extents", ""},
                {"affectedByGravity", ""},
                {"breakWhenLandsOnMask", ""},
                {"explodable", "bool explodable = true;"},
                {"damageMask", "string[] damageMask = {\"Blunt\"};"},
                {"animationNames", "string[] animationNames = {\"a\", \"b\"};"},
                {"animationSoundCueNames", "string[] animationSoundCueNames = {\"\", \"B\", \"C\"};"},
                {"spawnName", "string spawnName = \"Barrel\";"},
                {"spawnList", "string[] spawnList = {\"Crate\", \"Thing\"};"}});
    EXPECT_TRUE(data.isWhackablePlayer());
    EXPECT_TRUE(data.isWhackableNPC());
    EXPECT_TRUE(data.isHitSensitive());
    // Whackable alone is not enough to break: without breakable the hits switch the prop instead,
    // which is why the switchable cue is loaded below and the breakable one is not.
    EXPECT_FALSE(data.breaksUnderHits());
    EXPECT_TRUE(data.isSwitchable());
    EXPECT_EQ(data.getCollisionBox(), nullptr);
    EXPECT_FALSE(data.isAffectedByGravity());
    // landsOnMask is not replaced in this case, so "Floor" comes from the default DDF. With a
    // break mask of zero nothing is added to it, unlike in the boxed case below.
    EXPECT_EQ(data.getLandsOnMask(), flattest::mask("Floor"));
    EXPECT_EQ(data.getBreakWhenLandsOnMask(), 0u);
    EXPECT_NE(data.getSwitchableCue(), nullptr);
    EXPECT_EQ(data.getBreakableCue(), nullptr);
    // Explodable widens the damage mask even without a box.
    EXPECT_EQ(data.getDamageMask().toMask(),
              static_cast<kMask>(damage("Blunt")) | static_cast<kMask>(damage("PlayerGenerated")));
    // The spawn name ends the list; the cue of "a" is empty, "C" has no
    // animation.
    ASSERT_EQ(data.getSpawnList().getCount(), 3);
    EXPECT_EQ(data.getSpawnList()[2], kToken("Barrel"));
    kToken cue;
    // Cue names pair with animation names by position: "a" with "", "b" with "B". An empty name
    // makes no entry and "C" has no partner, so three names leave one cue, and the lookup for "a"
    // reports false.
    EXPECT_FALSE(data.getAnimationSoundCueName(kToken("a"), cue));
    ASSERT_TRUE(data.getAnimationSoundCueName(kToken("b"), cue));
    EXPECT_EQ(cue, kToken("B"));
    EXPECT_EQ(data.getAnimationSoundCues().getCount(), 1);
}

TEST_F(PropTest, ABoxedBreakablePropTakesItsMasksAndFalls)
{
    const aPropArchetypeComponent& data =
        dataOf({{"breakable", "bool breakable = true;"},
                {"whackablePlayer", "bool whackablePlayer = true;"},
                {"hasCollision", "bool hasCollision = true;"},
                {"affectedByGravity", "bool affectedByGravity = true;"},
                {"landsOnMask", "string[] landsOnMask = {\"Floor\"};"},
                {"breakWhenLandsOnMask", "string[] breakWhenLandsOnMask = {\"Wall\"};"},
                {"spawnName", "string spawnName = \"Crate\";"},
                {"spawnList", "string[] spawnList = {\"Crate\", \"Thing\"};"}});
    ASSERT_NE(data.getCollisionBox(), nullptr);
    EXPECT_TRUE(data.isAffectedByGravity());
    // Being whackable by players alone is enough for hits to break the prop; it need not be
    // whackable by NPCs as well.
    EXPECT_TRUE(data.breaksUnderHits());
    // A breakable prop does not count as switchable even though it can be whacked, so the two cues
    // exclude each other here.
    EXPECT_FALSE(data.isSwitchable());
    EXPECT_NE(data.getBreakableCue(), nullptr);
    EXPECT_EQ(data.getBreakWhenLandsOnMask(), flattest::mask("Wall"));
    // The break mask is merged into the landing mask. A surface that breaks the prop therefore
    // also stops its fall, even when landsOnMask does not name it.
    EXPECT_EQ(data.getLandsOnMask(), flattest::mask("Floor") | flattest::mask("Wall"));
    // The box is of the type's own class and whackable by players only.
    const kMask box = data.getCollisionBox()->getColliderMask();
    EXPECT_EQ(box, flattest::mask("prop") | flattest::mask("PlayerWhackable"));
    // A spawn name already listed is not added twice.
    EXPECT_EQ(data.getSpawnList().getCount(), 2);
}

TEST_F(PropTest, AMissingItemOrElementFailsTheTypeWithItsText)
{
    // Each row changes one or two items of a DDF that otherwise loads, so the error can be traced
    // to them. Several items are required only by another one: extents and affectedByGravity by
    // hasCollision, breakWhenLandsOnMask by breakable, actionTriggersMask by non-default
    // actionBounds, and the cue files by being breakable or switchable.
    const struct
    {
        tItems items;
        const char* error;
    } cases[] = {
        {{{"animationNames", ""}}, "Could not get item: animationNames"},
        {{{"idleSoundCueName", ""}}, "Could not get item: idleSoundCueName"},
        {{{"breakable", ""}}, "Could not get item: breakable"},
        {{{"explodable", ""}}, "Could not get item: explodable"},
        {{{"whackableNPC", ""}}, "Could not get item: whackableNPC"},
        {{{"hasCollision", "bool hasCollision = true;"}, {"extents", ""}}, "Could not get item: extents"},
        {{{"hasCollision", "bool hasCollision = true;"}, {"affectedByGravity", ""}},
         "Could not get item: affectedByGravity"},
        {{{"damageMask", ""}}, "Could not get item: damageMask"},
        {{{"spawnList", ""}}, "Could not get item: spawnList"},
        {{{"landsOnMask", ""}}, "Could not get item: landsOnMask"},
        {{{"breakable", "bool breakable = true;"}, {"breakWhenLandsOnMask", ""}},
         "Could not get item: breakWhenLandsOnMask"},
        {{{"environmentalCueRadius", ""}}, "Could not get item: environmentalCueRadius"},
        {{{"propXMLFile", "string propXMLFile = \"\";"}}, "Failed to create the Prop Element."},
        {{{"propXMLFile", ""}}, "Could not get item: propXMLFile"},
        {{{"indicatorMeshName", "string indicatorMeshName = \"\";"}}, "Failed to create the Prop Element."},
        {{{"actionBounds", "vector actionBounds = (1, 1, 1);"}, {"actionTriggersMask", ""}},
         "Could not get item: actionTriggersMask"},
        {vase({{"breakableCueXmlFile", "string breakableCueXmlFile = \"\";"}}),
         "Breakable Cue Element could not be loaded"},
        {{{"whackablePlayer", "bool whackablePlayer = true;"},
          {"switchableCueXmlFile", "string switchableCueXmlFile = \"\";"}},
         "Switchable Cue Element could not be loaded"},
    };
    for (const auto& c : cases)
    {
        // Every row loads a type of the same name "Prop" with a different text, so each one needs
        // a world in which the previous text has not been loaded.
        fresh();
        EXPECT_THAT(typeError(c.items), HasSubstr(c.error)) << c.error;
    }
    // Items that are not needed may be missing.
    fresh();
    // The counterpart of the table: the same items may be absent when nothing in the type calls
    // for them, so the checks must depend on the other items and not simply demand everything.
    EXPECT_EQ(
        typeError({{"actionTriggersMask", ""}, {"switchableCueXmlFile", ""}, {"breakableCueXmlFile", ""}}),
        "");
}

// ---------------------------------------------------------------------------
// Hits and breaking

TEST_F(PropTest, ABreakablePropBreaksOnItsLastHitAnimationAndGoesAtItsEnd)
{
    aProp* p = make(vase());
    ASSERT_NE(p, nullptr) << initialiseError;
    aPropComponent& c = p->getPropComponent();
    // The model's renderer model comes once its assets have loaded.
    for (int i = 0; i < 30 && p->getModel()->getModelCount() == 0; ++i)
        frame();
    ASSERT_GT(p->getModel()->getModelCount(), 0u);
    ASSERT_TRUE(hit(*p));
    // The hit number picks the animation: the first hit plays "once", the second "walk". The last
    // name in the list is also the break animation, so the prop counts as broken from that hit on,
    // yet stays in the world until the animation ends.
    EXPECT_EQ(c.getCurrentAnimation(), kToken("once"));
    EXPECT_FALSE(c.isBroken());
    // No frame has run since the hit, so the timer still holds its full 0.3 s.
    EXPECT_FLOAT_EQ(c.getFlashTimer(), 0.3f);
    EXPECT_EQ(lastEmittance(), "setColour 3 1 1 0 1");
    ASSERT_TRUE(hit(*p, "Blunt", watcher->getID()));
    EXPECT_TRUE(c.isBroken());
    EXPECT_EQ(c.getCurrentAnimation(), kToken("walk"));
    // Broken: later hits are ignored.
    hit(*p);
    EXPECT_EQ(c.getHitCount(), 2);
    // Three hits were sent but two events came: a broken prop neither counts nor reports a hit.
    // The attacker 99 gives "null" and the watcher's id gives "W".
    EXPECT_THAT(takeEvents(), ElementsAre("onHit P null", "onHit P W"));
    EXPECT_FALSE(p->isDying());
    // Reports the end of the break animation by hand instead of waiting for the model to play it.
    // The end is announced before the destruction, as the order of the two events shows.
    c.onAnimationEnd(kToken("walk"));
    EXPECT_TRUE(p->isDying());
    EXPECT_THAT(takeEvents(), ElementsAre("onAnimationEnd P walk", "onDestroy P"));
    // A second break before the prop is gone adds nothing.
    c.destroySelf();
    EXPECT_TRUE(takeEvents().empty());
}

// The hit's flash (yellow for 0.3 s) ends on a prop that cannot glow too:
// the model's own emittance comes back and stays.
TEST_F(PropTest, AHitsFlashEndsAfterItsTimeOnAPropThatDoesNotGlow)
{
    aProp* p = make(vase());
    ASSERT_NE(p, nullptr) << initialiseError;
    // Glowing belongs to switchable props. The flash on this one has to run out on its own timer,
    // without relying on the glow to put the model's emittance back.
    ASSERT_FALSE(p->getPropComponent().getData()->isSwitchable());
    for (int i = 0; i < 30 && p->getModel()->getModelCount() == 0; ++i)
        frame();
    ASSERT_GT(p->getModel()->getModelCount(), 0u);
    ASSERT_TRUE(hit(*p));
    EXPECT_EQ(lastEmittance(), "setColour 3 1 1 0 1");
    // 0.2 s of the 0.3 s have passed, so the colour must still be yellow. The next frame of 0.15 s
    // brings the total to 0.35 s, past the end.
    frame(0.2f);
    EXPECT_EQ(lastEmittance(), "setColour 3 1 1 0 1") << "still within the flash";
    frame(0.15f);
    EXPECT_EQ(lastEmittance(), "restoreColour 3");
    // Another second shows that the restored emittance is not overwritten again once the timer has
    // run out.
    frame(1.0f);
    EXPECT_EQ(lastEmittance(), "restoreColour 3");
}

// A prop type without hit animations (the plain crate's) has no break clip
// whose end would take it away: its first hit breaks it there and then,
// leaving its spawn list and its share of the coins.
TEST_F(PropTest, WithoutHitAnimationsTheFirstHitBreaksThePropAtOnce)
{
    aProp* p = make(vase({{"animationNames", "string[] animationNames = {};"},
                          {"spawnList", "string[] spawnList = {\"Crate\"};"}}));
    ASSERT_NE(p, nullptr) << initialiseError;
    aPropComponent& c = p->getPropComponent();
    // Two counted props: a share of 50 coins, give or take one.
    struct tTwoProps final : aiPropCounter
    {
        std::int32_t getPropCount() const override { return 2; }
    } counter;
    // A counted prop is what makes a break pay coins; without a counter none are drawn. With a
    // count of 2 the share is 100 / 2 = 50.
    c.setPropCounter(&counter);
    // The whole break, coins included, happens inside the single hit below, so the coin types have
    // to be loaded beforehand: no frame runs in between that could load them.
    for (const char* coin : {"SilverCoinSpawned", "GoldCoinSpawned"})
        ASSERT_NE(manager.loadArchetype(kToken(coin)), nullptr);
    // A fixed seed makes the coin draws the same in each run.
    kSeededRand seeded(5);
    ASSERT_TRUE(hit(*p, "Blunt", watcher->getID()));
    EXPECT_TRUE(c.isBroken());
    // With no hit animation to play, the prop keeps its "Default" animation, and the destruction
    // follows within the same message.
    EXPECT_EQ(c.getCurrentAnimation(), kToken("Default"));
    EXPECT_TRUE(p->isDying());
    EXPECT_THAT(takeEvents(), ElementsAre("onHit P W", "onDestroy P"));
    EXPECT_EQ(countOf("Crate"), 1);
    const int coins = countOf("SilverCoinSpawned") + countOf("GoldCoinSpawned");
    // The draw is x = 50 + r - 0.5, between 49.5 and 50.5, rounded down with perhaps one coin
    // added: 49 at least and 51 at most. Silver and gold are summed because the kind of each coin
    // is drawn too.
    EXPECT_GE(coins, 49);
    EXPECT_LE(coins, 51);
    // Gone is gone: a later hit or animation end adds nothing.
    hit(*p);
    c.onAnimationEnd(kToken("Default"));
    // The end of an animation is still announced on a dying prop, but it brings no second
    // "onDestroy" and no second crate.
    EXPECT_THAT(takeEvents(), ElementsAre("onAnimationEnd P Default"));
    EXPECT_EQ(countOf("Crate"), 1);
}

// A hit names its attacker by id; -1 (a script's or a trap's hit, from no
// one) and an id of no object give no attacker: the prop never takes
// itself for the one that hit it.
TEST_F(PropTest, AHitFromNoOneNamesNoAttacker)
{
    // Three animations let all three hits be heard. With the usual two, the prop would be broken
    // after the second and would ignore the one from the watcher.
    aProp* p = make(vase({{"animationNames", "string[] animationNames = {\"once\", \"walk\", \"once\"};"}}));
    ASSERT_NE(p, nullptr) << initialiseError;
    for (const std::int32_t attacker : {-1, 4000, watcher->getID()})
        ASSERT_TRUE(hit(*p, "Blunt", attacker));
    EXPECT_THAT(takeEvents(), ElementsAre("onHit P null", "onHit P null", "onHit P W"));
}

TEST_F(PropTest, ASwitchablePropCyclesItsAnimations)
{
    aProp* p = make({{"whackablePlayer", "bool whackablePlayer = true;"},
                     {"animationNames", "string[] animationNames = {\"once\", \"walk\"};"}});
    ASSERT_NE(p, nullptr) << initialiseError;
    std::vector<std::string> played;
    for (int i = 0; i < 5; ++i)
    {
        hit(*p);
        played.push_back(p->getPropComponent().getCurrentAnimation().str());
    }
    // The animation index wraps round at the end of the list: five hits on two names give 0, 1, 0,
    // 1, 0. The prop is not breakable, so reaching the last name does not break it.
    EXPECT_THAT(played, ElementsAre("once", "walk", "once", "walk", "once"));
    EXPECT_FALSE(p->getPropComponent().isBroken());
    EXPECT_EQ(takeEvents().size(), 5u);
}

TEST_F(PropTest, OnlyTheTypesDamageTypesCountAndAnUnhittablePropHearsNoHits)
{
    aProp* p = make(vase());
    ASSERT_NE(p, nullptr) << initialiseError;
    // "Fire" is not among the type's damage types. Such a hit must leave no trace at all: no
    // count, no flash and no event.
    hit(*p, "Fire");
    EXPECT_EQ(p->getPropComponent().getHitCount(), 0);
    EXPECT_FLOAT_EQ(p->getPropComponent().getFlashTimer(), 0.0f);
    EXPECT_TRUE(takeEvents().empty());

    fresh();
    // The watcher belonged to the world before fresh(); make() creates a new one only if the
    // pointer is null.
    watcher = nullptr;
    aProp* plain = make({});
    ASSERT_NE(plain, nullptr) << initialiseError;
    // A prop that is neither breakable nor whackable does not handle the message, so the result is
    // false instead of a hit that is merely ignored.
    EXPECT_FALSE(hit(*plain));
    EXPECT_EQ(plain->getPropComponent().getHitCount(), 0);
}

TEST_F(PropTest, SpawningOnHitMakesEachEntryAndTheLastTwiceAndNothingAtTheEnd)
{
    aProp* p = make(vase({{"spawnOnHit", "bool spawnOnHit = true;"},
                          {"spawnList", "string[] spawnList = {\"Crate\", \"Barrel\"};"}}));
    ASSERT_NE(p, nullptr) << initialiseError;
    aPropCounterSystem counter;
    // A counter is set so that the missing coins at the end are due to spawnOnHit and not to the
    // lack of a counter.
    p->getPropComponent().setPropCounter(&counter);
    hit(*p);
    // Hit n makes entry n of the list: the first hit leaves the crate and no barrel yet.
    EXPECT_EQ(countOf("Crate"), 1);
    EXPECT_EQ(countOf("Barrel"), 0);
    hit(*p);
    // The second hit makes the barrel as its own entry and, being the breaking hit, makes the last
    // entry once more, hence two. The end of the animation then adds nothing, as the counts after
    // it show.
    EXPECT_EQ(countOf("Barrel"), 2);
    p->getPropComponent().onAnimationEnd(kToken("walk"));
    EXPECT_EQ(countOf("Crate"), 1);
    EXPECT_EQ(countOf("Barrel"), 2);
    EXPECT_EQ(countOf("SilverCoinSpawned") + countOf("GoldCoinSpawned"), 0);
}

TEST_F(PropTest, BreakingLeavesTheSpawnListWithoutRewardsAndNoCoinsWithoutACounter)
{
    // The reward names and the empty one lie between "Crate" and "Barrel", so finding one of both
    // proves that the walk through the list skips those entries and carries on to its end.
    aProp* p = make(vase({{"spawnList", "string[] spawnList = {\"Crate\", \"GoldCoinSpawned\", \"\", "
                                        "\"SilverCoinSpawned\", \"GreenVeltriumSpawned\", \"Barrel\"};"}}));
    ASSERT_NE(p, nullptr) << initialiseError;
    kSeededRand seeded(7);
    // destroySelf() works without any hit before it and spawns at once, so no animation end has to
    // be reported here.
    p->getPropComponent().destroySelf();
    EXPECT_EQ(countOf("Crate"), 1);
    EXPECT_EQ(countOf("Barrel"), 1);
    EXPECT_EQ(countOf("GoldCoinSpawned"), 0);
    EXPECT_EQ(countOf("SilverCoinSpawned"), 0);
    EXPECT_EQ(countOf("GreenVeltriumSpawned"), 0);
}

TEST(PropCoins, TheCoinCountIsNeverNegativeAndAveragesTheShare)
{
    // x = 100 / n + r - 0.5, one more coin when r' < frac(x), never below 0.
    // n = 0: x in [-0.5, 0.5]: 0 or 1 coin. n = 50: x in [1.5, 2.5]: 1 to 3,
    // 2 on average. n = 400: x = r - 0.25; below 0 the count is 0, so the
    // mean is the integral of (r - 0.25) over [0.25, 1] = 0.28125 per break,
    // 112.5 for the 400 breaks of a level: about the 100 the share aims at.
    const struct
    {
        std::int32_t props;
        int low;
        int high;
        double mean;
    } cases[] = {{0, 0, 1, 0.125}, {50, 1, 3, 2.0}, {400, 0, 1, 0.28125}, {-3, 0, 1, 0.125}};
    for (const auto& c : cases)
    {
        // Seeding anew for each row makes its result independent of the order and number of the
        // rows.
        kSeededRand seeded(11);
        const int draws = 40000;
        double sum = 0.0;
        for (int i = 0; i < draws; ++i)
        {
            // The draw is a static function of the count alone, so no prop is needed. A count of
            // zero or less takes no share instead of dividing: the rows for 0 and -3 expect the
            // same results.
            const std::int32_t coins = aPropComponent::drawCoinCount(c.props);
            ASSERT_GE(coins, c.low) << c.props;
            ASSERT_LE(coins, c.high) << c.props;
            sum += coins;
        }
        // The widest spread is that of the 50 row: 1 and 3 coins come up with a chance of 1/8
        // each, a standard deviation of 0.5. Over 40000 draws the mean then strays by about
        // 0.0025, so 0.01 leaves four times that.
        EXPECT_NEAR(sum / draws, c.mean, 0.01) << c.props;
    }
}

// ---------------------------------------------------------------------------
// The counter

TEST_F(PropTest, TheCounterCountsBreakableWallAndFloorPropsMadeWhileTheLevelLoads)
{
    setDDFs(
        {{"WallVase", propDDF(vase(), "aProp", "\"Wall\"")},
         {"FloorVase", propDDF(vase(), "aProp", "\"Floor\"")},
         {"OtherVase", propDDF(vase(), "aProp", "\"prop\"")},
         {"WallSwitch", propDDF({{"whackablePlayer", "bool whackablePlayer = true;"}}, "aProp", "\"Wall\"")},
         {"Thing", objtest::ddfText("kTestThing")}});
    ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
    for (const char* type : {"WallVase", "FloorVase", "OtherVase", "WallSwitch"})
        ASSERT_NE(manager.loadArchetype(kToken(type)), nullptr) << manager.getLoadArchetypeError().c_str();
    aPropCounterSystem counter;
    // Counting is open from loadingLevel() to loadedLevel(). The prop types were loaded before, so
    // what is counted here is the making of props and not of types.
    counter.loadingLevel(propLevel);
    std::vector<aProp*> made;
    for (const char* type : {"WallVase", "WallVase", "FloorVase", "OtherVase", "WallSwitch"})
        made.push_back(static_cast<aProp*>(manager.createGameObject(kToken(type), kTransform())));
    for (aProp* p : made)
        ASSERT_NE(p, nullptr);
    counter.loadedLevel(propLevel);
    // Made from a counted type, but after the count was closed: it must neither raise the number
    // nor get the counter.
    auto* late = static_cast<aProp*>(manager.createGameObject(kToken("WallVase"), kTransform()));
    ASSERT_NE(late, nullptr);
    // Two wall vases and one floor vase. "OtherVase" is breakable but of the wrong class, and
    // "WallSwitch" has the class but cannot break.
    EXPECT_EQ(counter.getPropCount(), 3);
    // In the order of creation. Counted props are given the counter itself, because they ask it
    // for the number when they break; an uncounted prop keeps null and so leaves no coins.
    const aiPropCounter* expected[] = {&counter, &counter, &counter, nullptr, nullptr};
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i]->getPropComponent().getPropCounter(), expected[i]) << i;
    EXPECT_EQ(late->getPropComponent().getPropCounter(), nullptr);
}

TEST_F(PropTest, BreakingFourHundredCountedPropsHandsOutTheirShareOfCoins)
{
    setDDFs({{"WallVase", propDDF(vase(), "aProp", "\"Wall\"")},
             {"SilverCoinSpawned", objtest::ddfText("kTestThing")},
             {"GoldCoinSpawned", objtest::ddfText("kTestThing")},
             {"Thing", objtest::ddfText("kTestThing")}});
    ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
    ASSERT_NE(manager.loadArchetype(kToken("SilverCoinSpawned")), nullptr);
    ASSERT_NE(manager.loadArchetype(kToken("GoldCoinSpawned")), nullptr);
    ASSERT_NE(manager.loadArchetype(kToken("WallVase")), nullptr);
    aPropCounterSystem counter;
    counter.loadingLevel(propLevel);
    std::vector<aProp*> made;
    for (int i = 0; i < 400; ++i)
        made.push_back(static_cast<aProp*>(manager.createGameObject(kToken("WallVase"), kTransform())));
    counter.loadedLevel(propLevel);
    // The number has to be complete before the first break, since every share is worked out from
    // it: 100 / 400 gives 0.25 coins per prop before the random part.
    ASSERT_EQ(counter.getPropCount(), 400);
    kSeededRand seeded(3);
    for (aProp* p : made)
        p->getPropComponent().destroySelf();
    const int silver = countOf("SilverCoinSpawned");
    const int gold = countOf("GoldCoinSpawned");
    // 112.5 expected (see the coin count test), standard deviation below 10.
    EXPECT_GE(silver + gold, 85);
    // A break gives a coin with a chance of 0.28125, so the variance of 400 breaks is 400 *
    // 0.28125 * 0.71875, about 81, and the deviation about 9. The bounds 85 and 140 lie roughly
    // three deviations from 112.5.
    EXPECT_LE(silver + gold, 140);
    EXPECT_GT(silver, 0);
    EXPECT_GT(gold, 0);
}

// ---------------------------------------------------------------------------
// Falling and stacking

tItems box(tItems more = {})
{
    // The boxes are made with the class "stack" and also land on "stack", which is what lets one
    // come to rest on another. They are not breakable, so landing does not end them.
    tItems items = {{"hasCollision", "bool hasCollision = true;"},
                    {"affectedByGravity", "bool affectedByGravity = true;"},
                    {"landsOnMask", "string[] landsOnMask = {\"Floor\", \"stack\"};"}};
    for (const auto& [k, v] : more)
        items[k] = v;
    return items;
}

TEST_F(PropTest, AFallingPropGathersSpeedAndLandsOnTheFloor)
{
    aProp* p = make(box(), kVectorF3(0.0f, 0.0f, 10.0f), "aProp", "\"stack\"");
    ASSERT_NE(p, nullptr) << initialiseError;
    // The floor comes after the first frame, so the step checked below is free fall. Its top is at
    // z = 0.
    addFloor();
    // make() ran one frame: 350 u/s² for 1/60 s.
    EXPECT_TRUE(p->isFalling());
    // The speed is updated before the position: -350 / 60 = -5.833 after one frame, and the prop
    // then moves by that speed for 1/60 s, about 0.097, to z = 9.903. Moving with the old speed
    // would have left it at 10.
    EXPECT_NEAR(p->getPropComponent().getVelocity().z, -350.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(p->getPosition().z, 10.0f - 350.0f / 3600.0f, 1e-4f);
    // Falling 9.5 units at 350 u/s² takes about a quarter of a second, so the limit of 120 frames
    // only ends the loop if the prop fails to land.
    for (int i = 0; i < 120 && p->isFalling(); ++i)
        frame();
    EXPECT_FALSE(p->isFalling());
    // The origin is the centre of a box one unit high, so resting on the floor means z = 0.5.
    EXPECT_NEAR(p->getPosition().z, 0.5f, 0.02f);
    EXPECT_EQ(p->getPropComponent().getVelocity().z, 0.0f);
    // The floor belongs to no game object, so there is nothing the prop could be attached to.
    EXPECT_EQ(p->getAttachee(), nullptr);
}

std::vector<aProp*> PropTest::settledStack(std::initializer_list<const char*> names)
{
    setDDFs({{"Box", propDDF(box(), "aProp", "\"stack\"")}, {"Thing", objtest::ddfText("kTestThing")}});
    int id = 1;
    for (const char* name : names)
    {
        // With ids from 1 the heights are 0.5, 2.5 and 4.5. The lowest box starts touching the
        // floor and the others have a gap of one unit below them, so each has to fall and land by
        // itself.
        addRecord("Box", name, id, kVectorF3(0.0f, 0.0f, 0.5f + 2.0f * static_cast<float>(id - 1)));
        ++id;
    }
    if (startProps() != K_RESULT_SUCCEEDED)
        return {};
    addFloor();
    std::vector<aProp*> stack;
    // Collected in the order of the names, so index 0 is the bottom of the stack.
    for (const char* name : names)
        stack.push_back(prop(name));
    const auto falling = [&]
    { return std::any_of(stack.begin(), stack.end(), [](const aProp* p) { return p->isFalling(); }); };
    // Runs at least two frames even if nothing reports falling at first, and gives up after 180
    // frames, three seconds.
    for (int i = 0; i < 180 && (falling() || i < 2); ++i)
        frame();
    // An empty result also covers a stack that did not settle in time; the callers therefore check
    // the size before they index.
    return falling() ? std::vector<aProp*>{} : stack;
}

TEST_F(PropTest, AStackFallsApartFromTheBottomUp)
{
    const std::vector<aProp*> stack = settledStack({"B", "M", "T"});
    ASSERT_EQ(stack.size(), 3u) << initialiseError;
    aProp* b = stack[0];
    aProp* m = stack[1];
    aProp* t = stack[2];
    // Boxes one unit high rest with their centres at 0.5, 1.5 and 2.5.
    EXPECT_NEAR(m->getPosition().z, 1.5f, 0.05f);
    EXPECT_NEAR(t->getPosition().z, 2.5f, 0.05f);
    // The link is kept at both ends: the lower prop lists what it carries and the upper one names
    // its support. Only direct neighbours are linked, so the bottom box carries one prop and not
    // two.
    ASSERT_EQ(b->getPropComponent().getSupported().getCount(), 1);
    EXPECT_EQ(b->getPropComponent().getSupported()[0].get(), static_cast<aiStackableProp*>(m));
    EXPECT_EQ(m->getPropComponent().getSupporting(), static_cast<aiStackableProp*>(b));
    EXPECT_EQ(t->getPropComponent().getSupporting(), static_cast<aiStackableProp*>(m));
    EXPECT_FALSE(b->getPropComponent().isTopOfStack());
    EXPECT_TRUE(t->getPropComponent().isTopOfStack());

    // The bottom goes: each prop lets go of the one on it at its own next
    // tick.
    b->getPropComponent().startFall();
    // startFall() changes the bottom prop alone; the one on it is released in the bottom prop's
    // tick.
    EXPECT_FALSE(m->isFalling());
    // Ticks one prop directly instead of running a frame, which would tick the whole stack and
    // hide the order in which the props are released.
    b->tick(1.0f / 60.0f);
    EXPECT_TRUE(m->isFalling());
    EXPECT_FALSE(t->isFalling());
    // Letting go clears both ends of the link, so the bottom prop counts as a top again and the
    // middle one has no support.
    EXPECT_TRUE(b->getPropComponent().isTopOfStack());
    EXPECT_EQ(m->getPropComponent().getSupporting(), nullptr);
    m->tick(1.0f / 60.0f);
    EXPECT_TRUE(t->isFalling());
}

// The top prop destroyed through its manager tells the one below from its
// destructor, when its handles already answer null: the one below is the
// top again, and the bottom one still carries it.
TEST_F(PropTest, APropWhoseTopPropIsDestroyedIsTheTopAgain)
{
    const std::vector<aProp*> stack = settledStack({"B", "M", "T"});
    ASSERT_EQ(stack.size(), 3u) << initialiseError;
    aProp* b = stack[0];
    aProp* m = stack[1];
    ASSERT_FALSE(m->getPropComponent().isTopOfStack());

    manager.destroyGameObject(*stack[2]);
    // The destruction takes effect in the next update, so a frame has to run before the stack is
    // examined.
    frame();
    EXPECT_EQ(prop("T"), nullptr);
    EXPECT_TRUE(m->getPropComponent().isTopOfStack());
    // The entry itself has to be gone. One left behind with an empty handle would keep the middle
    // prop from being the top of the stack.
    EXPECT_EQ(m->getPropComponent().getSupported().getCount(), 0);
    EXPECT_FALSE(m->isFalling());
    ASSERT_EQ(b->getPropComponent().getSupported().getCount(), 1);
    EXPECT_EQ(b->getPropComponent().getSupported()[0].get(), static_cast<aiStackableProp*>(m));
    EXPECT_FALSE(b->getPropComponent().isTopOfStack());
}

TEST_F(PropTest, APropWhoseSupportBreaksFallsToTheFloorPastTheBrokenBox)
{
    // The prop below leaves at the start of an update, which sets the one on
    // it falling; that one's next tick, in the same update, sweeps while the
    // broken prop's box is still waiting for the world's flush. It must
    // fall through it to the floor, not stop where it stood.
    const std::vector<aProp*> stack = settledStack({"B", "T"});
    ASSERT_EQ(stack.size(), 2u) << initialiseError;
    aProp* b = stack[0];
    aProp* t = stack[1];
    ASSERT_NEAR(t->getPosition().z, 1.5f, 0.05f) << "stacked on the box below";
    ASSERT_EQ(t->getPropComponent().getSupporting(), static_cast<aiStackableProp*>(b));

    manager.destroyGameObject(*b);
    frame();
    EXPECT_EQ(prop("B"), nullptr);
    // The upper box was resting on the broken one, so a sweep that still met the old box would
    // have landed it at once and it would already have stopped at z = 1.5.
    EXPECT_TRUE(t->isFalling()) << "still falling after the update that broke the box below";
    for (int i = 0; i < 120 && t->isFalling(); ++i)
        frame();
    EXPECT_FALSE(t->isFalling());
    // One unit lower than before: the height of the box that went.
    EXPECT_NEAR(t->getPosition().z, 0.5f, 0.05f) << "on the floor";
    EXPECT_EQ(t->getPropComponent().getSupporting(), nullptr);
    EXPECT_EQ(t->getAttachee(), nullptr);
}

TEST_F(PropTest, APropThatDoesNotFallStaysWhenItsSupportGoes)
{
    setDDFs({{"Box", propDDF(box(), "aProp", "\"stack\"")},
             {"Fixed",
              propDDF(box({{"affectedByGravity", "bool affectedByGravity = false;"}}), "aProp", "\"stack\"")},
             {"Thing", objtest::ddfText("kTestThing")}});
    addRecord("Box", "B", 1, kVectorF3(0.0f, 0.0f, 0.5f));
    addRecord("Fixed", "F", 2, kVectorF3(0.0f, 0.0f, 1.5f));
    ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
    aProp* b = prop("B");
    aProp* f = prop("F");
    EXPECT_FALSE(f->isFalling());
    // A prop without gravity does not fall and therefore does not land, which is how a prop would
    // otherwise come to be listed by its support. The link is made by hand here.
    b->supportedPropAdded(*f);
    b->getPropComponent().startFall();
    b->tick(1.0f / 60.0f);
    // The support lets go of it all the same, as the empty list shows, but being released does not
    // make a prop fall when its type has no gravity.
    EXPECT_FALSE(f->isFalling());
    EXPECT_TRUE(b->getPropComponent().isTopOfStack());
}

TEST_F(PropTest, LandingOnTheBreakMaskBreaksOnlyAPropThatBreaksUnderHits)
{
    const struct
    {
        const char* whackable;
        bool breaks;
    } cases[] = {{"bool whackable = false;", false}, {"bool whackable = true;", true}};
    // The faller is breakable in both rows; whackable alone decides whether it breaks under hits,
    // and so whether the landing may break it.
    for (const auto& c : cases)
    {
        fresh();
        setDDFs({{"Faller",
                  propDDF(box({{"breakable", "bool breakable = true;"},
                               {"whackable", c.whackable},
                               {"landsOnMask", "string[] landsOnMask = {};"},
                               {"breakWhenLandsOnMask", "string[] breakWhenLandsOnMask = {\"Wall\"};"}}),
                          "aProp", "\"stack\"")},
                 {"Wall", propDDF(box({{"affectedByGravity", "bool affectedByGravity = false;"}}), "aProp",
                                  "\"Wall\"")},
                 {"Thing", objtest::ddfText("kTestThing")}});
        addRecord("Wall", "W", 1, kVectorF3(0.0f, 0.0f, 0.5f));
        addRecord("Faller", "F", 2, kVectorF3(0.0f, 0.0f, 3.0f));
        ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
        aProp* f = prop("F");
        aProp* w = prop("W");
        for (int i = 0; i < 120 && f->isFalling(); ++i)
            frame();
        EXPECT_FALSE(f->isFalling());
        // It stops in both rows although its landsOnMask is empty, because the break mask counts
        // as landing mask too. The wall's centre is at 0.5 and its top at 1.0, so the faller rests
        // at 1.5.
        EXPECT_NEAR(f->getPosition().z, 1.5f, 0.05f);
        EXPECT_EQ(f->isDying(), c.breaks) << c.whackable;
        EXPECT_EQ(f->getAttachee(), nullptr);
        // The wall must not list a prop that broke on it, nor one that landed on it through the
        // break mask.
        EXPECT_TRUE(w->getPropComponent().isTopOfStack());
        manager.clear();
        flush();
    }
}

// ---------------------------------------------------------------------------
// Environmental cues

TEST_F(PropTest, ASwitchablePropGlowsAndAsksWhileAPlayerIsNear)
{
    setDDFs({{"Switch", propDDF({{"whackablePlayer", "bool whackablePlayer = true;"}})},
             {"Player", objtest::ddfText("tPropPlayer", "", "", "\"Player\"")},
             {"Thing", objtest::ddfText("kTestThing")}});
    addRecord("Switch", "S", 1);
    addRecord("Player", "P1", 2, kVectorF3(50.0f, 0.0f, 0.0f));
    ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
    aProp* s = prop("S");
    tPropPlayer& player = placePlayer("P1", kVectorF3(50.0f, 0.0f, 0.0f));
    frame();
    frame();
    // At 50 units the player is outside the cue radius. The frames before give the new sphere time
    // to enter the collision world, so this tests the distance and not a missing sphere.
    EXPECT_FALSE(s->getPropComponent().areCuesOn());
    takeEvents();

    player.placeSphere(*bodyCollision, kVectorF3(1.0f, 0.0f, 0.0f));
    frame();
    EXPECT_TRUE(s->getPropComponent().areCuesOn());
    // The prompt is sent once, when the cues come on; the check after the glow has risen shows
    // that it is not repeated while the player stays.
    EXPECT_THAT(takeEvents(), ElementsAre("level message_putDialogInViewport 2 ? 2"));
    // 2.0 a second: white after 0.5 s.
    EXPECT_NEAR(s->getPropComponent().getGlowLevel(), 2.0f / 60.0f, 1e-5f);
    // 14 more frames make 15 in all: 15 * 2 / 60 = 0.5.
    for (int i = 1; i < 15; ++i)
        frame();
    EXPECT_NEAR(s->getPropComponent().getGlowLevel(), 0.5f, 1e-4f);
    // 31 frames would add up to 1.033, so an exact 1 shows that the level is capped.
    for (int i = 0; i < 16; ++i)
        frame();
    EXPECT_EQ(s->getPropComponent().getGlowLevel(), 1.0f);
    EXPECT_EQ(lastEmittance(), "setColour 3 1 1 1 1");
    EXPECT_TRUE(takeEvents().empty());

    player.placeSphere(*bodyCollision, kVectorF3(50.0f, 0.0f, 0.0f));
    frame();
    EXPECT_FALSE(s->getPropComponent().areCuesOn());
    EXPECT_NEAR(s->getPropComponent().getGlowLevel(), 1.0f - 2.0f / 60.0f, 1e-5f);
    // 31 frames of fading pass zero, so the level is held at exactly 0, and at that point the
    // model gets its own emittance back instead of a black colour.
    for (int i = 1; i < 31; ++i)
        frame();
    EXPECT_EQ(s->getPropComponent().getGlowLevel(), 0.0f);
    EXPECT_EQ(lastEmittance(), "restoreColour 3");
}

TEST_F(PropTest, ADisabledPropKeepsItsCuesOff)
{
    setDDFs({{"Switch", propDDF({{"whackablePlayer", "bool whackablePlayer = true;"}})},
             {"Player", objtest::ddfText("tPropPlayer", "", "", "\"Player\"")},
             {"Thing", objtest::ddfText("kTestThing")}});
    addRecord("Switch", "S", 1);
    addRecord("Player", "P1", 2, kVectorF3(1.0f, 0.0f, 0.0f));
    ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
    aProp* s = prop("S");
    placePlayer("P1", kVectorF3(1.0f, 0.0f, 0.0f));
    frame();
    ASSERT_TRUE(s->processMessage(kToken("disable"), kMessageVariantArray()));
    frame();
    EXPECT_FALSE(s->getPropComponent().areCuesOn());
    ASSERT_TRUE(s->processMessage(kToken("enable"), kMessageVariantArray()));
    // The player has not moved since the prop was disabled. The cues must come back because he is
    // still near, without his having to leave and enter again.
    frame();
    EXPECT_TRUE(s->getPropComponent().areCuesOn());
}

// ---------------------------------------------------------------------------
// Gates

struct tGuardian : aiLinkedGuardian
{
    virtual ~tGuardian() = default;
    void onObjectLinked(aiLinkedGate* g) override
    {
        gate = g;
        // Counted per call, so a test can see that the same guardian was linked twice or was not
        // told at all.
        ++links;
    }
    // These guardians do not pass on their own end; the tests call onLinkDestroy() on the gate
    // instead.
    void onDestroyLinkNotify(kGameObject*) override {}
    aiLinkedGate* gate = nullptr;
    int links = 0;
};

TEST_F(PropTest, AGateOpensWhenItsLastLinkedGuardianDies)
{
    aProp* gate = make({{"hasCollision", "bool hasCollision = true;"},
                        {"linkedAnimName", "string linkedAnimName = \"walk\";"}});
    ASSERT_NE(gate, nullptr) << initialiseError;
    // The linkedAnimName item is what makes a prop a gate; without it links are refused, as the
    // plain prop further down shows.
    ASSERT_TRUE(gate->isGate());
    tGuardian a, b, c;
    for (tGuardian* g : {&a, &b, &c})
        gate->doObjectLink(g);
    EXPECT_EQ(gate->getLiveGuardianCount(), 3);
    EXPECT_EQ(a.gate, static_cast<aiLinkedGate*>(gate));
    gate->onLinkDestroy(&a);
    gate->onLinkDestroy(&b);
    // Two of the three are gone and the gate still waits. The third end plays the linked animation
    // and disables the prop in the same call.
    EXPECT_TRUE(gate->getPropComponent().isEnabled());
    EXPECT_NE(gate->getPropComponent().getCurrentAnimation(), kToken("walk"));
    gate->onLinkDestroy(&c);
    EXPECT_FALSE(gate->getPropComponent().isEnabled());
    EXPECT_EQ(gate->getPropComponent().getCurrentAnimation(), kToken("walk"));
    // The list keeps the guardians that have gone; the separate live count is what runs down to
    // zero. A change that tests the list for being empty would not open the gate.
    EXPECT_EQ(gate->getGuardians().getCount(), 3);
}

// Guards of the level linked to prop gates by their "linkedToProp": a guard
// a script removes without killing it is counted out like one that dies, so
// the gate opens when the other dies; a gate a script destroys is never
// told of its guard's death afterwards.
TEST_F(PropTest, AGateOpensWhenItsGuardsAreRemovedOrDieAndAGoneGateHearsNothing)
{
    setDDFs({{"Prop", propDDF({{"linkedAnimName", "string linkedAnimName = \"walk\";"}})},
             {"Guard", avatartest::avatarDDF({{"linkedToProp", "string linkedToProp = \"Gate\";"}})},
             {"Guard2", avatartest::avatarDDF({{"linkedToProp", "string linkedToProp = \"Gate2\";"}})}});
    addRecord("Prop", "Gate", 1);
    addRecord("Prop", "Gate2", 2, kVectorF3(10.0f, 0.0f, 0.0f));
    addRecord("Guard", "Removed", 3);
    addRecord("Guard", "Dies", 4);
    addRecord("Guard2", "Orphan", 5);
    ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
    // The links of the placed guards are in place after this frame: two on "Gate" and one on
    // "Gate2".
    frame();
    aProp* gate = prop("Gate");
    ASSERT_EQ(gate->getLiveGuardianCount(), 2);

    // Removed without any report of a death, so the count must come from the end of the object
    // itself.
    manager.destroyGameObject(*avatar("Removed"));
    frame();
    EXPECT_EQ(gate->getLiveGuardianCount(), 1);
    EXPECT_TRUE(gate->getPropComponent().isEnabled()) << "one guard is left";
    avatar("Dies")->onDestroyLinkNotify(avatar("Dies"));
    EXPECT_EQ(gate->getLiveGuardianCount(), 0);
    EXPECT_FALSE(gate->getPropComponent().isEnabled());
    EXPECT_EQ(gate->getPropComponent().getCurrentAnimation(), kToken("walk"));

    aTestAvatar* orphan = avatar("Orphan");
    manager.destroyGameObject(*prop("Gate2"));
    frame();
    // The guard's own pointer is cleared when its gate goes. The notification and the guard's
    // removal after it must both cope with having no gate.
    EXPECT_EQ(orphan->getLinkedGate(), nullptr);
    orphan->onDestroyLinkNotify(orphan);
    manager.destroyGameObject(*orphan);
    frame();
}

// A gate lists its guards by what tells one guard from another for the
// whole run: a new guard made where a gone one lay is a stranger, whose end
// counts for nothing, while the live guard beside it still holds the gate
// until its own end.
TEST_F(PropTest, AGuardMadeWhereAGoneOneLayIsAStrangerToTheGate)
{
    const struct
    {
        const char* what;
        bool reuse; // the newcomer takes the gone guard's place
    } cases[] = {{"a newcomer in the gone guard's place", true}, {"a newcomer elsewhere", false}};
    aProp* gate = make({{"linkedAnimName", "string linkedAnimName = \"walk\";"}});
    ASSERT_NE(gate, nullptr) << initialiseError;
    for (const auto& c : cases)
    {
        // Both rows use the same gate, so the expected numbers are relative: the first row goes
        // from 0 to 2 and ends at 1, the second from 1 to 3 and ends at 2.
        const std::int32_t before = gate->getLiveGuardianCount();
        // Raw storage with the right size and alignment lets the test end one guardian and build
        // another at the very same address, which ordinary allocation would not guarantee.
        alignas(tGuardian) unsigned char place[sizeof(tGuardian)];
        tGuardian live;
        auto* gone = new (place) tGuardian;
        gate->doObjectLink(gone);
        gate->doObjectLink(&live);
        // Ends the guardian without telling the gate, so the gate still counts it and still has
        // its entry.
        gone->~tGuardian();
        tGuardian elsewhere;
        tGuardian* newcomer = c.reuse ? new (place) tGuardian : &elsewhere;
        gate->onLinkDestroy(newcomer);
        // A gate that compared bare addresses would take the newcomer for the old guardian and
        // count it out here.
        EXPECT_EQ(gate->getLiveGuardianCount(), before + 2) << c.what;
        EXPECT_TRUE(gate->getPropComponent().isEnabled()) << c.what;
        gate->onLinkDestroy(&live);
        EXPECT_EQ(gate->getLiveGuardianCount(), before + 1) << c.what << ": the live guard still counts";
        // An object built in the raw storage has to be destroyed by hand. The other newcomer is
        // the local variable, which its scope destroys; a call here would end it twice.
        if (c.reuse)
            newcomer->~tGuardian();
    }
}

TEST_F(PropTest, AGuardianLinkedTwiceCountsTwiceAndAPlainPropIsNoGate)
{
    aProp* gate = make({{"linkedAnimName", "string linkedAnimName = \"walk\";"}});
    ASSERT_NE(gate, nullptr) << initialiseError;
    tGuardian a, b;
    gate->doObjectLink(&a);
    gate->doObjectLink(&a);
    gate->doObjectLink(&b);
    // The count follows the calls, 2 + 1 = 3, while the list holds each guardian once. One end
    // takes away one link, so after both have gone 3 - 2 = 1 is left and the gate stays shut.
    EXPECT_EQ(gate->getLiveGuardianCount(), 3);
    EXPECT_EQ(gate->getGuardians().getCount(), 2);
    EXPECT_EQ(a.links, 2);
    gate->onLinkDestroy(&a);
    gate->onLinkDestroy(&b);
    EXPECT_EQ(gate->getLiveGuardianCount(), 1);
    EXPECT_TRUE(gate->getPropComponent().isEnabled());
    // A stranger's death changes nothing.
    tGuardian stranger;
    gate->onLinkDestroy(&stranger);
    EXPECT_EQ(gate->getLiveGuardianCount(), 1);

    fresh();
    watcher = nullptr;
    aProp* plain = make({});
    ASSERT_NE(plain, nullptr);
    // A prop that is not a gate ignores the link and does not call back, so the guardian does not
    // end up with a pointer to it.
    plain->doObjectLink(&stranger);
    EXPECT_EQ(plain->getLiveGuardianCount(), 0);
    EXPECT_EQ(stranger.links, 0);
}

// ---------------------------------------------------------------------------
// Item-activated props

TEST_F(PropTest, AnItemPropActsOnlyWithEnoughItemsAndUsesThemUp)
{
    aProp* door = make({{"requiredItemCount", "int requiredItemCount = 2;"},
                        {"useConsumesItems", "bool useConsumesItems = true;"}},
                       kVectorF3(), "aItemActivatedProp");
    ASSERT_NE(door, nullptr) << initialiseError;
    // Proves that the type name in the DDF really led to the derived class; the pointer from
    // make() is a plain aProp.
    ASSERT_NE(tessan_cast<aItemActivatedProp>(static_cast<kGameObject*>(door)), nullptr);
    kInventory& inventory = propLevel.inventory;
    inventory.addItem(kToken("Key"), false, 1);
    door->onAction(*watcher);
    // One key of the two required: the action is refused with its own event, and that key stays,
    // since the next one added is enough to act.
    EXPECT_THAT(takeEvents(), ElementsAre("onNotEnoughItems P false"));
    inventory.addItem(kToken("Key"), false, 1);
    door->onAction(*watcher);
    EXPECT_THAT(takeEvents(), ElementsAre("onActionButton P W"));
    EXPECT_FALSE(inventory.exists(kToken("Key"), 1));
}

TEST_F(PropTest, AnItemPropWithCountZeroStillNeedsTheItem)
{
    aProp* door =
        make({{"requiredItemCount", "int requiredItemCount = 0;"}}, kVectorF3(), "aItemActivatedProp");
    ASSERT_NE(door, nullptr) << initialiseError;
    door->onAction(*watcher);
    // A required count of 0 does not switch the check off: with an empty inventory the action is
    // still refused, and one key is enough.
    EXPECT_THAT(takeEvents(), ElementsAre("onNotEnoughItems P false"));
    propLevel.inventory.addItem(kToken("Key"), false, 1);
    door->onAction(*watcher);
    EXPECT_THAT(takeEvents(), ElementsAre("onActionButton P W"));
    // useConsumesItems is not set in this case, so the key is still there after the use.
    EXPECT_TRUE(propLevel.inventory.exists(kToken("Key"), 1));
}

TEST_F(PropTest, AnItemPropReadsAllItsItemsAndReportsTheLastFault)
{
    // In the first row both items are wrong and the complaint about the count wins, being the
    // later check. The second row has the same empty name with a valid count, which shows that the
    // name is checked as well.
    const struct
    {
        const char* name;
        const char* count;
        const char* error;
    } cases[] = {
        {"string requiredItemName = \"\";", "int requiredItemCount = -1;",
         "Item activated props can not specify a negative number as an item count."},
        {"string requiredItemName = \"\";", "int requiredItemCount = 1;",
         "Item activated props must specify an item name. If you don't wan't one, leave the default item "
         "name and "
         "give it a required count of zero."},
        {"string requiredItemName = \"Key\";", "int requiredItemCount = -2;",
         "Item activated props can not specify a negative number as an item count."},
    };
    for (const auto& c : cases)
    {
        fresh();
        setDDFs({{"Door", propDDF({{"requiredItemName", c.name}, {"requiredItemCount", c.count}},
                                  "aItemActivatedProp")},
                 {"Thing", objtest::ddfText("kTestThing")}});
        ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED);
        kGameObjectArchetype* type = manager.loadArchetype(kToken("Door"));
        // The type itself loads; the faults are found when a prop is made from it, so the error
        // comes from instantiateGameObject() and not from the manager.
        ASSERT_NE(type, nullptr) << manager.getLoadArchetypeError().c_str();
        kString text;
        EXPECT_EQ(type->instantiateGameObject(addRecord("Door", "D", 1), text), nullptr);
        EXPECT_STREQ(text.c_str(), c.error) << c.count;
    }
}

// ---------------------------------------------------------------------------
// The prop as a whole

TEST_F(PropTest, APropAnswersItsSixInterfacesAndReportsActivationEnds)
{
    aProp* p = make({});
    ASSERT_NE(p, nullptr) << initialiseError;
    // getThunk() gives the offset of the interface within the object, and a negative number when
    // the object does not have it. Zero is a valid offset.
    for (const char* name : {"aiActionable", "kABCCollisionListener", "aiAutoAimTarget", "aiStackableProp",
                             "aiLinkedGuardian", "aiLinkedGate"})
        EXPECT_GE(p->getThunk(name), 0) << name;
    EXPECT_LT(p->getThunk("aiPlayer"), 0);
    EXPECT_EQ(internal_query_interface<aiStackableProp>("aiStackableProp", p),
              static_cast<aiStackableProp*>(p));
    EXPECT_TRUE(p->canBeTargeted());

    // The first deactivation reports the end of the current animation; the
    // next activation owes it again.
    ktArray<kVectorF3> far;
    far.add(kVectorF3(500.0f, 0.0f, 0.0f));
    // The focus lies 500 units away, so the prop at the origin is put to rest in this update.
    manager.update(1.0f / 60.0f, far, nullptr);
    EXPECT_THAT(takeEvents(), ElementsAre("onAnimationEnd P Default"));
    frame();
    EXPECT_THAT(takeEvents(), ElementsAre("onAnimationEnd P Default"));
}

// ---------------------------------------------------------------------------
// Steady frames

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator tells of every block: in this build every
// engine heap serves its blocks from it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
// The hooks see the blocks of the whole process. This flag limits the count to the time fn runs.
bool g_countBlocks = false;
int g_blocks = 0;
// Runs inside the allocator, so it must not allocate anything itself.
void onBlock(const volatile void*, std::size_t)
{
    if (g_countBlocks)
        ++g_blocks;
}
void onRelease(const volatile void*) {}
// The blocks requested while fn runs.
template <class FN> int blocksDuring(FN fn)
{
    // A static initialiser runs on the first call only; installing the hooks on each call would
    // register them again and count blocks more than once.
    static const int installed = __sanitizer_install_malloc_and_free_hooks(&onBlock, &onRelease);
    (void)installed;
    g_blocks = 0;
    g_countBlocks = true;
    fn();
    g_countBlocks = false;
    return g_blocks;
}
#else
// Without the sanitizer's hooks: the default heap's allocated bytes, which
// a block kept past the frame changes.
template <class FN> int blocksDuring(FN fn)
{
    // This variant answers 0 or 1, not a number of blocks: 1 means that the heap's size after fn
    // differs from before.
    const std::int32_t before = kMemorySystem::get().getDefaultHeap()->getAllocationBytes();
    fn();
    return kMemorySystem::get().getDefaultHeap()->getAllocationBytes() != before ? 1 : 0;
}
#endif

// The fallers stand in collision cells of their own: a sweep that finds
// candidates gathers them into a list the collision view allocates.
TEST_F(PropTest, FallingAndStandingPropsNearPlayersAllocateNothingPerFrame)
{
    setDDFs({{"Switch", propDDF({{"whackablePlayer", "bool whackablePlayer = true;"}})},
             {"Faller", propDDF(box(), "aProp", "\"stack\"")},
             {"Player", objtest::ddfText("tPropPlayer", "", "", "\"Player\"")},
             {"Thing", objtest::ddfText("kTestThing")}});
    // Ids run on from 1: the switches get 1 to 90, the fallers 91 to 100 and the players the two
    // after them. The props are fetched by these ids below.
    std::int32_t id = 1;
    // Ten per row: x runs from -4.5 to 4.5 and y from -4.5 to 3.5. The farthest corner is about
    // 6.4 units out, within the 10 units that a frame keeps active.
    for (int i = 0; i < 90; ++i)
        addRecord("Switch", ("S" + std::to_string(i)).c_str(), id++,
                  kVectorF3(static_cast<float>(i % 10) - 4.5f, static_cast<float>(i / 10) - 4.5f, 0.0f));
    // At y = 200 the fallers are outside the active range, so it is the explicit tick below that
    // moves them.
    for (int i = 0; i < 10; ++i)
        addRecord("Faller", ("F" + std::to_string(i)).c_str(), id++,
                  kVectorF3(static_cast<float>(i) * 50.0f - 250.0f, 200.0f, 50.0f));
    addRecord("Player", "P1", id++);
    addRecord("Player", "P2", id++);
    ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
    placePlayer("P1", kVectorF3(-1.0f, 0.0f, 0.0f));
    placePlayer("P2", kVectorF3(1.0f, 0.0f, 0.0f));
    std::vector<aProp*> props;
    for (std::int32_t i = 1; i <= 100; ++i)
        props.push_back(static_cast<aProp*>(manager.getGameObject(i)));
    const auto tick = [&]
    {
        for (aProp* p : props)
            p->tick(1.0f / 60.0f);
    };
    // Settle: the cues of the props near the players come on and their glow
    // reaches white (the test renderer logs each colour it is given).
    for (int i = 0; i < 40; ++i)
    {
        frame();
        bodyCollision->collideWorld();
        tick();
    }
    int near = 0;
    for (aProp* p : props)
        near += p->getPropComponent().areCuesOn() ? 1 : 0;
    // Makes sure that the measured ticks include props with their cues on; without it the test
    // could pass on props that do nothing.
    EXPECT_GT(near, 4);
    // Index 95 is id 96, the sixth faller. This level has no floor, so the fallers are still on
    // their way during the measured ticks.
    EXPECT_TRUE(props[95]->isFalling());
    for (int i = 0; i < 5; ++i)
    {
        // The contacts are gathered outside the measured call, so only what the props' own ticks
        // allocate is counted.
        bodyCollision->collideWorld();
        EXPECT_EQ(blocksDuring(tick), 0) << i;
    }
}

TEST_F(PropTest, TheBrokenPropGoesWhenItsModelFinishesTheLastHitAnimation)
{
    // With a single animation the first hit is also the last, so it breaks the prop and starts the
    // clip at once.
    aProp* p = make(vase({{"animationNames", "string[] animationNames = {\"once\"};"}}));
    ASSERT_NE(p, nullptr) << initialiseError;
    for (int i = 0; i < 30 && p->getModel()->getModelCount() == 0; ++i)
        frame();
    hit(*p);
    ASSERT_TRUE(p->getPropComponent().isBroken());
    takeEvents();
    // "once" lasts half a second of the world's animation clock.
    step(0.25f);
    EXPECT_FALSE(p->isDying());
    // The second step reaches the half second and the third goes past it, so the result does not
    // hang on whether the end is seen exactly at 0.5 s.
    step(0.25f);
    step(0.25f);
    EXPECT_TRUE(p->isDying());
    // The model reports the end of the clip here, without a call by hand as in the earlier
    // breaking test, and the events come in the same order.
    EXPECT_THAT(takeEvents(), ElementsAre("onAnimationEnd P once", "onDestroy P"));
}
} // namespace
