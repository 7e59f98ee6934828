#pragma once
// The time base's state, shared between the clock and the sim backend's
// manual control of it. Included by the backends only.
#include <atomic>
#include <cstdint>

namespace pl
{

struct TimeBaseState
{
    std::atomic<bool> manual{false};
    std::atomic<std::uint64_t> manualTicks{0};
    // Added to the steady counter so that leaving manual mode never goes back.
    std::atomic<std::uint64_t> offset{0};
    // The stepped clock (plTime_Clock.h): its value and the boundary of the
    // last retrace.
    std::atomic<bool> stepped{false};
    std::atomic<std::uint64_t> steppedTicks{0};
    std::uint64_t steppedRetrace = 0;
};
TimeBaseState& timeBaseState();

// The host's steady clock in time-base ticks, without the offset.
std::uint64_t timeBaseSteadyTicks();

} // namespace pl
