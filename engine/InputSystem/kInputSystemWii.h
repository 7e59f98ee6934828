#pragma once
// The console's input system: four Wii Remote ports, polled once per frame.
// Connections and disconnections of Remotes and Nunchuks are reported to the
// connect receivers; each connected port's status records are gathered into
// its status buffer and handed to its controller.
#include "engine/InputSystem/kInputControllerWii.h"
#include "engine/InputSystem/kInputSystem_PlatformBase.h"
#include "engine/InputSystem/kInputSystem_RingBuffer.h"
#include "platform/Input/plInput_Wpad.h"

class kInputSystemWii : public kPlatformInputSystemBase
{
public:
    static constexpr long NUM_PORTS = kInputControllerWii::NUM_PORTS;
    static constexpr long STATUS_BUFFER_CAPACITY = 100;
    static constexpr unsigned long SUPPORTED_FLAGS = K_CONTROLLER_WIIREMOTE | K_CONTROLLER_WIINUNCHUK;

    kInputSystemWii() = default;
    ~kInputSystemWii() override;

    void queryControllers(ktArray<kInputControllerInfo>& controllers) override;
    // Starts the controller library (waiting until it is set up), sets every
    // port up and makes the four controllers and status buffers. False when
    // they cannot be allocated.
    bool initialise() override;
    void tick(float seconds) override;
    long getNumControllerSlots() const override { return NUM_PORTS; }
    // Null for a port outside 0-3 or without a Remote.
    kInputController* getController(long port) override;
    void flush() override;

    // While the HOME-button menu shows: no status records are read (buttons
    // stay as they were), pointer and aiming mode are on and rumble stops.
    void startUsingHomeMenu();
    void stopUsingHomeMenu();
    bool isUsingHomeMenu() const { return m_homeMenuMode; }

    // The controller of a port, connected or not (null outside 0-3 or before
    // initialise).
    kInputControllerWii* getWiiController(long port) const;

private:
    void connect(long port, long& connected, long& disconnected, unsigned long deviceType);
    void connectWiiRemote(long port, long& connected);
    void disconnectAll(long port, long& disconnected);
    void disconnectExtensionDevice(long port, long& disconnected);
    void clearInputData(long port);
    void readStatus(long port);

    kInputControllerWii* m_controllers[NUM_PORTS] = {};
    kRingBuffer<pl::PadStatus>* m_statusBuffers[NUM_PORTS] = {};
    bool m_homeMenuMode = false;
    bool m_ready = false; // initialise succeeded
};
