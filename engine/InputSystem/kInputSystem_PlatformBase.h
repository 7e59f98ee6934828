#pragma once
// The platform part of the input system: owns the platform's controllers,
// polls the platform's controller library once per frame and tells the
// connect receivers when controllers come and go.
#include "engine/InputSystem/kInputSystem_Controller.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

// Told when a device is connected at or disconnected from a port; flags
// holds the controller flags of the devices that changed.
class kABCInputConnectReceiver
{
public:
    virtual ~kABCInputConnectReceiver() = default;
    virtual void onConnect(long port, long flags) = 0;
    virtual void onDisconnect(long port, long flags) = 0;
};

class kPlatformInputSystemBase : public kPooledObject
{
public:
    kPlatformInputSystemBase();
    virtual ~kPlatformInputSystemBase() = default;

    // Appends {port, flags} of every connected controller, in port order.
    virtual void queryControllers(ktArray<kInputControllerInfo>& controllers) = 0;
    virtual bool initialise() = 0;
    virtual void tick(float seconds) = 0;
    virtual long getNumControllerSlots() const = 0;
    // The controller of a port; null for a port without one.
    virtual kInputController* getController(long port) = 0;
    // Forgets the input gathered this frame.
    virtual void flush() {}

    // False when the receiver list could not grow.
    bool addConnectReceiver(kABCInputConnectReceiver* receiver);
    // Removes every entry equal to receiver.
    void removeConnectReceiver(kABCInputConnectReceiver* receiver);

protected:
    void notifyConnect(long port, long flags);
    void notifyDisconnect(long port, long flags);

    ktArray<kABCInputConnectReceiver*> m_connectReceivers;
};
