#pragma once
// Host stand-in for the console's interrupt mask. State that interrupt-time
// callbacks share with the main loop is touched only between
// disableInterrupts() and restoreInterrupts(). The host runs everything on
// one thread, so the mask only records whether the main loop is inside such a
// section; the host stand-ins of the console's libraries deliver their
// "interrupt-time" callbacks only while it is open.

namespace pl
{

// Masks interrupts; answers whether they were enabled before the call, the
// state to hand back to restoreInterrupts.
bool disableInterrupts();
// Puts back the state that disableInterrupts answered; answers the state
// before this call. Sections nest: only the outermost restore re-enables.
bool restoreInterrupts(bool enabled);
bool areInterruptsEnabled();

} // namespace pl
