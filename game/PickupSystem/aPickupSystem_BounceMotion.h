#pragma once
// aBounceMotion: the flight of something launched or thrown into the level
// that falls, bounces off what it meets and comes to rest (loot bursting
// out of a prop, a dropped gun). Each frame gravity pulls it down and a ray
// looks ahead over the frame's travel; a surface met at a positive
// distance arms the flight, and from then on every surface met reflects
// the velocity, damped by the restitution, with the part of the frame's
// gravity after the impact given back, and places the body one unit off
// it. A bounce that leaves little upward speed (above 0, below
// REST_LIMIT + a frame of gravity) and little sideways speed (squared,
// below REST_LIMIT) ends the flight. Until armed, and in frames without a
// hit, the body simply moves by its velocity: a flight that starts inside
// a surface is not stopped by it.
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/Math/kMath_Vector.h"

class kCollisionComponent;
class kCollisionInstance;
class kGameObject;

class aBounceMotion
{
public:
    static constexpr float GRAVITY = 375.0f;
    static constexpr float REST_LIMIT = 20.0f;

    // What one frame of flight met.
    struct tStep
    {
        // The ray hit something (armed or not).
        bool hit = false;
        // The hit was bounced off.
        bool bounced = false;
        // That bounce ended the flight.
        bool rested = false;
        // What the ray hit, when it did.
        kCollisionInstance* instance = nullptr;
    };

    explicit aBounceMotion(float restitution) : m_restitution(restitution) {}

    // A fresh flight at that velocity, not armed yet.
    void launch(const kVectorF3& velocity)
    {
        m_velocity = velocity;
        m_armed = false;
    }
    // One frame of dt seconds for body: the ray starts lead units ahead of
    // the body along its motion and tests the classes of mask; no collision
    // component means no hit.
    tStep step(kGameObject& body, kCollisionComponent* collision, kMask mask, float lead, float dt);

    const kVectorF3& getVelocity() const { return m_velocity; }
    bool isArmed() const { return m_armed; }
    float getRestitution() const { return m_restitution; }

private:
    float m_restitution;
    bool m_armed = false;
    kVectorF3 m_velocity;
};

// The game object behind a collision instance's listener, if any.
kGameObject* aGameObjectOfInstance(kCollisionInstance* instance);
