#include "platform/System/plSystem_Sim.h"

#include <cstdio>
#include <cstdlib>

#include "platform/System/plSystem_Interrupts.h"

namespace pl
{

namespace
{

struct Button
{
    ButtonCallback callback = nullptr;
    bool held = false;
};

Button g_reset;
Button g_power;
SystemExitHook g_exitHook = nullptr;

ButtonCallback install(Button& button, ButtonCallback callback)
{
    const ButtonCallback previous = button.callback;
    button.callback = callback;
    return previous;
}

// The button's interrupt: a press held since it was raised.
void buttonInterrupt(void* context)
{
    Button& button = *static_cast<Button*>(context);
    if (!button.held)
        return;
    button.held = false;
    // The callback is spent before it runs, so it may install itself again.
    const ButtonCallback callback = button.callback;
    button.callback = nullptr;
    if (callback)
        callback();
}

void press(Button& button)
{
    button.held = true;
    raiseInterrupt(&buttonInterrupt, &button);
    pollInterrupts();
}

[[noreturn]] void leave(SystemExit how, std::uint32_t code)
{
    if (g_exitHook)
        g_exitHook(how, code);
    std::fflush(nullptr);
    std::exit(EXIT_SUCCESS);
}

} // namespace

ButtonCallback setResetCallback(ButtonCallback callback) { return install(g_reset, callback); }
ButtonCallback setPowerCallback(ButtonCallback callback) { return install(g_power, callback); }
ButtonCallback getResetCallback() { return g_reset.callback; }
ButtonCallback getPowerCallback() { return g_power.callback; }

void pressResetButton() { press(g_reset); }
void pressPowerButton() { press(g_power); }

void deliverButtonPresses()
{
    pollInterrupts();
}

void setSystemExitHook(SystemExitHook hook) { g_exitHook = hook; }

void systemRestart(std::uint32_t code) { leave(SystemExit::Restart, code); }
void systemReturnToMenu() { leave(SystemExit::ReturnToMenu, 0); }
void systemShutdown() { leave(SystemExit::Shutdown, 0); }

void resetPowerState()
{
    g_reset = Button();
    g_power = Button();
    g_exitHook = nullptr;
}

} // namespace pl
