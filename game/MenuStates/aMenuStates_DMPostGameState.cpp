/*
 * Shows the figures of a finished battle and waits for a select to close. onPresentationLoaded
 * joins three sources by player index: the selected characters in the menu options, the level
 * statistics and the active controllers. onUpdate then does nothing until a select arrives, and
 * pops the state if that select may close it.
 */
#include "game/MenuStates/aMenuStates_DMPostGameState.h"

#include "game/ControllerSystem/aControllerSystem.h"
#include "game/ControllerSystem/aControllerSystem_MenuInputTokens.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/MenuStates/aMenuStates_CharJoinUtility.h"
#include "game/MenuStates/aMenuStates_MenuOptions.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayStatistics.h"

TESSAN_DEFINE_TYPEINFO(aDMPostGameState, aBaseUiFaceState)

namespace
{
const kToken DMPOSTSTATSCONTRACT_CLASS("DMStats");
} // namespace

void aDMPostGameState::onPresentationLoaded()
{
    setPlayDirectionSounds(false, false);
    aiMenuServices* services = getMenuService();
    const aControllerSystem* controllers = aControllerSystem::get();
    if (!services || !controllers)
        return;
    const aMenuOptions& options = services->getMenuOptions();
    const aGamePlayStatistics& statistics = services->getGameplayStatistics();
    // Players are shown under their controllers' numbers; a player whose
    // controller is no longer active has no slot to be shown in.
    for (std::int32_t i = 0; i < options.getNumberOfSelectedCharacters(); ++i)
    {
        // Player i is taken to be on the i-th active controller, so the characters must have been
        // stored in the order of the active controllers.
        const std::int32_t port = controllers->getActiveControllerPort(i);
        if (port < 0)
            break;
        // The statistics are read by player index but shown by slot: if the second player is on
        // port 3, index 1 is read and written under slot 4 as "Player 4".
        const long slot = port + 1;
        kToken character;
        options.getSelectedCharacter(i, character);
        kString player;
        player.printf("Player %d", static_cast<int>(slot));
        setProperty(DMPOSTSTATSCONTRACT_CLASS, aCharJoinUtility::playerProperty(slot, "character"),
                    kString(character.str()));
        setProperty(DMPOSTSTATSCONTRACT_CLASS, aCharJoinUtility::playerProperty(slot, "kills"),
                    static_cast<long>(statistics.getLevelKills(i)));
        setProperty(DMPOSTSTATSCONTRACT_CLASS, aCharJoinUtility::playerProperty(slot, "deaths"),
                    static_cast<long>(statistics.getLevelDeaths(i)));
        setProperty(DMPOSTSTATSCONTRACT_CLASS, aCharJoinUtility::playerProperty(slot, "accuracy"),
                    static_cast<long>(statistics.getLevelAccuracy(i)));
        setProperty(DMPOSTSTATSCONTRACT_CLASS, aCharJoinUtility::playerProperty(slot, "on"), true);
        setProperty(DMPOSTSTATSCONTRACT_CLASS, aCharJoinUtility::playerProperty(slot, "player"), player);
    }
}

void aDMPostGameState::onUpdate(float, aGameEngine& engine)
{
    const aControllerSystem* controllers = aControllerSystem::get();
    std::int32_t port = -1;
    if (!controllers || !controllers->isInputTriggered(aMenuInputTokens::INPUT_ACCEPT, port))
        return;
    ktArray<std::int32_t> active;
    controllers->getLocalActiveControllerPorts(active);
    // With no active local controller nobody could pass the port test below, so any select closes
    // the screen, without a sound.
    if (active.isEmpty())
    {
        engine.popState(*this);
        return;
    }
    // A select from a controller that is not active is ignored, and the screen stays.
    if (!active.exists(port))
        return;
    if (aiMenuServices* services = getMenuService())
        services->playSoundEffect(aMenuInputTokens::SOUND_BACK);
    engine.popState(*this);
}
