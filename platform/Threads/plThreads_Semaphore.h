#pragma once
// The console's OS semaphores on host threads: a count that signals raise
// (never above the maximum) and waits lower, a wait blocking the caller
// while the count is 0.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace pl
{

class OsSemaphore
{
public:
    explicit OsSemaphore(std::int32_t count = 0, std::int32_t maximum = 0x7FFFFFFF);
    OsSemaphore(const OsSemaphore&) = delete;
    OsSemaphore& operator=(const OsSemaphore&) = delete;

    // Sets the count (clamped to 0 and the maximum); for a semaphore nobody
    // waits on.
    void reset(std::int32_t count);
    // Raises the count by one unless it is at the maximum; answers the
    // count before.
    std::int32_t signal();
    // Waits until the count is above 0, then lowers it; answers the count
    // before.
    std::int32_t wait();
    // Lowers the count when it is above 0, without waiting; answers the
    // count before.
    std::int32_t tryWait();
    std::int32_t getCount() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_raised;
    std::int32_t m_count;
    std::int32_t m_maximum;
};

} // namespace pl
