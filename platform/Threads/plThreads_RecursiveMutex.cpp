/*
 * Builds a recursive lock from a std::mutex, an owner id and a count, and offers atomic operations
 * on plain words. The first take locks the mutex and records the owner; further takes by that
 * thread only raise the count.
 */
#include "platform/Threads/plThreads_RecursiveMutex.h"

namespace pl
{

bool RecursiveMutex::isOwnedByCaller() const
{
    // Reliable without the mutex, because a thread's id is stored and cleared only by that thread
    // itself.
    return m_owner.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void RecursiveMutex::lock()
{
    if (isOwnedByCaller())
    {
        ++m_count;
        return;
    }
    m_mutex.lock();
    m_owner.store(std::this_thread::get_id(), std::memory_order_release);
    m_count = 1;
}

bool RecursiveMutex::tryLock()
{
    if (isOwnedByCaller())
    {
        ++m_count;
        return true;
    }
    if (!m_mutex.try_lock())
        return false;
    m_owner.store(std::this_thread::get_id(), std::memory_order_release);
    m_count = 1;
    return true;
}

bool RecursiveMutex::unlock()
{
    if (!isOwnedByCaller())
        return false;
    if (--m_count == 0)
    {
        // Cleared before the mutex is freed; afterwards, it could wipe out the id of the next
        // owner.
        m_owner.store(std::thread::id(), std::memory_order_release);
        m_mutex.unlock();
    }
    return true;
}

std::uint32_t atomicIncrement(std::uint32_t& value)
{
    return std::atomic_ref<std::uint32_t>(value).fetch_add(1, std::memory_order_acq_rel) + 1;
}

std::uint32_t atomicDecrement(std::uint32_t& value)
{
    return std::atomic_ref<std::uint32_t>(value).fetch_sub(1, std::memory_order_acq_rel) - 1;
}

std::uint32_t atomicLoad(const std::uint32_t& value)
{
    return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(value)).load(std::memory_order_acquire);
}

bool atomicDecrementUnlessLast(std::uint32_t& value)
{
    std::atomic_ref<std::uint32_t> ref(value);
    std::uint32_t current = ref.load(std::memory_order_acquire);
    // A failed exchange reloads current, so a value lowered from 2 to 1 by another thread ends the
    // loop with false.
    while (current > 1)
        if (ref.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel))
            return true;
    return false;
}

} // namespace pl
