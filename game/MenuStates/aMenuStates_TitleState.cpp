/*
 * Keeps every controller unassigned while the title is up and moves on when the presentation asks.
 * Each update first clears the active controllers and then looks for the held pair of buttons. The
 * two registered actions lead either to the load screen or into attract mode.
 */
#include "game/MenuStates/aMenuStates_TitleState.h"

#include "game/ControllerSystem/aControllerSystem.h"
#include "game/ControllerSystem/aControllerSystem_MenuInputTokens.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"

TESSAN_DEFINE_TYPEINFO(aTitleState, aBaseUiFaceState)
TESSAN_DEFINE_FACTORY(aTitleState, aBaseUiFaceState)

namespace
{
const kToken ATTEMPT_PROCEED_TITLE_EVENT("onAttemptProceedTitle");
const kToken ATTRACT_FMV("onAttractFMV");
const kToken LOAD_PRESENTATION("LOAD");
const kToken AB_EVENT("onAB");
} // namespace

void aTitleState::onInitialise()
{
    setPlayDirectionSounds(false, false);
    registerAction(ATTEMPT_PROCEED_TITLE_EVENT, &aTitleState::onAttempProceedTitle);
    registerAction(ATTRACT_FMV, &aTitleState::onAttractFMV);
}

void aTitleState::onUpdate(float, aGameEngine&)
{
    aControllerSystem* controllers = aControllerSystem::get();
    if (!controllers)
        return;
    controllers->deactivateControllers();
    // Tests for held inputs rather than fresh presses, so the two buttons need not go down in the
    // same tick.
    if (controllers->isInputActive(aMenuInputTokens::INPUT_BACK) &&
        controllers->isInputActive(aMenuInputTokens::INPUT_ACCEPT))
        fireEvent(AB_EVENT, UICONTRACT_CLASS);
}

void aTitleState::onAttempProceedTitle(aGameEngine& engine, const tMenuEvent&)
{
    // Claims the controller before the push, so that the load screen already finds an active one.
    setLastCandidateAsActiveController();
    if (aiMenuServices* services = getMenuService())
        services->pushMenu(LOAD_PRESENTATION, engine, true);
}

void aTitleState::onAttractFMV(aGameEngine& engine, const tMenuEvent&)
{
    if (aiMenuServices* services = getMenuService())
        services->enterAttractMode(engine);
}
