#pragma once
// The console's OS threads as the scene graph's background loader uses
// them, on host threads.
//
// A thread is made suspended (suspend count 1) and runs its function once
// resumed to count 0; it may suspend itself, waiting until another thread
// resumes it; its function's answer is collected by join. Suspend counts
// behave as on the console: each resume takes one suspension away, and
// resuming a thread that is not suspended does nothing (a caller that saw
// a thread about to suspend itself waits for it with
// waitUntilSuspendedOrEnded before resuming it).
//
// A host thread cannot be stopped safely from outside at an arbitrary
// point, so only the thread itself may suspend it: a suspension asked by
// another thread is refused (-1). Destroying a thread that has not ended
// lets it run to the end first (a thread never started ends without
// running its function): no host thread outlives its OsThread.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace pl
{

class OsThread
{
public:
    using Function = std::uint32_t (*)(void* argument);

    OsThread() = default;
    ~OsThread();
    OsThread(const OsThread&) = delete;
    OsThread& operator=(const OsThread&) = delete;

    // Makes the host thread, suspended. False when it already exists or the
    // host cannot make one.
    bool create(Function function, void* argument);
    // Takes one suspension away (the thread runs at 0); answers the count
    // before, 0 when it was not suspended.
    std::int32_t resume();
    // Called by the thread itself: adds a suspension and waits until it is
    // resumed. Answers the count before; -1, changing nothing, from any
    // other thread.
    std::int32_t suspendSelf();
    // Suspended (waiting or not yet started) and not ended.
    bool isSuspended() const;
    bool isTerminated() const;
    // Waits until the thread is suspended or has ended; answers whether it
    // is suspended. Immediate for a thread never created.
    bool waitUntilSuspendedOrEnded() const;
    // Waits for the end of a thread that was started; false (and no wait)
    // for one never created or never resumed. result gets the function's
    // answer.
    bool join(std::uint32_t* result = nullptr);
    // The calling thread is this one.
    bool isCurrent() const;

private:
    void run();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::thread m_thread;
    std::thread::id m_id;
    Function m_function = nullptr;
    void* m_argument = nullptr;
    std::int32_t m_suspendCount = 0;
    bool m_started = false;
    bool m_abandoned = false;
    // Set by the destructor: suspensions end and are no longer taken.
    bool m_releasing = false;
    bool m_ended = false;
    std::uint32_t m_result = 0;
};

} // namespace pl
