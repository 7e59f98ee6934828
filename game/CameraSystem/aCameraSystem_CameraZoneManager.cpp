#include "game/CameraSystem/aCameraSystem_CameraZoneManager.h"

#include <algorithm>
#include <cmath>

#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/Math/kMath.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/CameraSystem/aCameraSystem_CameraZone.h"
#include "game/InterfaceSystem/aInterfaceSystem_TrackedObject.h"

aCameraZoneManager::aCameraZoneManager(std::uint8_t player) : m_player(player) {}

aCameraZoneManager::~aCameraZoneManager()
{
    detach(false);
    if (m_camera)
    {
        if (m_level)
            m_level->removeCamera(*m_camera, m_player);
        if (kCameraSystem* cameras = kCameraSystem::get())
            cameras->releaseCamera(m_camera);
    }
    delete m_defaultCamera;
    stopDefaultCameraOverride();
    m_touchedZones.clear();
    m_currentZone = nullptr;
    releaseZones();
}

bool aCameraZoneManager::initialise(kiGameLevel& level)
{
    m_level = &level;
    kCameraSystem* cameras = kCameraSystem::get();
    if (!cameras)
        return false;
    kString name;
    name.printf("GameCamera%u", static_cast<unsigned>(m_player));
    kCameraParams params;
    if (kWorld* world = level.getWorld())
        params.m_far = world->getRecommendedFarPlane();
    m_camera = cameras->createCamera(kToken(name.c_str()), params);
    if (!m_camera)
        return false;
    level.pushCamera(*m_camera, m_player);
    // Without a collision sphere no zone is ever touched and the default
    // camera is always used: not a reason to refuse the player a camera.
    m_target.initialise(&level, this);
    return true;
}

bool aCameraZoneManager::constructDefaultCamera(const kGameObject& object)
{
    const aiTrackedObject* tracked =
        internal_query_interface<aiTrackedObject>("aiTrackedObject", const_cast<kGameObject*>(&object));
    if (!tracked)
        return false;
    void* made = aiGameCamera::getFactory().create(tracked->getTypeOfDefaultGameCamera(), *kMemorySystem::get().getDefaultHeap());
    if (!made)
        return false;
    delete m_defaultCamera;
    m_defaultCamera = static_cast<aiGameCamera*>(made);
    return true;
}

void aCameraZoneManager::setToFollowImpl(kGameObject& object, bool swap)
{
    detach(swap);
    // An object the manager cannot tell us the end of is not followed.
    kGameObjectManager* manager = object.getGameObjectManager();
    if (manager && !manager->registerReference(object, *this))
        return;
    m_followed = &object;
    if (m_defaultCamera)
        m_defaultCamera->setToFollow(object, swap);
    if (m_overrideCamera)
        m_overrideCamera->setToFollow(object, swap);
}

void aCameraZoneManager::detach(bool swap)
{
    if (!m_followed)
        return;
    if (kGameObjectManager* manager = m_followed->getGameObjectManager())
        manager->deregisterReference(*m_followed, *this);
    detachImpl(swap);
}

void aCameraZoneManager::detachImpl(bool swap)
{
    if (m_followed && !swap)
    {
        m_currentZone = nullptr;
        m_currentZoneGone = false;
        m_tickedOnce = false;
    }
}

void aCameraZoneManager::reset()
{
    detach(false);
    m_followed = nullptr;
}

void aCameraZoneManager::detachReference(kGameObject& object)
{
    // A zone destroyed while held is forgotten before its memory goes (the
    // manager drops the reference itself).
    for (std::int32_t i = 0; i < m_heldZones.getCount(); ++i)
        if (static_cast<kGameObject*>(m_heldZones[i]) == &object)
        {
            aCameraZone* zone = m_heldZones[i];
            m_heldZones.remove(m_heldZones.begin() + i);
            m_touchedZones.del(zone);
            if (m_currentZone == zone)
            {
                // Its view was on screen: the next source blends in from it
                // as it would had the player left the zone.
                m_currentZone = nullptr;
                m_currentZoneGone = true;
            }
            break;
        }
    if (&object != m_followed)
        return;
    detachImpl(false);
    m_followed = nullptr;
}

void aCameraZoneManager::releaseZones()
{
    for (std::int32_t i = 0; i < m_heldZones.getCount();)
    {
        aCameraZone* zone = m_heldZones[i];
        if (zone == m_currentZone || m_touchedZones.exists(zone))
        {
            ++i;
            continue;
        }
        m_heldZones.remove(m_heldZones.begin() + i);
        if (kGameObjectManager* manager = zone->getGameObjectManager())
            manager->deregisterReference(*zone, *this);
    }
}

void aCameraZoneManager::setDefaultCameraOverride(aiGameCamera* camera)
{
    stopDefaultCameraOverride();
    m_overrideCamera = camera;
    if (m_overrideCamera && m_followed)
        m_overrideCamera->setToFollow(*m_followed, false);
}

