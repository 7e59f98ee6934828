/*
 * Manages the life of a world's collision view and makes shape elements bound to this component.
 * Both ways of coming to life, construction with a world and loading from an archive, end in
 * createView, which does nothing when a view exists or no world is known. The destructor undoes
 * that work in reverse.
 */
#include "engine/CollisionSystem/kCollisionSystem_Component.h"

#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

TESSAN_DEFINE_TYPEINFO(kCollisionComponent, kWorldComponent)
TESSAN_DEFINE_FACTORY(kCollisionComponent, kWorldComponent)

kCollisionComponent::kCollisionComponent(kWorld& world) : kWorldComponent(world)
{
    createView();
}

kCollisionComponent::~kCollisionComponent()
{
    if (!m_view)
        return;
    // The world must drop its reference before the view is deleted, or it would keep a dangling
    // one.
    if (kWorld* world = getWorld())
        world->removeView(*m_view);
    delete m_view;
}

kABCWorldableSystem* kCollisionComponent::getParentSystem() const
{
    return kCollisionSystem::get();
}

void kCollisionComponent::createView()
{
    kWorld* world = getWorld();
    if (m_view || !world)
        return;
    m_view = new kCollisionView(*world);
    if (m_view)
        world->addView(*m_view);
}

kCollisionInstance* kCollisionComponent::raycast(const kVectorF3& origin, const kVectorF3& direction,
                                                 float length, kMask include, kMask exclude,
                                                 kABCCollisionListener* skip, kRaycastData& out)
{
    if (m_view)
        return m_view->raycast(origin, direction, length, include, exclude, skip, out);
    // Without a view, out is still written as a miss, so a caller may read it without checking the
    // result first.
    out.normal = kVectorF3();
    out.distance = kMath::K_FLOAT_MAX;
    return nullptr;
}

kCollisionSphere* kCollisionComponent::loadCollisionSphere(float radius, kMask collider, kMask collidesWith)
{
    kCollisionSphere* sphere = new kCollisionSphere(collider, collidesWith, *this);
    // The element is loaded before it is handed out, so its radius is already valid for
    // createInstance.
    if (sphere)
        sphere->loadElement(radius);
    return sphere;
}

kCollisionBox* kCollisionComponent::loadCollisionBox(const kVectorF3& halfExtents, kMask collider,
                                                     kMask collidesWith)
{
    kCollisionBox* box = new kCollisionBox(collider, collidesWith, *this);
    if (box)
        box->loadElement(halfExtents);
    return box;
}

void kCollisionComponent::scribecall_transcribe(kScribe& scribe)
{
    kWorldComponent::scribecall_transcribe(scribe);
    scribe.transcribeRevision("kCollisionComponent", CURRENT_REVISION, MINIMUM_REVISION);
}

void kCollisionComponent::scribecall_onPostLoad(kScribe& scribe)
{
    kWorldComponent::scribecall_onPostLoad(scribe);
    // A default-constructed component has no view yet; this gives it one after loading.
    createView();
}
