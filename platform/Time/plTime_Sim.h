#pragma once
// Test control of the time base: freeze it at a value and move it by hand.
#include <cstdint>

#include "platform/Time/plTime_Clock.h"

namespace pl
{

// Freezes the time base at ticks; it then moves only through
// advanceTimeBase. useSteadyTimeBase goes back to the running counter, which
// continues from wherever the frozen value was, so time never goes back.
void setManualTimeBase(std::uint64_t ticks);
void advanceTimeBase(std::uint64_t ticks);
void useSteadyTimeBase();
bool isTimeBaseManual();
// Ends a stepped run's clock (plTime_Clock.h): the running counter continues
// from wherever the stepped one was.
void leaveSteppedTimeBase();

} // namespace pl
