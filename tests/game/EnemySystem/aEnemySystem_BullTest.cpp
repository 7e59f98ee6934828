// The bull boss: its items, the boss bar for one, two and four players, the
// flag rhythm, the dizzy period, the half turn, the push off walls, the
// horn bullet and the single announcement of its removal after a fade.
#include <gtest/gtest.h>

#include <cmath>

#include "aEnemySystem_BossSupport.h"
#include "game/EnemySystem/aEnemySystem_Bull.h"

namespace
{
using namespace enemytest;

// Builds one aBull in a small test level and checks what comes out of it: state variables, logged
// events, level events, attached objects and recorded shots. items() and types() supply the texts,
// and make() builds the bull from them, runs one frame and drops the start-up level events. Tests
// that need another player count or a failing type skip make() and call makeEnemy() or bossError()
// themselves. Timers are driven by calling tick() on the bull with large steps, and tickFrame()
// follows where attached objects must appear or disappear.
class BullTest : public bosstest::BossFixture
{
protected:
    void SetUp() override
    {
        BossFixture::SetUp();
        // enemyVariables() merges these three into the variables all enemies share, so one state
        // file declares both sets. The item trotRadius arrives under another name,
        // trotToPlayerRadius.
        addStateFile(enemyVariables(
            {{"goreFromStrafeRadius", "float"}, {"trotToPlayerRadius", "float"}, {"flagHeld", "bool"}}));
    }
    // Each change replaces a whole declaration. An empty string keeps the key but leaves only a
    // blank line in the DDF text, which is how a test makes an item missing.
    static std::map<std::string, std::string> items(const std::map<std::string, std::string>& changes = {})
    {
        std::map<std::string, std::string> all = {
            {"actorFileName", "string actorFileName = \"BOSS.XML\";"},
            {"maxDizzyPeriod", "float maxDizzyPeriod = 3.0;"},
            {"goreFromStrafeRadius", "float goreFromStrafeRadius = 4.5;"},
            {"trotRadius", "float trotRadius = 12.0;"},
            {"hornBulletName", "string hornBulletName = \"Horn\";"},
            {"dizzyEffectName", "string dizzyEffectName = \"Stars\";"},
            {"dizzyEffectOffset", "vector dizzyEffectOffset = (0, 0, 3);"},
        };
        for (const auto& [item, declaration] : changes)
            all[item] = declaration;
        return all;
    }
    // The default items name exactly these two types. "Nowhere" is in neither this map nor
    // makeEnemy()'s own, so a reference to it cannot be resolved.
    std::map<std::string, std::string> types() const
    {
        return {{"Horn", shotDDF()}, {"Stars", objtest::ddfText("kTestThing")}};
    }
    // Returns void because gtest's ASSERT macros leave the function they stand in with a plain
    // return.
    void make(const std::map<std::string, std::string>& changes = {})
    {
        ASSERT_NE(makeEnemy(enemyDDF(items(changes), "aBull"), types()), nullptr) << initialiseError;
        bull = tessan_cast<aBull>(enemy);
        ASSERT_NE(bull, nullptr);
        // By the end of the first frame the boss bar has been activated and sent its full amount.
        // Taking those events here leaves the log empty for the test.
        tickFrame();
        takeLevelEvents();
    }
    // The same object as enemy, seen as its derived class. It is set only by make(), so tests that
    // call makeEnemy() directly must use enemy.
    aBull* bull = nullptr;
};

TEST_F(BullTest, EachItemIsNeededAndTheNamesMustNameTypes)
{
    // Two kinds of failure are told apart: a declaration left out ("Could not get item") and a
    // declared name that is empty or unknown, which is read and then refused.
    const struct
    {
        std::map<std::string, std::string> changes;
        std::string error;
    } cases[] = {
        {{{"maxDizzyPeriod", ""}}, "Could not get item: maxDizzyPeriod"},
        {{{"trotRadius", ""}}, "Could not get item: trotRadius"},
        // The bullet is checked before the effect is read.
        {{{"hornBulletName", "string hornBulletName = \"\";"}, {"dizzyEffectName", ""}},
         "The bull bullet cannot be empty."},
        {{{"hornBulletName", "string hornBulletName = \"Nowhere\";"}},
         "Could not add the horn bullet to the prerequisites."},
        {{{"dizzyEffectName", "string dizzyEffectName = \"\";"}}, "The dizzy effect cannot be empty."},
        {{{"dizzyEffectName", "string dizzyEffectName = \"Nowhere\";"}},
         "Could not add the dizzy effect to the prerequisites."},
        {{{"dizzyEffectOffset", ""}}, "Could not get item: dizzyEffectOffset"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.error);
        fresh();
        const std::string text = bossError(enemyDDF(items(c.changes), "aBull"), types());
        // A substring is enough, so the loader may put its own context around the message.
        EXPECT_NE(text.find(c.error), std::string::npos) << text;
    }
}

TEST_F(BullTest, TheBossBarIsPlayerZerosAndPlayerOnesOnlyWithExactlyTwoPlayers)
{
    // 1 and 4 both expect a single bar, which shows that the rule is "exactly two" and not "two or
    // more".
    for (const std::int32_t players : {1, 2, 4})
    {
        SCOPED_TRACE(players);
        fresh();
        // Must be set before the first frame, because the bars are activated in it for the player
        // count found then.
        avatarLevel.logicalPlayers = players;
        ASSERT_NE(makeEnemy(enemyDDF(items(), "aBull"), types()), nullptr) << initialiseError;
        tickFrame();
        const bool two = players == 2;
        tLines expected = {"message_bossHealthBarActivate(int:0)"};
        if (two)
            expected.push_back("message_bossHealthBarActivate(int:1)");
        tLines amounts = {"message_bossHealthBarAmmount(int:0,float:1)"};
        if (two)
            amounts.push_back("message_bossHealthBarAmmount(int:1,float:1)");
        // All activations precede all amounts: with two players the order is activate 0, activate
        // 1, amount 0, amount 1.
        expected.insert(expected.end(), amounts.begin(), amounts.end());
        EXPECT_EQ(linesWith(takeLevelEvents(), "bossHealthBar"), expected);
        // 25 of 100 health leaves a ratio of 0.75. "Fire" is not the default stun type, whereas 25
        // "Blunt" damage would pass the stun amount of 20.
        hitBy(PLAIN_ID, 25.0f, "Fire");
        tickFrame();
        tLines hurt = {"message_bossHealthBarAmmount(int:0,float:0.75)"};
        if (two)
            hurt.push_back("message_bossHealthBarAmmount(int:1,float:0.75)");
        EXPECT_EQ(linesWith(takeLevelEvents(), "bossHealthBar"), hurt);
        ktArray<kVectorF3> away;
        away.add(kVectorF3(1000.0f, 0.0f, 0.0f));
        // The only player is now 1000 units from the bull at the origin, and a single update is
        // enough to take the bars down.
        manager.update(1.0f / 60.0f, away, nullptr);
        tLines gone = {"message_bossHealthBarDeactivate(int:0)"};
        if (two)
            gone.push_back("message_bossHealthBarDeactivate(int:1)");
        EXPECT_EQ(linesWith(takeLevelEvents(), "bossHealthBar"), gone);
    }
}

TEST_F(BullTest, TheFlagIsFreeFiveSecondsThenHeldFiveThenFreeFifteen)
{
    make();
    EXPECT_FLOAT_EQ(variable<float>(*enemy, "goreFromStrafeRadius"), 4.5f);
    EXPECT_FLOAT_EQ(variable<float>(*enemy, "trotToPlayerRadius"), 12.0f);
    // make() has already run a frame, so the reset is what gives the timeline a clean zero.
    bull->processResetMessage(false);
    // Half-second steps from the reset: (seconds since reset, flag).
    const struct
    {
        float at;
        // Each change is sampled half a second before and right at it. The changes fall at 5, 5 +
        // 5 = 10, 10 + 15 = 25 and 25 + 5 = 30 seconds.
        bool held;
    } timeline[] = {{4.5f, false}, {5.0f, true}, {9.5f, true}, {10.0f, false},
                    {24.5f, false}, {25.0f, true}, {29.5f, true}, {30.0f, false}};
    float now = 0.0f;
    for (const auto& t : timeline)
    {
        // Nine steps reach 4.5 and a tenth reaches 5.0. Halves are exact in binary, so now does
        // not drift, and the small margin only guards against an extra step.
        while (now < t.at - 0.01f)
        {
            bull->tick(0.5f);
            now += 0.5f;
        }
        EXPECT_EQ(variable<bool>(*enemy, "flagHeld"), t.held) << now;
        EXPECT_EQ(bull->isFlagHeld(), t.held) << now;
    }
    // A reset starts the rhythm again.
    bull->processResetMessage(false);
    EXPECT_FALSE(variable<bool>(*enemy, "flagHeld"));
    // The flag was already free at 30 s, so it cannot show the restart. The timer does: 5 s is the
    // first free period, not the later one of 15.
    EXPECT_FLOAT_EQ(bull->getFlagTimer(), 5.0f);
}

TEST_F(BullTest, TheDizzyPeriodCarriesItsEffectAndEndsWithAnEvent)
{
    make();
    ASSERT_TRUE(sendEnemy("se_startDizzyPeriod"));
    EXPECT_FLOAT_EQ(bull->getDizzyTimer(), 3.0f);
    tickFrame();
    const auto& attached = enemy->getVisuals().getAttached();
    ASSERT_EQ(attached.getCount(), 1);
    kGameObject* stars = manager.getGameObject(attached.find(aBull::DIZZY_ATTACHMENT)->data());
    ASSERT_NE(stars, nullptr);
    EXPECT_STREQ(stars->getArchetype()->getDDFName().str(), "Stars");
    // Leaves 1 s of 3. The restart puts it back to 3, the next 2 s leave 1 again, and the last
    // second ends it. Without the restart the event would come during the second tick.
    bull->tick(2.0f);
    EXPECT_EQ(eventCount(*enemy, "DIZZY_END"), 0);
    // Started again while dizzy: the period restarts.
    ASSERT_TRUE(sendEnemy("se_startDizzyPeriod"));
    bull->tick(2.0f);
    EXPECT_EQ(eventCount(*enemy, "DIZZY_END"), 0);
    bull->tick(1.0f);
    EXPECT_EQ(eventCount(*enemy, "DIZZY_END"), 1);
    EXPECT_EQ(bull->getDizzyTimer(), 0.0f);
    tickFrame();
    EXPECT_EQ(enemy->getVisuals().getAttached().getCount(), 0);
    // A timer at zero is idle: more time must not send the event again.
    bull->tick(5.0f);
    EXPECT_EQ(eventCount(*enemy, "DIZZY_END"), 1);

    ASSERT_TRUE(sendEnemy("message_bull_anvil_hit"));
    EXPECT_EQ(eventCount(*enemy, "ANVIL_HIT"), 1);
}

TEST_F(BullTest, TheHalfTurnWaitsForTheNextAnimationStartAndHappensOnce)
{
    make();
    // Facing +X: its front (0, -1, 0) turned onto (1, 0, 0).
    bull->setRotation(aAvatar::facingRotation(kVectorF3(1.0f, 0.0f, 0.0f)));
    ASSERT_TRUE(sendEnemy("se_flipHalfCircle"));
    // The message only marks the turn as pending, so the bull still faces +X here.
    EXPECT_NEAR(bull->getForward().x, 1.0f, 1e-5f);
    bull->onAnimationStart(kToken("idle"));
    const kVectorF3 forward = bull->getTransform().rotation.rotate(kVectorF3(0.0f, -1.0f, 0.0f));
    EXPECT_NEAR(forward.x, -1.0f, 1e-5f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
    EXPECT_FALSE(bull->isFlipPending());
    // If the pending mark were kept, this second start would turn the bull back to +X.
    bull->onAnimationStart(kToken("idle"));
    EXPECT_NEAR(bull->getTransform().rotation.rotate(kVectorF3(0.0f, -1.0f, 0.0f)).x, -1.0f, 1e-5f);
    // Facing -Y (the identity): its back points along +Y, the degenerate
    // alignment, which still turns it about the vertical.
    bull->setRotation(kQuatF4());
    ASSERT_TRUE(sendEnemy("se_flipHalfCircle"));
    bull->onAnimationStart(kToken("idle"));
    const kVectorF3 turned = bull->getTransform().rotation.rotate(kVectorF3(0.0f, -1.0f, 0.0f));
    EXPECT_NEAR(turned.y, 1.0f, 1e-5f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-5f);
    // A half turn about a horizontal axis would also bring the front to +Y, but with the bull
    // upside down and z at -1. This check rules that out.
    const kVectorF3 up = bull->getTransform().rotation.rotate(kVectorF3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(up.z, 1.0f, 1e-5f);
}

TEST_F(BullTest, WallsPushTheBullSidewaysOnly)
{
    make();
    // A mask containing bit 1 counts as a wall even with other bits set. The sideways part of the
    // normal is brought back to length 1 before the depth is applied: (3/13, 4/13) becomes (0.6,
    // 0.8), so a slanted wall still pushes the full depth of 2.
    const struct
    {
        kMask mask;
        kVectorF3 normal;
        float depth;
        kVectorF3 moved;
    } cases[] = {
        // (3, 4, 12) / 13 loses its z: (0.6, 0.8) times the depth.
        {1, kVectorF3(3.0f / 13.0f, 4.0f / 13.0f, 12.0f / 13.0f), 2.0f, kVectorF3(1.2f, 1.6f, 0.0f)},
        {1 | 4, kVectorF3(-1.0f, 0.0f, 0.0f), 0.5f, kVectorF3(-0.5f, 0.0f, 0.0f)},
        // A vertical normal has no sideways part.
        {1, kVectorF3(0.0f, 0.0f, 1.0f), 2.0f, kVectorF3()},
        // Not a wall: the avatar's response, which ignores a listener that is
        // no object.
        {4, kVectorF3(1.0f, 0.0f, 0.0f), 2.0f, kVectorF3()},
    };
    for (const auto& c : cases)
    {
        kCollisionInstance own;
        kCollisionInstance other;
        other.initialiseCollisionMasks(c.mask, 0);
        kContactData contact;
        contact.normal = c.normal;
        contact.depth = c.depth;
        // The same bull is pushed by each case in turn, so only the difference from its last
        // position counts.
        const kVectorF3 before = bull->getPosition();
        bull->onCollide(own, other, nullptr, contact);
        const kVectorF3 moved = bull->getPosition() - before;
        EXPECT_NEAR(moved.x, c.moved.x, 1e-5f) << c.mask;
        EXPECT_NEAR(moved.y, c.moved.y, 1e-5f) << c.mask;
        EXPECT_NEAR(moved.z, c.moved.z, 1e-5f) << c.mask;
    }
}

TEST_F(BullTest, TheHornBulletLeavesFromTheDamageNodeUnaimed)
{
    make();
    showModel(*enemy);
    kTransform at = bull->getTransform();
    // Moving the bull off the origin shows that the shot follows it: x 10, y -2, z 1 is two units
    // along its front and one up from where it stands.
    at.setTranslate(kVectorF3(10.0f, 0.0f, 0.0f));
    bull->setTransform(at);
    ASSERT_TRUE(sendEnemy("se_shootHornBullet"));
    ASSERT_EQ(bosstest::g_shots.size(), 1u);
    EXPECT_EQ(bosstest::g_shots[0].type, "Horn");
    EXPECT_EQ(bosstest::g_shots[0].creator, ENEMY_ID);
    EXPECT_NEAR(bosstest::g_shots[0].at.x, 10.0f, 1e-5f);
    EXPECT_NEAR(bosstest::g_shots[0].at.y, -2.0f, 1e-5f);
    EXPECT_NEAR(bosstest::g_shots[0].at.z, 1.0f, 1e-5f);
}

TEST_F(BullTest, WithoutADamageNodeNoHornBulletFlies)
{
    // Only the model differs from the test above. The message is still accepted, but no shot is
    // recorded.
    make({{"actorFileName", "string actorFileName = \"HERO.XML\";"}});
    showModel(*enemy);
    ASSERT_TRUE(sendEnemy("se_shootHornBullet"));
    EXPECT_TRUE(bosstest::g_shots.empty());
}

TEST_F(BullTest, ARemovalAfterAFadeIsAnnouncedOnce)
{
    make();
    // Listening starts before the kill, so no announcement can be missed.
    listen(*bull, "onDestroy");
    ASSERT_TRUE(sendEnemy("se_killMe"));
    // Without a running fade the loop below would not test a removal that follows one.
    ASSERT_GT(bull->getFadeOutTimer(), 0.0f);
    for (int i = 0; i < 150; ++i)
        tickFrame();
    EXPECT_EQ(heard("Enemy"), 1);
}
} // namespace
