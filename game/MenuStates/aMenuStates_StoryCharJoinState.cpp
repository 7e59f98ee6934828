/*
 * Turns controller input on the join screen into player ports, character choices and finally a
 * level launch. onPresentationLoaded fills the shared state first: the ports, the right to choose
 * and the characters shown. onUpdate then polls the input each tick and hands the port that
 * triggered it to one of the handlers. A sideways move makes a round trip: handleLeft or
 * handleRight fires an event at the presentation, whose answer arrives in onLeft or onRight and
 * moves the marker. requestStart takes the final names from the presentation's properties, not
 * from m_playerCharacters.
 */
#include "game/MenuStates/aMenuStates_StoryCharJoinState.h"

#include "game/ControllerSystem/aControllerSystem.h"
#include "game/ControllerSystem/aControllerSystem_MenuInputTokens.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/MenuStates/aMenuStates_CharJoinUtility.h"
#include "game/MenuStates/aMenuStates_MenuOptions.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"

TESSAN_DEFINE_TYPEINFO(aStoryCharJoinState, aBaseUiFaceState)
TESSAN_DEFINE_FACTORY(aStoryCharJoinState, aBaseUiFaceState)

namespace
{
const kToken CHARACTERCONTRACT_CLASS("CharacterSelectContract");
const kToken AMSSCJS_EVENT_LEFT("onLeft");
const kToken AMSSCJS_EVENT_RIGHT("onRight");
const kToken AMSSCJS_CAN_CHANGE_P1("p1canChange");
const kToken AMSSCJS_CAN_CHANGE_P2("p2canChange");
const kToken P1_ACTIVE("p1active");
const kToken P2_ACTIVE("p2active");
const kToken P1_JOINED("p1joined");
const kToken P2_JOINED("p2joined");
const kToken P1_CHARACTER("p1character");
const kToken P2_CHARACTER("p2character");
const kToken LEFT1("onLeft1");
const kToken RIGHT1("onRight1");
const kToken LEFT2("onLeft2");
const kToken RIGHT2("onRight2");
// The characters played when the presentation names none.
const char* const DEFAULT_PLAYER1 = "Ruko";
const char* const DEFAULT_PLAYER2 = "Vorlan";
// More than this many characters to choose from lets the players choose.
constexpr std::int32_t FIXED_CHARACTER_COUNT = 2;
} // namespace

void aStoryCharJoinState::onInitialise()
{
    // These actions answer the numbered events fired by handleLeft and handleRight. Without them a
    // press would reach the presentation but moveMarker would not run.
    registerAction(AMSSCJS_EVENT_LEFT, &aStoryCharJoinState::onLeft);
    registerAction(AMSSCJS_EVENT_RIGHT, &aStoryCharJoinState::onRight);
}

void aStoryCharJoinState::onPresentationLoaded()
{
    aiMenuServices* services = getMenuService();
    aControllerSystem* controllers = aControllerSystem::get();
    if (!services || !controllers)
        return;
    kToken level;
    services->lastLevelSelected(level);
    // Both marks are needed. Otherwise m_canChangeCharacters stays false, the handlers for
    // choosing return early and requestStart launches with no characters selected.
    if (services->isLevelComplete(level) && services->isLevelCanon(level))
    {
        m_canChangeCharacters = true;
        m_player1Active = true;
        setProperty(CHARACTERCONTRACT_CLASS, P1_ACTIVE, true);
    }
    ktArray<kToken> available;
    aCharJoinUtility::storyPlayerNameListGet(*services, available);
    // With one character for each of two players, two names leave nothing to change to, while a
    // third name does. The count narrows only what the presentation is told; m_canChangeCharacters
    // keeps the level's answer.
    const bool canChange = m_canChangeCharacters && available.getCount() > FIXED_CHARACTER_COUNT;
    setProperty(CHARACTERCONTRACT_CLASS, AMSSCJS_CAN_CHANGE_P1, canChange);
    setProperty(CHARACTERCONTRACT_CLASS, AMSSCJS_CAN_CHANGE_P2, canChange);

    // Has to come before the ports are read, so that port 0 can serve as player 1 when no
    // controller is active yet.
    if (controllers->getActiveControllerCount() == 0)
        controllers->activateController(0);
    m_player1Port = controllers->getActiveControllerPort(0);
    // A port of -1 means that nobody has joined in that place; the joined properties below and
    // handleAccept rely on it.
    m_player2Port = controllers->getActiveControllerPort(1);

    ktArray<kToken> defaults;
    services->getDefaultCharacterNames(level, defaults);
    aCharJoinUtility::showDefaultCharacters(getPresentationHandle(), defaults, m_playerCharacters, 2,
                                            CHARACTERCONTRACT_CLASS);
    for (const kToken& name : available)
        setProperty(CHARACTERCONTRACT_CLASS, name, true);
    setProperty(CHARACTERCONTRACT_CLASS, P1_JOINED, m_player1Port != -1);
    setProperty(CHARACTERCONTRACT_CLASS, P2_JOINED, m_player2Port != -1);
}

