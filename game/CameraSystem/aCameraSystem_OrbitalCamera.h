#pragma once
// aOrbitalCamera: the heroes' follow camera. Its eye sits on a sphere about
// a track point on the followed object: dragged behind the object as it
// moves (lowered by movement, kept below ceilings, swung aside when pulled
// too close), orbited and zoomed by the camera-control axes within the
// room the walls leave, eased toward its goal by a spring, swept against
// the walls while it can see the object, and moved to a free place found
// by a direction scan when its view is blocked or it is pushed in too far.
// The look-at point leads the object along its facing and turns at an
// eased rate. Every distance, angle, speed and rate comes from the
// parameter table, which the followed object may rewrite by name.
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "game/CameraSystem/aCameraSystem_GameCamera.h"
#include "game/InterfaceSystem/aInterfaceSystem_OrbitalCameraParams.h"

class aCameraScan;
class kCollisionComponent;
class kWorld;

// Spherical coordinates: r, the azimuth theta = atan2(y, x) and the polar
// angle phi from +Z, both in radians.
struct aSphericalCoords
{
    float r = 0.0f;
    float theta = 0.0f;
    float phi = 0.0f;

    // The zero vector gives (0, 0, 0).
    static aSphericalCoords fromVector(const kVectorF3& v);
    static kVectorF3 direction(float theta, float phi);
    kVectorF3 toVector() const { return direction(theta, phi) * r; }
};

class aOrbitalCamera : public aBaseCamera
{
    TESSAN_DECLARE_FACTORY()
    static constexpr float CAMERA_RADIUS = 3.01f;
    static constexpr float SCAN_SPHERE_RADIUS = CAMERA_RADIUS + 0.1f;
    static constexpr float CEILING_RAY_LENGTH = 50.0f;
    static constexpr float SIGHT_LOST_SWEEP_LIMIT = 0.5f;

    aOrbitalCamera();
    ~aOrbitalCamera() override;
    aOrbitalCamera(const aOrbitalCamera&) = delete;
    aOrbitalCamera& operator=(const aOrbitalCamera&) = delete;

    // swap: a waiting player replaces the followed one and the camera keeps
    // its positions (only when it followed something before).
    void setToFollow(kGameObject& object, bool swap) override;
    void deactivate() override;
    void tick(float dt) override;
    void tickToMatch(float dt, const kVectorF3& position, const kVectorF3& lookAt) override;
    void updateCameraParams(aCameraParams& params) override;
    float getFovVertical() const override;

    // The world whose collision the camera asks and whose scene views the
    // scan joins; the followed object's level world replaces it.
    void useWorld(kWorld& world);

    // The table's own values.
    void resetParams();
    // The table's values after the followed object had its say.
    void exchangeParams();
    void resetToTrackedObject(bool swap);

    // The polar limit at radius r: 90 degrees near the object, the ideal
    // angle at the ideal radius.
    float getMaxPhi(float r) const;

    // Collision queries against the camera's solid classes.
    bool raycast(const kVectorF3& from, const kVectorF3& to, float& distance) const;
    bool hasLineOfSight(const kVectorF3& a, const kVectorF3& b) const;
    // The free distance from t along s's direction; the largest float when
    // nothing is in reach.
    float getClearance(const kVectorF3& t, const aSphericalCoords& s) const;
    kVectorF3 sweepSphere(const kVectorF3& from, const kVectorF3& to) const;

    bool isScanning() const;
    aCameraScan* getScan() const { return m_scan; }
    aOrbitalCameraParams& getParams() { return m_params; }
    float param(aOrbitalCameraParams::keCameraFloatParam index) const
    {
        return m_params.getFloatParam(index);
    }

    const kVectorF3& getEye() const { return m_eye; }
    const kVectorF3& getDesiredEye() const { return m_desiredEye; }
    const kVectorF3& getTrackPoint() const { return m_trackPoint; }
    const kVectorF3& getLookAt() const { return m_lookAt; }
    float getLookAtHeightOffset() const { return m_lookAtHeightOffset; }
    const kVectorF3& getLookAheadOffset() const { return m_lookAheadOffset; }
    float getTimeWithoutSight() const { return m_timeWithoutSight; }
    float getLastClearance() const { return m_lastClearance; }
    kMask getCollisionMask() const { return m_collisionMask; }

private:
    void tickImpl(float dt, bool matching, const kVectorF3& matchEye, const kVectorF3& matchLookAt);
    kVectorF3 updateTarget();
    kVectorF3 dragTrackPoint(const kVectorF3& t, const kVectorF3& oldT, const kVectorF3& d,
                             const aSphericalCoords& s) const;
    float forcePhi(const kVectorF3& t, const kVectorF3& oldT, const aSphericalCoords& s2) const;
    float seekBehind(const kVectorF3& t, const kVectorF3& oldT, float theta) const;
    aSphericalCoords updateOrbitalMode(const aSphericalCoords& s, const kVectorF3& t, float dt) const;
    aSphericalCoords updateZoomMode(const aSphericalCoords& s, const kVectorF3& t, float lastClearance,
                                    float dt) const;
    aSphericalCoords matchDesired(const aSphericalCoords& s, const kVectorF3& eye, const kVectorF3& lookAt,
                                  const kVectorF3& t) const;
    kVectorF3 updateEyePosition(float dt);
    float getLookAtOffset(const kVectorF3& t, const kVectorF3& eye) const;
    kVectorF3 getVelocityLookAhead(float dt, const kVectorF3& t);
    kVectorF3 updateLookAtTarget(float dt, const kVectorF3& eye, const kVectorF3& l, const kVectorF3& a);
    void updateScan(const kVectorF3& t);
    void startScan(const kVectorF3& centre);
    void setCameraScanParameters();
    float angleParam(aOrbitalCameraParams::keCameraFloatParam index) const;
    float backAzimuth() const;

    kVectorF3 m_eye;
    kVectorF3 m_desiredEye;
    kVectorF3 m_trackPoint;
    kVectorF3 m_lookAt;
    float m_lookAtHeightOffset = 0.0f;
    float m_lastClearance = 0.0f;
    float m_heldGroundHeight = 0.0f;
    bool m_trackingGround = false;
    kVectorF3 m_eyeVelocity;
    float m_lookAtTurnSpeed = 0.0f;
    kVectorF3 m_lookAheadOffset;
    float m_farPlane = 0.0f;
    kCollisionComponent* m_collision = nullptr;
    kMask m_collisionMask = 0;
    float m_cameraRadius = CAMERA_RADIUS;
    float m_scanSphereRadius = SCAN_SPHERE_RADIUS;
    float m_timeWithoutSight = 0.0f;
    aCameraScan* m_scan = nullptr;
    kWorld* m_world = nullptr;
    aOrbitalCameraParams m_params;
};

void registerFactory_aOrbitalCamera();
