#pragma once
// aCameraParams: what a game camera proposes for one frame. aiGameCamera: the
// game cameras, created by class name from the root game-camera factory
// (its own name creates nothing). aBaseCamera: the follow cameras' common
// part: what they follow, the followed player's and tracked object's
// interfaces, and the player's camera-control axes with their inversions.
// The followed object is held by a handle: once it is destroyed the camera
// answers as one following nothing.
#include <cstddef>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"

class kGameObject;
class aiPlayer;
class aiTrackedObject;

struct aCameraParams
{
    kVectorF3 position;
    kVectorF3 lookAt;
    // Degrees.
    float fovVertical = 0.0f;
    float farPlane = 0.0f;
};

class aiGameCamera : public kPooledObject
{
    TESSAN_DECLARE_FACTORY()
    // swap: a waiting player replaces the followed one; the view is kept.
    virtual void setToFollow(kGameObject& object, bool swap) = 0;
    virtual kGameObject* getFollowTarget() const = 0;
    virtual void deactivate() = 0;
    virtual bool isActive() const = 0;
    virtual void tick(float dt) = 0;
    // A frame in which another camera (a zone's) is shown: stay close to it.
    virtual void tickToMatch(float dt, const kVectorF3& position, const kVectorF3& lookAt) = 0;
    // Leaves params untouched while following nothing.
    virtual void updateCameraParams(aCameraParams& params) = 0;
    virtual float getFovVertical() const = 0;
    virtual void setControllerRotationInversionXAxis(bool invert) = 0;
    virtual void setControllerRotationInversionYAxis(bool invert) = 0;
    virtual ~aiGameCamera() = default;
};

class aBaseCamera : public aiGameCamera
{
    TESSAN_DECLARE_FACTORY()
    static const kToken CAMERA_CONTROL_X_AXIS;
    static const kToken CAMERA_CONTROL_Y_AXIS;

    kGameObject* getFollowTarget() const override { return m_followTarget.get(); }
    bool isActive() const override { return getFollowTarget() != nullptr; }
    void setControllerRotationInversionXAxis(bool invert) override { m_invertX = invert; }
    void setControllerRotationInversionYAxis(bool invert) override { m_invertY = invert; }

    // The followed object's interfaces; null once it is gone.
    aiPlayer* getPlayer() const;
    aiTrackedObject* getTrackedObject() const;

    // The axes as the cameras use them: the vertical one is negated unless
    // inverted (pushing up looks down), the horizontal one is raw unless
    // inverted. Computer players and players without a pad give (0, 0).
    void readCameraControlAxis(float& x, float& y) const;

protected:
    void setInternalFollowObjectPointers(kGameObject& object);
    void clearInternalFollowObjectPointers();

private:
    kGameObjectHandle m_followTarget;
    bool m_invertX = false;
    bool m_invertY = false;
};

// The up vector a camera looking along direction uses: +Z, except +X when
// the direction is (anti)parallel to +Z, where +Z gives no basis.
kVectorF3 aCameraUpFor(const kVectorF3& direction);

void registerFactory_aiGameCamera();
