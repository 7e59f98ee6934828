#pragma once
// The console's time base: a 64-bit counter that never goes back, running at
// a quarter of the bus clock.
//
// What a backend provides:
//
//   call          host backend                   sim backend
//   getTimeBase   the host's steady clock, or    the same, or a value the test freezes and moves
//                 the stepped clock below        (plTime_Sim.h)
//   getBusClock   243 MHz                        243 MHz
//
// A run that must repeat exactly (headless, or recording or replaying
// input) never reads the host's clock: the time base is stepped instead. It
// starts at 0; each retrace moves it to the retrace's 1/60 s boundary, so
// every frame lasts exactly one field; and each read between two retraces
// moves it on by one microsecond's ticks, so that a loop waiting for a
// deadline within the frame still ends, after the same number of turns in
// every run.
#include <cstdint>

namespace pl
{

// The console's bus clock in Hz; the time base counts at a quarter of it.
constexpr std::uint32_t BUS_CLOCK_HZ = 243000000u;
constexpr std::uint64_t TIME_BASE_TICKS_PER_SECOND = BUS_CLOCK_HZ / 4u;

std::uint32_t getBusClock();

// The time base now, in ticks (TIME_BASE_TICKS_PER_SECOND a second).
std::uint64_t getTimeBase();

// Switches the time base to the stepped clock, at 0, for the rest of the
// run: called before anything of the run has read the clock.
void useSteppedTimeBase();
bool isTimeBaseStepped();
// The retrace that ends the current field: the stepped clock moves to its
// boundary (never back). Nothing happens when the clock is not stepped.
void stepTimeBaseToRetrace();
// Ticks a read of the stepped clock moves it on by.
constexpr std::uint64_t STEPPED_TICKS_PER_READ = TIME_BASE_TICKS_PER_SECOND / 1000000u;

// The processor time the program has used, in seconds (the C library's
// clock()), or the stepped clock's seconds in a stepped run.
double getProcessorSeconds();

} // namespace pl
