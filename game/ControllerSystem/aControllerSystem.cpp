#include "game/ControllerSystem/aControllerSystem.h"

aControllerSystem::aControllerSystem()
{
    // A system made directly (not through create) still answers get().
    if (!s_self)
        s_self = this;
}

aControllerSystem::~aControllerSystem()
{
    if (s_self == this)
        s_self = nullptr;
}

std::int32_t aControllerSystem::find(std::int32_t id) const
{
    for (std::int32_t i = 0; i < m_active.getCount(); ++i)
        if (m_active[i].id == id)
            return i;
    return -1;
}

void aControllerSystem::setActiveController(std::int32_t id, aiController& controller, bool local)
{
    const std::int32_t i = find(id);
    if (i >= 0)
        m_active[i] = tActive{id, &controller, local};
    else
        m_active.add(tActive{id, &controller, local});
}

void aControllerSystem::removeActiveController(std::int32_t id)
{
    const std::int32_t i = find(id);
    if (i >= 0)
        m_active.remove(m_active.begin() + i);
}

void aControllerSystem::getLocalActiveControllerIds(ktArray<std::int32_t>& ids) const
{
    for (const tActive& a : m_active)
        if (a.local)
            ids.add(a.id);
}

aiController* aControllerSystem::getActiveController(std::int32_t id) const
{
    const std::int32_t i = find(id);
    return i >= 0 ? m_active[i].controller : nullptr;
}

bool aControllerSystem::isActiveControllerLocal(std::int32_t id) const
{
    const std::int32_t i = find(id);
    return i >= 0 && m_active[i].local;
}

bool aControllerSystem::isInputTriggered(const kToken& action) const
{
    std::int32_t port = -1;
    return isInputTriggered(action, port);
}

bool aControllerSystem::isInputTriggered(const kToken& action, std::int32_t& port) const
{
    for (std::int32_t p = 0; p < MAX_LOCAL_CONTROLLERS; ++p)
        if (m_local[p] && m_local[p]->isInputTriggered(action))
        {
            port = p;
            return true;
        }
    for (const tActive& a : m_active)
        if (a.controller->isInputTriggered(action))
        {
            port = a.id;
            return true;
        }
    return false;
}

void aControllerSystem::setLocalController(std::int32_t port, aiController* controller)
{
    if (port >= 0 && port < MAX_LOCAL_CONTROLLERS)
        m_local[port] = controller;
}

void aControllerSystem::activateController(long port)
{
    if (port < 0 || port >= MAX_LOCAL_CONTROLLERS || !m_local[port])
        return;
    const std::int32_t id = static_cast<std::int32_t>(port);
    if (find(id) < 0)
        m_active.add(tActive{id, m_local[port], true});
}

long aControllerSystem::getActiveControllerPort(long index) const
{
    return index >= 0 && index < m_active.getCount() ? m_active[static_cast<std::int32_t>(index)].id : -1;
}

bool aControllerSystem::isInputActive(const kToken& action) const
{
    for (aiController* local : m_local)
        if (local && local->isInputActive(action))
            return true;
    for (const tActive& a : m_active)
        if (a.controller->isInputActive(action))
            return true;
    return false;
}

bool aControllerSystem::areAllLocalActiveControllersConnectedProperly(kToken& message, long& port) const
{
    for (const tActive& a : m_active)
        if (a.local && !a.controller->isConnected())
        {
            message = kToken("Please reconnect the controller.");
            port = a.id;
            return false;
        }
    return true;
}
