/*
 * Turns button presses into interrupts and sends the program's exits through one function. A press
 * marks its button as held, raises an interrupt and polls; the handler clears the mark and runs
 * the callback. The exits differ only in the kind and code they hand to leave.
 */
#include "platform/System/plSystem_Backend.h"

#include <cstdio>
#include <cstdlib>

#include "platform/System/plSystem_Interrupts.h"

namespace pl
{

namespace
{

ButtonCallback install(PowerButton& button, ButtonCallback callback)
{
    const ButtonCallback previous = button.callback;
    button.callback = callback;
    return previous;
}

// The button's interrupt: a press held since it was raised.
void buttonInterrupt(void* context)
{
    PowerButton& button = *static_cast<PowerButton*>(context);
    // The mark can be gone by delivery, for instance when the state was reset while the interrupt
    // was queued; the press is then dropped.
    if (!button.held)
        return;
    button.held = false;
    // The callback is spent before it runs, so it may install itself again.
    const ButtonCallback callback = button.callback;
    button.callback = nullptr;
    if (callback)
        callback();
}

void press(PowerButton& button)
{
    // A flag, not a count: two presses made while interrupts are masked run the callback once.
    button.held = true;
    // Both buttons share the handler, and the button's address as context keeps their interrupts
    // apart in the queue.
    raiseInterrupt(&buttonInterrupt, &button);
    pollInterrupts();
}

[[noreturn]] void leave(SystemExit how, std::uint32_t code)
{
    // A hook may leave by unwinding; if it returns, the process ends below.
    if (powerState().exitHook)
        powerState().exitHook(how, code);
    std::fflush(nullptr);
    std::exit(EXIT_SUCCESS);
}

} // namespace

PowerState& powerState()
{
    static PowerState s;
    return s;
}

ButtonCallback setResetCallback(ButtonCallback callback) { return install(powerState().reset, callback); }
ButtonCallback setPowerCallback(ButtonCallback callback) { return install(powerState().power, callback); }
ButtonCallback getResetCallback() { return powerState().reset.callback; }
ButtonCallback getPowerCallback() { return powerState().power.callback; }

void pressResetButton() { press(powerState().reset); }
void pressPowerButton() { press(powerState().power); }

void setSystemExitHook(SystemExitHook hook) { powerState().exitHook = hook; }

void systemRestart(std::uint32_t code) { leave(SystemExit::Restart, code); }
void systemReturnToMenu() { leave(SystemExit::ReturnToMenu, 0); }
void systemShutdown() { leave(SystemExit::Shutdown, 0); }

} // namespace pl
