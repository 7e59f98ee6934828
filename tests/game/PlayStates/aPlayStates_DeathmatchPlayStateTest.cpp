// The battle play state: spawn points without repeats, the clock's text and
// bleeps, the winner, kills and respawns from the level's avatar deaths, the
// slow-motion finish and the act reported once with its real outcome.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <memory>
#include <vector>

#include "aPlayStates_PlayStateSupport.h"
#include "game/CheckpointSystem/aCheckpointSystem.h"
#include "game/PlayStates/aPlayStates_DeathmatchPlayState.h"

using namespace playstatetest;

TEST(DeathmatchSpawnPoints, EveryPointIsHandedOutOnceBeforeAnyAgain)
{
    aDeathmatchCheckpointManager none;
    EXPECT_EQ(none.findSpawnPoint(), nullptr);
    aCheckpointSystem empty;
    aDeathmatchCheckpointManager noPoints;
    noPoints.initialise(empty);
    EXPECT_EQ(noPoints.findSpawnPoint(), nullptr);

    aCheckpointSystem system;
    std::vector<std::unique_ptr<aCheckpoint>> made;
    for (int i = 0; i < 3; ++i)
    {
        made.emplace_back(new aCheckpoint(i, kVectorF3(1, 0, 0)));
        system.addCheckpoint(made.back().get());
    }
    aDeathmatchCheckpointManager points;
    points.initialise(system);
    for (int cycle = 0; cycle < 4; ++cycle)
    {
        std::set<aCheckpoint*> seen;
        for (int i = 0; i < 3; ++i)
        {
            aCheckpoint* p = points.findSpawnPoint();
            ASSERT_NE(p, nullptr);
            seen.insert(p);
        }
        EXPECT_EQ(seen.size(), 3u) << "cycle " << cycle;
    }
}

TEST(DeathmatchClock, TextsMinutesAndSeconds)
{
    struct tCase
    {
        float left;
        const char* text;
    };
    // 125.5 s: "%d:0%1d" with 2 and 5; 59.9 s: "%d:%2d" with 0 and 59.
    const tCase cases[] = {{125.5f, "2:05"}, {59.9f, "0:59"}, {600.0f, "10:00"}, {70.0f, "1:10"}, {0.0f, "0:00"}};
    for (const tCase& c : cases)
        EXPECT_STREQ(aDeathmatchPlayState::clockText(c.left).c_str(), c.text) << c.left;
}

TEST(DeathmatchClock, BleepsOncePerWholeSecondInTheLastTen)
{
    // 20 s of a clock at 60 ticks a second.
    float left = 20.0f;
    std::vector<float> bleepsAt;
    for (int tick = 0; tick < 20 * 60; ++tick)
    {
        const float before = std::floor(left);
        left -= 1.0f / 60.0f;
        if (aDeathmatchPlayState::bleeps(before, std::floor(left), left))
            bleepsAt.push_back(left);
    }
    // At 9.99.., 8.99.., ..., 0.99.. and at (or just past) zero.
    ASSERT_GE(bleepsAt.size(), 10u);
    ASSERT_LE(bleepsAt.size(), 11u);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_NEAR(bleepsAt[i], 10.0f - 1.0f / 60.0f - static_cast<float>(i), 0.02f) << i;
}

TEST(DeathmatchWinner, MostKillsAndTheLowestPlayerOnATie)
{
    struct tCase
    {
        std::vector<std::pair<int, int>> kills;
        int winner;
    };
    const tCase cases[] = {{{}, -1}, {{{2, 1}}, 2}, {{{0, 2}, {1, 3}}, 1}, {{{3, 4}, {1, 4}, {2, 1}}, 1}};
    for (const tCase& c : cases)
    {
        ktArrayMap<std::int32_t, std::int32_t> kills;
        for (auto [player, n] : c.kills)
            kills.insert(player, n);
        EXPECT_EQ(aDeathmatchPlayState::winner(kills), c.winner);
    }
}

