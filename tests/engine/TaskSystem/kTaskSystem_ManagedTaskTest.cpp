#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/Foundation/kFoundation_Timer.h"
#include "kTaskSystem_TestTask.h"
#include "platform/Time/plTime_Sim.h"

namespace
{
class ManagedTask : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pl::setManualTimeBase(1000000);
        kTimer::initialise();
    }
    void TearDown() override { pl::useSteadyTimeBase(); }
};

struct tStageCase
{
    const char* name;
    std::vector<std::int32_t> first;  // results of stage 0 in turn
    std::vector<std::int32_t> second; // results of stage 1 in turn
    std::int32_t expectedResult;
    std::int32_t expectedStage;
    int expectedResets;
    int expectedFirstCalls;
    int expectedSecondCalls;
};

std::vector<tStep> steps(const std::vector<std::int32_t>& results)
{
    std::vector<tStep> out;
    for (std::int32_t r : results)
        out.push_back(tStep{r});
    return out;
}

// Two stages; a stage whose list is used up yields (3). The clock does not
// move, so only the results steer the runner.
TEST_F(ManagedTask, StageResultsSteerTheRunner)
{
    constexpr std::int32_t COMPLETED = kManagedTask::TASK_COMPLETED;
    constexpr std::int32_t EARLY = kManagedTask::TASK_ENDED_EARLY;
    const tStageCase cases[] = {
        {"0 goes to the next stage", {0}, {3}, EARLY, 1, 0, 1, 1},
        {"0 after the last stage completes", {0}, {0}, COMPLETED, 2, 0, 1, 1},
        {"1 calls the stage again", {1, 1, 3}, {}, EARLY, 0, 0, 3, 0},
        {"2 resets and goes on", {0}, {2}, EARLY, 0, 1, 2, 1},
        {"3 ends the slice in place", {0}, {3}, EARLY, 1, 0, 1, 1},
        {"4 resets and ends the slice", {0}, {4}, EARLY, 0, 1, 1, 1},
        {"5 goes to the next stage", {5}, {3}, EARLY, 1, 0, 1, 1},
        {"5 after the last stage resets and ends", {5}, {5}, EARLY, 0, 1, 1, 1},
        {"other values call the stage again", {99, -7, 3}, {}, EARLY, 0, 0, 3, 0},
    };
    for (const tStageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        tScriptTask task(2);
        task.setupStages();
        task.scripts[0] = steps(c.first);
        task.scripts[1] = steps(c.second);
        task.primeTimer(1024 * 1024);
        EXPECT_EQ(task.runStages(), c.expectedResult);
        EXPECT_EQ(task.getCurrentStage(), c.expectedStage);
        EXPECT_EQ(task.resets, c.expectedResets);
        EXPECT_EQ(task.calls[0], c.expectedFirstCalls);
        EXPECT_EQ(task.calls[1], c.expectedSecondCalls);
    }
}

TEST_F(ManagedTask, StagesRunUntilTheSliceIsUsedUp)
{
    tScriptTask task(1);
    task.setupStages();
    task.scripts[0].assign(10, tStep{STAGE_AGAIN, 10});
    // Calls start at 0, 10, 20 and 30 ticks; at 40 the 35-tick slice is over.
    task.primeTimer(35 * 1024);
    EXPECT_EQ(task.runStages(), kManagedTask::TASK_TIME_UP);
    EXPECT_EQ(task.calls[0], 4);

    // A slice that is already over calls nothing.
    task.primeTimer(0);
    EXPECT_EQ(task.runStages(), kManagedTask::TASK_TIME_UP);
    EXPECT_EQ(task.calls[0], 4);
}

TEST_F(ManagedTask, SetupResetAndEmptyStages)
{
    tScriptTask task(2);
    task.emptyFirstStage = true;
    task.setupStages();
    ASSERT_EQ(task.getStageCount(), 2);
    task.primeTimer(1024);
    // The empty slot counts as a completed stage.
    EXPECT_EQ(task.runStages(), kManagedTask::TASK_ENDED_EARLY);
    EXPECT_EQ(task.getCurrentStage(), 1);
    EXPECT_EQ(task.calls[1], 1);

    // Setting up again replaces the stages instead of adding to them.
    task.setupStages();
    EXPECT_EQ(task.getStageCount(), 2);
    EXPECT_EQ(task.getCurrentStage(), 0);
    EXPECT_EQ(task.setups, 2);
    EXPECT_EQ(task.resets, 0);

    task.resetTask();
    EXPECT_EQ(task.resets, 1);
    EXPECT_EQ(task.getStageCount(), 2);
    EXPECT_EQ(task.setups, 2);
    EXPECT_STREQ(task.taskName(), "kManagedTask");

    // A task without stages has nothing to do: it has completed.
    tScriptTask none(0);
    none.setupStages();
    none.primeTimer(1024);
    EXPECT_EQ(none.runStages(), kManagedTask::TASK_COMPLETED);
}
} // namespace
