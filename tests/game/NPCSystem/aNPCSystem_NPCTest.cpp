// NPCs made by their archetype in the avatar tests' level: the archetype's
// items and style parsing, the variants drawn, removal with and without
// death effects, loot, looping sounds and gimmick variables.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "aAvatarSystem_AvatarSupport.h"
#include "engine/External/kExternal_System.h"
#include "support/aTestSupport_AvatarControl.h"
#include "game/NPCSystem/aNPCSystem_Archetypes.h"
#include "game/NPCSystem/aNPCSystem_NPC.h"
#include "game/NPCSystem/aNPCSystem_NPCController.h"

namespace
{
using avatartest::g_calls;
using tLines = std::vector<std::string>;

// Stands in for the NPC's audio component and turns the looping-track calls into text lines in
// g_calls, so a test can compare them as plain strings. A loop line holds cue, fade and channel in
// that order, for example "loop IDLE 0.5 0"; a stop line holds fade and channel.
class tLoopingAudio : public aAudioComponent
{
public:
    void playLoopingTrack(const kToken& cue, float fade, std::int32_t channel) override
    {
        g_calls.push_back(std::string("loop ") + cue.str() + " " + avtest::number(fade) + " " +
                          std::to_string(channel));
    }
    void stopLoopingTrack(float fade, std::int32_t channel) override
    {
        g_calls.push_back("stop " + avtest::number(fade) + " " + std::to_string(channel));
    }
};

// Opens two members of aNPC to the tests. recordAudio() swaps the audio component for the
// recording one, so sounds played before that call are not in the log; life() lets a test set the
// health directly.
class tTestNPC : public aNPC
{
public:
    tLoopingAudio& recordAudio()
    {
        return avatartest::replaceAudio<tLoopingAudio>(m_audio);
    }
    aLifeComponent& life() { return m_life; }
};

// Builds tTestNPC objects where the base archetype would build its own. The static_cast to
// tTestNPC in the tests is valid because of this.
class aTestNPCArchetype : public aNPCArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        auto* npc = new (getHeap()) tTestNPC();
        // A failed initialise deletes the half-built NPC and returns null, with the reason left in
        // err for the caller.
        if (npc && !npc->initialise(record, *this, err))
        {
            delete npc;
            return nullptr;
        }
        return npc;
    }
};
} // namespace

TESSAN_DEFINE_TYPEINFO(aTestNPCArchetype, aNPCArchetype)
TESSAN_DEFINE_FACTORY(aTestNPCArchetype, aNPCArchetype)

namespace
{
// The items an NPC type adds to the avatar's, each replaceable (by name,
// "" leaves it out).
std::string npcDDF(const std::map<std::string, std::string>& replace = {})
{
    std::map<std::string, std::string> items = {
        {"deathEffects", "string[] deathEffects = {};"},
        {"gimmicks", "string[] gimmicks = {\"Jump\", \"Shield\"};"},
        {"specialDeathEffect", "string specialDeathEffect = \"\";"},
        {"idleLoopingSoundCueName", "string idleLoopingSoundCueName = \"IDLE\";"},
        {"engagedLoopingSoundCueName", "string engagedLoopingSoundCueName = \"\";"},
        {"animationStyles", "string[] animationStyles = {\"Attack, 3\", \"GroundedDie,2\"};"},
        {"objectsToSpawnOnDeath", "string[] objectsToSpawnOnDeath = {\"GoldCoinSpawned\", \"Crate\", \"\", "
                                  "\"SilverCoinSpawned\", \"GreenVeltriumSpawned\"};"},
        {"awarenessRadius", "float awarenessRadius = 5.0;"},
        {"driftSpeed", "float driftSpeed = 1.0;"},
        {"followsPathForwardsInitially", "bool followsPathForwardsInitially = true;"},
        {"startWaypoint", "int startWaypoint = 0;"},
        {"patrolPath", "string patrolPath = \"\";"},
    };
    // A name already in the map has its declaration replaced; a new name is added as a further
    // item.
    for (const auto& [item, declaration] : replace)
        items[item] = declaration;
    std::string text = avatartest::avatarDDF({}, "aTestNPC");
    // An empty declaration adds nothing but a newline, and that is how a test leaves an item out.
    // The map is ordered, so the items are written by name and not in the order listed above.
    for (const auto& item : items)
        text += item.second + "\n";
    return text;
}

class NPCTest : public avatartest::AvatarFixture
{
protected:
    void SetUp() override
    {
        AvatarFixture::SetUp();
        registerFactory_aNPCArchetype();
        registerFactory_aTestNPCArchetype();
        addNPCStateFile();
    }

