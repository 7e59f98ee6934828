/*
 * Lets the main thread wait for an interrupt-time callback by watching a counter. osSleepThread
 * notes the queue's wake-up count and waits on the dispatcher until osWakeupThread has changed it.
 */
#include "platform/Threads/plThreads_Queue.h"

#include <cstdio>

#include "platform/System/plSystem_Interrupts.h"

namespace pl
{

namespace
{
std::uint32_t g_failedSleeps = 0;

struct Sleep
{
    const OsThreadQueue* queue;
    std::uint32_t wakeups;
};

bool woken(void* context)
{
    const Sleep* s = static_cast<const Sleep*>(context);
    return s->queue->wakeups != s->wakeups;
}
} // namespace

void osInitThreadQueue(OsThreadQueue* queue)
{
    *queue = OsThreadQueue();
}

void osSleepThread(OsThreadQueue* queue)
{
    // The count is noted before anything is delivered, so an interrupt already pending can end
    // this sleep, while an earlier wake-up does not.
    Sleep sleep{queue, queue->wakeups};
    ++queue->sleepers;
    if (!waitForInterrupts(&woken, &sleep))
    {
        ++g_failedSleeps;
        std::fprintf(stderr, "quorvel: a thread slept on a queue that nothing woke; it goes on\n");
    }
    --queue->sleepers;
}

void osWakeupThread(OsThreadQueue* queue)
{
    ++queue->wakeups;
}

std::uint32_t osGetFailedSleepCount()
{
    return g_failedSleeps;
}

} // namespace pl
