/*
 * Polls the four Wii Remote ports and keeps a controller and a status buffer for each. Every tick
 * first probes all ports, updating the connection state and telling the receivers what changed,
 * and then reads the records of the connected ports and hands them to their controllers.
 * initialise must succeed first, because tick uses the controllers and buffers without checking
 * them for null. In HOME-menu mode probing and updating go on, but no new records are read.
 */
#include "engine/InputSystem/kInputSystemWii.h"

#include "engine/MemorySystem/kMemorySystem_OSMemory.h"
#include "platform/System/plSystem_Interrupts.h"

namespace
{
// The controller library takes its memory from the second arena.
constexpr long LIBRARY_ARENA = 1;

void* allocateForLibrary(std::uint32_t size)
{
    return kOSMemory::get()->allocate(LIBRARY_ARENA, size);
}

bool freeForLibrary(void* block)
{
    // A null block is reported as not freed and never reaches the arena.
    if (!block)
        return false;
    kOSMemory::get()->deallocate(LIBRARY_ARENA, block);
    return true;
}

std::int32_t port32(long port)
{
    return static_cast<std::int32_t>(port);
}
} // namespace

kInputSystemWii::~kInputSystemWii()
{
    // Also right after an initialise that failed halfway, since deleting the null entries does
    // nothing.
    for (long port = 0; port < NUM_PORTS; ++port)
    {
        delete m_controllers[port];
        m_controllers[port] = nullptr;
        delete m_statusBuffers[port];
        m_statusBuffers[port] = nullptr;
    }
}

bool kInputSystemWii::initialise()
{
    // Registered before padInit, so that the library has its allocator from the start.
    pl::padRegisterAllocator(allocateForLibrary, freeForLibrary);
    pl::padInit();
    // Blocks the caller until the library reports that it is set up; there is no time limit.
    while (pl::padGetLibraryStatus() != pl::PAD_LIBRARY_SET_UP)
    {
    }

    for (long port = 0; port < NUM_PORTS; ++port)
    {
        pl::padSetAccelerationParams(port32(port), 0.0f, 1.0f);
        pl::padSetPointer(port32(port), false);
        pl::padSetAimingMode(port32(port), false);
        if (pl::padIsSpeakerOn(port32(port)))
            pl::padSwitchSpeakerOff(port32(port));
    }

    kABCHeap& heap = getHeap();
    for (long port = 0; port < NUM_PORTS; ++port)
    {
        // Only what is absent is made, so a call after a failed one keeps the objects that were
        // already allocated.
        if (!m_controllers[port])
            m_controllers[port] = new (heap) kInputControllerWii(port);
        if (!m_statusBuffers[port])
        {
            m_statusBuffers[port] = new (heap) kRingBuffer<pl::PadStatus>(STATUS_BUFFER_CAPACITY);
            // A buffer without its array would drop every record.
            if (m_statusBuffers[port] && m_statusBuffers[port]->getCapacity() != STATUS_BUFFER_CAPACITY)
            {
                delete m_statusBuffers[port];
                m_statusBuffers[port] = nullptr;
            }
        }
        // What was made so far stays in the arrays for the destructor to free, and m_ready stays
        // false, which keeps tick from running.
        if (!m_controllers[port] || !m_statusBuffers[port])
            return false;
    }
    m_ready = true;
    return true;
}

void kInputSystemWii::tick(float seconds)
{
    if (!m_ready)
        return;

    for (long port = 0; port < NUM_PORTS; ++port)
    {
        // These collect K_CONTROLLER bits for this port, so a Remote arriving with its Nunchuk is
        // one notification carrying both bits.
        long connected = 0;
        long disconnected = 0;
        std::uint32_t deviceType = 0;
        const std::int32_t result = pl::padProbe(port32(port), &deviceType);
        // Any other result changes nothing: a port that can't answer now keeps its connection
        // state.
        if (result == pl::PAD_OK)
            connect(port, connected, disconnected, deviceType);
        else if (result == pl::PAD_NO_CONTROLLER)
            disconnectAll(port, disconnected);

        if (connected != 0)
        {
            // Cleared before the receivers are told and before the second loop, so that the
            // controller's first update doesn't see stale records.
            clearInputData(port);
            notifyConnect(port, connected);
        }
        if (disconnected != 0)
            notifyDisconnect(port, disconnected);
    }

    for (long port = 0; port < NUM_PORTS; ++port)
    {
        if (!m_controllers[port]->isConnected())
            continue;
        // With no reading, update still runs and keeps the battery query and the rumble timing
        // going.
        if (!m_homeMenuMode)
            readStatus(port);
        m_controllers[port]->update(seconds, *m_statusBuffers[port]);
    }
}

void kInputSystemWii::readStatus(long port)
{
    pl::PadStatus records[pl::PAD_HELD_RECORDS];
    const std::uint32_t count = pl::padRead(port32(port), records, pl::PAD_HELD_RECORDS);
    // The library gives the newest first; the buffer keeps the oldest first.
    for (std::uint32_t i = count; i > 0; --i)
        m_statusBuffers[port]->push(records[i - 1]);
}

