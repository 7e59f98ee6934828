// A hero's power points and levels: thresholds loaded sorted, one pending
// step per change of points reported by the next tick, the event on reaching
// the maximum, the unlimited cheat, direct placing, the fill ratio and the
// two resets.
#include <gtest/gtest.h>

#include "engine/Math/kMath_Transform.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "game/HeroSystem/aHeroSystem_PowerUpComponent.h"
#include "tests/support/kTestSupport_ItemRecord.h"
#include "tests/support/kTestSupport_RecordingLevel.h"

namespace
{
ktArray<std::int32_t> numbers(std::initializer_list<std::int32_t> values)
{
    ktArray<std::int32_t> out;
    for (std::int32_t v : values)
        out.add(v);
    return out;
}

class PowerUp : public ::testing::Test
{
protected:
    // Both items are written on every call, so the values of an earlier load in the same test
    // never carry over into this one.
    bool load(std::initializer_list<std::int32_t> thresholds, std::int32_t maximum)
    {
        setItem(record, "powerLevelThresholds", numbers(thresholds));
        setItem(record, "powerPointCountMaximum", maximum);
        // Cleared so that a message compared afterwards comes from this load and not from an
        // earlier one.
        error = "";
        return foundation.initialise(record, world, error);
    }
    // Loads, then a fresh component on it.
    void start(std::initializer_list<std::int32_t> thresholds, std::int32_t maximum)
    {
        // ASSERT_TRUE returns without a value on failure, so this helper has to return void.
        ASSERT_TRUE(load(thresholds, maximum)) << error.c_str();
        ASSERT_TRUE(power.initialise(foundation, kTransform(), error));
    }
    std::int32_t tick()
    {
        // No test expects 99, so a tick that left its output unwritten would show up even where 0
        // is expected.
        std::int32_t change = 99;
        power.tick(change);
        return change;
    }
    // The 7 has to come back as the first argument of the recorded event.
    void gain(std::int32_t delta) { power.modifyPowerPointCount(delta, &level, 7); }
    int events() const
    {
        int n = 0;
        for (const auto& call : log)
            n += call.receiver == "gameplay" && call.name == aPowerUpComponent::GAMEPLAY_EVENT_POWERED_UP;
        return n;
    }

