// The hybrid, living-bomb, melee-policeman and tutorial enemies and the
// Logness boss, each made by its archetype in the avatar tests' level.
#include <gtest/gtest.h>

#include "aEnemySystem_EnemySupport.h"
#include "game/EnemySystem/aEnemySystem_Logness.h"
#include "game/EnemySystem/aEnemySystem_SmallEnemies.h"
#include "support/kTestSupport_MessageArgs.h"

namespace
{
using namespace enemytest;

// The tests make enemies by archetype name and drive them through messages, resets and ticks. The
// fixture adds the state variables the hybrid writes to, and a frame that puts the enemy out of
// range of every focus.
class SmallEnemyTest : public EnemyFixture
{
protected:
    void SetUp() override
    {
        EnemyFixture::SetUp();
        // The hybrid's test reads these three back. The two names are declared as strings here but
        // are read and set as kToken.
        addStateFile(enemyVariables({{"abandonMeleeForRangedRadius", "float"},
                                     {"meleeWeaponName", "string"},
                                     {"rangedWeaponName", "string"}}));
    }
    // A failed ASSERT leaves only this helper, not the calling test. On success one frame runs
    // first and the recorded calls and level events are taken after it, so nothing the first frame
    // caused turns up in a test's own expectations. A test that needs those first events has to
    // call makeEnemy() itself, as the boss bar test does.
    void make(const char* type, const std::map<std::string, std::string>& declarations = {})
    {
        ASSERT_NE(makeEnemy(enemyDDF(declarations, type)), nullptr) << initialiseError;
        tickFrame();
        takeCalls();
        takeLevelEvents();
    }
    // The frame with the only focus far away: everything near the origin
    // becomes inactive.
    void tickFrameAway()
    {
        ktArray<kVectorF3> focus;
        focus.add(kVectorF3(1000.0f, 0.0f, 0.0f));
        manager.update(1.0f / 60.0f, focus, nullptr);
    }
};

TEST_F(SmallEnemyTest, TheHybridTellsItsMachineItsWeaponsAtEveryReset)
{
    make("aHybridEnemy", {{"meleeWeaponAttachmentName", "string meleeWeaponAttachmentName = \"Club\";"},
                          {"rangedWeaponAttachmentName", "string rangedWeaponAttachmentName = \"Sling\";"},
                          {"abandonMeleeForRangedRadius", "float abandonMeleeForRangedRadius = 7.5;"}});
    EXPECT_FLOAT_EQ(variable<float>(*enemy, "abandonMeleeForRangedRadius"), 7.5f);
    EXPECT_EQ(variable<kToken>(*enemy, "meleeWeaponName"), kToken("Club"));
    EXPECT_EQ(variable<kToken>(*enemy, "rangedWeaponName"), kToken("Sling"));
    // Spoiling one name shows that the reset writes it again. Without this step the last check
    // would also pass if the names were set once, at creation.
    enemy->getStateEngine()->setVariable(kToken("meleeWeaponName"), kToken("None"));
    enemy->processResetMessage(false);
    EXPECT_EQ(variable<kToken>(*enemy, "meleeWeaponName"), kToken("Club"));
}

TEST_F(SmallEnemyTest, EachTypesOwnItemIsRequired)
{
    // Each hybrid and living-bomb row declares the type's other items and leaves out the one named
    // last, so the error can be pinned to that item.
    const struct
    {
        const char* type;
        std::map<std::string, std::string> items;
        const char* missing;
    } cases[] = {
        {"aHybridEnemy",
         {{"rangedWeaponAttachmentName", "string rangedWeaponAttachmentName = \"Sling\";"},
          {"abandonMeleeForRangedRadius", "float abandonMeleeForRangedRadius = 7.5;"}},
         "meleeWeaponAttachmentName"},
        {"aHybridEnemy",
         {{"meleeWeaponAttachmentName", "string meleeWeaponAttachmentName = \"Club\";"},
          {"rangedWeaponAttachmentName", "string rangedWeaponAttachmentName = \"Sling\";"}},
         "abandonMeleeForRangedRadius"},
        {"aLivingBombEnemy", {{"blinkStartTime", "float blinkStartTime = 2.0;"}}, "blinkFrequency"},
        {"aLivingBombEnemy", {{"blinkFrequency", "float blinkFrequency = 0.4;"}}, "blinkStartTime"},
        {"aLogness", {{"stunDuration", ""}}, "stunDuration"},
        {"aTutorialEnemy", {{"stunHitAnimation", ""}}, "stunHitAnimation"},
        {"aMeleePolicemanEnemy", {{"difficultyRating", ""}}, "difficultyRating"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.missing);
        fresh();
        const std::string text = archetypeError(enemyDDF(c.items, c.type));
        // The search is for a part of the message, so the text around it may change. The item's
        // name must still be in it, which tells the right failure from some other one.
        EXPECT_NE(text.find(std::string("Could not get item: ") + c.missing), std::string::npos) << text;
    }
}

class LivingBombTest : public SmallEnemyTest
{
protected:
    // Count-down 5 s, blinking below 2 s every 0.4 s.
    void SetUp() override
    {
        // A fatal failure during SetUp keeps the test body from running, so the tests can use bomb
        // without checking it again. If make() fails it merely returns, and the check on bomb
        // below is what then stops the set-up.
        SmallEnemyTest::SetUp();
        make("aLivingBombEnemy", {{"blinkFrequency", "float blinkFrequency = 0.4;"},
                                  {"blinkStartTime", "float blinkStartTime = 2.0;"},
                                  {"countDownTime", "float countDownTime = 5.0;"}});
        bomb = tessan_cast<aLivingBombEnemy>(enemy);
        ASSERT_NE(bomb, nullptr);
    }
    // A tick of 0.2 s; true when it started a red flash of 0.2 s.
    bool tickFlashed()
    {
        enemy->tick(0.2f);
        const auto& flashes = enemy->getVisuals().getColourFlashes();
        // Two flashes at once would also give false. The colour itself is not looked at, only the
        // count and the 0.2.
        return flashes.getCount() == 1 && flashes[0].data() == 0.2f;
    }

