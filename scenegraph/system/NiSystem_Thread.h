#pragma once
// Threads of the scene graph: NiThread runs an NiThreadProcedure on a host
// thread of its own (platform/Threads/plThreads_Thread.h).
//
// A thread is made suspended and starts when resumed. Only the thread
// itself can suspend it (Suspend from any other thread is refused with -1):
// the stream's background loader pauses itself that way between objects.
// Destroying an NiThread waits for the end of the procedure it runs (one
// never started ends without running it), so the procedure and whatever
// it uses must outlive the thread object.
#include <atomic>
#include <cstdint>

#include "platform/Threads/plThreads_Thread.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"

class NiThreadProcedure : public NiMemObject
{
public:
    virtual ~NiThreadProcedure() = default;
    // The body of the thread; its answer is the thread's return value.
    virtual unsigned int ThreadProcedure(void* argument) = 0;
};

class NiThread : public NiMemObject
{
public:
    enum Status : std::int32_t
    {
        RUNNING = 0,
        SUSPENDED = 1,
        COMPLETE = 2,
    };

    // A suspended thread that will run procedure (which stays the
    // caller's) with argument once resumed; null when the host cannot make
    // one or procedure is null.
    static NiThread* Create(NiThreadProcedure* procedure, void* argument = nullptr,
                            const NiMemObject* owner = nullptr);
    ~NiThread();
    NiThread(const NiThread&) = delete;
    NiThread& operator=(const NiThread&) = delete;

    // Lets a suspended thread go on (waiting first, when it is on its way
    // into a suspension it asked for, until it is in it). Answers the
    // suspension count before, 0 when it was not suspended.
    int Resume();
    // Suspends the calling thread when it is this one, until another thread
    // resumes it; -1 otherwise.
    int Suspend();
    // Waits until the thread is suspended or its procedure has ended;
    // answers whether it is suspended.
    bool WaitUntilSuspended() { return m_kThread.waitUntilSuspendedOrEnded(); }
    // Waits for the procedure's end; false for a thread never resumed (it
    // would never end).
    bool WaitForCompletion();
    Status GetStatus() const { return static_cast<Status>(m_iStatus.load(std::memory_order_acquire)); }
    // The procedure's answer, once COMPLETE.
    unsigned int GetReturnValue() const { return m_uiReturnValue; }
    bool IsCurrentThread() const { return m_kThread.isCurrent(); }

protected:
    NiThread(NiThreadProcedure* procedure, void* argument);
    int SystemSuspend();
    int SystemResume();

private:
    static std::uint32_t Run(void* thread);

    NiThreadProcedure* m_pkProcedure;
    void* m_pvArgument;
    std::atomic<std::int32_t> m_iStatus{SUSPENDED};
    unsigned int m_uiReturnValue = 0;
    // Last: destroyed first, it waits for the thread's end while the
    // members the thread writes still exist.
    pl::OsThread m_kThread;
};
