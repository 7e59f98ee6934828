#pragma once
// Host stand-in for the console's OS mutex as the libraries use it: a lock
// that the owning thread may take again (each take needs its own release),
// and whose release by any other thread is ignored.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace pl
{

class RecursiveMutex
{
public:
    RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    // Takes the lock, waiting while another thread holds it.
    void lock();
    // Takes the lock only when it is free or already held by the caller.
    bool tryLock();
    // Releases one take. A thread that does not own the lock changes nothing
    // and gets false.
    bool unlock();

    bool isOwnedByCaller() const;
    bool isLocked() const { return m_owner.load(std::memory_order_acquire) != std::thread::id(); }
    // Takes held by the owner (0 when free).
    std::uint32_t getLockCount() const { return m_count; }

private:
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    std::uint32_t m_count = 0;
};

// Counter updates that the console made with interrupts disabled: atomic
// here, so they stay whole when several threads touch the same word.
// Both answer the new value.
std::uint32_t atomicIncrement(std::uint32_t& value);
std::uint32_t atomicDecrement(std::uint32_t& value);
std::uint32_t atomicLoad(const std::uint32_t& value);
// Lowers value by one unless that would take it to 0 (or it is 0): answers
// whether it did. Lets the holder of what may be the last reference take a
// lock before letting go of it.
bool atomicDecrementUnlessLast(std::uint32_t& value);

} // namespace pl
