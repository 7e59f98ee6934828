#pragma once
// The engine's input system: the singleton that the rest of the program asks
// for controllers. It owns the platform input system, which does the work,
// and ticks it once per frame unless passive mode (for the developer
// console) has frozen input.
#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_TemporalSystem.h"
#include "engine/InputSystem/kInputSystem_Controller.h"
#include "engine/InputSystem/kInputSystem_KeyboardReceiver.h"
#include "engine/InputSystem/kInputSystem_PlatformBase.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kInputSystem : public ktBaseSingletonSystem<kInputSystem>, public kABCTemporalSystem
{
public:
    kInputSystem() = default;
    ~kInputSystem() override;

    // Creates the platform input system on this system's heap and
    // initialises it; false (and no platform system) when either fails.
    bool initialise();
    // Nothing in passive mode; otherwise the platform input system's tick.
    void tick(float seconds) override;

    // 0 before initialise.
    long getNumControllerSlots() const;
    // The controller of a slot; null for a slot outside 0-3 or, on the
    // console, while the slot's Wii Remote is not connected.
    kInputController* getController(long port) const;
    unsigned long getPlatformSupportedFlags() const;
    // Forgets the input gathered this frame.
    void flush();

    // Forwarded to the platform input system (removal takes out every entry
    // equal to the pointer). Adding answers false before initialise or when
    // the list cannot grow.
    bool addConnectReceiver(kABCInputConnectReceiver* receiver);
    void removeConnectReceiver(kABCInputConnectReceiver* receiver);

    // The console produces no key events: the receivers only decide whether
    // passive mode may be entered. Adding answers false when the list cannot
    // grow; removal takes out every entry equal to the pointer.
    bool addKeyboardReceiver(kABCKeyboardReceiver* receiver);
    void removeKeyboardReceiver(kABCKeyboardReceiver* receiver);

    // Passive mode is on only when asked for and at least one keyboard
    // receiver is registered.
    void setPassiveMode(bool passive);
    bool isPassiveMode() const { return m_passiveMode; }

    // The controller operation on every controller, connected or not.
    void enableRumbleOnAllControllers();
    void disableRumbleOnAllControllers();
    void stopRumbleOnAllControllers();

    // The platform part (a kInputSystemWii on the console); null before
    // initialise.
    kPlatformInputSystemBase* getPlatformInputSystem() const { return m_platform; }

private:
    template <class F> void forEveryController(F operation);

    kPlatformInputSystemBase* m_platform = nullptr;
    bool m_passiveMode = false;
    ktArray<kABCKeyboardReceiver*> m_keyboardReceivers;
};
