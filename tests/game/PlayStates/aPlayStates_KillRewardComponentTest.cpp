// Kill rewards: the coin formulas, drops with a seeded random sequence,
// combos started by stuns and grown by enemies' kills, atomic combos, what
// the HUD is told and what the statistics record.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/External/kExternal_System.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"
#include "game/PlayStates/aPlayStates_KillRewardComponent.h"
#include "game/PlayStates/aPlayStates_TestSupport.h"

namespace
{
// Takes the place of the statistics and turns each finished combo into a line of text, so a test
// can check the players, the count and the order at once. A combo of one player reads "combo 0 2"
// (player, count), an atomic one "atomic 0 1 x2" (its players, then the count).
class tComboLog : public aGamePlayStatistics
{
public:
    void recordComboCompleted(std::int32_t player, std::int32_t count) override
    {
        log.push_back("combo " + std::to_string(player) + " " + std::to_string(count));
    }
    void recordAtomicComboCompleted(ktArray<std::int32_t> players, std::int32_t count) override
    {
        std::string line = "atomic";
        for (std::int32_t p : players)
            line += " " + std::to_string(p);
        log.push_back(line + " x" + std::to_string(count));
    }
    std::vector<std::string> log;
};


// Two players and four enemies in a world of real objects, with the HUD's icons and the statistics
// replaced by logs. Tests report deaths to rewards, let time pass with tick, and then read the
// drops, the icon log and the recorder.
class KillRewardTest : public playtest::PlayerObjectFixture
{
protected:
    void SetUp() override
    {
        PlayerObjectFixture::SetUp();
        players.logical = 2;
        hero = makePlayer("Hero", "Hero1");
        buddy = makePlayer("Buddy", "Buddy1");
        for (int i = 0; i < 4; ++i)
        {
            kTransform at;
            at.setTranslate(kVectorF3(static_cast<float>(i), 0.0f, 0.0f));
            enemies.push_back(manager.createGameObject(kToken("Thing"), at)->getID());
        }
        rewards.initialise(players, icons, recorder);
        // A fixed seed makes the drops repeat from run to run; tests that need a certain draw seed
        // again themselves.
        kSystem::srand(1);
        droppedSince(); // forget what exists
    }
    // The drops made since the last call, by archetype.
    std::map<std::string, int> droppedSince()
    {
        // Looks through the ids 0 to 1999 and counts an object the first time its id is seen. A
        // call therefore uses up what it returns, and is also the way to forget earlier drops. An
        // object with a higher id would be missed.
        std::map<std::string, int> out;
        for (std::int32_t id = 0; id < 2000; ++id)
            if (const kGameObject* object = manager.getGameObject(id); object && !known.count(id))
            {
                known[id] = true;
                out[object->getArchetype()->getDDFName().str()]++;
            }
        return out;
    }
    static std::int32_t areaMask() { return static_cast<std::int32_t>(aDamageTypeMask::getMaskFromToken("AreaAttack")); }

