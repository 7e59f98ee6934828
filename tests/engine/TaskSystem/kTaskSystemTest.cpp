/*
 * Tests the task scheduler by running scripted tasks on a hand-moved clock and checking which
 * tasks ran, in what order and with how long a slice. A test adds tasks to the continuous or the
 * immediate group, gives their stages steps to play, and spends one budget through
 * executeWithCounterLimiting or tick. The tasks then hold the evidence: counts of calls, resets,
 * set-ups and updates, and the span of each slice. A shared log gives the order of slices, and
 * tCompletions gives the order of completion callbacks. The last test replaces the default heap
 * with gated ones to make additions fail.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/kTestSupport_GateHeap.h"
#include "engine/Foundation/kFoundation_Timer.h"
#include "engine/MemorySystem/kMemorySystem_Heap.h"
#include "engine/MemorySystem/kMemorySystem_SegmentManager.h"
#include "engine/TaskSystem/kTaskSystem.h"
#include "kTaskSystem_TestTask.h"
#include "platform/Time/plTime_Sim.h"

namespace
{
constexpr std::uint64_t F = pl::TIME_BASE_TICKS_PER_SECOND;
// One time-base tick in counter units.
constexpr std::uint64_t TICK = 1024;

// Keeps the tasks in the order their callbacks ran, so a test can check order as well as number.
struct tCompletions
{
    void done(kManagedTask* task) { seen.push_back(task); }
    std::vector<kManagedTask*> seen;
};

using tGateHeap = kTestGateHeap;

// The clock is frozen: only the stages move it, so every slice is exact.
class TaskSystem : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manual clock is in place before the timer and the scheduler are set up, so none of
        // that set-up reads a running clock.
        pl::setManualTimeBase(1000000);
        kTimer::initialise();
        ASSERT_TRUE(kTaskSystem::create("kTaskSystem", heap()));
        tasks = kTaskSystem::get();
    }
    void TearDown() override
    {
        kTaskSystem::destroy();
        pl::useSteadyTimeBase();
    }

    static kABCHeap& heap() { return *kMemorySystem::get().getDefaultHeap(); }
    // Binds the callback to target by address, so target must outlive any tick in which the task
    // can complete.
    kTaskSystem::tCompletion completion(tCompletions& target)
    {
        return kTaskSystem::tCompletion(&target, &tCompletions::done, heap());
    }

    kTaskSystem* tasks = nullptr;
    std::vector<const tScriptTask*> log;
    const kTaskSystem::tCompletion none{};
};

TEST_F(TaskSystem, ContinuousTasksShareTheBudgetByWeight)
{
    EXPECT_EQ(tasks->getBudgetDivisor(), 33);
    // With no script a stage yields at once and takes no time, so a bare task still records its
    // full slice.
    tScriptTask older(1, &log), newer(1, &log);
    tasks->executeContinuous(&older, TASK_PRIORITY_NORMAL, none);
    tasks->executeContinuous(&newer, TASK_PRIORITY_NORMAL, none);
    // Each normal task weighs 4, so two make 8 and each share is 4/8 of the budget.
    EXPECT_EQ(tasks->getTotalWeight(), 8);

    // The newer task uses its whole half; the older still gets a full half.
    newer.scripts[0].assign(100, tStep{STAGE_AGAIN, 1000});
    const std::uint64_t budget = 33000 * TICK;
    tasks->executeWithCounterLimiting(budget);
    ASSERT_EQ(log.size(), 2u);
    // The group is walked from the newest task to the oldest.
    EXPECT_EQ(log[0], &newer);
    EXPECT_EQ(log[1], &older);
    EXPECT_EQ(newer.slices, std::vector<std::uint64_t>{budget / 2});
    // The 17th call of the newer task starts at 16,000 ticks, inside its 16,500, and ends at
    // 17,000. Those 500 ticks of overrun are not taken from the older task, because a continuous
    // share comes from the weights and not from the time left.
    EXPECT_EQ(older.slices, std::vector<std::uint64_t>{budget / 2});
    EXPECT_EQ(newer.calls[0], 17); // 16,500 ticks in steps of 1,000

    // Weights 1 and 3.
    tasks->removeTask(&older);
    tasks->removeTask(&newer);
    EXPECT_EQ(tasks->getTotalWeight(), 0);
    tScriptTask light(1), heavy(1);
    // The priority value is itself the weight, so the casts give shares of 1/4 and 3/4.
    tasks->executeContinuous(&light, static_cast<eTaskPriority>(1), none);
    tasks->executeContinuous(&heavy, static_cast<eTaskPriority>(3), none);
    tasks->executeWithCounterLimiting(1001);
    EXPECT_EQ(light.slices, std::vector<std::uint64_t>{250}); // 250.25, fraction dropped
    EXPECT_EQ(heavy.slices, std::vector<std::uint64_t>{750}); // 750.75
}

TEST_F(TaskSystem, BudgetIsTheStepDividedByTheDivisor)
{
    tScriptTask task(1);
    tasks->executeContinuous(&task, TASK_PRIORITY_NORMAL, none);
    // Dividing first drops any fraction of a time-base tick before the scaling to counter units.
    const std::uint64_t frame = (F / 60) * TICK;

    tasks->tick(1.0f / 60.0f);
    tasks->setBudgetDivisor(kTaskSystem::LEVEL_LOAD_BUDGET_DIVISOR); // a level load starts
    tasks->tick(1.0f / 60.0f);
    tasks->setBudgetDivisor(33); // and ends
    tasks->tick(1.0f / 60.0f);
    // A divisor below 1 would divide by zero: it counts as 1.
    tasks->setBudgetDivisor(0);
    tasks->tick(1.0f / 60.0f);
    // The task is alone, so its slice is the whole budget, and the four entries follow the four
    // divisors in turn: 33, 2, 33, and 0 taken as 1.
    const std::vector<std::uint64_t> expected = {frame / 33, frame / 2, frame / 33, frame};
    EXPECT_EQ(task.slices, expected);
}

TEST_F(TaskSystem, ImmediateTasksGoFirstWithTheRemainingBudget)
{
    tScriptTask continuous(1, &log), first(1, &log), second(1, &log);
    tasks->executeContinuous(&continuous, TASK_PRIORITY_NORMAL, none);
    // Added before first but run after it, since the immediate group is also walked from the
    // newest.
    tasks->executeContinuousIm(&second, TASK_PRIORITY_NORMAL, none);
    tasks->executeContinuousIm(&first, TASK_PRIORITY_NORMAL, none);
    // Only the continuous task is counted; immediate tasks add nothing to the total weight, as
    // they take what is left and not a share.
    EXPECT_EQ(tasks->getTotalWeight(), 4);
    EXPECT_TRUE(tasks->isImmediate(&first));
    EXPECT_FALSE(tasks->isContinuous(&first));

    // Each immediate task spends some time and yields; the next one, and
    // then the continuous group, get what is left.
    first.scripts[0] = {tStep{STAGE_YIELD, 300}};
    second.scripts[0] = {tStep{STAGE_YIELD, 200}};
    tasks->executeWithCounterLimiting(1000 * TICK);
    const std::vector<const tScriptTask*> order = {&first, &second, &continuous};
    EXPECT_EQ(log, order);
    EXPECT_EQ(first.slices, std::vector<std::uint64_t>{1000 * TICK});
    // 1000 less the 300 spent by first leaves 700, and less the 200 spent by second leaves 500 for
    // the continuous group.
    EXPECT_EQ(second.slices, std::vector<std::uint64_t>{700 * TICK});
    EXPECT_EQ(continuous.slices, std::vector<std::uint64_t>{500 * TICK});

    // An immediate task that uses up the budget leaves nothing for anyone
    // after it.
    log.clear();
    // The first tick played step 0, so this step lands at index 1 and is the next one played. It
    // takes all 1000 ticks.
    first.scripts[0].push_back(tStep{STAGE_AGAIN, 1000});
    tasks->executeWithCounterLimiting(1000 * TICK);
    EXPECT_EQ(log, std::vector<const tScriptTask*>{&first});
    EXPECT_EQ(continuous.updates, 1);
    EXPECT_TRUE(tasks->isImmediate(&first));
    EXPECT_TRUE(tasks->isImmediate(&second));
}

TEST_F(TaskSystem, ImmediateTaskMovesToTheContinuousGroupWhenItCompletes)
{
    tCompletions done;
    // Both are one-stage tasks, so a single STAGE_COMPLETE finishes them.
    tScriptTask moving(1), once(1);
    tasks->executeContinuousIm(&moving, TASK_PRIORITY_NORMAL, completion(done));
    // Not continuous: it leaves once completed.
    tasks->addTask(&once, TASK_PRIORITY_NORMAL, completion(done), false, true);
    moving.scripts[0] = {tStep{STAGE_COMPLETE}};
    once.scripts[0] = {tStep{STAGE_COMPLETE}};
    EXPECT_EQ(moving.setups, 1);

    tasks->executeWithCounterLimiting(1000 * TICK);
    EXPECT_FALSE(tasks->isImmediate(&once));
    EXPECT_FALSE(tasks->isContinuous(&once));
    EXPECT_FALSE(tasks->isImmediate(&moving));
    ASSERT_TRUE(tasks->isContinuous(&moving));
    EXPECT_EQ(tasks->getTotalWeight(), 4);
    // Moving resets it and sets its stages up again; it then runs in the
    // continuous phase of the same tick (and yields there).
    EXPECT_EQ(moving.setups, 2);
    // One update for the immediate slice and one for the continuous slice. A reset does not rewind
    // the script, so the second slice finds it used up and yields, which is why moving completes
    // only once.
    EXPECT_EQ(moving.updates, 2);
    EXPECT_EQ(moving.slices.back(), 1000 * TICK);
    // once was added last, so it runs and reports first.
    const std::vector<kManagedTask*> expected = {&once, &moving};
    EXPECT_EQ(done.seen, expected);
}

TEST_F(TaskSystem, CompletedContinuousTaskStartsOverNextSlice)
{
    tCompletions done;
    tScriptTask task(2);
    tasks->executeContinuous(&task, TASK_PRIORITY_NORMAL, completion(done));
    // Adding a task already resets it and sets it up once; the counts below start from there.
    EXPECT_EQ(task.resets, 1);
    EXPECT_EQ(task.setups, 1);
    task.scripts[0] = {tStep{STAGE_COMPLETE}, tStep{STAGE_COMPLETE}};
    task.scripts[1] = {tStep{STAGE_COMPLETE}, tStep{STAGE_YIELD}};

    tasks->executeWithCounterLimiting(1000 * TICK);
    EXPECT_EQ(done.seen, std::vector<kManagedTask*>{&task});
    // The second reset comes from the completion and puts the task back at stage 0.
    EXPECT_EQ(task.resets, 2);
    EXPECT_EQ(task.getCurrentStage(), 0);
    // The slice ended with the completion.
    EXPECT_EQ(task.calls[0], 1);
    EXPECT_TRUE(tasks->isContinuous(&task));

    tasks->executeWithCounterLimiting(1000 * TICK);
    EXPECT_EQ(task.calls[0], 2); // from stage 0 again
    EXPECT_EQ(task.setups, 1);   // without setting the stages up again
    // Stage 1 yields this time, so there is no second completion.
    EXPECT_EQ(done.seen.size(), 1u);
}

TEST_F(TaskSystem, YieldEndsTheSliceAndTheNextSliceResumesTheStage)
{
    tScriptTask task(2);
    tasks->executeContinuous(&task, TASK_PRIORITY_NORMAL, none);
    task.scripts[0] = {tStep{STAGE_COMPLETE}};
    task.scripts[1] = {tStep{STAGE_YIELD}, tStep{STAGE_YIELD}};
    tasks->executeWithCounterLimiting(1000 * TICK);
    EXPECT_EQ(task.getCurrentStage(), 1);
    EXPECT_EQ(task.calls[1], 1);
    tasks->executeWithCounterLimiting(1000 * TICK);
    // Stage 0 is not played again: a yield keeps the current stage, unlike a completion.
    EXPECT_EQ(task.calls[0], 1);
    EXPECT_EQ(task.calls[1], 2);
}

TEST_F(TaskSystem, AddingAScheduledTask)
{
    tCompletions first, second;
    tScriptTask task(1);
    task.scripts[0] = {tStep{STAGE_COMPLETE}};

    // Already continuous: nothing changes, not even a reset.
    tasks->executeContinuous(&task, TASK_PRIORITY_NORMAL, completion(first));
    tasks->executeContinuous(&task, static_cast<eTaskPriority>(9), completion(second));
    tasks->executeContinuousIm(&task, static_cast<eTaskPriority>(9), completion(second));
    // Still 4, not 9 or 13: the later calls neither replace the weight nor add to it.
    EXPECT_EQ(tasks->getTotalWeight(), 4);
    EXPECT_FALSE(tasks->isImmediate(&task));
    EXPECT_EQ(task.resets, 1);
    EXPECT_EQ(task.setups, 1);
    tasks->removeTask(&task);
    EXPECT_EQ(tasks->getTotalWeight(), 0);
    EXPECT_FALSE(tasks->isContinuous(&task));

    // Already immediate (and not continuous): the record stays as it was,
    // but the task is reset and set up again.
    tasks->executeContinuousIm(&task, TASK_PRIORITY_NORMAL, completion(first));
    tasks->executeContinuousIm(&task, static_cast<eTaskPriority>(9), completion(second));
    // One reset from the continuous add and one from each of the two immediate adds.
    EXPECT_EQ(task.resets, 3);
    EXPECT_EQ(task.setups, 3);
    const auto record = tasks->getImmediateGroup().find(&task);
    ASSERT_NE(record, tasks->getImmediateGroup().end());
    EXPECT_EQ(record->data().weight, TASK_PRIORITY_NORMAL);
    tasks->executeWithCounterLimiting(1000 * TICK);
    EXPECT_EQ(first.seen.size(), 1u);
    EXPECT_TRUE(second.seen.empty());
    // The completed task joined the continuous group with the weight of its first record, 4 and
    // not 9.
    EXPECT_EQ(tasks->getTotalWeight(), 4);
}

TEST_F(TaskSystem, TasksRemovedFromInsideATick)
{
    tScriptTask oldest(1, &log), middle(1, &log), newest(1, &log);
    tasks->executeContinuous(&oldest, TASK_PRIORITY_NORMAL, none);
    tasks->executeContinuous(&middle, TASK_PRIORITY_NORMAL, none);
    tasks->executeContinuous(&newest, TASK_PRIORITY_NORMAL, none);

    // The newest task stops the next one in the walk and then itself.
    newest.hook = [&](int)
    {
        tasks->removeTask(&middle);
        newest.stopTask();
    };
    tasks->executeWithCounterLimiting(1200 * TICK);
    const std::vector<const tScriptTask*> order = {&newest, &oldest};
    EXPECT_EQ(log, order);
    EXPECT_FALSE(tasks->isContinuous(&newest));
    EXPECT_FALSE(tasks->isContinuous(&middle));
    EXPECT_TRUE(tasks->isContinuous(&oldest));
    // Both removed tasks gave back their weight at once: 12 less 4 and 4.
    EXPECT_EQ(tasks->getTotalWeight(), 4);
    // Shares were fixed at the start of the tick.
    EXPECT_EQ(oldest.slices, std::vector<std::uint64_t>{400 * TICK});

    // A completion callback that stops its own task, and re-adds it.
    tCompletions done;
    struct tStopper
    {
        void stop(kManagedTask* task)
        {
            task->stopTask();
            if (readd)
                kTaskSystem::getRef().executeContinuous(task, TASK_PRIORITY_NORMAL,
                                                        kTaskSystem::tCompletion());
        }
        bool readd = false;
    } stopper;
    // The task has already played a step, so play() is needed to rewind the script; assigning the
    // list alone would leave this step behind the cursor.
    oldest.play(0, {tStep{STAGE_COMPLETE}});
    // It must leave the continuous group first, as adding a task that is already there changes
    // nothing.
    tasks->removeTask(&oldest);
    tasks->executeContinuousIm(&oldest, TASK_PRIORITY_NORMAL,
                               kTaskSystem::tCompletion(&stopper, &tStopper::stop, heap()));
    tasks->executeWithCounterLimiting(1000 * TICK);
    EXPECT_FALSE(tasks->isImmediate(&oldest));
    // Stopping from the callback also cancels the move to the continuous group that completion
    // would otherwise bring.
    EXPECT_FALSE(tasks->isContinuous(&oldest));
    EXPECT_EQ(tasks->getTotalWeight(), 0);

    stopper.readd = true;
    oldest.play(0, {tStep{STAGE_COMPLETE}});
    tasks->executeContinuous(&oldest, TASK_PRIORITY_NORMAL,
                             kTaskSystem::tCompletion(&stopper, &tStopper::stop, heap()));
    tasks->executeWithCounterLimiting(1000 * TICK);
    EXPECT_TRUE(tasks->isContinuous(&oldest));
    // The old weight is removed and the new one counted once, so the total is 4 and not 0 or 8.
    EXPECT_EQ(tasks->getTotalWeight(), 4);
}

TEST(TaskSystemMemory, AddTaskReportsAnExhaustedHeap)
{
    pl::setManualTimeBase(1000000);
    kTimer::initialise();
    // Separate heaps let the record and the copies of the callback run out of memory
    // independently.
    tGateHeap systemHeap, callbackHeap;
    ASSERT_TRUE(kTaskSystem::create("kTaskSystem", systemHeap));
    kTaskSystem& tasks = kTaskSystem::getRef();
    tCompletions done;
    // Built while its heap is still open, so only the copies made by adding a task can fail.
    const kTaskSystem::tCompletion onComplete(&done, &tCompletions::done, callbackHeap);
    tScriptTask task(1), other(1);

    // No room for the record.
    systemHeap.allow = 0;
    EXPECT_FALSE(tasks.executeContinuous(&task, TASK_PRIORITY_NORMAL, kTaskSystem::tCompletion()));
    EXPECT_FALSE(tasks.isContinuous(&task));
    EXPECT_EQ(tasks.getTotalWeight(), 0);
    EXPECT_EQ(task.resets, 0);

    // Room for the record but not for one of the copies of its callback.
    systemHeap.allow = -1;
    // A task already in the group shows that a failed add removes its own record and no other.
    ASSERT_TRUE(tasks.executeContinuousIm(&other, TASK_PRIORITY_NORMAL, kTaskSystem::tCompletion()));
    // Failing with 0, 1 and 2 allocations allowed means an add needs at least three from the
    // callback heap, and each point of failure must leave the group unchanged.
    for (int allowed = 0; allowed < 3; ++allowed)
    {
        SCOPED_TRACE(allowed);
        callbackHeap.allow = allowed;
        EXPECT_FALSE(tasks.executeContinuousIm(&task, TASK_PRIORITY_NORMAL, onComplete));
        EXPECT_FALSE(tasks.isImmediate(&task));
        EXPECT_EQ(tasks.getImmediateGroup().getCount(), 1u);
        EXPECT_EQ(task.resets, 0);
    }

    callbackHeap.allow = -1;
    EXPECT_TRUE(tasks.executeContinuousIm(&task, TASK_PRIORITY_NORMAL, onComplete));
    EXPECT_TRUE(tasks.isImmediate(&task));
    // The failed attempts left the task untouched, so this is its first reset.
    EXPECT_EQ(task.resets, 1);
    // The scheduler was created from systemHeap, a local, so it must go before the heap does.
    kTaskSystem::destroy();
    pl::useSteadyTimeBase();
}
} // namespace
