/*
 * Runs a procedure on a host thread and tracks it in m_iStatus: SUSPENDED at creation, RUNNING
 * once resumed, SUSPENDED again when the thread suspends itself, COMPLETE when Run has the
 * procedure's result.
 */
#include "scenegraph/system/NiSystem_Thread.h"

NiThread::NiThread(NiThreadProcedure* procedure, void* argument)
    : m_pkProcedure(procedure), m_pvArgument(argument)
{
}

NiThread* NiThread::Create(NiThreadProcedure* procedure, void* argument, const NiMemObject* owner)
{
    if (!procedure)
        return nullptr;
    NiThread* thread = new (owner) NiThread(procedure, argument);
    if (thread && !thread->m_kThread.create(&NiThread::Run, thread))
    {
        delete thread;
        return nullptr;
    }
    return thread;
}

NiThread::~NiThread() = default;

std::uint32_t NiThread::Run(void* self)
{
    auto* thread = static_cast<NiThread*>(self);
    const unsigned int result = thread->m_pkProcedure->ThreadProcedure(thread->m_pvArgument);
    thread->m_uiReturnValue = result;
    // Stored after the result, with release order: a caller that reads COMPLETE through GetStatus
    // also sees the return value.
    thread->m_iStatus.store(COMPLETE, std::memory_order_release);
    return result;
}

int NiThread::Resume()
{
    return SystemResume();
}

int NiThread::Suspend()
{
    return SystemSuspend();
}

int NiThread::SystemResume()
{
    if (GetStatus() != SUSPENDED)
        return 0;
    // A thread that marked itself suspended may not have stopped yet:
    // resuming it before it does would be lost.
    if (!m_kThread.waitUntilSuspendedOrEnded())
        return 0;
    // Stored before the resume, because the running thread may set SUSPENDED or COMPLETE at once
    // and a later store would overwrite it.
    m_iStatus.store(RUNNING, std::memory_order_release);
    return m_kThread.resume();
}

int NiThread::SystemSuspend()
{
    if (!m_kThread.isCurrent())
        return -1;
    // Marked first, since nothing after suspendSelf runs until another thread resumes this one.
    m_iStatus.store(SUSPENDED, std::memory_order_release);
    return m_kThread.suspendSelf();
}

bool NiThread::WaitForCompletion()
{
    return m_kThread.join();
}