    playtest::tPlayerThing* hero = nullptr;
    playtest::tPlayerThing* buddy = nullptr;
    std::vector<std::int32_t> enemies;
    std::map<std::int32_t, bool> known;
    playtest::tIconLog icons;
    tComboLog recorder;
    aKillRewardComponent rewards;
};
using tLog = std::vector<std::string>;
using tDrops = std::map<std::string, int>;

// Combo coins grow ever more slowly: counts up to 4 give as many coins, 5 and 6 stay at 4, 7 to 16
// give 5, and from 17 on it is 6.
TEST(KillRewardCoins, ComboAndDifficultyCoins)
{
    const std::int32_t combo[18] = {0, 1, 2, 3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6};
    for (std::int32_t c = 0; c < 18; ++c)
        EXPECT_EQ(aKillRewardComponent::comboCountToCoins(c), combo[c]) << c;
    EXPECT_EQ(aKillRewardComponent::comboCountToCoins(1000), 6);
    // The fraction is cut towards zero, so -1.5 gives -1 and not -2. Values beyond the integer
    // range stop at its ends and NaN gives 0, since a bare cast of those is undefined in C++.
    EXPECT_EQ(aKillRewardComponent::difficultyToCoins(2.9f), 2);
    EXPECT_EQ(aKillRewardComponent::difficultyToCoins(-1.5f), -1);
    EXPECT_EQ(aKillRewardComponent::difficultyToCoins(0.0f), 0);
    EXPECT_EQ(aKillRewardComponent::difficultyToCoins(1e20f), INT32_MAX);
    EXPECT_EQ(aKillRewardComponent::difficultyToCoins(-1e20f), INT32_MIN);
    EXPECT_EQ(aKillRewardComponent::difficultyToCoins(std::nanf("")), 0);
}

TEST_F(KillRewardTest, TheRandomAdjustmentRunsFromMinusThreeToTwo)
{
    // floor(6 u) - 3, at most 2, with u = draw / 32767.
    struct tCase
    {
        std::int32_t draw;
        int coins;
    };
    // Difficulty 4.5 gives 4 coins before the adjustment. The draws sit on both sides of a step:
    // 5461 gives 6u = 0.99997, so -3 and 1 coin, while 5462 just passes 1, so -2 and 2 coins.
    // 32767 gives 6 - 3 = 3, which the limit brings down to 2.
    const tCase cases[] = {{0, 1}, {5461, 1}, {5462, 2}, {16383, 3}, {16384, 4}, {27305, 5}, {27306, 6}, {32767, 6}};
    for (const tCase& c : cases)
    {
        kSystem::srand(playtest::seedForNextRand(c.draw));
        rewards.spawnRewards(enemies[0], 0, 4.5f, 0);
        const tDrops drops = droppedSince();
        int total = 0;
        for (const auto& [name, n] : drops)
        {
            EXPECT_TRUE(name == "GoldCoinSpawned" || name == "SilverCoinSpawned") << name;
            total += n;
        }
        EXPECT_EQ(total, c.coins) << c.draw;
    }
}

TEST_F(KillRewardTest, GoldBelowAHalfElseSilver)
{
    // After the adjustment's draw, each coin draws once.
    const std::uint32_t seed = playtest::seedForNextRand(32767); // adjustment 2
    // Plays the sequence ahead: one draw is thrown away for the adjustment, then one is taken for
    // each of the 1 + 2 = 3 coins. Seeding again lets the component draw the same numbers.
    kSystem::srand(seed);
    kSystem::rand();
    int gold = 0;
    for (int i = 0; i < 3; ++i)
        gold += kSystem::rand() / 32767.0f < 0.5f ? 1 : 0;
    kSystem::srand(seed);
    rewards.spawnRewards(enemies[0], 0, 1.0f, 0);
    tDrops drops = droppedSince();
    EXPECT_EQ(drops["GoldCoinSpawned"], gold);
    EXPECT_EQ(drops["SilverCoinSpawned"], 3 - gold);
}

TEST_F(KillRewardTest, ANegativeTotalDropsNothingButAnAreaAttackItsVeltrium)
{
    // 1.9 counts as 1, and 1 - 3 = -2 leaves no coins. The area attack's own Veltrium does not
    // depend on that total, so it still drops.
    kSystem::srand(playtest::seedForNextRand(0)); // adjustment -3
    rewards.spawnRewards(enemies[0], 0, 1.9f, 0);
    EXPECT_TRUE(droppedSince().empty());
    kSystem::srand(playtest::seedForNextRand(0));
    rewards.spawnRewards(enemies[0], 0, 1.9f, areaMask());
    EXPECT_EQ(droppedSince(), (tDrops{{"GreenVeltriumSpawned", 1}}));
    // An area attack's coins are Veltrium or coins, one drop each.
    kSystem::srand(playtest::seedForNextRand(32767));
    rewards.spawnRewards(enemies[0], 0, 3.0f, areaMask());
    int total = 0;
    for (const auto& [name, n] : droppedSince())
        total += n;
    // 3 + 2 = 5 from the difficulty and the adjustment, and one more for the area attack itself.
    EXPECT_EQ(total, 6);
    // No enemy object: nothing.
    rewards.spawnRewards(999, 0, 9.0f, areaMask());
    EXPECT_TRUE(droppedSince().empty());
}

TEST_F(KillRewardTest, AStunStartsAComboThatTheEnemiesKillsGrow)
{
    // An unstunned kill by a player starts nothing.
    rewards.onEnemyDeath(enemies[0], hero->getID(), 0.0f);
    EXPECT_EQ(rewards.getCombos().getCount(), 0);
    EXPECT_TRUE(icons.take().empty());

    // Both player ids are the hero's, so this is a combo of one player. It tells the HUD five
    // things, and the fourth, index 3, is the count.
    rewards.onStunnedEnemyDeath(enemies[1], hero->getID(), hero->getID(), 0, 0.0f);
    ASSERT_EQ(rewards.getCombos().getCount(), 1);
    EXPECT_EQ(icons.take(), (tLog{"off 0 combo", "off 0 atomic_combo", "active 0 combo 0", "text 0 combo 1 force",
                                  "colour 0 combo 255 174 0 255"}));
    // A death caused by the first enemy (its id as the killer) within 5 s:
    // count 2, and 2 combo coins on top (adjustment 0 here).
    rewards.tick(4.9f);
    droppedSince();
    kSystem::srand(playtest::seedForNextRand(16384));
    // Difficulty 1 and 2 combo coins make the 3 drops expected below.
    rewards.onEnemyDeath(enemies[2], enemies[1], 1.0f);
    int total = 0;
    for (const auto& [name, n] : droppedSince())
        total += n;
    EXPECT_EQ(total, 3);
    EXPECT_EQ(icons.take()[3], "text 0 combo 2 force");
    // Each kill starts the 5 s afresh: 9.8 s after the combo began it is still open, because only
    // 4.9 have passed since its last kill. Another 0.2 ends it, and only then is it recorded.
    rewards.tick(4.9f);
    EXPECT_TRUE(recorder.log.empty());
    rewards.tick(0.2f);
    EXPECT_EQ(recorder.log, tLog{"combo 0 2"});
    EXPECT_EQ(icons.take(), tLog{"off 0 combo"});
    EXPECT_EQ(rewards.getCombos().getCount(), 0);
}

TEST_F(KillRewardTest, TwoPlayersMakeAnAtomicCombo)
{
    // Two different players share this death, which makes the combo atomic. Each is told the same
    // five things, so the "active" lines are at 2 and 7.
    rewards.onStunnedEnemyDeath(enemies[0], hero->getID(), buddy->getID(), 0, 0.0f);
    const tLog shown = icons.take();
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown[2], "active 0 atomic_combo 0");
    EXPECT_EQ(shown[7], "active 1 atomic_combo 0");
    // A stunned enemy killed by an enemy of the combo joins it.
    rewards.onStunnedEnemyDeath(enemies[1], enemies[0], enemies[3], 0, 0.0f);
    EXPECT_EQ(rewards.getCombos()[0].enemies.getCount(), 2);
    icons.take();
    // Exactly 5 s is enough to end a combo. Both players' icons go out, but the statistics get a
    // single line for the two.
    rewards.tick(5.0f);
    EXPECT_EQ(icons.take(), (tLog{"off 0 atomic_combo", "off 1 atomic_combo"}));
    EXPECT_EQ(recorder.log, tLog{"atomic 0 1 x2"});
}

TEST_F(KillRewardTest, APlayerInTwoCombosSeesTheLargerCount)
{
    rewards.onStunnedEnemyDeath(enemies[0], hero->getID(), hero->getID(), 0, 0.0f);
    rewards.onEnemyDeath(enemies[1], enemies[0], 0.0f);
    // Empties the log, so that what follows shows only what the second combo tells the HUD.
    icons.take();
    // A second combo of one kill for the same player: the count of two
    // stays on the HUD.
    rewards.onStunnedEnemyDeath(enemies[2], hero->getID(), hero->getID(), 0, 0.0f);
    EXPECT_EQ(rewards.getCombos().getCount(), 2);
    EXPECT_TRUE(icons.take().empty());
}
} // namespace
