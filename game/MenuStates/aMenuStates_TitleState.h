#pragma once
// aTitleState: the title screen, shown before any controller belongs to a
// player. While it is up no controller is active, so input from any port
// works; the port that proceeds ("onAttemptProceedTitle") becomes the active
// controller and the load screen ("LOAD") opens. Holding back and select
// together fires "onAB" at the presentation every tick they are both held.
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"

class aTitleState : public aBaseUiFaceState
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    aTitleState() : aBaseUiFaceState(false, true) {}
    ~aTitleState() override = default;

    void onInitialise() override;
    void onUpdate(float seconds, aGameEngine& engine) override;

private:
    void onAttempProceedTitle(aGameEngine& engine, const tMenuEvent& event);
    void onAttractFMV(aGameEngine& engine, const tMenuEvent& event);
};
