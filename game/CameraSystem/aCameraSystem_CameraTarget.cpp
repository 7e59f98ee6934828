/*
 * Moves a collision sphere to wherever its owner puts it and passes on the camera zones it meets.
 * initialise makes the sphere, updatePosition submits each new placement, and onCollide hands
 * zones to the listener, which is not owned and must outlive the contacts.
 */
#include "game/CameraSystem/aCameraSystem_CameraTarget.h"

#include <cstring>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "game/CameraSystem/aCameraSystem_CameraZone.h"

aCameraTarget::~aCameraTarget()
{
    // The listener is cleared before the destroy is submitted, so that no later contact calls into
    // a freed target.
    if (m_instance)
    {
        m_instance->setListener(nullptr);
        m_instance->submitDestroyTransaction();
    }
}

bool aCameraTarget::initialise(kiGameLevel* level, aiCameraZoneListener* listener)
{
    m_listener = listener;
    m_collideMask = kObjectMask::getMaskFromToken(kToken("CameraZone"));
    kCollisionComponent* collision = aCollisionComponentOf(level);
    kCollisionSphere* sphere = collision ? collision->loadCollisionSphere(RADIUS, 0, m_collideMask) : nullptr;
    if (!sphere)
        return false;
    m_instance = static_cast<kCollisionInstance*>(sphere->createInstance(m_transform));
    if (!m_instance)
        return false;
    m_instance->setListener(this);
    m_instance->submitActivationTransaction();
    return true;
}

void aCameraTarget::updatePosition(const kVectorF3& position)
{
    m_transform.setTranslate(position);
    if (m_instance)
        m_instance->submitTransformTransaction(m_transform);
}

std::ptrdiff_t aCameraTarget::getThunk(const char* name) const
{
    return std::strcmp(name, "kABCCollisionListener") == 0 ? 0 : -1;
}

// A null listener fails the cast and is ignored. Repeated contacts are passed on as they come;
// aCameraZoneManager drops duplicates until its next tick.
void aCameraTarget::onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener* otherListener,
                              const kContactData&)
{
    // Only zones matter; the cast checks the listener really is one.
    if (auto* zone = dynamic_cast<aCameraZone*>(otherListener))
        if (m_listener)
            m_listener->playerHasCollided(*zone);
}
