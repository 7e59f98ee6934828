/*
 * Advances a falling body by one frame, either moving it by its velocity or bouncing it off the
 * surface its ray meets. Velocity and the armed state carry over between calls, so launch must
 * come before the first step of each flight.
 */
#include "game/PickupSystem/aPickupSystem_BounceMotion.h"

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/Math/kMath.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

namespace
{
// The contact is taken just short of the surface, so that the body placed
// from it is never inside.
constexpr float CONTACT_BACK_OFF = 0.0001f;
// How far off the surface a bounce places the body.
constexpr float SURFACE_CLEARANCE = 1.0f;
} // namespace

aBounceMotion::tStep aBounceMotion::step(kGameObject& body, kCollisionComponent* collision, kMask mask,
                                         float lead, float dt)
{
    tStep out;
    m_velocity.z -= GRAVITY * dt;
    float speed = 0.0f;
    kVectorF3 direction;
    // Below the margin, speed and travel stay 0, which avoids dividing by a speed near zero.
    if (m_velocity.squaredLength() >= kMath::K_ZERO_MARGIN)
    {
        speed = m_velocity.length();
        direction = m_velocity * (1.0f / speed);
    }
    const float travel = dt * speed;
    kRaycastData ray;
    out.instance = collision ? collision->raycast(body.getPosition() + direction * lead, direction, travel,
                                                  mask, 0, nullptr, ray)
                             : nullptr;
    out.hit = out.instance != nullptr;
    if (out.hit)
    {
        if (!m_armed && ray.distance > 0.0f)
            m_armed = true;
        if (m_armed)
        {
            // Distance counts from the ray's start, so with lead 5 and distance 8 the body
            // advances 8 and stays about 5 short of the surface.
            const kVectorF3 contact = body.getPosition() + direction * (ray.distance - CONTACT_BACK_OFF);
            const float timeToImpact = travel > 0.0f ? dt * ray.distance / travel : 0.0f;
            // With dt 0.04 and an impact halfway, 375 * 0.02 = 7.5 of upward speed is given back.
            // The reflection below relies on a normal of unit length.
            const kVectorF3 v = m_velocity + kVectorF3(0.0f, 0.0f, GRAVITY * (dt - timeToImpact));
            m_velocity = (v - ray.normal * (2.0f * v.dot(ray.normal))) * m_restitution;
            body.setPosition(contact + ray.normal * SURFACE_CLEARANCE);
            const float up = m_velocity.z;
            const float sideSquared = m_velocity.x * m_velocity.x + m_velocity.y * m_velocity.y;
            out.bounced = true;
            // At dt 0.04 the upward limit is 20 + 15 = 35; the sideways speed must stay below
            // about 4.5, the root of 20.
            out.rested = up > 0.0f && up < REST_LIMIT + GRAVITY * dt && sideSquared < REST_LIMIT;
            return out;
        }
    }
    body.addImpulse(m_velocity * dt);
    return out;
}

kGameObject* aGameObjectOfInstance(kCollisionInstance* instance)
{
    return instance ? internal_query_concrete<kGameObject, kABCCollisionListener>("kABCCollisionListener",
                                                                                  instance->getListener())
                    : nullptr;
}
