#pragma once
// aStrafeCamera: a rig fixed behind the followed object along its own
// backward axis (pulled in by walls), a fixed height above it, looking at a
// point ahead of it. The camera-control axes turn the rig about the object
// while they are held; eye and look-at point ease toward the rig at their
// own rates. aVehiclelCamera (so spelled in data) is the same camera under
// the vehicles' class name.
// The vehicle camera keeps its rider's figure in the picture: where the
// rig's line of sight would let the picture's edge cut it, the look-at
// point it proposes turns towards the vehicle just far enough (the eased
// look-at point stays the rig's).
// Limitations:
// [ ] the vehicle camera's picture in a split screen: it judges its picture by the
//     screen's aspect, as one view over the whole screen (test:
//     StrafeCamera.TheVehicleCameraTurnsItsAimOnlyForAVehicleOutsideThePicture)
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "game/CameraSystem/aCameraSystem_GameCamera.h"

class kCollisionComponent;
class kWorld;

class aStrafeCamera : public aBaseCamera
{
    TESSAN_DECLARE_FACTORY()
    // The names under which the tuning values travel to the followed object
    // and back.
    static const kToken PARAM_FORWARD_V;
    static const kToken PARAM_UP_V;
    static const kToken PARAM_BACK_DIST_MAX;
    static const kToken PARAM_BACK_DIST_MIN;
    static const kToken PARAM_BACK_HIT_WALL_CORRECTION;
    static const kToken PARAM_BACK_HEIGHT;
    static const kToken PARAM_FORWARD_DIST;
    static const kToken PARAM_LOOKAT_LERP_FACTOR;
    static const kToken PARAM_POSITION_LERP_FACTOR;

    aStrafeCamera();

    // The object's level world gives the collision and the far plane; an
    // object outside a level keeps the world given by useWorld.
    void setToFollow(kGameObject& object, bool swap) override;
    void deactivate() override {}
    void tick(float dt) override;
    void tickToMatch(float dt, const kVectorF3& position, const kVectorF3& lookAt) override;
    void updateCameraParams(aCameraParams& params) override;
    float getFovVertical() const override { return m_fovVertical; }

    // The rig's eye and look-at point this frame.
    void calcNewPositions(kVectorF3& eye, kVectorF3& lookAt) const;
    void useWorld(kWorld& world);

    const kVectorF3& getEye() const { return m_eye; }
    const kVectorF3& getLookAt() const { return m_lookAt; }
    // The look-at point proposed: the eased one, turned for the vehicle
    // camera towards a vehicle whose rider the picture's edge would cut.
    kVectorF3 getShownLookAt() const;

protected:
    bool m_keepsObjectInPicture = false;

private:
    kCollisionComponent* m_collision = nullptr;
    kMask m_collisionMask = 0;
    kVectorF3 m_eye;
    kVectorF3 m_lookAt;
    // The followed object's place at the last tick and its move since the
    // tick before (none on the first tick after a new follow).
    kVectorF3 m_lastObjectPosition;
    kVectorF3 m_objectMove;
    bool m_seenObject = false;
    float m_fovVertical = 45.0f;
    float m_farPlane = 0.0f;
    kVectorF3 m_forwardV{0.0f, -1.0f, 0.0f};
    kVectorF3 m_upV{0.0f, 0.0f, 1.0f};
    float m_backDistMax = 25.0f;
    float m_backDistMin = 3.0f;
    float m_backHitWallCorrecton = 1.0f;
    float m_backHeight = 15.0f;
    float m_forwardDist = 50.0f;
    float m_lookatLerpFactor = 12.0f;
    float m_positionLerpFactor = 7.0f;
};

class aVehiclelCamera : public aStrafeCamera
{
    TESSAN_DECLARE_FACTORY()
    aVehiclelCamera();
};
