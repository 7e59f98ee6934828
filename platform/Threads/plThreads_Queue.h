#pragma once
// The console's thread queues, as the engine's one thread uses them: the
// main thread sleeps on a queue until an interrupt-time callback wakes it.
//
// Sleeping is a wait on the interrupt dispatcher
// (platform/System/plSystem_Interrupts.h): pending interrupts are delivered
// and the registered sources (video retraces, the graphics processor) step
// on until a callback calls osWakeupThread on the queue. A sleep that no
// source can end returns after a bounded wait instead of hanging, reported
// on standard error and counted (osGetFailedSleepCount).
#include <cstdint>

namespace pl
{

struct OsThreadQueue
{
    // Advanced by every wake-up; a sleeper is woken when it changes.
    std::uint32_t wakeups = 0;
    std::uint32_t sleepers = 0;
};

void osInitThreadQueue(OsThreadQueue* queue);
// Sleeps until another party wakes the queue. Interrupts are let in while
// asleep, whatever the mask was; it is as before on return.
void osSleepThread(OsThreadQueue* queue);
// Wakes every thread asleep on the queue.
void osWakeupThread(OsThreadQueue* queue);

// Sleeps that gave up because nothing could wake them.
std::uint32_t osGetFailedSleepCount();

} // namespace pl
