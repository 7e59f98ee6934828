/*
 * Owns one local controller per input port and answers questions across all of them. initialize
 * creates the controllers and loads their mappings, tick advances them, and the queries then read
 * the state that tick left. m_localControllers owns its objects and is keyed by port, while
 * m_active only points at controllers, and a position in it is a player index. Connect notices can
 * arrive from construction on, before any mapping file is known.
 */
#include "game/ControllerSystem/aControllerSystem.h"

#include <cstdio>

#include "engine/InputSystem/kInputSystem.h"
#include "engine/SystemMenu/kSystemMenu.h"
#include "platform/Log/plLog_Channel.h"

// The two characters ";;" after "W" belong to the texts as the prompts have
// them.
const kToken
    aControllerSystem::PS2_CONTROLLER_MISSING("The Analog Controller (DUALSHOCK2) is not detected.\nPlease "
                                              "attach the Analog Controller (DUALSHOCK2) to "
                                              "controller port %d, and press OK to continue.");
const kToken aControllerSystem::XBOX360_CONTROLLER_MISSING(
    "Please connect a Xbox 360 controller to Xbox 360 controller port %d.");
const kToken aControllerSystem::WII_NUNCHUK_MISSING("Connect Nunchuk to the (P%d) W;; Remote.");
// Has no %d, so the connection check copies it as it stands instead of formatting it with a port.
const kToken
    aControllerSystem::WII_REMOTE_MISSING("Communications with the W;; Remote have been interrupted.");
const kToken aControllerSystem::WII_REMOTE_LOW_BATTERY("The battery charge is running low.");

aControllerSystem::aControllerSystem()
{
    // A system made directly (not through create) still answers get().
    if (!s_self)
        s_self = this;
    // m_registered remembers whether the input system accepted the receiver, so the destructor
    // withdraws only what was added. The destructor looks the input system up again, as it may be
    // gone by then.
    if (kInputSystem* input = kInputSystem::get())
        m_registered = input->addConnectReceiver(this);
}

aControllerSystem::~aControllerSystem()
{
    if (m_registered)
        if (kInputSystem* input = kInputSystem::get())
            input->removeConnectReceiver(this);
    // The active list may point at the local controllers deleted next, so it is emptied first.
    // Other active controllers are not owned and are left alone.
    m_active.clear();
    for (auto& entry : m_localControllers)
        delete entry.data();
    m_localControllers.clear();
    if (s_self == this)
        s_self = nullptr;
}

void aControllerSystem::initialize(const kString& mappingFile)
{
    const kInputSystem* input = kInputSystem::get();
    const long slots = input ? input->getNumControllerSlots() : 0;
    for (long port = 0; port < slots; ++port)
    {
        // Makes a repeated call harmless: ports that already have a controller keep it, and only
        // new slots are filled.
        if (m_localControllers.exists(port))
            continue;
        aLocalController* controller = new (getHeap()) aLocalController(port);
        // The map takes ownership only when the insert succeeds; otherwise the controller has no
        // owner and is deleted here.
        if (controller && !m_localControllers.insert(port, controller))
            delete controller;
    }
    initialiseMapping(mappingFile);
}

void aControllerSystem::initialiseMapping(const kString& mappingFile)
{
    m_mappingFile = mappingFile;
    // Every port loads the same file: it is read once, and the first port's
    // report says it all.
    kString report;
    // Null when the file could not be read. The controllers are still called with it, and the log
    // below uses it to tell an error (nothing loaded) from a warning (some entries left out).
    kXmlDocument* document = aControllerMapping::readMappingFile(mappingFile, &report, getHeap());
    bool first = true;
    for (auto& entry : m_localControllers)
    {
        entry.data()->loadControllerMappings(document, first ? &report : nullptr);
        first = false;
    }
    if (!report.isEmpty())
        pl::logLine(
            document ? pl::LogLevel::Warning : pl::LogLevel::Error, "ControllerSystem", "%s\n%s\n",
            document ? "Controller mappings, left out:" : "Controller mappings not loaded:", report.c_str());
    // Deleted only after every port has loaded from it; deleting null does nothing.
    delete document;
}

void aControllerSystem::tick(float seconds)
{
    // While the HOME-button menu shows, the input system reads no pad, so
    // the button that closes it comes down on the first read after it as a
    // fresh press.
    kSystemMenu* systemMenu = kSystemMenu::get();
    const bool homeMenuShowing = systemMenu && systemMenu->isInSystemMenu();
    // True for a single tick: if the menu shows on ticks 1 and 2 and is gone on ticks 3 and 4,
    // only tick 3 sees it. The comparison needs last tick's value, so m_homeMenuShowing is updated
    // after it.
    const bool homeMenuJustLeft = m_homeMenuShowing && !homeMenuShowing;
    m_homeMenuShowing = homeMenuShowing;
    for (auto& entry : m_localControllers)
    {
        entry.data()->tick(seconds);
        // Follows the controller's own tick, because that tick is what reads the closing press; a
        // reset before it would let the press through.
        if (homeMenuJustLeft)
            entry.data()->reset();
    }
}

aLocalController* aControllerSystem::getLocalController(std::int32_t port) const
{
    const auto* entry = m_localControllers.find(port);
    return entry != m_localControllers.end() ? entry->data() : nullptr;
}

