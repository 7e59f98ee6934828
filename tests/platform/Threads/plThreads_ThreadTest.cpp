// Host threads as the console's OS hands them out: made suspended, started
// by a resume, suspended only by themselves, joined for their answer; and
// semaphores whose count never passes their maximum.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/Threads/plThreads_Semaphore.h"
#include "platform/Threads/plThreads_Thread.h"

namespace
{

// Handed to the thread as its void* argument, so it must outlive the thread's run. The steps
// vector has no lock: the tests read it only after a wait or join, or after the thread object is
// destroyed.
struct Shared
{
    pl::OsThread* thread = nullptr;
    pl::OsSemaphore* done = nullptr;
    std::vector<int> steps;
    // Starts at a value that differs from both answers tested below: 0 for a thread suspending
    // itself and -1 for a call from another thread.
    std::int32_t suspendAnswer = -2;
};

// Parks between its two steps, which gives the test a fixed point to look at: steps holds {1}
// until the second resume and {1, 2} after it.
std::uint32_t stepAndSuspend(void* argument)
{
    auto* shared = static_cast<Shared*>(argument);
    shared->steps.push_back(1);
    shared->suspendAnswer = shared->thread->suspendSelf();
    shared->steps.push_back(2);
    // Signalled after the last push, so whoever waits on it sees both steps.
    if (shared->done)
        shared->done->signal();
    return 7;
}

TEST(OsThread, StartsWhenResumedAndSuspendsOnlyItself)
{
    Shared shared;
    pl::OsThread thread;
    // Must be set before the resume, because the thread function calls suspendSelf through this
    // pointer.
    shared.thread = &thread;
    ASSERT_TRUE(thread.create(&stepAndSuspend, &shared));
    EXPECT_FALSE(thread.create(&stepAndSuspend, &shared)) << "one host thread per object";
    EXPECT_TRUE(thread.isSuspended());
    EXPECT_FALSE(thread.join()) << "never resumed, it would never end";
    EXPECT_EQ(thread.suspendSelf(), -1) << "another thread cannot suspend it";
    EXPECT_FALSE(thread.isCurrent());

    EXPECT_EQ(thread.resume(), 1);
    // A resume does not wait for the thread to get anywhere, so this wait is needed before steps
    // can be read. It answers true for a parked thread and false, further down, for an ended one.
    EXPECT_TRUE(thread.waitUntilSuspendedOrEnded());
    EXPECT_EQ(shared.steps, (std::vector<int>{1}));
    EXPECT_EQ(thread.resume(), 1);
    std::uint32_t result = 0;
    EXPECT_TRUE(thread.join(&result));
    EXPECT_EQ(result, 7u);
    EXPECT_EQ(shared.steps, (std::vector<int>{1, 2}));
    EXPECT_EQ(shared.suspendAnswer, 0);
    EXPECT_TRUE(thread.isTerminated());
    EXPECT_FALSE(thread.waitUntilSuspendedOrEnded());
    EXPECT_EQ(thread.resume(), 0) << "an ended thread has nothing to resume";
}

TEST(OsThread, DestructionLetsTheThreadEnd)
{
    // Suspended halfway: it runs to its end first.
    Shared halfway;
    {
        // The inner scope destroys the thread object first, while the Shared it writes to is still
        // alive.
        pl::OsThread thread;
        halfway.thread = &thread;
        ASSERT_TRUE(thread.create(&stepAndSuspend, &halfway));
        thread.resume();
        ASSERT_TRUE(thread.waitUntilSuspendedOrEnded());
    }
    EXPECT_EQ(halfway.steps, (std::vector<int>{1, 2}));

    // Never started: its function never runs.
    Shared never;
    {
        pl::OsThread thread;
        never.thread = &thread;
        ASSERT_TRUE(thread.create(&stepAndSuspend, &never));
    }
    EXPECT_TRUE(never.steps.empty());
}

TEST(OsSemaphore, CountsBetweenZeroAndItsMaximum)
{
    pl::OsSemaphore one(0, 1);
    // Each row: the operation, the count it answers, the count after.
    struct Step
    {
        char op;
        std::int32_t answer;
        std::int32_t after;
    };
    // A signal or wait answers the count before it acted. The second 's' finds the maximum,
    // answers 1 and leaves 1; the second 't' finds 0 and takes nothing. The blocking 'w' comes
    // only when the count is 1, since no other thread could wake it.
    const Step steps[] = {
        {'s', 0, 1}, {'s', 1, 1}, {'t', 1, 0}, {'t', 0, 0}, {'s', 0, 1}, {'w', 1, 0},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.op);
        const std::int32_t answer = s.op == 's' ? one.signal() : s.op == 't' ? one.tryWait() : one.wait();
        EXPECT_EQ(answer, s.answer);
        EXPECT_EQ(one.getCount(), s.after);
    }
    pl::OsSemaphore clamped(5, 2);
    EXPECT_EQ(clamped.getCount(), 2);

    // A wait returns once another thread signals.
    pl::OsSemaphore done(0, 1);
    Shared shared;
    shared.done = &done;
    pl::OsThread thread;
    shared.thread = &thread;
    ASSERT_TRUE(thread.create(&stepAndSuspend, &shared));
    thread.resume();
    ASSERT_TRUE(thread.waitUntilSuspendedOrEnded());
    // The wait above makes sure that this second resume meets a parked thread.
    thread.resume();
    EXPECT_EQ(done.wait(), 1);
    EXPECT_EQ(shared.steps, (std::vector<int>{1, 2}));
    EXPECT_TRUE(thread.join());
}

} // namespace