void aStoryCharJoinState::onUpdate(float, aGameEngine& engine)
{
    const aControllerSystem* controllers = aControllerSystem::get();
    aiMenuServices* services = getMenuService();
    if (!controllers || !services)
        return;
    std::int32_t port = -1;
    // The chain handles at most one of these inputs per tick, with start winning over select, back
    // and options. The call that succeeds leaves the triggering controller in port.
    if (controllers->isInputTriggered(aMenuInputTokens::INPUT_START, port))
        requestStart(port, engine);
    else if (controllers->isInputTriggered(aMenuInputTokens::INPUT_ACCEPT, port))
        handleAccept(port);
    else if (controllers->isInputTriggered(aMenuInputTokens::INPUT_BACK, port))
        handleCancel(port, engine);
    else if (controllers->isInputTriggered(aMenuInputTokens::INPUT_OPTION, port) && isPlayerPort(port))
    {
        // Cleared before the options menu goes on top, so that the flag is already down when this
        // screen loses the focus.
        m_unloadOnDefocus = false;
        services->pushOptionsMenu(port, engine, true);
    }
    if (!m_canChangeCharacters)
        return;
    // Captures port by reference, so the handler called after a hit receives the controller that
    // caused it. The stick is asked only when the pad did not trigger.
    const auto either = [&](const kToken& pad, const kToken& stick)
    { return controllers->isInputTriggered(pad, port) || controllers->isInputTriggered(stick, port); };
    if (either(aMenuInputTokens::INPUT_UP_PAD, aMenuInputTokens::INPUT_UP_STICK) ||
        either(aMenuInputTokens::INPUT_DOWN_PAD, aMenuInputTokens::INPUT_DOWN_STICK))
    {
        handleToggleUpDown(port);
        // Ends the tick after handing over the choice, so a sideways press in the same tick cannot
        // move the marker of the player who has just received it.
        return;
    }
    if (either(aMenuInputTokens::INPUT_LEFT_PAD, aMenuInputTokens::INPUT_LEFT_STICK))
        handleLeft(port);
    if (either(aMenuInputTokens::INPUT_RIGHT_PAD, aMenuInputTokens::INPUT_RIGHT_STICK))
        handleRight(port);
}

void aStoryCharJoinState::requestStart(long port, aGameEngine& engine)
{
    aiMenuServices* services = getMenuService();
    // Start from player 2 or from a controller that has not joined is ignored.
    if (port != m_player1Port)
        return;
    aMenuOptions& options = services->getMenuOptions();
    options.setNumPlayers(m_player2Port == -1 ? 1 : 2);
    // The options belong to the menu services and outlive this screen, so an earlier selection has
    // to go before new names are added. When choosing is not allowed the list stays empty.
    options.clearSelectedCharacters();
    if (m_canChangeCharacters)
    {
        kString p1(DEFAULT_PLAYER1), p2(DEFAULT_PLAYER2);
        getProperty(CHARACTERCONTRACT_CLASS, P1_CHARACTER, p1);
        getProperty(CHARACTERCONTRACT_CLASS, P2_CHARACTER, p2);
        // The order matters: player 1's character is added first. Both are added even when one
        // player starts alone.
        options.addSelectedCharacter(kToken(p1));
        options.addSelectedCharacter(kToken(p2));
    }
    // services and options were fetched before the pop, so the launch below needs nothing from
    // this screen.
    engine.popState(*this);
    services->loadLastSelectedLevel(options, engine);
}