    // The avatar's state machine with the variables the NPC and its
    // controller write.
    void addNPCStateFile(const std::vector<std::string>& moreBools = {})
    {
        std::string variables;
        // The two usesGimmick variables match the default gimmicks "Jump" and "Shield" of npcDDF:
        // the variable name is "usesGimmick" plus the gimmick's name. A test with other gimmicks
        // has to declare its own through moreBools.
        for (const char* b : {"usesGimmickJump", "usesGimmickShield", "closestPlayerInConstraints", "facing",
                              "nextWaypointAvailable"})
            variables += std::string("<Variable name=\"") + b + "\" type=\"bool\"/>";
        for (const std::string& b : moreBools)
            variables += "<Variable name=\"" + b + "\" type=\"bool\"/>";
        for (const char* v : {"awarenessRadius", "closestPlayerDistanceFromMe", "targetDistanceFromMe"})
            variables += std::string("<Variable name=\"") + v + "\" type=\"float\"/>";
        for (const char* t : {"none", "player", "nextWaypoint", "randomDirection", "codeSetTarget"})
            variables += std::string("<Variable name=\"") + t + "\" type=\"string\"/>";
        addStateFile(variables);
    }

    // Creation of one NPC "Npc" at the origin; null with the error kept.
    tTestNPC* makeNPC(const std::map<std::string, std::string>& replace = {})
    {
        // Crate is the one default loot entry with a type declared here, and Spark serves the
        // death effect test.
        setDDFs({{"Npc", npcDDF(replace)},
                 {"Crate", objtest::ddfText("kTestThing")},
                 {"Spark", objtest::ddfText("kTestThing")},
                 {"Thing", objtest::ddfText("kTestThing")}});
        addRecord("Npc", "Npc", 1);
        // Spawning needs the type loaded: a placed crate loads it.
        addRecord("Crate", "PlacedCrate", 2, kVectorF3(500.0f, 0.0f, 0.0f));
        start();
        // The object is looked up by its record name. It is null when creation failed, so callers
        // assert on the result and print initialiseError.
        npc = static_cast<tTestNPC*>(manager.getGameObject(kToken("Npc")));
        return npc;
    }
    // The error of loading the "Npc" type straight from its archetype.
    std::string archetypeError(const std::map<std::string, std::string>& replace)
    {
        // No "Npc" record is placed here, so the type is loaded by the explicit loadArchetype call
        // below and its error can be read straight afterwards.
        setDDFs({{"Npc", npcDDF(replace)}, {"Thing", objtest::ddfText("kTestThing")}});
        start();
        kGameObjectArchetype* type = manager.loadArchetype(kToken("Npc"));
        EXPECT_EQ(type, nullptr);
        return manager.getLoadArchetypeError().c_str();
    }
    // Sends to the NPC held in the fixture, which must have been set before. The result tells
    // whether the message was answered: it is false for an NPC that registered no handlers.
    bool sendNPC(const char* name, const kMessageVariantArray& args = kMessageVariantArray())
    {
        return npc->processMessage(kToken(name), args);
    }
    std::string tempAnimation()
    {
        // The animation messages leave their chosen name, style plus variant number such as
        // "Attack3", in this state machine variable.
        kToken value;
        EXPECT_TRUE(
            npc->getStateEngine()->getWorkingData()->getVariable(kToken("tempAnimationName"), value, true));
        return value.str();
    }

