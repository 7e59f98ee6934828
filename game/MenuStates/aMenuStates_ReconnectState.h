#pragma once
// aReconnectState: covers the menus while an active controller is
// unplugged, naming it ("Controller 2 has been disconnected…" on
// "LayerControlContract"), and closes itself as soon as that controller is
// back (at once when none was missing). It checks no controllers and
// handles no interrupts of its own.
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"

class aReconnectState : public aBaseUiFaceState
{
    TESSAN_DECLARE_TYPEINFO()

    aReconnectState() : aBaseUiFaceState(false, false) {}
    ~aReconnectState() override = default;

    void onInitialise() override;
    void onUpdate(float seconds, aGameEngine& engine) override;

    long getDisconnectedPort() const { return m_disconnectedPort; }

private:
    long m_disconnectedPort = -1;
};
