#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponent.h"

bool aAutoAimComponent::initialise(const aAutoAimComponentFoundation& foundation, kiGameLevel& level,
                                   kGameObjectManager& manager, const kTransform& transform,
                                   std::int32_t ownerId, kString&)
{
    m_foundation = &foundation;
    m_level = &level;
    m_manager = &manager;
    m_eye = transform;
    m_ownerId = ownerId;
    processResetMessage();
    return true;
}

bool aAutoAimComponent::getAutoAimTargetPosition(kVectorF3& out) const
{
    if (m_targetLost)
        return false;
    out = m_targetPosition;
    return true;
}

void aAutoAimComponent::processResetMessage()
{
    m_holdTarget = false;
    m_automaticRefresh = false;
    m_targetLost = true;
}
