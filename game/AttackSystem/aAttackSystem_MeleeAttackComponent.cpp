#include "game/AttackSystem/aAttackSystem_MeleeAttackComponent.h"

#include "game/AttackSystem/aAttackSystem.h"

void aMeleeAttackComponent::tick(float, float, const kTransform&, const kVectorF3&, const kVectorF3&,
                                 std::int32_t, bool& hit, aDamageMask& attackMask)
{
    hit = false;
    attackMask = aDamageMask();
}

std::uint32_t aAttackSystem::loadMeleeAttackComponent(const kTokenPath& path, kString& error)
{
    if (path.isEmpty())
    {
        error = "No attack data file named";
        return INVALID_HANDLE;
    }
    for (std::int32_t i = 0; i < m_data.getCount(); ++i)
    {
        if (m_data[i].path == path && m_data[i].uses > 0)
        {
            ++m_data[i].uses;
            return static_cast<std::uint32_t>(i + 1);
        }
    }
    for (std::int32_t i = 0; i < m_data.getCount(); ++i)
    {
        if (m_data[i].uses == 0)
        {
            m_data[i] = tData{path, 1};
            return static_cast<std::uint32_t>(i + 1);
        }
    }
    if (!m_data.add(tData{path, 1}))
    {
        error = "Out of memory for attack data";
        return INVALID_HANDLE;
    }
    return static_cast<std::uint32_t>(m_data.getCount());
}

void aAttackSystem::unloadMeleeAttackComponent(std::uint32_t handle)
{
    if (handle != INVALID_HANDLE && handle <= static_cast<std::uint32_t>(m_data.getCount()) &&
        m_data[static_cast<std::int32_t>(handle) - 1].uses > 0)
        --m_data[static_cast<std::int32_t>(handle) - 1].uses;
}

std::int32_t aAttackSystem::getUseCount(std::uint32_t handle) const
{
    if (handle == INVALID_HANDLE || handle > static_cast<std::uint32_t>(m_data.getCount()))
        return 0;
    return m_data[static_cast<std::int32_t>(handle) - 1].uses;
}

aMeleeAttackComponent* aAttackSystem::createMeleeAttackComponent(std::uint32_t handle, kiGameLevel&,
                                                                 kString& error)
{
    if (getUseCount(handle) == 0)
    {
        error = "No melee attack data for that handle";
        return nullptr;
    }
    auto* component = new (getHeap()) aMeleeAttackComponent();
    if (!component)
        error = "Out of memory for a melee attack component";
    return component;
}

void aAttackSystem::releaseMeleeAttackComponent(aMeleeAttackComponent& component)
{
    delete &component;
}
