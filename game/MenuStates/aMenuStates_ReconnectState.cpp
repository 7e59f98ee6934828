/*
 * Looks once, on initialisation, for an active local controller that is missing, then rewrites the
 * message on each update until that port is plugged in again. The search is not repeated, so a
 * second controller unplugged later neither changes the text nor keeps the state open.
 */
#include "game/MenuStates/aMenuStates_ReconnectState.h"

#include "engine/InputSystem/kInputSystem.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/GameStates/aGameStates_GameEngine.h"

TESSAN_DEFINE_TYPEINFO(aReconnectState, aBaseUiFaceState)

namespace
{
const kToken STATUSCONTRACT_CLASS("LayerControlContract");
const kToken TITLE_PROPERTY("title");
const kToken BODY_PROPERTY("body");
const kToken OK_PROPERTY("ok");
const kToken CANCEL_PROPERTY("cancel");
const char* const TITLE_TEXT = "Controller Disconnect";
const char* const BODY_TEXT =
    "Controller %d has been disconnected.\nPlease reconnect the controller to resume.";

// Without an input system every port counts as unplugged.
bool isPlugged(long port)
{
    const kInputSystem* input = kInputSystem::get();
    return input && input->getController(port) != nullptr;
}
} // namespace

void aReconnectState::onInitialise()
{
    m_disconnectedPort = -1;
    const aControllerSystem* controllers = aControllerSystem::get();
    if (!controllers)
        return;
    ktArray<std::int32_t> ports;
    controllers->getLocalActiveControllerPorts(ports);
    // The loop runs on after a hit, so the last missing port wins: with 1 and 3 unplugged, 3 is
    // named.
    for (const std::int32_t port : ports)
        if (!isPlugged(port))
            m_disconnectedPort = port;
}

void aReconnectState::onUpdate(float, aGameEngine& engine)
{
    kString body;
    // Ports count from 0 and the text from 1: port 1 is "Controller 2".
    body.printf(BODY_TEXT, static_cast<int>(m_disconnectedPort + 1));
    setProperty(STATUSCONTRACT_CLASS, TITLE_PROPERTY, kString(TITLE_TEXT));
    setProperty(STATUSCONTRACT_CLASS, BODY_PROPERTY, body);
    setProperty(STATUSCONTRACT_CLASS, OK_PROPERTY, kString());
    setProperty(STATUSCONTRACT_CLASS, CANCEL_PROPERTY, kString());
    if (m_disconnectedPort == -1 || isPlugged(m_disconnectedPort))
        engine.popState(*this);
}
