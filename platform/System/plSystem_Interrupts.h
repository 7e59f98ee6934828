#pragma once
// Host stand-in for the console's interrupt mask and the one dispatcher
// through which every host service delivers its "interrupt-time" callbacks
// (graphics break points, video retraces, and whatever else raises one).
//
// State that interrupt-time callbacks share with the main loop is touched
// only between disableInterrupts() and restoreInterrupts(). The host runs
// everything on one thread, so an interrupt never preempts engine code: a
// service raises it, and it runs on the main thread at the next delivery
// point while interrupts are enabled:
//
//   pollInterrupts()       an explicit poll (the services' own polls call it)
//   waitForInterrupts()    a wait (sleeping on a thread queue, waiting for
//                          the graphics processor), which also lets the
//                          registered sources make progress
//   a video retrace        before and after the field changes
//   a graphics flush       (plGraphics_State.h)
//
// While interrupts are disabled, raised interrupts stay pending; they are
// not run by restoreInterrupts but at the next delivery point after it, so
// a masked section never sees a callback run inside it. A handler runs with
// interrupts disabled, as on the console.
#include <cstdint>

namespace pl
{

// Masks interrupts; answers whether they were enabled before the call, the
// state to hand back to restoreInterrupts.
bool disableInterrupts();
// Puts back the state that disableInterrupts answered; answers the state
// before this call. Sections nest: only the outermost restore re-enables.
bool restoreInterrupts(bool enabled);
bool areInterruptsEnabled();

using InterruptHandler = void (*)(void* context);

// Raises an interrupt. Raising one that is still pending (same handler and
// context) does not queue it twice: like the console's interrupt lines, a
// source that fires again before it is served is served once.
void raiseInterrupt(InterruptHandler handler, void* context);
// A delivery point: while interrupts are enabled, runs the pending
// interrupts in the order raised (including any raised by the handlers).
// Answers how many ran.
std::uint32_t pollInterrupts();
std::uint32_t pendingInterruptCount();
// Drops every pending interrupt (tests' resets).
void clearPendingInterrupts();

// A source that can make progress while the main thread waits (the video
// interface's next retrace, the graphics processor's next command): step()
// moves it on by one step and answers false when it cannot move at all.
using InterruptSourceStep = bool (*)();
void addInterruptSource(InterruptSourceStep step);
void removeInterruptSource(InterruptSourceStep step);

// Waits until done(context) holds: delivers pending interrupts with
// interrupts enabled for the duration (as a sleeping thread lets them in),
// and between deliveries steps every registered source. Gives up after
// maxSteps rounds in which done() stayed false, or at once when no source
// can move; answers whether done() held. The mask is as before on return.
bool waitForInterrupts(bool (*done)(void* context), void* context, std::uint32_t maxSteps = 600);

} // namespace pl
