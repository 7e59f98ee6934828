#pragma once
// Host stand-in for the console's time base: a 64-bit counter that never goes
// back, running at a quarter of the bus clock. Tests can freeze it at a value
// and move it by hand.
#include <cstdint>

namespace pl
{

// The console's bus clock in Hz; the time base counts at a quarter of it.
constexpr std::uint32_t BUS_CLOCK_HZ = 243000000u;
constexpr std::uint64_t TIME_BASE_TICKS_PER_SECOND = BUS_CLOCK_HZ / 4u;

std::uint32_t getBusClock();

// The time base now, in ticks (TIME_BASE_TICKS_PER_SECOND a second).
std::uint64_t getTimeBase();

// Freezes the time base at ticks; it then moves only through
// advanceTimeBase. useSteadyTimeBase goes back to the running counter, which
// continues from wherever the frozen value was, so time never goes back.
void setManualTimeBase(std::uint64_t ticks);
void advanceTimeBase(std::uint64_t ticks);
void useSteadyTimeBase();
bool isTimeBaseManual();

} // namespace pl