namespace
{
class tDeathmatch : public aDeathmatchPlayState
{
protected:
    void registerPakOwners(kGameLevel&) override {}
};

class DeathmatchTest : public PlayStateFixture
{
protected:
    aDeathmatchPlayState* makeBattle(float timeLimit, std::int32_t scoreLimit)
    {
        levelOptions.m_players.clear();
        for (int i = 0; i < 2; ++i)
            levelOptions.m_players.addPlayer(kToken("Hero"), true);
        // The fixture's data has the "Hero" archetype only, not the battle
        // mode's "DeathmatchHero": the state is tested in the story mode.
        levelOptions.m_gameMode = aLevelOptions::GAME_MODE_STORY;
        levelOptions.m_hudFile = file("HUD.TXT");
        levelOptions.m_battleTimeLimit = timeLimit;
        levelOptions.m_battleScoreLimit = scoreLimit;
        auto* battle = new (heap()) tDeathmatch();
        state = battle;
        if (!battle->initialise(levelData, playOptions, engine, acts))
            return nullptr;
        for (int i = 0; i < 3; ++i)
            state->getWorkingData()->m_checkpointSystem.addCheckpoint(handMadeCheckpoint(i, kVectorF3(1, 0, 0)));
        playtest::g_playerLevel = &level();
        return battle;
    }
    std::int32_t id(int player) { return level().getLogicalPlayer(player)->getID(); }
    void death(aDeathmatchPlayState& b, std::int32_t killer, std::int32_t dead)
    {
        b.receiveGameplayEvent(kToken("event_avatarDeath"), killer, dead);
    }
};

TEST_F(DeathmatchTest, KillsScoreForOthersOnlyAndTheDeadRespawnAfterFourSeconds)
{
    aDeathmatchPlayState* b = makeBattle(0.0f, 0);
    ASSERT_NE(b, nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    ASSERT_EQ(level().getLogicalPlayerCount(), 2);
    death(*b, id(0), id(1));
    death(*b, id(1), id(1)); // suicide
    death(*b, -1, id(0));    // the world
    death(*b, id(0), -1);    // no avatar: nothing
    b->receiveGameplayEvent(kToken("event_other"), id(1), id(0));
    EXPECT_EQ(b->getKills(0), 1);
    EXPECT_EQ(b->getKills(1), 0);
    EXPECT_EQ(b->getRespawnCount(), 3);
    for (int i = 0; i < 39; ++i)
        frame(0.1f);
    EXPECT_EQ(b->getRespawnCount(), 3);
    frame(0.11f);
    EXPECT_EQ(b->getRespawnCount(), 0);
    // No clock without a time limit.
    EXPECT_EQ(b->getMatchTimeLeft(), 0.0f);
    dropState();
    // Never ended: reported once, not completed.
    ASSERT_EQ(acts.names.size(), 1u);
    EXPECT_FALSE(acts.completed);
}

TEST_F(DeathmatchTest, TheScoreLimitStartsASlowFinishAndTheActIsReportedCompletedOnce)
{
    aDeathmatchPlayState* b = makeBattle(300.0f, 1);
    ASSERT_NE(b, nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    ASSERT_EQ(engine.pushState(state), state);
    engineOwnsState = true;
    death(*b, id(1), id(0));
    EXPECT_FLOAT_EQ(b->getFinishTimeLeft(), 3.9f);
    frame(1.0f);
    // The clock ran at 0.3 speed.
    EXPECT_NEAR(b->getMatchTimeLeft(), 300.0f - 0.3f, 1e-3f);
    frame(1.0f);
    frame(1.0f);
    EXPECT_TRUE(acts.names.empty());
    frame(1.0f); // 3.9 s are over: the match ends.
    ASSERT_EQ(acts.names.size(), 1u);
    EXPECT_TRUE(acts.completed);
    frame(0.1f);
    EXPECT_TRUE(levelData.m_completed);
}
// The match clock and the respawn delays are play time: they stand still
// while a lost Remote's prompt (and the quit question after it) holds the
// level, as behind the in-game menu, and run on once it is answered.
TEST_F(DeathmatchTest, TheClockAndRespawnsWaitBehindTheControllerAndQuitPrompts)
{
    aDeathmatchPlayState* b = makeBattle(60.0f, 0);
    ASSERT_NE(b, nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    death(*b, id(0), id(1));
    frame(1.0f);
    EXPECT_FLOAT_EQ(b->getMatchTimeLeft(), 59.0f);
    // Player 0's Remote is lost; another pad answers the prompts.
    tOtherPad other;
    ASSERT_NO_FATAL_FAILURE(other.start());
    const auto press = [&](std::uint32_t buttons) {
        other.hold(buttons, 1.0f);
        frame(1.0f);
    };
    aControllerSystem::get()->activateController(0);
    press(0); // the prompt comes up in this tick
    ASSERT_TRUE(b->isControllerPromptShowing());
    for (int i = 0; i < 5; ++i)
        press(0);
    EXPECT_FLOAT_EQ(b->getMatchTimeLeft(), 59.0f);
    EXPECT_EQ(b->getRespawnCount(), 1) << "three seconds of the respawn's four were left";
    // "Quit", then the question it asks at once: both hold the clock.
    press(pl::PAD_BUTTON_RIGHT);
    press(0);
    press(pl::PAD_BUTTON_A);
    ASSERT_TRUE(b->isQuitPromptShowing());
    EXPECT_FLOAT_EQ(b->getMatchTimeLeft(), 59.0f);
    // "Do not quit" closes it in a tick that is still held; with the
    // Remote back, the next ones run.
    press(pl::PAD_BUTTON_LEFT);
    press(0);
    press(pl::PAD_BUTTON_A);
    ASSERT_FALSE(b->isQuitPromptShowing());
    aControllerSystem::get()->deactivateControllers();
    EXPECT_FLOAT_EQ(b->getMatchTimeLeft(), 59.0f);
    frame(1.0f);
    EXPECT_FLOAT_EQ(b->getMatchTimeLeft(), 58.0f);
    frame(1.0f);
    frame(1.0f);
    EXPECT_EQ(b->getRespawnCount(), 0);
}
} // namespace
