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
    m_currentZone.reset();
    releaseZones();
}

namespace
{
aCameraZone* zoneOf(const kGameObjectHandle& handle)
{
    return static_cast<aCameraZone*>(handle.get());
}
} // namespace

aCameraZone* aCameraZoneManager::getCurrentZone() const
{
    return zoneOf(m_currentZone);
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
    void* made = aiGameCamera::getFactory().create(tracked->getTypeOfDefaultGameCamera(),
                                                   *kMemorySystem::get().getDefaultHeap());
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
    if (m_followed == kGameObjectHandle())
        return;
    if (kGameObject* followed = m_followed.get())
        if (kGameObjectManager* manager = followed->getGameObjectManager())
            manager->deregisterReference(*followed, *this);
    detachImpl(swap);
}

void aCameraZoneManager::detachImpl(bool swap)
{
    if (m_followed != kGameObjectHandle() && !swap)
    {
        m_currentZone.reset();
        m_currentZoneGone = false;
        m_tickedOnce = false;
    }
}

void aCameraZoneManager::reset()
{
    detach(false);
    m_followed.reset();
}

void aCameraZoneManager::detachReference(kGameObject& object)
{
    // A zone destroyed while held is forgotten before its memory goes (the
    // manager drops the reference itself).
    const kGameObjectHandle gone(&object);
    if (kGameObjectHandle* held = m_heldZones.find(gone); held != m_heldZones.end())
    {
        m_heldZones.remove(held);
        m_touchedZones.del(gone);
        if (m_currentZone == gone)
        {
            // Its view was on screen: the next source blends in from it
            // as it would had the player left the zone.
            m_currentZone.reset();
            m_currentZoneGone = true;
        }
    }
    if (gone != m_followed)
        return;
    detachImpl(false);
    m_followed.reset();
}

void aCameraZoneManager::releaseZones()
{
    for (std::int32_t i = 0; i < m_heldZones.getCount();)
    {
        const kGameObjectHandle held = m_heldZones[i];
        if (held == m_currentZone || m_touchedZones.exists(held))
        {
            ++i;
            continue;
        }
        m_heldZones.remove(m_heldZones.begin() + i);
        if (kGameObject* zone = held.get())
            if (kGameObjectManager* manager = zone->getGameObjectManager())
                manager->deregisterReference(*zone, *this);
    }
}

void aCameraZoneManager::setDefaultCameraOverride(aiGameCamera* camera)
{
    stopDefaultCameraOverride();
    m_overrideCamera = camera;
    if (kGameObject* followed = m_followed.get(); m_overrideCamera && followed)
        m_overrideCamera->setToFollow(*followed, false);
}

void aCameraZoneManager::stopDefaultCameraOverride()
{
    delete m_overrideCamera;
    m_overrideCamera = nullptr;
}

void aCameraZoneManager::playerHasCollided(aCameraZone& zone)
{
    const kGameObjectHandle touched(&zone);
    if (m_touchedZones.exists(touched) || !m_touchedZones.add(touched))
        return;
    // Held until the tick that uses it, so that a zone destroyed meanwhile
    // is dropped rather than read after it is freed.
    // A zone no manager made, no script can destroy.
    kGameObjectManager* manager = zone.getGameObjectManager();
    if (manager && !m_heldZones.exists(touched) &&
        (!m_heldZones.add(touched) || !manager->registerReference(zone, *this)))
    {
        // Unheld, it cannot be kept.
        m_heldZones.del(touched);
        m_touchedZones.del(touched);
    }
}

float aCameraZoneManager::blendWeight(float t)
{
    // atan(pi/2) is a little above 1, so both ends are reached just inside
    // [0, 1] and held there.
    const float w = 0.5f + 0.5f * static_cast<float>(std::atan(kMath::K_PI * (t - 0.5f)));
    return std::min(std::max(w, 0.0f), 1.0f);
}

void aCameraZoneManager::updateCameraTarget(kGameObject& followed, float dt)
{
    const kVectorF3 position = followed.getPosition();
    const aiTrackedObject* tracked = internal_query_interface<aiTrackedObject>("aiTrackedObject", &followed);
    if (tracked && tracked->shouldResetCamera())
        m_targetPosition = position;
    else
    {
        const float k = std::min(std::max(10.0f * dt, 0.0f), 1.0f);
        m_targetPosition = m_targetPosition * (1.0f - k) + position * k;
    }
    m_target.updatePosition(m_targetPosition);
}

void aCameraZoneManager::updateCameraZoneCameraParams(aCameraZone& zone, float dt, aCameraParams& params)
{
    params.position = zone.updatePosition(m_targetPosition);
    params.lookAt = zone.updateLookAt(m_targetPosition);
    params.farPlane = zone.getDrawDistance();
    params.fovVertical =
        zone.usesDefaultFov() && m_defaultCamera ? m_defaultCamera->getFovVertical() : zone.getFovVertical();
    if (m_defaultCamera)
        m_defaultCamera->tickToMatch(dt, params.position, params.lookAt);
}

void aCameraZoneManager::tick(float dt)
{
    kGameObject* followed = m_followed.get();
    if (!followed)
    {
        // Gone without the manager telling us: forgotten as detachReference
        // would have.
        if (m_followed != kGameObjectHandle())
            reset();
        return;
    }
    updateCameraTarget(*followed, dt);

    // A zone gone without the manager telling us is skipped; the current
    // one so gone blends out as one destroyed while held does.
    if (m_currentZone != kGameObjectHandle() && !m_currentZone.get())
    {
        m_currentZone.reset();
        m_currentZoneGone = true;
    }
    aCameraZone* choice = nullptr;
    for (const kGameObjectHandle& touched : m_touchedZones)
    {
        aCameraZone* zone = zoneOf(touched);
        if (!zone)
            continue;
        if (!choice || zone->getPriority() > choice->getPriority() ||
            (zone->getPriority() == choice->getPriority() && touched == m_currentZone))
            choice = zone;
    }
    const kGameObjectHandle previous = m_currentZone;
    const bool previousGone = m_currentZoneGone;
    m_currentZone = choice;
    m_currentZoneGone = false;
    m_touchedZones.clear();
    releaseZones();
    if ((m_currentZone != previous || previousGone) && m_tickedOnce)
    {
        m_blendStart = m_lastApplied;
        m_blendTimer = m_blendLength;
    }

    aCameraParams params;
    bool produced = true;
    if (choice)
        updateCameraZoneCameraParams(*choice, dt, params);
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
    // The camera system ticked this frame before the play state did, so what
    // the level is drawn with (the effective view) would show the base view
    // only from the next frame. On the first write after a new follow that
    // is the engine camera's place as it was made, the world's origin at
    // floor height, drawn while an act's opening fade has already begun to
    // open: the first write goes to the effective view at once, so the first
    // frame after a follow shows the followed object's camera (as not
    // blending on it means to). Later writes keep the one frame's lag every
    // other camera reader (the controls, the listener) is timed by. A camera
    // that carries an effect (a shake, which draws the game's random numbers
    // as it is applied) is left to the camera system's next tick.
    if (!m_tickedOnce && m_camera->getEffects().getCount() == 0)
        m_camera->tick(0.0f);
}
