#pragma once
// aDMPostGameState: the battle results. The root menu state puts it under
// every battle it launches; when the battle is over it shows each player's
// character, kills, deaths and accuracy under the number of the controller
// that played it ("p%d…" on "DMStats", %d the port plus one). Select from
// an active controller (or any, when none is active) closes it.
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"

class aDMPostGameState : public aBaseUiFaceState
{
    TESSAN_DECLARE_TYPEINFO()

    aDMPostGameState() = default;
    ~aDMPostGameState() override = default;

    void onUpdate(float seconds, aGameEngine& engine) override;
    void onPresentationLoaded() override;
};