void aControllerSystem::activateController(std::int32_t port)
{
    if (aLocalController* controller = getLocalController(port))
        activateController(*controller);
}

// Controllers are compared by address, since a duplicate would give one pad two player indices.
// Only the pointer is kept, so the controller must live until the list is cleared.
void aControllerSystem::activateController(aiController& controller)
{
    for (const aiController* active : m_active)
        if (active == &controller)
            return;
    m_active.add(&controller);
}

aiController* aControllerSystem::getActiveController(std::int32_t index) const
{
    return index >= 0 && index < m_active.getCount() ? m_active[index] : nullptr;
}

// Accepts null and passes it on, so the result of getActiveController can be handed over directly,
// even for an index out of range. The offset must be 0, meaning the interface sits at the start of
// the object.
aLocalController* aControllerSystem::asLocal(aiController* controller)
{
    // The interface query first, then the type record of the object.
    if (!controller || controller->getThunk("aiController") != 0)
        return nullptr;
    return tessan_cast<aLocalController>(controller);
}

bool aControllerSystem::isActiveControllerLocal(std::int32_t index) const
{
    return asLocal(getActiveController(index)) != nullptr;
}

std::int32_t aControllerSystem::getActiveControllerPort(std::int32_t index) const
{
    const aLocalController* controller = asLocal(getActiveController(index));
    return controller ? static_cast<std::int32_t>(controller->getPort()) : -1;
}

void aControllerSystem::getLocalActiveControllerIds(ktArray<std::int32_t>& ids) const
{
    ids.clear();
    for (std::int32_t i = 0; i < m_active.getCount(); ++i)
        ids.add(i);
}

void aControllerSystem::getLocalActiveControllerPorts(ktArray<std::int32_t>& ports) const
{
    ports.clear();
    for (aiController* controller : m_active)
        if (const aLocalController* local = asLocal(controller))
            ports.add(static_cast<std::int32_t>(local->getPort()));
}

bool aControllerSystem::areAllLocalActiveControllersConnectedProperly(kToken& message, std::int32_t& port)
{
    const kInputSystem* input = kInputSystem::get();
    for (aiController* controller : m_active)
    {
        const aLocalController* local = asLocal(controller);
        if (!local)
            continue;
        const std::int32_t localPort = static_cast<std::int32_t>(local->getPort());
        // The battery is checked before the devices, and one flag serves all pads. After the first
        // low battery has been reported, later calls go straight on to the device check, so the
        // warning does not hold up the game again.
        if (!m_lowBatteryReported && input)
            if (const kInputController* pad = input->getController(localPort))
                if (pad->getBatteryLevel() < pad->getBatteryMinThresholdLevel())
                {
                    message = WII_REMOTE_LOW_BATTERY;
                    port = localPort;
                    m_lowBatteryReported = true;
                    return false;
                }
        // hasValidControllerMapping fills this with one bit per kind of missing device.
        unsigned long missing = 0;
        if (local->hasValidControllerMapping(missing))
            continue;
        port = localPort;
        kString text;
        // Only the first matching text is used: with both the remote and the Nunchuk missing, the
        // remote is named. Texts count ports from 1 while the port output counts from 0, so local
        // port 0 reads as 1 in the message.
        if (missing & K_CONTROLLER_PS2)
            text.printf(PS2_CONTROLLER_MISSING.str(), localPort + 1);
        else if (missing & K_CONTROLLER_360)
            text.printf(XBOX360_CONTROLLER_MISSING.str(), localPort + 1);
        else if (missing & K_CONTROLLER_WIIREMOTE)
            text = WII_REMOTE_MISSING.str();
        else if (missing & K_CONTROLLER_WIINUNCHUK)
            text.printf(WII_NUNCHUK_MISSING.str(), localPort + 1);
        message = text;
        return false;
    }
    return true;
}

bool aControllerSystem::isInputTriggeredHelper(const kToken& action, std::int32_t* port) const
{
    bool any = false;
    // Every controller is asked, also after one has answered.
    for (const auto& entry : m_localControllers)
        if (entry.data()->isInputTriggered(action))
        {
            // Written for the first hit only. When ports 1 and 3 both report the action, port
            // becomes 1, as the controllers are visited in port order.
            if (!any && port)
                *port = static_cast<std::int32_t>(entry.key());
            any = true;
        }
    return any;
}

bool aControllerSystem::isInputTriggered(const kToken& action) const
{
    return isInputTriggeredHelper(action, nullptr);
}

bool aControllerSystem::isInputTriggered(const kToken& action, std::int32_t& port) const
{
    return isInputTriggeredHelper(action, &port);
}

bool aControllerSystem::isInputActive(const kToken& action) const
{
    bool any = false;
    // The call stands left of the ||, so every controller is asked; the other way round, the first
    // hit would keep the rest from being called.
    for (const auto& entry : m_localControllers)
        any = entry.data()->isInputActive(action) || any;
    return any;
}

void aControllerSystem::onConnect(long port, long)
{
    // A notice for a port without a controller is dropped, and so is one that comes before a
    // mapping file is set, when there is nothing to choose from.
    aLocalController* controller = getLocalController(static_cast<std::int32_t>(port));
    if (controller && !m_mappingFile.isEmpty())
        controller->selectControllerMapping();
}

void aControllerSystem::onDisconnect(long port, long devices)
{
    // Both notices do the same: the port chooses again for what is attached.
    onConnect(port, devices);
}