    aLivingBombEnemy* bomb = nullptr;
};

TEST_F(LivingBombTest, ItBlinksBelowTheStartTimeAndExplodesOnce)
{
    ASSERT_TRUE(sendEnemy("se_setCountDown", messageArgs(true)));
    // Starting sets the full time and takes nothing off it; the first tick does that.
    EXPECT_EQ(bomb->getRemainingTime(), 5.0f);
    std::vector<int> flashTicks;
    int firstBelowStart = 0;
    int explodeTick = 0;
    // Thirty ticks of 0.2 s make 6 s, one more than the count-down, so a second explosion would
    // show up in the ticks left over.
    for (int tick = 1; tick <= 30; ++tick)
    {
        const bool flashed = tickFlashed();
        const float left = bomb->getRemainingTime();
        // In exact arithmetic 15 ticks leave 2.0 s, which is not yet below the start time, and
        // tick 16 leaves 1.8 s. Rounding in the repeated subtraction can move this by a tick, so
        // the tick is recorded here and not written as a constant.
        if (firstBelowStart == 0 && left < 2.0f)
            firstBelowStart = tick;
        if (flashed)
            flashTicks.push_back(tick);
        // eventCount() does not use the events up: the same count is asked for in every tick and
        // once more after the loop.
        if (explodeTick == 0 && eventCount(*enemy, "EXPLODE") == 1)
        {
            explodeTick = tick;
            EXPECT_LE(left, 0.0f);
        }
    }
    EXPECT_EQ(eventCount(*enemy, "EXPLODE"), 1);
    // The first flash as the time left falls below 2 s, then one every
    // other tick of 0.2 s (every 0.4 s) until the explosion.
    ASSERT_FALSE(flashTicks.empty());
    EXPECT_EQ(flashTicks.front(), firstBelowStart);
    for (std::size_t i = 1; i < flashTicks.size(); ++i)
        EXPECT_EQ(flashTicks[i] - flashTicks[i - 1], 2);
    // 25 ticks of 0.2 s are the full 5 s, and rounding may add one. The bound also fails if there
    // was no explosion, as explodeTick is then still 0.
    EXPECT_GE(explodeTick, 25);
    // With flashes at ticks 16, 18, 20, 22 and 24 and the explosion at 25, the difference is 1. If
    // the flashes fall on odd ticks it can be 0.
    EXPECT_LE(explodeTick - flashTicks.back(), 1);
    EXPECT_GE(firstBelowStart, 15);
}

TEST_F(LivingBombTest, ARunningCountDownIsNotRestartedAndStoppingStartsAfresh)
{
    ASSERT_TRUE(sendEnemy("se_setCountDown", messageArgs(true)));
    enemy->tick(1.0f);
    // The second start finds 4 s left and must leave them; a restart would put the time back to 5
    // s.
    ASSERT_TRUE(sendEnemy("se_setCountDown", messageArgs(true)));
    EXPECT_FLOAT_EQ(bomb->getRemainingTime(), 4.0f);
    ASSERT_TRUE(sendEnemy("se_setCountDown", messageArgs(false)));
    EXPECT_EQ(bomb->getRemainingTime(), 0.0f);
    ASSERT_TRUE(sendEnemy("se_setCountDown", messageArgs(true)));
    EXPECT_EQ(bomb->getRemainingTime(), 5.0f);
}

TEST_F(LivingBombTest, APausedCountDownNeitherCountsBlinksNorExplodes)
{
    ASSERT_TRUE(sendEnemy("se_setCountDown", messageArgs(true)));
    // This leaves 1 s, already below the 2 s at which blinking begins, so both a flash and the
    // explosion are near when the pause comes.
    enemy->tick(4.0f);
    ASSERT_TRUE(sendEnemy("se_setCountDownPaused", messageArgs(true)));
    // Ten ticks are 2 s, twice the time left. Without the pause the bomb would blink and explode
    // within them.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(tickFlashed());
    EXPECT_FLOAT_EQ(bomb->getRemainingTime(), 1.0f);
    EXPECT_EQ(eventCount(*enemy, "EXPLODE"), 0);
    ASSERT_TRUE(sendEnemy("se_setCountDownPaused", messageArgs(false)));
    enemy->tick(1.0f);
    EXPECT_EQ(eventCount(*enemy, "EXPLODE"), 1);
}

TEST_F(LivingBombTest, AResetStopsTheCountDownWithoutExploding)
{
    ASSERT_TRUE(sendEnemy("se_setCountDown", messageArgs(true)));
    // The bomb is running and paused at once, so the reset has both states to clear.
    ASSERT_TRUE(sendEnemy("se_setCountDownPaused", messageArgs(true)));
    enemy->tick(1.0f);
    enemy->processResetMessage(false);
    EXPECT_EQ(bomb->getRemainingTime(), 0.0f);
    EXPECT_FALSE(bomb->isPaused());
    // These 6 s outlast a whole count-down. They also show that a remaining time of 0 does not
    // explode by itself; the count-down has to run down to it.
    for (int i = 0; i < 30; ++i)
        enemy->tick(0.2f);
    EXPECT_EQ(eventCount(*enemy, "EXPLODE"), 0);
}

TEST_F(SmallEnemyTest, ThePolicemansBodyIsHurtOnlyWhileHePicksUpHisHat)
{
    make("aMeleePolicemanEnemy", {{"damageResistances", "string[] damageResistances = {\"Blunt, 0.5\"};"}});
    // The hit is 40 of blunt damage, which the 0.5 resistance halves to 20. The message is
    // accepted even while the body cannot be hurt, so the effect has to be read from the health
    // and the ATTACKED events.
    const auto bodyHit = [&]
    {
        ASSERT_TRUE(sendEnemy("bc_bodyHit", messageArgs(PLAIN_ID, mask("Blunt"), kVectorF3(1, 0, 0), 40.0f,
                                                        std::int32_t(-1), false)));
    };
    bodyHit();
    EXPECT_FLOAT_EQ(enemy->getLife().getHealthRatio(), 1.0f);
    EXPECT_EQ(eventCount(*enemy, "ATTACKED"), 0);
    ASSERT_TRUE(sendEnemy("se_pickingUpHat", messageArgs(true)));
    bodyHit();
    EXPECT_EQ(eventCount(*enemy, "ATTACKED"), 1);
    // The 20 that get through take a fifth of the health, which puts the full health at 100.
    EXPECT_FLOAT_EQ(enemy->getLife().getHealthRatio(), 0.8f);
    // A reset puts the hat back on; other hits still hurt.
    enemy->processResetMessage(true);
    bodyHit();
    // The ratio stays at 0.8 for two reasons: the body hit is ignored again, and the reset does
    // not refill the health.
    EXPECT_FLOAT_EQ(enemy->getLife().getHealthRatio(), 0.8f);
    // This hit does not go through bc_bodyHit, so the hat has no say in it. The resistance
    // declared above is for blunt damage, and the 10 of fire count in full: 0.8 becomes 0.7.
    hitBy(PLAIN_ID, 10.0f, "Fire");
    EXPECT_FLOAT_EQ(enemy->getLife().getHealthRatio(), 0.7f);
}

TEST_F(SmallEnemyTest, TheTutorialEnemyTellsItsStunnerOfTheStunAndTheRecovery)
{
    make("aTutorialEnemy");
    hitBy(HERO_A_ID, 20.0f);
    ASSERT_TRUE(enemy->isStunned());
    enemy->tick(3.0f);
    EXPECT_FALSE(enemy->isStunned());
    // The bool is true for the stun and false for the recovery. callsWith() also takes the calls
    // it returns, or the last check of this test would find these two again.
    EXPECT_EQ(callsWith("onStun"),
              (tLines{"HeroA <- message_onStun(int:1,bool:1)", "HeroA <- message_onStun(int:1,bool:0)"}));
    // A stunner that no longer exists is told nothing.
    hitBy(99, 20.0f);
    // The stun does not depend on the attacker being found; only the message to it is dropped, at
    // the start and at the end.
    ASSERT_TRUE(enemy->isStunned());
    enemy->tick(3.0f);
    EXPECT_FALSE(enemy->isStunned());
    EXPECT_EQ(callsWith("onStun"), tLines{});
}

TEST_F(SmallEnemyTest, LognessFeedsTheBossBarForItsPlayers)
{
    // Two bars are fed for two players, but only bar 0 for one player and for four.
    const struct
    {
        std::int32_t players;
        tLines amounts;
    } cases[] = {
        {1, {"message_bossHealthBarAmmount(int:0,float:1)"}},
        {2, {"message_bossHealthBarAmmount(int:0,float:1)", "message_bossHealthBarAmmount(int:1,float:1)"}},
        {4, {"message_bossHealthBarAmmount(int:0,float:1)"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.players);
        fresh();
        // The number of players is set before the boss is made and has its first frame, because
        // that frame already sends the amounts.
        avatarLevel.logicalPlayers = c.players;
        ASSERT_NE(makeEnemy(enemyDDF({}, "aLogness")), nullptr) << initialiseError;
        tickFrame();
        // Both bars are activated whatever the number of players, and before the first amounts.
        // Only the amounts depend on the row.
        tLines expected = {"message_bossHealthBarActivate(int:0)", "message_bossHealthBarActivate(int:1)"};
        expected.insert(expected.end(), c.amounts.begin(), c.amounts.end());
        EXPECT_EQ(linesWith(takeLevelEvents(), "bossHealthBar"), expected);
        // Every frame, changed or not.
        tickFrame();
        // The activation is not repeated, while the amounts are sent again with the same value.
        EXPECT_EQ(linesWith(takeLevelEvents(), "bossHealthBar"), c.amounts);
        // The frame in which the boss becomes inactive sends no amounts, only the two
        // deactivations, and again to both bars.
        tickFrameAway();
        EXPECT_EQ(
            linesWith(takeLevelEvents(), "bossHealthBar"),
            (tLines{"message_bossHealthBarDeactivate(int:0)", "message_bossHealthBarDeactivate(int:1)"}));
    }
}
} // namespace
