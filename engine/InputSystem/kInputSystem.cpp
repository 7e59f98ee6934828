/*
 * Passes the engine's requests on to the platform input system, which it creates in initialise and
 * deletes in its destructor. Before initialise succeeds the pointer is null, and calls that need
 * it do nothing or answer 0, null or false. Keyboard receivers are kept here, since they decide
 * whether passive mode may stop the tick.
 */
#include "engine/InputSystem/kInputSystem.h"

#include "engine/InputSystem/kInputSystemWii.h"

kInputSystem::~kInputSystem()
{
    delete m_platform;
    m_platform = nullptr;
}

bool kInputSystem::initialise()
{
    // A repeated call keeps the existing platform system and its controllers.
    if (m_platform)
        return true;
    kInputSystemWii* platform = new (getHeap()) kInputSystemWii();
    if (!platform)
        return false;
    if (!platform->initialise())
    {
        delete platform;
        return false;
    }
    // Stored only after its own initialise succeeded, so the other methods never meet a half-built
    // system.
    m_platform = platform;
    return true;
}

void kInputSystem::tick(float seconds)
{
    if (m_passiveMode || !m_platform)
        return;
    m_platform->tick(seconds);
}

long kInputSystem::getNumControllerSlots() const
{
    return m_platform ? m_platform->getNumControllerSlots() : 0;
}

kInputController* kInputSystem::getController(long port) const
{
    return m_platform ? m_platform->getController(port) : nullptr;
}

unsigned long kInputSystem::getPlatformSupportedFlags() const
{
    return kInputSystemWii::SUPPORTED_FLAGS;
}

void kInputSystem::flush()
{
    if (m_platform)
        m_platform->flush();
}

bool kInputSystem::addConnectReceiver(kABCInputConnectReceiver* receiver)
{
    return m_platform && m_platform->addConnectReceiver(receiver);
}

void kInputSystem::removeConnectReceiver(kABCInputConnectReceiver* receiver)
{
    if (m_platform)
        m_platform->removeConnectReceiver(receiver);
}

bool kInputSystem::addKeyboardReceiver(kABCKeyboardReceiver* receiver)
{
    return m_keyboardReceivers.add(receiver);
}

void kInputSystem::removeKeyboardReceiver(kABCKeyboardReceiver* receiver)
{
    m_keyboardReceivers.del(receiver);
}

void kInputSystem::setPassiveMode(bool passive)
{
    // The receivers are counted only at this moment; a request made with none registered switches
    // passive mode off.
    m_passiveMode = passive && m_keyboardReceivers.getCount() > 0;
}

template <class F> void kInputSystem::forEveryController(F operation)
{
    // The cast holds because initialise creates no other type. It is needed for getWiiController,
    // which also gives disconnected controllers, where getController would give null.
    auto* wii = static_cast<kInputSystemWii*>(m_platform);
    if (!wii)
        return;
    for (long port = 0; port < wii->getNumControllerSlots(); ++port)
    {
        if (kInputControllerWii* controller = wii->getWiiController(port))
            operation(*controller);
    }
}

void kInputSystem::enableRumbleOnAllControllers()
{
    forEveryController([](kInputController& c) { c.enableRumble(); });
}

void kInputSystem::disableRumbleOnAllControllers()
{
    forEveryController([](kInputController& c) { c.disableRumble(); });
}

void kInputSystem::stopRumbleOnAllControllers()
{
    forEveryController([](kInputController& c) { c.stopRumble(); });
}
