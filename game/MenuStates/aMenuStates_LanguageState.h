#pragma once
// aLanguageState: the first screen, before any controller belongs to a
// player. The presentation sets the text language ("onLanguageSet" with its
// name) and asks to go on ("onAttemptProceedLanguage"): the controller that
// last gave menu input becomes the active one and the title menu opens.
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"

class aLanguageState : public aBaseUiFaceState
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    aLanguageState() = default;
    ~aLanguageState() override = default;

    void onInitialise() override;
    // Entered with no controller active, before the base checks them.
    void onFocus(aGameEngine& engine) override;
    // No controller stays active here, so any controller drives the screen.
    void onUpdate(float seconds, aGameEngine& engine) override;

private:
    void onAttempProceedLanguage(aGameEngine& engine, const tMenuEvent& event);
    void onLanguageSet(aGameEngine& engine, const tMenuEvent& event);
};
