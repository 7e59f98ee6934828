#pragma once
// The console's time base: a 64-bit counter that never goes back, running at
// a quarter of the bus clock.
//
// What a backend provides:
//
//   call          host backend                   sim backend
//   getTimeBase   the host's steady clock        the same, or a value the test freezes and moves
//                                                (plTime_Sim.h)
//   getBusClock   243 MHz                        243 MHz
#include <cstdint>

namespace pl
{

// The console's bus clock in Hz; the time base counts at a quarter of it.
constexpr std::uint32_t BUS_CLOCK_HZ = 243000000u;
constexpr std::uint64_t TIME_BASE_TICKS_PER_SECOND = BUS_CLOCK_HZ / 4u;

std::uint32_t getBusClock();

// The time base now, in ticks (TIME_BASE_TICKS_PER_SECOND a second).
std::uint64_t getTimeBase();

} // namespace pl