void kInputSystemWii::connect(long port, long& connected, long& disconnected, unsigned long deviceType)
{
    // The Remote is connected before its Nunchuk. When only the Nunchuk is new, connectWiiRemote
    // returns early and the Nunchuk bit alone is set.
    if (deviceType == pl::PAD_DEVICE_REMOTE_NUNCHUK)
    {
        connectWiiRemote(port, connected);
        if (m_controllers[port]->getExtension() != kInputControllerWii::K_EXTENSION_NUNCHUK)
        {
            disconnectExtensionDevice(port, disconnected);
            m_controllers[port]->setExtensionConnected(kInputControllerWii::K_EXTENSION_NUNCHUK);
            connected |= K_CONTROLLER_WIINUNCHUK;
        }
    }
    else if (deviceType == pl::PAD_DEVICE_UNIDENTIFIED)
    {
        // The port answered, but a device that can't be identified is treated as if nothing were
        // there, Remote included.
        disconnectAll(port, disconnected);
    }
    else
    {
        // Every remaining device type counts as a bare Remote, so a Nunchuk that was pulled out is
        // reported here while the Remote stays connected.
        disconnectExtensionDevice(port, disconnected);
        connectWiiRemote(port, connected);
    }
}

void kInputSystemWii::connectWiiRemote(long port, long& connected)
{
    // The bit is set only on the change; otherwise each tick would clear the input and notify the
    // receivers again.
    if (m_controllers[port]->isConnected())
        return;
    m_controllers[port]->setConnected(true);
    connected |= K_CONTROLLER_WIIREMOTE;
}

void kInputSystemWii::disconnectAll(long port, long& disconnected)
{
    // The extension goes first, even if the Remote turns out to be disconnected already.
    disconnectExtensionDevice(port, disconnected);
    if (!m_controllers[port]->isConnected())
        return;
    m_controllers[port]->setConnected(false);
    disconnected |= K_CONTROLLER_WIIREMOTE;
}

void kInputSystemWii::disconnectExtensionDevice(long port, long& disconnected)
{
    kInputControllerWii* controller = m_controllers[port];
    if (controller->getExtension() == kInputControllerWii::K_EXTENSION_NONE)
        return;
    if (controller->getExtension() == kInputControllerWii::K_EXTENSION_NUNCHUK)
        disconnected |= K_CONTROLLER_WIINUNCHUK;
    controller->setExtensionConnected(kInputControllerWii::K_EXTENSION_NONE);
}

// Input that arrived before a connection was seen is stale.
void kInputSystemWii::clearInputData(long port)
{
    pl::PadStatus records[pl::PAD_HELD_RECORDS];
    // The records are read into a local array and dropped; the status buffer is then emptied as
    // well.
    pl::padRead(port32(port), records, pl::PAD_HELD_RECORDS);
    const bool enabled = pl::disableInterrupts();
    m_statusBuffers[port]->clear();
    pl::restoreInterrupts(enabled);
}

// Adds to the caller's array without emptying it first.
void kInputSystemWii::queryControllers(ktArray<kInputControllerInfo>& controllers)
{
    for (long port = 0; port < NUM_PORTS; ++port)
    {
        if (!m_controllers[port] || !m_controllers[port]->isConnected())
            continue;
        kInputControllerInfo info;
        info.port = port;
        info.flags = m_controllers[port]->getControllerFlags();
        controllers.add(info);
    }
}

kInputController* kInputSystemWii::getController(long port)
{
    kInputControllerWii* controller = getWiiController(port);
    return controller && controller->isConnected() ? controller : nullptr;
}

kInputControllerWii* kInputSystemWii::getWiiController(long port) const
{
    return port >= 0 && port < NUM_PORTS ? m_controllers[port] : nullptr;
}

void kInputSystemWii::flush()
{
    for (kInputControllerWii* controller : m_controllers)
    {
        if (controller)
            controller->flush();
    }
}

void kInputSystemWii::startUsingHomeMenu()
{
    // From here on tick reads no records, so the buttons keep the state they had when the menu
    // opened.
    m_homeMenuMode = true;
    for (long port = 0; port < NUM_PORTS; ++port)
    {
        pl::padSetPointer(port32(port), true);
        pl::padSetAimingMode(port32(port), true);
    }
    for (kInputControllerWii* controller : m_controllers)
    {
        // A stop that can't be carried out now stays pending, and update, which still runs for
        // connected ports, repeats it.
        if (controller)
            controller->stopRumble();
    }
}

void kInputSystemWii::stopUsingHomeMenu()
{
    m_homeMenuMode = false;
    // Puts back the pointer, aiming and speaker settings that initialise made, undoing what the
    // menu needed.
    for (long port = 0; port < NUM_PORTS; ++port)
    {
        pl::padSetPointer(port32(port), false);
        pl::padSetAimingMode(port32(port), false);
        if (pl::padIsSpeakerOn(port32(port)))
            pl::padSwitchSpeakerOff(port32(port));
    }
}
