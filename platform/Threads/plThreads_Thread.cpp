/*
 * Runs a function on a host thread behind a suspend count that the mutex guards. create starts the
 * host thread at count 1 and run waits there until resume brings it to 0; suspendSelf later waits
 * on the same count. One condition variable serves these different waits, so changes are announced
 * with notify_all and each waiter rechecks its own condition.
 */
#include "platform/Threads/plThreads_Thread.h"

#include <system_error>

namespace pl
{

OsThread::~OsThread()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // run sets m_started, not resume, so a thread resumed but not yet past its first wait is
        // abandoned too.
        if (!m_started)
            m_abandoned = true;
        // A suspended thread is let go on, and one on its way into a
        // suspension does not stop: it holds a stack and frames of its own
        // that only its end unwinds.
        m_releasing = true;
        m_suspendCount = 0;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool OsThread::create(Function function, void* argument)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable() || !function)
        return false;
    m_function = function;
    m_argument = argument;
    m_suspendCount = 1;
    m_started = m_abandoned = m_ended = false;
    try
    {
        m_thread = std::thread(&OsThread::run, this);
    }
    catch (const std::system_error&)
    {
        m_suspendCount = 0;
        return false;
    }
    // Set before the lock is released; run needs that lock before it calls the function, so
    // isCurrent already works inside it.
    m_id = m_thread.get_id();
    return true;
}

void OsThread::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_suspendCount == 0 || m_abandoned; });
    if (!m_abandoned)
    {
        m_started = true;
        // The function runs unlocked, since its own suspendSelf takes this mutex.
        lock.unlock();
        const std::uint32_t result = m_function(m_argument);
        lock.lock();
        m_result = result;
    }
    m_ended = true;
    lock.unlock();
    m_changed.notify_all();
}

std::int32_t OsThread::resume()
{
    std::int32_t before = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable() || m_ended || m_suspendCount <= 0)
            return 0;
        before = m_suspendCount--;
    }
    m_changed.notify_all();
    return before;
}

std::int32_t OsThread::suspendSelf()
{
    if (!isCurrent())
        return -1;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_releasing)
        return 0;
    const std::int32_t before = m_suspendCount++;
    // Wakes a thread in waitUntilSuspendedOrEnded, which may then resume this one.
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_suspendCount <= 0 || m_releasing; });
    return before;
}

bool OsThread::isSuspended() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_thread.joinable() && !m_ended && m_suspendCount > 0;
}

bool OsThread::isTerminated() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ended;
}

bool OsThread::waitUntilSuspendedOrEnded() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_thread.joinable())
        return false;
    m_changed.wait(lock, [this] { return m_ended || m_suspendCount > 0; });
    return !m_ended;
}

bool OsThread::join(std::uint32_t* result)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_thread.joinable() || isCurrent())
            return false;
        // A thread still held at its first wait cannot end by itself, so joining it here could
        // block for good. One that started and then suspended itself is waited for.
        if (!m_started && m_suspendCount > 0)
            return false;
    }
    // Joined without the lock, which run needs to store its result and set m_ended.
    m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (result)
        *result = m_result;
    return true;
}

bool OsThread::isCurrent() const
{
    return m_id == std::this_thread::get_id() && m_id != std::thread::id();
}

} // namespace pl