    tTestNPC* npc = nullptr;
};

TEST_F(NPCTest, AStyleOfThreeGivesVariantsOneToThree)
{
    ASSERT_NE(makeNPC(), nullptr) << initialiseError;
    const auto& table = npc->getAnimationStyleTable();
    // The default styles are "Attack, 3" and "GroundedDie,2", so the table has two entries and a
    // space after the comma makes no difference.
    ASSERT_EQ(table.getCount(), 2);
    const auto* attack = table.find(kToken("Attack"));
    ASSERT_NE(attack, table.end());
    // In the table's pair, first is the number of variants and second the variant in use. A
    // variant between 1 and 3 is already in place before any message is sent.
    EXPECT_EQ(attack->data().first, 3);
    EXPECT_GE(attack->data().second, 1);
    EXPECT_LE(attack->data().second, 3);

    tickFrame();
    // Draws of r: 0 gives 1 (raised from 0), 32767 gives 3. The sequence of
    // seed s starts with the value below (state * 1103515245 + 12345).
    const struct
    {
        std::uint32_t seed;
        const char* animation;
    } cases[] = {{0u, "Attack1"}};
    for (const auto& c : cases)
    {
        kSystem::srand(c.seed);
        // The first value of seed 0: (12345 >> 16) & 0x7fff = 0.
        ASSERT_TRUE(sendNPC("se_setRandomAnimation", objtest::args(kToken("Attack"))));
        EXPECT_EQ(table.find(kToken("Attack"))->data().second, 1);
    }
    // A seed whose next draw is 32767: found by stepping the generator.
    std::uint32_t seed = 0;
    // The search starts at 1 so that 0 can mean that no seed was found. Each seed is tried with
    // one draw, because only the first value after srand matters to the message.
    for (std::uint32_t s = 1; s < 200000; ++s)
    {
        kSystem::srand(s);
        if (kSystem::rand() == 32767)
        {
            seed = s;
            break;
        }
    }
    ASSERT_NE(seed, 0u);
    // The search has already used up the draw of 32767, so the generator is seeded again before
    // the message. The largest draw is the full fraction 1.0, and 3 * 1.0 gives variant 3.
    kSystem::srand(seed);
    ASSERT_TRUE(sendNPC("se_setRandomAnimation", objtest::args(kToken("Attack"))));
    EXPECT_EQ(table.find(kToken("Attack"))->data().second, 3);
    EXPECT_EQ(tempAnimation(), "Attack3");
    // se_setAnimation draws nothing: it uses the variant kept in the table, so the name stays
    // "Attack3" until the next random choice.
    ASSERT_TRUE(sendNPC("se_setAnimation", objtest::args(kToken("Attack"))));
    EXPECT_EQ(tempAnimation(), "Attack3");
}

TEST_F(NPCTest, MalformedArchetypeItemsFailWithTheirTextNamingTheRecordAndItem)
{
    // An empty declaration leaves the item out. An item of the wrong type, such as the int
    // specialDeathEffect, is reported just like a missing one. Entries in the style message count
    // from 1, so ", 2" after "Attack, 3" is entry 2.
    const struct
    {
        const char* item;
        const char* declaration;
        const char* error;
    } cases[] = {
        {"animationStyles", "string[] animationStyles = {\"Attack, 0\"};",
         "Each animation needs at a value of at least 1."},
        {"animationStyles", "string[] animationStyles = {\"Attack, -2\"};",
         "Each animation needs at a value of at least 1."},
        {"animationStyles", "string[] animationStyles = {\"Attack 3\"};",
         "Failed to parse animation styles from DDF. Correct usage is Animation Name, Number of Animations"},
        {"animationStyles", "string[] animationStyles = {\"Attack, 3\", \", 2\"};",
         "Failed to parse animation styles from DDF. Correct usage is Animation Name, Number of Animations: "
         "entry 2, \", 2\", names no animation"},
        {"animationStyles", "", "Could not get item: animationStyles"},
        {"gimmicks", "", "Could not get item: gimmicks"},
        {"deathEffects", "string[] deathEffects = {\"NoSuchEffect\"};",
         "Death Effect could not be added to perquisites"},
        {"deathEffects", "", "Could not get item: deathEffects"},
        {"specialDeathEffect", "string specialDeathEffect = \"NoSuchEffect\";",
         "Special Death Effect could not be added to perquisites"},
        {"specialDeathEffect", "int specialDeathEffect = 3;", "Could not get item: specialDeathEffect"},
        {"idleLoopingSoundCueName", "", "Could not get item: idleLoopingSoundCueName"},
        {"engagedLoopingSoundCueName", "", "Could not get item: engagedLoopingSoundCueName"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.declaration);
        // Each case declares its own "Npc" type, so the level is started anew before loading it.
        fresh();
        const std::string text = archetypeError({{c.item, c.declaration}});
        // The DDF and the archetype loaded from it are both "Npc".
        EXPECT_EQ(text, std::string("DDF Npc, archetype Npc, item ") + c.item + ": " + c.error);
    }
}

TEST_F(NPCTest, KillMeWithoutDeathEffectsFadesAndARepeatRestartsTheFade)
{
    ASSERT_NE(makeNPC(), nullptr) << initialiseError;
    tickFrame();
    ASSERT_TRUE(activate(*npc->getVisuals().getActor()));
    // The fade is seen on the model: its material alpha (value 0).
    const auto alphas = [&]
    {
        // Reading the log also empties it, so each call returns just the alpha lines written since
        // the call before. Lines are cut at "setValue" to drop what comes before it.
        tLines out;
        for (const std::string& line : renderer.log)
            if (line.find(" setValue 0 ") != std::string::npos)
                out.push_back(line.substr(line.find("setValue")));
        renderer.log.clear();
        return out;
    };
    // Throws away what was logged up to here, so the first comparison sees the fade alone.
    alphas();
    ASSERT_TRUE(sendNPC("se_killMe"));
    // The fade lasts 2 seconds and the alpha is the time left divided by 2. After one second 1.0
    // is left, which gives 0.5.
    EXPECT_EQ(npc->getFadeOutTimer(), 2.0f);
    npc->tick(1.0f);
    EXPECT_EQ(alphas(), (tLines{"setValue 0 0.5"}));
    // The repeat sets the timer back to 2.0 and does not go on from 1.0. Half a second later 1.5
    // is left, so the alpha rises to 0.75.
    ASSERT_TRUE(sendNPC("se_killMe"));
    EXPECT_EQ(npc->getFadeOutTimer(), 2.0f);
    npc->tick(0.5f);
    EXPECT_EQ(alphas(), (tLines{"setValue 0 0.75"}));
    // This tick leaves 0.5 seconds, so the NPC is still there; the next one brings the timer to 0
    // and removes it.
    npc->tick(1.0f);
    EXPECT_FALSE(npc->isDestroyed());
    npc->tick(0.5f);
    EXPECT_TRUE(npc->isDestroyed());
    // A removed NPC still answers the message and stays removed.
    ASSERT_TRUE(sendNPC("se_killMe"));
    EXPECT_TRUE(npc->isDestroyed());
}

TEST_F(NPCTest, SetConstraintStatusSwitchesTheObjectsConstraint)
{
    ASSERT_NE(makeNPC(), nullptr) << initialiseError;
    tickFrame();
    EXPECT_TRUE(npc->isConstraintEnabled());
    // The bool argument is the new state itself, not a toggle.
    ASSERT_TRUE(sendNPC("se_setConstraintStatus", objtest::args(false)));
    EXPECT_FALSE(npc->isConstraintEnabled());
    ASSERT_TRUE(sendNPC("se_setConstraintStatus", objtest::args(true)));
    EXPECT_TRUE(npc->isConstraintEnabled());
}

TEST_F(NPCTest, DeathEffectsAreSpawnedAndTheNPCRemovedAtOnce)
{
    ASSERT_NE(makeNPC({{"deathEffects", "string[] deathEffects = {\"Spark\"};"}}), nullptr)
        << initialiseError;
    tickFrame();
    ASSERT_TRUE(sendNPC("se_killMe"));
    // No tick comes between the message and this check: with a death effect the NPC goes within
    // the message, and the fade timer is never started.
    EXPECT_TRUE(npc->isDestroyed());
    EXPECT_EQ(npc->getFadeOutTimer(), 0.0f);
}

TEST_F(NPCTest, LootSkipsRewardsAndEmptyNames)
{
    ASSERT_NE(makeNPC(), nullptr) << initialiseError;
    tickFrame();
    // The default loot list has five entries: three rewards, one empty name and "Crate". Just the
    // crate may appear, so the count must grow by exactly 1.
    const std::uint32_t before = manager.getObjectCount();
    ASSERT_NE(npc->getBody(), nullptr);
    ASSERT_TRUE(sendNPC("se_spawnObjectsOnDeath"));
    ASSERT_EQ(manager.getObjectCount(), before + 1) << manager.getLoadArchetypeError().c_str();
    EXPECT_STREQ(newest()->getArchetype()->getDDFName().str(), "Crate");
}

TEST_F(NPCTest, LoopingSoundsFollowEngagementAndAnEmptyCuePlaysNothing)
{
    ASSERT_NE(makeNPC(), nullptr) << initialiseError;
    tickFrame();
    // The component is swapped after the first tick, and takeCalls() then drops earlier entries,
    // so the log holds just what the two messages below cause.
    npc->recordAudio();
    takeCalls();
    // The argument tells whether the NPC is engaged. False picks the idle cue "IDLE"; true picks
    // the engaged cue, which is "" by default and adds no line, neither a loop nor a stop.
    ASSERT_TRUE(sendNPC("controller_playLoopingSound", objtest::args(false)));
    ASSERT_TRUE(sendNPC("controller_playLoopingSound", objtest::args(true)));
    EXPECT_EQ(takeCalls(), (tLines{"loop IDLE 0.5 0"}));
}

TEST_F(NPCTest, GimmicksAreSetAtEveryResetAndThirteenHandlersAnswer)
{
    ASSERT_NE(makeNPC(), nullptr) << initialiseError;
    tickFrame();
    for (const char* name :
         {"setPatrolPath", "se_setConstraintStatus", "se_turnToFaceFocus", "se_snapToFaceFocus",
          "se_setAnimation", "se_setRandomAnimation", "se_driftToNextWaypoint", "se_setClosestWaypoint",
          "se_setAutoAim", "death_defaultNPCHandler"})
    {
        kMessageVariantArray args;
        // Copied into a string because == on two char pointers would compare addresses and not the
        // text.
        const std::string n = name;
        // Three messages take a bool, two take no argument and the rest take a name. "none" is no
        // declared style, yet the animation messages still have to report that they were answered.
        if (n == "se_setConstraintStatus" || n == "se_driftToNextWaypoint" || n == "se_setAutoAim")
            args.add(false);
        else if (n != "se_setClosestWaypoint" && n != "death_defaultNPCHandler")
            args.add(kToken("none"));
        EXPECT_TRUE(sendNPC(name, args)) << name;
    }
    EXPECT_TRUE(variable<bool>(*npc, "usesGimmickJump"));
    EXPECT_TRUE(variable<bool>(*npc, "usesGimmickShield"));
    // The machine sets them false; the next reset sets them again.
    npc->getStateEngine()->setVariable(kToken("usesGimmickJump"), false);
    // Shows that the variable really went false, so the true value after the reset must come from
    // the reset.
    EXPECT_FALSE(variable<bool>(*npc, "usesGimmickJump"));
    npc->processResetMessage(false);
    EXPECT_TRUE(variable<bool>(*npc, "usesGimmickJump"));
}

// A seed whose first draw is the largest, 32767: found by stepping the
// generator.
std::uint32_t seedDrawingTheLargest()
{
    // The draw that proves a seed is used up here, so callers must call srand with the result
    // before they need the 32767. A result of 0 means no seed was found.
    for (std::uint32_t s = 1; s < 200000; ++s)
    {
        kSystem::srand(s);
        if (kSystem::rand() == 32767)
            return s;
    }
    return 0;
}

TEST_F(NPCTest, LongGimmickAndStyleNamesAreUsedWhole)
{
    // Past 128 characters with the prefix or the digits: a name cut there
    // would be another variable or animation, so both are declared.
    const std::string gimmick(150, 'G');
    const std::string style(130, 'S');
    const std::string whole = "usesGimmick" + gimmick;
    // The first 127 characters are what a 128-character buffer with its terminator would keep. The
    // whole name has 11 + 150 = 161 characters, so the two names differ.
    const std::string cut = whole.substr(0, 127);
    addNPCStateFile({whole, cut});
    ASSERT_NE(makeNPC({{"gimmicks", "string[] gimmicks = {\"" + gimmick + "\"};"},
                       {"animationStyles", "string[] animationStyles = {\"" + style + ", 3\"};"}}),
              nullptr)
        << initialiseError;
    tickFrame();
    EXPECT_TRUE(variable<bool>(*npc, whole.c_str()));
    // A shortened name would have set this variable instead, and the check above alone would not
    // show where the value went.
    EXPECT_FALSE(variable<bool>(*npc, cut.c_str()));

    kSystem::srand(seedDrawingTheLargest());
    ASSERT_TRUE(sendNPC("se_setRandomAnimation", objtest::args(kToken(style.c_str()))));
    // The style name has 130 characters, so a cut would lose both its end and the variant digit.
    EXPECT_EQ(tempAnimation(), style + "3");
    ASSERT_TRUE(sendNPC("se_setAnimation", objtest::args(kToken(style.c_str()))));
    EXPECT_EQ(tempAnimation(), style + "3");
}

TEST_F(NPCTest, StyleCountsAtTheTopOfTheIntegersDrawAtMostTheCount)
{
    // The count as written, the count kept, and the variant the largest draw
    // gives (ceil(count * 1.0) in single precision is 2^31 for all three).
    const struct
    {
        // 99999999999 does not fit in 32 bits and is kept as 2147483647. 2147483600 fits, but as a
        // float it rounds to 2147483648, so the largest draw would exceed the count unless it is
        // limited to it.
        const char* written;
        std::int32_t count;
        const char* animation;
    } cases[] = {
        {"2147483647", 2147483647, "Attack2147483647"},
        {"2147483600", 2147483600, "Attack2147483600"},
        {"99999999999", 2147483647, "Attack2147483647"},
    };
    // One NPC type per case, all in one level.
    ddftest::tFiles ddfs = {{"Thing", objtest::ddfText("kTestThing")}};
    // Serves as the record id and as the number in the name, giving Npc1 to Npc3. After the loop
    // it is one past the last, which is why the record loop below stops before it.
    std::int32_t id = 1;
    for (const auto& c : cases)
    {
        const std::string name = "Npc" + std::to_string(id);
        ddfs.push_back(
            {name, npcDDF({{"animationStyles",
                            std::string("string[] animationStyles = {\"Attack, ") + c.written + "\"};"}})});
        ++id;
    }
    setDDFs(ddfs);
    for (std::int32_t i = 1; i < id; ++i)
        addRecord(("Npc" + std::to_string(i)).c_str(), ("Npc" + std::to_string(i)).c_str(), i);
    start();
    tickFrame();
    const std::uint32_t seed = seedDrawingTheLargest();
    ASSERT_NE(seed, 0u);
    id = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.written);
        // Sets the fixture's npc, so that sendNPC and tempAnimation work on this case's NPC.
        npc = static_cast<tTestNPC*>(manager.getGameObject(kToken(("Npc" + std::to_string(id++)).c_str())));
        ASSERT_NE(npc, nullptr) << initialiseError;
        const auto* attack = npc->getAnimationStyleTable().find(kToken("Attack"));
        ASSERT_NE(attack, npc->getAnimationStyleTable().end());
        EXPECT_EQ(attack->data().first, c.count);
        // Seeded again in each case, since the draw of the previous case has moved the generator
        // on.
        kSystem::srand(seed);
        ASSERT_TRUE(sendNPC("se_setRandomAnimation", objtest::args(kToken("Attack"))));
        EXPECT_EQ(attack->data().second, c.count);
        EXPECT_EQ(tempAnimation(), c.animation);
    }
}

TEST_F(NPCTest, AnNPCDeadAtActivationIsRemovedAndRegistersNothing)
{
    ASSERT_NE(makeNPC(), nullptr) << initialiseError;
    // The NPC exists but has not been activated yet; the first tick below does that and finds it
    // without health.
    npc->life().setHealth(0.0f);
    tickFrame();
    EXPECT_TRUE(npc->isDestroyed());
    // Unlike an NPC removed after activation, which still answers se_killMe, this one never
    // registered its handlers, so the message is refused.
    EXPECT_FALSE(sendNPC("se_killMe"));
}
} // namespace