void aStoryCharJoinState::handleAccept(long port)
{
    // The first other controller to press select takes the second place. Later ones are ignored
    // until handleCancel sets the port back to -1.
    if (m_player2Port != -1 || port == m_player1Port)
        return;
    if (aControllerSystem* controllers = aControllerSystem::get())
        controllers->activateController(static_cast<std::int32_t>(port));
    m_player2Port = port;
    setProperty(CHARACTERCONTRACT_CLASS, P2_JOINED, true);
}

void aStoryCharJoinState::handleCancel(long port, aGameEngine& engine)
{
    if (port == m_player2Port)
    {
        if (aControllerSystem* controllers = aControllerSystem::get())
        {
            // One controller is dropped by deactivating them all and then activating player 1's
            // again, which also leaves player 1 as the first active controller.
            controllers->deactivateControllers();
            controllers->activateController(static_cast<std::int32_t>(m_player1Port));
        }
        m_player2Port = -1;
        setProperty(CHARACTERCONTRACT_CLASS, P2_JOINED, false);
    }
    else if (port == m_player1Port)
    {
        engine.popState(*this);
        getMenuService()->playSoundEffect(aMenuInputTokens::SOUND_BACK);
    }
}

void aStoryCharJoinState::handleLeft(long port)
{
    // The event follows the player who holds the choice, not the one who pressed. If player 2
    // presses left while m_player1Active is true, onLeft1 is fired.
    if (m_canChangeCharacters && isPlayerPort(port))
        fireEvent(m_player1Active ? LEFT1 : LEFT2, CHARACTERCONTRACT_CLASS);
}

void aStoryCharJoinState::handleRight(long port)
{
    if (m_canChangeCharacters && isPlayerPort(port))
        fireEvent(m_player1Active ? RIGHT1 : RIGHT2, CHARACTERCONTRACT_CLASS);
}

void aStoryCharJoinState::handleToggleUpDown(long port)
{
    if (!m_canChangeCharacters || !isPlayerPort(port))
        return;
    // The two properties are written as opposites from one flag, so after a toggle exactly one
    // player is shown as choosing.
    m_player1Active = !m_player1Active;
    setProperty(CHARACTERCONTRACT_CLASS, P1_ACTIVE, m_player1Active);
    setProperty(CHARACTERCONTRACT_CLASS, P2_ACTIVE, !m_player1Active);
}

void aStoryCharJoinState::moveMarker(std::int32_t step)
{
    aiMenuServices* services = getMenuService();
    if (!services)
        return;
    ktArray<kToken> list;
    aCharJoinUtility::storyPlayerNameListGet(*services, list);
    // Indices count from 0 here. With player 1 choosing, player is 0 and the other player's
    // character is at 1 - 0 = 1; it goes into the taken list so that the search knows it is in
    // use. The presentation's prefix counts from 1, hence player + 1 below.
    const std::int32_t player = m_player1Active ? 0 : 1;
    ktArray<kToken> taken;
    taken.add(m_playerCharacters[1 - player]);
    const kToken next = aCharJoinUtility::findNewPlayerName(list, m_playerCharacters[player], taken, step);
    aCharJoinUtility::onPlayerSet(getPresentationHandle(), next, m_playerCharacters[player],
                                  aCharJoinUtility::playerPrefix(player + 1), CHARACTERCONTRACT_CLASS);
}

void aStoryCharJoinState::onLeft(aGameEngine&, const tMenuEvent&)
{
    moveMarker(-1);
}

void aStoryCharJoinState::onRight(aGameEngine&, const tMenuEvent&)
{
    moveMarker(+1);
}
