/*
 * Gathers the players of a battle by port and launches it once all of them are ready.
 * m_joinedPorts, in order of joining, is the state the methods share: activateControllerPort adds
 * to it, onDeactivateController and a missing controller take from it, and attemptStart reads it
 * to fill the menu options. Readiness and chosen characters are not kept here but read back from
 * the presentation's properties at the start. onPresentationLoaded must have run first, as it sets
 * the screen owner and the first joined port.
 */
#include "game/MenuStates/aMenuStates_DMCharJoinState.h"

#include <cstdlib>

#include "engine/InputSystem/kInputSystem.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/ControllerSystem/aControllerSystem_MenuInputTokens.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/MenuStates/aMenuStates_CharJoinUtility.h"
#include "game/MenuStates/aMenuStates_MenuOptions.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"

TESSAN_DEFINE_TYPEINFO(aDMCharJoinState, aBaseUiFaceState)
TESSAN_DEFINE_FACTORY(aDMCharJoinState, aBaseUiFaceState)

namespace
{
const kToken CHARACTERCONTRACT_CLASS("CharacterSelectContract");
const kToken DEACTIVATECONTROLLER_EVENT("onDeactivateController");
const kToken DMCJS_LEFT_EVENT("onLeft");
const kToken DMCJS_RIGHT_EVENT("onRight");
} // namespace

void aDMCharJoinState::onInitialise()
{
    registerAction(DEACTIVATECONTROLLER_EVENT, &aDMCharJoinState::onDeactivateController);
    // The plain left and right events are bound to a handler that does nothing; onUpdate sends
    // directions under numbered names such as "onLeft1" instead.
    registerAction(DMCJS_LEFT_EVENT, &aDMCharJoinState::onIgnored);
    registerAction(DMCJS_RIGHT_EVENT, &aDMCharJoinState::onIgnored);
    setPlayDirectionSounds(false, false);
}

void aDMCharJoinState::fireForPort(const char* event, long port)
{
    kString name;
    // Ports count from 0 and the presentation's players from 1; onDeactivateController takes the 1
    // off again.
    name.printf("%s%d", event, static_cast<int>(port + 1));
    fireEvent(kToken(name), CHARACTERCONTRACT_CLASS);
}

void aDMCharJoinState::onPresentationLoaded()
{
    aiMenuServices* services = getMenuService();
    aControllerSystem* controllers = aControllerSystem::get();
    if (!services || !controllers)
        return;
    kToken level;
    services->lastLevelSelected(level);
    ktArray<kToken> defaults;
    services->getDefaultCharacterNames(level, defaults);
    aCharJoinUtility::showDefaultCharacters(getPresentationHandle(), defaults, m_playerCharacters,
                                            MAX_PLAYERS, CHARACTERCONTRACT_CLASS);
    // Comes after the defaults are shown, so that characters kept from the last battle are written
    // later than the defaults.
    handleAlreadyActivated();
    ktArray<kToken> available;
    services->getUnlockedCanonCharacters(available);
    services->getPurchasedCharacters(available);
    for (const kToken& name : available)
        setProperty(CHARACTERCONTRACT_CLASS, name, true);
    updateDisplayPrompts();
}

void aDMCharJoinState::handleAlreadyActivated()
{
    aControllerSystem* controllers = aControllerSystem::get();
    ktArray<std::int32_t> ports;
    controllers->getLocalActiveControllerPorts(ports);
    // One active controller is just the one that opened the screen, so it takes at least two to
    // count as players coming back from a battle.
    if (ports.getCount() >= 2)
    {
        m_screenOwnerPort = controllers->getActiveControllerPort(0);
        for (const std::int32_t port : ports)
        {
            activateControllerPort(port);
            fireForPort("onAccept", port);
        }
        const aMenuOptions& options = getMenuService()->getMenuOptions();
        // The i-th stored character goes to the i-th active port, and the shorter list ends the
        // loop: with three ports and two stored characters the third player gets none here.
        for (std::int32_t i = 0; i < ports.getCount() && i < options.getNumberOfSelectedCharacters(); ++i)
        {
            kToken character;
            options.getSelectedCharacter(i, character);
            setProperty(CHARACTERCONTRACT_CLASS, aCharJoinUtility::playerProperty(ports[i] + 1, "character"),
                        kString(character.str()));
        }
        return;
    }
    // Port 0 is activated when nothing is, so that there is a first active controller to own the
    // screen.
    if (controllers->getActiveControllerCount() == 0)
        controllers->activateController(0);
    m_screenOwnerPort = controllers->getActiveControllerPort(0);
    activateControllerPort(m_screenOwnerPort);
    fireForPort("onAccept", m_screenOwnerPort);
}

void aDMCharJoinState::activateControllerPort(long port)
{
    // At four players a further port is not added. A port that has already joined may come again,
    // as addUnique keeps it once.
    if (m_joinedPorts.getCount() < MAX_PLAYERS)
    {
        if (aControllerSystem* controllers = aControllerSystem::get())
            controllers->activateController(static_cast<std::int32_t>(port));
        m_joinedPorts.addUnique(port);
    }
    updateDisplayPrompts();
}

