#include "engine/InputSystem/kInputSystem_PlatformBase.h"

kPlatformInputSystemBase::kPlatformInputSystemBase()
{
    // Room for the usual receivers; without it the list grows on demand.
    m_connectReceivers.reserve(4);
}

bool kPlatformInputSystemBase::addConnectReceiver(kABCInputConnectReceiver* receiver)
{
    return m_connectReceivers.add(receiver);
}

void kPlatformInputSystemBase::removeConnectReceiver(kABCInputConnectReceiver* receiver)
{
    m_connectReceivers.del(receiver);
}

// The count is read again after every call, so a receiver that removes
// itself never makes the loop read past the end.
void kPlatformInputSystemBase::notifyConnect(long port, long flags)
{
    for (std::int32_t i = 0; i < m_connectReceivers.getCount(); ++i)
        m_connectReceivers[i]->onConnect(port, flags);
}

void kPlatformInputSystemBase::notifyDisconnect(long port, long flags)
{
    for (std::int32_t i = 0; i < m_connectReceivers.getCount(); ++i)
        m_connectReceivers[i]->onDisconnect(port, flags);
}
