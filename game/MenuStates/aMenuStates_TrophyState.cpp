/*
 * Shows the unlocked statues once the presentation has loaded, then waits for back to close the
 * screen.
 */
#include "game/MenuStates/aMenuStates_TrophyState.h"

#include "game/ControllerSystem/aControllerSystem.h"
#include "game/ControllerSystem/aControllerSystem_MenuInputTokens.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"

TESSAN_DEFINE_TYPEINFO(aTrophyState, aBaseUiFaceState)
TESSAN_DEFINE_FACTORY(aTrophyState, aBaseUiFaceState)

namespace
{
const kToken TROPHYCONTRACT_CLASS("TrophyRoomContract");
} // namespace

void aTrophyState::onPresentationLoaded()
{
    aiMenuServices* services = getMenuService();
    if (!services)
        return;
    ktArray<kToken> statues;
    services->getUnlockedStatues(statues);
    // Only unlocked names are written; a locked statue's property is left as the presentation has
    // it.
    for (const kToken& statue : statues)
        setProperty(TROPHYCONTRACT_CLASS, statue, true);
}

void aTrophyState::onUpdate(float, aGameEngine& engine)
{
    const aControllerSystem* controllers = aControllerSystem::get();
    // With no controller system or no active controller, first is null and the tick does nothing.
    const aiController* first = controllers ? controllers->getActiveController(0) : nullptr;
    if (first && first->isInputTriggered(aMenuInputTokens::INPUT_BACK))
        engine.popState(*this);
}
