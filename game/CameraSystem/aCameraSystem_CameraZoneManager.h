#pragma once
// aCameraZoneManager: one player's camera. Each frame it picks the source of
// the player's view (the camera zone the camera target touches, else an
// override camera, else the player's default follow camera), blends a change
// of source over 0.8 s with an arctangent ease and writes the result into
// the player's engine camera. Its camera target reports the zones it
// touches through playerHasCollided. The level's camera-zone system makes
// one per logical player.
#include <cstdint>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"
#include "game/CameraSystem/aCameraSystem_CameraTarget.h"
#include "game/CameraSystem/aCameraSystem_GameCamera.h"

class kCamera;

class aCameraZoneManager : public aiCameraZoneListener, public kiGameObjectReferent, public kPooledObject
{
public:
    static constexpr float BLEND_LENGTH = 0.8f;

    explicit aCameraZoneManager(std::uint8_t player);
    virtual ~aCameraZoneManager();
    aCameraZoneManager(const aCameraZoneManager&) = delete;
    aCameraZoneManager& operator=(const aCameraZoneManager&) = delete;

    // Makes the engine camera "GameCamera<n>" and puts it on the player's
    // stack; false when the camera cannot be made.
    bool initialise(kiGameLevel& level);
    // The class named by the object's tracked-object interface; false when
    // the object has none or the name makes no camera.
    bool constructDefaultCamera(const kGameObject& object);
    void setToFollow(kGameObject& object) { setToFollowImpl(object, false); }
    // A waiting player replaces the followed one: zone and view are kept.
    void swapToFollow(kGameObject& object) { setToFollowImpl(object, true); }
    void reset();
    // Takes the camera over; it replaces the default camera as source
    // outside zones until stopDefaultCameraOverride.
    void setDefaultCameraOverride(aiGameCamera* camera);
    void stopDefaultCameraOverride();

    void playerHasCollided(aCameraZone& zone) override;
    void detachReference(kGameObject& object) override;

    void tick(float dt);

    aiGameCamera* getDefaultCamera() const { return m_defaultCamera; }
    kCamera* getEngineCamera() const { return m_camera; }
    aCameraZone* getCurrentZone() const;
    kGameObject* getFollowedObject() const { return m_followed.get(); }
    const aCameraParams& getLastApplied() const { return m_lastApplied; }
    const kVectorF3& getTargetPosition() const { return m_targetPosition; }
    const aCameraTarget& getCameraTarget() const { return m_target; }
    float getBlendTimer() const { return m_blendTimer; }

    // The blend's weight of the new source at time t of [0, 1].
    static float blendWeight(float t);

private:
    void setToFollowImpl(kGameObject& object, bool swap);
    void detach(bool swap);
    void detachImpl(bool swap);
    void updateCameraTarget(kGameObject& followed, float dt);
    void updateCameraZoneCameraParams(aCameraZone& zone, float dt, aCameraParams& params);
    void updateCameraParams(float dt, const aCameraParams& params);
    // Lets go of the held zones that are neither touched nor current.
    void releaseZones();

    std::uint8_t m_player;
    kCamera* m_camera = nullptr;
    kiGameLevel* m_level = nullptr;
    aiGameCamera* m_defaultCamera = nullptr;
    aiGameCamera* m_overrideCamera = nullptr;
    aCameraTarget m_target;
    kVectorF3 m_targetPosition;
    // The zones and the followed object are held by handle: a script or the
    // level may destroy any of them, and the manager's detachReference is
    // then belt and braces (it also starts the blend from a current zone's
    // view); one gone without it answers null and is never read.
    kGameObjectHandle m_currentZone;
    // The current zone was destroyed since the last tick: the source changed
    // even if no zone is chosen now.
    bool m_currentZoneGone = false;
    aCameraParams m_lastApplied;
    aCameraParams m_blendStart;
    bool m_tickedOnce = false;
    float m_blendTimer = 0.0f;
    float m_blendLength = BLEND_LENGTH;
    ktArray<kGameObjectHandle> m_touchedZones;
    // The zones registered as references (touched since the last tick, and
    // the current one): destroyed, they are dropped from both.
    ktArray<kGameObjectHandle> m_heldZones;
    kGameObjectHandle m_followed;
};
