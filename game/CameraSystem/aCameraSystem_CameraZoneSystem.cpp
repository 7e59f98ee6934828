#include "game/CameraSystem/aCameraSystem_CameraZoneSystem.h"

void aCameraZoneSystem::setGameCamera(std::int32_t player, aiGameCamera& camera)
{
    if (player < 0)
        return;
    while (m_cameras.getCount() <= player)
        if (!m_cameras.add(nullptr))
            return;
    m_cameras[player] = &camera;
}

void aCameraZoneSystem::follow(kGameObject& object, std::int32_t player, bool swapped)
{
    if (player < 0)
        return;
    while (m_follow.getCount() <= player)
        if (!m_follow.add(tFollow()))
            return;
    m_follow[player] = tFollow{&object, swapped};
}

kGameObject* aCameraZoneSystem::getFollowed(std::int32_t player, bool* swapped) const
{
    if (player < 0 || player >= m_follow.getCount())
        return nullptr;
    if (swapped)
        *swapped = m_follow[player].swapped;
    return m_follow[player].object;
}
