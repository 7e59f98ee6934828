#pragma once
// aCameraTarget: a small sphere that trails a player and finds the camera
// zones the player's camera should use. It collides with the class
// "CameraZone" only and tells its listener (the player's camera manager)
// of every zone it touches; no other shape ever reacts to it.
#include <cstddef>

#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/Math/kMath_Transform.h"

class aCameraZone;
class kiGameLevel;

class aiCameraZoneListener
{
public:
    virtual void playerHasCollided(aCameraZone& zone) = 0;

protected:
    ~aiCameraZoneListener() = default;
};

class aCameraTarget : public kABCCollisionListener
{
public:
    static constexpr float RADIUS = 1.0f;

    aCameraTarget() = default;
    ~aCameraTarget() override;
    aCameraTarget(const aCameraTarget&) = delete;
    aCameraTarget& operator=(const aCameraTarget&) = delete;

    // False when the level's world has no collision to place the sphere in;
    // the target then touches nothing.
    bool initialise(kiGameLevel* level, aiCameraZoneListener* listener);
    void updatePosition(const kVectorF3& position);

    std::ptrdiff_t getThunk(const char* name) const override;
    void onCollide(kCollisionInstance& self, kCollisionInstance& other, kABCCollisionListener* otherListener,
                   const kContactData& contact) override;

    kCollisionInstance* getCollisionInstance() const { return m_instance; }

private:
    aiCameraZoneListener* m_listener = nullptr;
    kMask m_collideMask = 0;
    kCollisionInstance* m_instance = nullptr;
    kTransform m_transform;
};