void aCameraZoneManager::stopDefaultCameraOverride()
{
    delete m_overrideCamera;
    m_overrideCamera = nullptr;
}

void aCameraZoneManager::playerHasCollided(aCameraZone& zone)
{
    if (m_touchedZones.exists(&zone) || !m_touchedZones.add(&zone))
        return;
    // Held until the tick that uses it, so that a zone destroyed meanwhile
    // is dropped rather than read after it is freed.
    // A zone no manager made, no script can destroy.
    kGameObjectManager* manager = zone.getGameObjectManager();
    if (manager && !m_heldZones.exists(&zone) &&
        (!m_heldZones.add(&zone) || !manager->registerReference(zone, *this)))
    {
        // Unheld, it cannot be kept.
        m_heldZones.del(&zone);
        m_touchedZones.del(&zone);
    }
}

float aCameraZoneManager::blendWeight(float t)
{
    // atan(pi/2) is a little above 1, so both ends are reached just inside
    // [0, 1] and held there.
    const float w = 0.5f + 0.5f * static_cast<float>(std::atan(kMath::K_PI * (t - 0.5f)));
    return std::min(std::max(w, 0.0f), 1.0f);
}

void aCameraZoneManager::updateCameraTarget(float dt)
{
    const kVectorF3 position = m_followed->getPosition();
    const aiTrackedObject* tracked = internal_query_interface<aiTrackedObject>("aiTrackedObject", m_followed);
    if (tracked && tracked->shouldResetCamera())
        m_targetPosition = position;
    else
    {
        const float k = std::min(std::max(10.0f * dt, 0.0f), 1.0f);
        m_targetPosition = m_targetPosition * (1.0f - k) + position * k;
    }
    m_target.updatePosition(m_targetPosition);
}

void aCameraZoneManager::updateCameraZoneCameraParams(float dt, aCameraParams& params)
{
    params.position = m_currentZone->updatePosition(m_targetPosition);
    params.lookAt = m_currentZone->updateLookAt(m_targetPosition);
    params.farPlane = m_currentZone->getDrawDistance();
    params.fovVertical = m_currentZone->usesDefaultFov() && m_defaultCamera ? m_defaultCamera->getFovVertical()
                                                                            : m_currentZone->getFovVertical();
    if (m_defaultCamera)
        m_defaultCamera->tickToMatch(dt, params.position, params.lookAt);
}

void aCameraZoneManager::tick(float dt)
{
    if (!m_followed)
        return;
    updateCameraTarget(dt);

    aCameraZone* choice = m_touchedZones.isEmpty() ? nullptr : m_touchedZones[0];
    for (std::int32_t i = 1; i < m_touchedZones.getCount(); ++i)
    {
        aCameraZone* zone = m_touchedZones[i];
        if (zone->getPriority() > choice->getPriority() ||
            (zone->getPriority() == choice->getPriority() && zone == m_currentZone))
            choice = zone;
    }
    const aCameraZone* previous = m_currentZone;
    const bool previousGone = m_currentZoneGone;
    m_currentZone = choice;
    m_currentZoneGone = false;
    m_touchedZones.clear();
    releaseZones();
    if ((choice != previous || previousGone) && m_tickedOnce)
    {
        m_blendStart = m_lastApplied;
        m_blendTimer = m_blendLength;
    }

    aCameraParams params;
    bool produced = true;
    if (m_currentZone)
        updateCameraZoneCameraParams(dt, params);
    else if (m_overrideCamera)
    {
        m_overrideCamera->tick(dt);
        m_overrideCamera->updateCameraParams(params);
        if (m_defaultCamera)
            m_defaultCamera->tickToMatch(dt, params.position, params.lookAt);
    }
    else if (m_defaultCamera && m_defaultCamera->isActive())
    {
        m_defaultCamera->tick(dt);
        m_defaultCamera->updateCameraParams(params);
    }
    else
        produced = false;
    // Without a source the engine camera keeps the last view.
    if (produced)
        updateCameraParams(dt, params);
    m_tickedOnce = true;
}

void aCameraZoneManager::updateCameraParams(float dt, const aCameraParams& fresh)
{
    aCameraParams params = fresh;
    if (m_blendTimer > 0.0f)
    {
        m_blendTimer -= dt;
        const float w = blendWeight(1.0f - m_blendTimer / m_blendLength);
        params.position = fresh.position * w + m_blendStart.position * (1.0f - w);
        params.lookAt = fresh.lookAt * w + m_blendStart.lookAt * (1.0f - w);
        params.fovVertical = fresh.fovVertical * w + m_blendStart.fovVertical * (1.0f - w);
    }
    m_lastApplied = params;
    if (!m_camera)
        return;
    kCameraParams& base = m_camera->getBaseParams();
    base.m_position = params.position;
    kVectorF3 direction = params.lookAt - params.position;
    direction.normalize();
    base.setViewDirection(direction, aCameraUpFor(direction));
    base.m_fieldOfView = params.fovVertical * kMath::K_DEG_TO_RAD;
    base.m_far = params.farPlane;
}