    kItemArchetypeRecord record;
    kWorld world;
    kString error;
    aPowerUpComponentFoundation foundation;
    aPowerUpComponent power;
    // Declared before level, whose initialiser uses it; members are constructed in declaration
    // order.
    kCallLog log;
    kRecordingGameLevel level{log};
};

TEST_F(PowerUp, ThresholdsLoadSortedAndLevelsFollowTheCounts)
{
    ASSERT_TRUE(load({30, 10, 20}, 40)) << error.c_str();
    EXPECT_EQ(foundation.getThresholds(), numbers({10, 20, 30}));
    EXPECT_EQ(foundation.getLevelCount(), 4);
    // The level is 1 plus the number of thresholds at or below the count: 19 passes only 10 and
    // gives 2, while 20 passes two and gives 3. The maximum itself is still a valid count.
    const struct
    {
        std::int32_t count, level;
    } cases[] = {{0, 1}, {9, 1}, {10, 2}, {19, 2}, {20, 3}, {30, 4}, {40, 4}};
    for (const auto& c : cases)
    {
        std::int32_t got = -5;
        EXPECT_TRUE(foundation.getPowerLevelFromPowerPointCount(c.count, got));
        EXPECT_EQ(got, c.level) << c.count;
    }
    // A count outside 0 to the maximum is refused and the output keeps its old value.
    std::int32_t untouched = -5;
    EXPECT_FALSE(foundation.getPowerLevelFromPowerPointCount(41, untouched));
    EXPECT_FALSE(foundation.getPowerLevelFromPowerPointCount(-1, untouched));
    EXPECT_EQ(untouched, -5);
    // A level's upper bound is the next level's threshold, or the maximum for the top level. The
    // bounds overlap: 10 ends level 1's range, yet a count of 10 maps to level 2.
    std::int32_t low = -5, up = -5;
    EXPECT_TRUE(foundation.getPowerPointRangeFromPowerLevel(1, low, up));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(up, 10);
    EXPECT_TRUE(foundation.getPowerPointRangeFromPowerLevel(4, low, up));
    EXPECT_EQ(low, 30);
    EXPECT_EQ(up, 40);
    EXPECT_FALSE(foundation.getPowerPointRangeFromPowerLevel(5, low, up));
    // Level 3 begins at the second sorted threshold. Level 1 and a level that does not exist both
    // give 0, so the result alone cannot tell them apart.
    EXPECT_EQ(foundation.getPowerLevelPointThreshold(3), 20);
    EXPECT_EQ(foundation.getPowerLevelPointThreshold(1), 0);
    EXPECT_EQ(foundation.getPowerLevelPointThreshold(9), 0);
}

TEST_F(PowerUp, LoadingFailsWithItsMessages)
{
    // The highest threshold, 30, lies above the maximum of 25.
    EXPECT_FALSE(load({10, 20, 30}, 25));
    EXPECT_STREQ(error.c_str(), aPowerUpComponentFoundation::MAXIMUM_TOO_LOW_ERROR);
    // A list that is present but empty has its own message, distinct from that of a missing item.
    EXPECT_FALSE(load({}, 25));
    EXPECT_STREQ(error.c_str(), "No power level thresholds were specified");

    // A separate record is needed because the loads above have already put both items into the
    // fixture's.
    kItemArchetypeRecord partial;
    setItem(partial, "powerLevelThresholds", numbers({10}));
    aPowerUpComponentFoundation other;
    error = "";
    EXPECT_FALSE(other.initialise(partial, world, error));
    EXPECT_STREQ(error.c_str(), "Could not get item: powerPointCountMaximum");
    // With both items absent the thresholds are the ones named, so they are looked up first.
    kItemArchetypeRecord empty;
    error = "";
    EXPECT_FALSE(other.initialise(empty, world, error));
    EXPECT_STREQ(error.c_str(), "Could not get item: powerLevelThresholds");
}

TEST_F(PowerUp, OneStepPerGainReportedByTheNextTick)
{
    start({10, 20}, 40);
    // The points change at once, but the level waits for the tick.
    gain(25);
    EXPECT_EQ(power.getPowerPoints(), 25);
    EXPECT_EQ(power.getPowerLevel(), 1);
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(power.getPowerLevel(), 2); // although 25 lies in level 3's range
    // A tick without a new change of points does not catch up; the next gain, even of 1, queues
    // the step to level 3.
    EXPECT_EQ(tick(), 0);
    gain(1);
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(power.getPowerLevel(), 3);
    EXPECT_EQ(events(), 0);

    // Reaching the maximum records the event once; more gains do nothing.
    gain(100);
    // 26 + 100 is cut to the maximum of 40.
    EXPECT_EQ(power.getPowerPoints(), 40);
    EXPECT_FALSE(power.canCollectMorePowerPoints());
    ASSERT_EQ(events(), 1);
    EXPECT_EQ(log.back().args[0].get<std::int32_t>(), 7);
    EXPECT_EQ(log.back().args[1].get<std::int32_t>(), -1);
    gain(5);
    EXPECT_EQ(events(), 1);
    EXPECT_EQ(tick(), 0); // already at the top level
}

TEST_F(PowerUp, LossesLowerOneLevelAndStopAtLevelOneAndZero)
{
    start({10, 20}, 40);
    // Placing the count sets the level at once, with no tick in between.
    power.setPowerPointCount(22);
    EXPECT_EQ(power.getPowerLevel(), 3);
    gain(-1); // 21: still level 3
    EXPECT_EQ(tick(), 0);
    gain(-15); // 6: below level 3's lowest, one step only
    EXPECT_EQ(tick(), -1);
    EXPECT_EQ(power.getPowerLevel(), 2);
    gain(-1);
    EXPECT_EQ(tick(), -1);
    EXPECT_EQ(power.getPowerLevel(), 1);
    // 5 - 50 stops at 0, and level 1 has no level below it to step to.
    gain(-50);
    EXPECT_EQ(power.getPowerPoints(), 0);
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(power.getPowerLevel(), 1);
}

TEST_F(PowerUp, UnlimitedFreezesThePointsAfterFillingThem)
{
    start({10, 20}, 40);
    power.setUnlimitedPowerUp(true);
    EXPECT_EQ(power.getPowerPoints(), 40);
    // Filling queues the whole way from level 1 to 3, unlike a gain, which queues a single step.
    EXPECT_EQ(tick(), 2);
    EXPECT_EQ(power.getPowerLevel(), 3);
    // While unlimited is on, a loss and both direct setters leave points and level alone.
    gain(-30);
    power.setPowerLevel(1);
    power.setPowerPointCount(5);
    EXPECT_EQ(power.getPowerPoints(), 40);
    EXPECT_EQ(power.getPowerLevel(), 3);
    power.setUnlimitedPowerUp(false);
    EXPECT_EQ(power.getPowerPoints(), 40);
    EXPECT_EQ(tick(), 0);
}

TEST_F(PowerUp, PlacingDirectlyAndReadingTheRatio)
{
    start({10, 20, 30}, 40);
    power.setPowerPointCount(15);
    EXPECT_EQ(power.getPowerLevel(), 2);
    // The ratio is measured within the level's own range: (15 - 10) / (20 - 10) = 0.5.
    EXPECT_FLOAT_EQ(power.getPowerPointCurrentRatio(), 0.5f);
    EXPECT_EQ(power.getPowerPointNextCount(), 20);
    power.setPowerLevel(4); // points raised to the level's lowest count
    EXPECT_EQ(power.getPowerPoints(), 30);
    EXPECT_EQ(tick(), 0); // the owner is not told
    EXPECT_EQ(power.getPowerPointNextCount(), 40);
    power.setPowerLevel(1); // lowered to the upper bound
    EXPECT_EQ(power.getPowerPoints(), 10);
    // 10 points fill level 1's range of 0 to 10 completely, although the same count placed
    // directly would give level 2.
    EXPECT_FLOAT_EQ(power.getPowerPointCurrentRatio(), 1.0f);
    // Level 0 and the counts 41 and -1 are out of range and change nothing.
    power.setPowerLevel(0);
    power.setPowerPointCount(41);
    power.setPowerPointCount(-1);
    EXPECT_EQ(power.getPowerLevel(), 1);
    EXPECT_EQ(power.getPowerPoints(), 10);

    // Debug steps set the points to the new level's lowest count.
    power.debugAddPowerLevel();
    EXPECT_EQ(power.getPowerPoints(), 10);
    // No tick has run since the first step, so this one builds on the pending level 2 and goes to
    // level 3, whose lowest count is 20.
    power.debugAddPowerLevel();
    EXPECT_EQ(power.getPowerPoints(), 20);
    EXPECT_EQ(tick(), 2);
    power.debugRemovePowerLevel();
    power.debugRemovePowerLevel();
    // The first two removals already lead down to level 1, so the third adds no step and the tick
    // reports -2, not -3.
    power.debugRemovePowerLevel();
    EXPECT_EQ(power.getPowerPoints(), 0);
    EXPECT_EQ(tick(), -2);
}

// Level 3 runs from 40 to 40 here. With a range of zero width the ratio is 0 instead of a division
// by zero. A last threshold equal to the maximum also loads without an error.
TEST_F(PowerUp, NoFillAtTheTopWhenTheLastThresholdIsTheMaximum)
{
    start({10, 40}, 40);
    power.setPowerPointCount(40);
    EXPECT_EQ(power.getPowerLevel(), 3);
    EXPECT_FLOAT_EQ(power.getPowerPointCurrentRatio(), 0.0f);
}

TEST_F(PowerUp, SoftResetKeepsProgressFullResetClearsIt)
{
    start({10, 20}, 40);
    power.setPowerPointCount(25);
    // Raises the points from 25 to 40, which is why the soft reset is expected to keep 40.
    power.setUnlimitedPowerUp(true);
    power.processResetMessage(true);
    EXPECT_EQ(power.getPowerLevel(), 3);
    EXPECT_EQ(power.getPowerPoints(), 40);
    EXPECT_TRUE(power.isUnlimited());
    // The full reset drops the level to 1 directly, without a tick, and switches unlimited off as
    // well.
    power.processResetMessage(false);
    EXPECT_EQ(power.getPowerLevel(), 1);
    EXPECT_EQ(power.getPowerPoints(), 0);
    EXPECT_EQ(power.getPendingSteps(), 0);
    EXPECT_FALSE(power.isUnlimited());
}
} // namespace