void aDMCharJoinState::updateDisplayPrompts()
{
    const kInputSystem* input = kInputSystem::get();
    if (!input)
        return;
    // The count is taken before the loop. If one of four joined controllers turns out to be
    // missing, the free place is offered to slots that have not joined on the next call, not in
    // this one.
    const std::int32_t joined = m_joinedPorts.getCount();
    for (long slot = 0; slot < input->getNumControllerSlots(); ++slot)
    {
        // While there is room every slot with a controller is shown; with four joined, only theirs
        // are.
        bool shown = joined < MAX_PLAYERS || m_joinedPorts.exists(slot);
        if (!input->getController(slot))
        {
            m_joinedPorts.del(slot);
            shown = false;
        }
        setProperty(CHARACTERCONTRACT_CLASS, aCharJoinUtility::playerProperty(slot + 1, "on"), shown);
    }
}

void aDMCharJoinState::onUpdate(float, aGameEngine& engine)
{
    aiMenuServices* services = getMenuService();
    const aControllerSystem* controllers = aControllerSystem::get();
    if (!services || !controllers)
        return;
    updateDisplayPrompts();
    std::int32_t port = -1;
    if (controllers->isInputTriggered(aMenuInputTokens::INPUT_ACCEPT, port))
    {
        activateControllerPort(port);
        // Sent on every select, not just the one that joins, so a joined player's later selects
        // reach the presentation too.
        fireForPort("onAccept", port);
    }
    if (controllers->isInputTriggered(aMenuInputTokens::INPUT_BACK, port))
        fireForPort("onCancel", port);
    const struct
    {
        const kToken& pad;
        const kToken& stick;
        const char* event;
    } directions[] = {
        {aMenuInputTokens::INPUT_LEFT_PAD, aMenuInputTokens::INPUT_LEFT_STICK, "onLeft"},
        {aMenuInputTokens::INPUT_RIGHT_PAD, aMenuInputTokens::INPUT_RIGHT_STICK, "onRight"},
        {aMenuInputTokens::INPUT_UP_PAD, aMenuInputTokens::INPUT_UP_STICK, "onUp"},
        {aMenuInputTokens::INPUT_DOWN_PAD, aMenuInputTokens::INPUT_DOWN_STICK, "onDown"},
    };
    for (const auto& d : directions)
        if (controllers->isInputTriggered(d.pad, port) || controllers->isInputTriggered(d.stick, port))
            fireForPort(d.event, port);
    if (controllers->isInputTriggered(aMenuInputTokens::INPUT_START))
    {
        attemptStart(engine);
        // attemptStart may have popped this state, so nothing more is done in this update.
        return;
    }
    if (controllers->isInputTriggered(aMenuInputTokens::INPUT_OPTION, port) && m_joinedPorts.exists(port))
    {
        m_unloadOnDefocus = false;
        services->pushOptionsMenu(port, engine, true);
    }
}

void aDMCharJoinState::attemptStart(aGameEngine& engine)
{
    const std::int32_t count = m_joinedPorts.getCount();
    if (count < m_minimumPlayers || count > MAX_PLAYERS)
        return;
    // All ports are checked before the menu options are touched, so a start refused because one
    // player is not ready leaves them as they were.
    for (const long port : m_joinedPorts)
    {
        bool ready = false;
        getProperty(CHARACTERCONTRACT_CLASS, aCharJoinUtility::playerProperty(port + 1, "ready"), ready);
        if (!ready)
            return;
    }
    aiMenuServices* services = getMenuService();
    aMenuOptions& options = services->getMenuOptions();
    options.setNumPlayers(count);
    options.clearSelectedCharacters();
    // Characters are stored in order of joining, not of port: if port 2 joined before port 0, port
    // 2's character comes first.
    for (const long port : m_joinedPorts)
    {
        kString character;
        if (getProperty(CHARACTERCONTRACT_CLASS, aCharJoinUtility::playerProperty(port + 1, "character"),
                        character))
            options.addSelectedCharacter(kToken(character));
    }
    engine.popState(*this);
    services->loadLastSelectedLevel(options, engine);
}

void aDMCharJoinState::onDeactivateController(aGameEngine& engine, const tMenuEvent& event)
{
    // The argument is the player number as text: "3" means port 2.
    const long port = std::strtol(event.arg.c_str(), nullptr, 10) - 1;
    // When the owner leaves, the screen closes for everyone; when another player leaves, just that
    // port is dropped.
    if (port == m_screenOwnerPort)
    {
        engine.popState(*this);
        if (aiMenuServices* services = getMenuService())
            services->playSoundEffect(aMenuInputTokens::SOUND_BACK);
        return;
    }
    m_joinedPorts.del(port);
    if (aControllerSystem* controllers = aControllerSystem::get())
    {
        // All controllers are deactivated and the remaining ones activated again in order of
        // joining, which leaves out the one that has gone.
        controllers->deactivateControllers();
        for (const long joined : m_joinedPorts)
            controllers->activateController(static_cast<std::int32_t>(joined));
    }
    updateDisplayPrompts();
}
