/*
 * Polls the local controllers anew every tick and leaves the result in two flags and a controller
 * id, which the getters serve until the next tick. The controller system is looked up on each call
 * and may be absent.
 */
#include "game/PlayStates/aPlayStates_ControllerComponent.h"

#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/PlayStates/aPlayStates_LevelDebugMenuState.h"

const kToken aControllerComponent::INGAME_MENU("INGAME_MENU");
const kToken& aControllerComponent::TOGGLE_LEVEL_DEBUG_MENU_BUTTON =
    aLevelDebugMenuState::CONTROLLER_TOGGLE_LEVEL_DEBUG_MENU_BUTTON;

void aControllerComponent::tick(float)
{
    // Cleared before the early return, so a press lasts one tick even if the system goes away. The
    // requesting id is not reset and means something only together with its flag.
    m_debugMenuToggled = false;
    m_inGameMenuRequested = false;
    const aControllerSystem* system = aControllerSystem::get();
    if (!system)
        return;
    ktArray<std::int32_t> ids;
    system->getLocalActiveControllerIds(ids);
    // When several press in one tick, the last in the system's order asks.
    for (std::int32_t id : ids)
    {
        const aiController* controller = system->getActiveController(id);
        if (!controller || !system->isActiveControllerLocal(id))
            continue;
        if (controller->isInputTriggered(TOGGLE_LEVEL_DEBUG_MENU_BUTTON))
            m_debugMenuToggled = true;
        if (controller->isInputTriggered(INGAME_MENU))
        {
            m_inGameMenuRequested = true;
            m_requestingController = id;
        }
    }
}

aiController* aControllerComponent::getController(std::int32_t id) const
{
    const aControllerSystem* system = aControllerSystem::get();
    return system ? system->getActiveController(id) : nullptr;
}
