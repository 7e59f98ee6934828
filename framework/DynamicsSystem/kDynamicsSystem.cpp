/*
 * Gives each new body a copy of the shared gravity, heights and collision component, while the
 * masks and probe length stay here and are read through the body's pointer to the system.
 * initialise has to run before the first createBody, or bodies start with zero gravity and nothing
 * to collide with.
 */
#include "framework/DynamicsSystem/kDynamicsSystem.h"

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/WorldSystem/kWorldSystem_FindComponent.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

void kDynamicsSystem::initialise(kWorld& world)
{
    m_world = &world;
    m_collision = findWorldComponent<kCollisionComponent>(world);
    m_gravityDirection = kVectorF3(0.0f, 0.0f, -1.0f);
    m_gravity = GRAVITY;
    m_groundHeight = GROUND_HEIGHT;
    m_snapTolerance = SNAP_TOLERANCE;
    m_probeLength = PROBE_LENGTH;
}

void kDynamicsSystem::setWallMask(kMask mask)
{
    m_wallMask = mask;
    // Both mask setters rebuild the union, so they work in either order: walls 1 and moving solids
    // 4 give 5.
    m_allSolidsMask = m_wallMask | m_movingSolidMask;
}

void kDynamicsSystem::setMovingSolidMask(kMask mask)
{
    m_movingSolidMask = mask;
    m_allSolidsMask = m_wallMask | m_movingSolidMask;
}

kDynamicsBody* kDynamicsSystem::createBody(kGameObject& object, const kVectorF3& position)
{
    kDynamicsBody* body = m_pool.alloc();
    if (body)
        initializeDerivedBody(*body, object, position);
    return body;
}

void kDynamicsSystem::initializeDerivedBody(kDynamicsBody& body, kGameObject& object, const kVectorF3& position)
{
    body.initialise(object, m_collision, position, m_gravityDirection, m_gravity, m_groundHeight, m_snapTolerance,
                    *this);
}
