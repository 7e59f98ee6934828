/*
 * Guards one count with a mutex and lets waiters sleep on a condition variable. A signal wakes one
 * waiter, which rechecks the count under the lock, so if another thread took the unit first it
 * goes back to sleep.
 */
#include "platform/Threads/plThreads_Semaphore.h"

#include <algorithm>

namespace pl
{

// A negative maximum counts as 0, since std::clamp needs a low bound that is not above the high
// one.
OsSemaphore::OsSemaphore(std::int32_t count, std::int32_t maximum)
    : m_count(std::clamp(count, 0, std::max(maximum, 0))), m_maximum(std::max(maximum, 0))
{
}

void OsSemaphore::reset(std::int32_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_count = std::clamp(count, 0, m_maximum);
}

std::int32_t OsSemaphore::signal()
{
    std::int32_t before = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        before = m_count;
        if (m_count < m_maximum)
            ++m_count;
    }
    m_raised.notify_one();
    return before;
}

std::int32_t OsSemaphore::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_raised.wait(lock, [this] { return m_count > 0; });
    // The answer is the count before lowering, so at least 1.
    return m_count--;
}

std::int32_t OsSemaphore::tryWait()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::int32_t before = m_count;
    if (m_count > 0)
        --m_count;
    return before;
}

std::int32_t OsSemaphore::getCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

} // namespace pl
