/*
 * Caches the game objects near a point for each query and filters that cache on request. A select
 * first runs update, which rebuilds through the collision component when the cache is due, filing
 * each shape found under its object and registering the query for that object. Queries share their
 * system's clock, and the system passes them the shape destructions of its world. The system needs
 * its world before it makes queries, since a query takes its collision component at creation.
 */
#include "framework/QuerySystem/kQuerySystem.h"

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/WorldSystem/kWorldSystem_FindComponent.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"

kSphereQuery::kSphereQuery(kQuerySystem& system, kCollisionComponent* collision)
    : m_collision(collision), m_system(&system)
{
}

kSphereQuery::~kSphereQuery()
{
    reset();
}

void kSphereQuery::initialise(float radius, kMask include, kMask exclude, float refreshTime,
                              float refreshDistance)
{
    m_radius = radius;
    m_include = include;
    m_exclude = exclude;
    m_refreshTime = refreshTime;
    m_squaredRefreshDistance = refreshDistance * refreshDistance;
    reset();
}

void kSphereQuery::select(const kVectorF3& centre, float radius, kMask include, kMask exclude,
                          kGameObjectSelection& out)
{
    // The cache holds only what the query's own radius and masks found at the last rebuild, so a
    // wider radius or mask here brings in nothing more.
    update(centre);
    out.initialise(centre, radius, include, exclude, m_found);
}

void kSphereQuery::update(const kVectorF3& centre)
{
    const float clock = m_system->getClock();
    // Both limits must hold to keep the cache. With a refresh distance of 2 the stored square is
    // 4: a move of 1.5 gives 2.25 and keeps it, a move of exactly 2 rebuilds.
    if (clock - m_lastRebuild < m_refreshTime &&
        (centre - m_lastCentre).squaredLength() < m_squaredRefreshDistance)
        return;
    // reset also overwrites the rebuild time and centre, so the new ones must be stored after it.
    reset();
    m_lastRebuild = clock;
    m_lastCentre = centre;
    if (!m_collision)
        return;
    ktArray<ktCollisionResult<kContactData>> contacts;
    m_collision->collideGeom(kGeom::sphere(centre, m_radius), m_include, m_exclude, nullptr, contacts);
    for (const ktCollisionResult<kContactData>& contact : contacts)
        if (contact.instance)
            insertInstance(*contact.instance);
}

void kSphereQuery::insertInstance(kCollisionInstance& instance)
{
    // Shapes of anything but a game object are no concern of a query.
    kGameObject* object =
        internal_query_concrete<kGameObject>("kABCCollisionListener", instance.getListener());
    kGameObjectManager* manager = object ? object->getGameObjectManager() : nullptr;
    if (!object)
        return;
    // Set only for an object's first shape, so an object found through three shapes is registered
    // no more than once.
    bool added = false;
    kGameObjectInstances::tEntry* entry = m_found.findOrAdd(*object, added);
    if (!entry)
        return;
    // An object whose end the manager cannot tell us is not cached.
    if (added && manager && !manager->registerReference(*object, *this))
    {
        m_found.remove(*object);
        return;
    }
    entry->instances.addUnique(kGameObjectInstances::tShape(&instance));
}

void kSphereQuery::forgetInstance(const kCollisionInstance& instance)
{
    // The held shape is checked apart from the cache, because it stays held through a reset and
    // may no longer be listed there.
    m_found.removeInstance(instance);
    if (m_held == kGameObjectInstances::tShape(const_cast<kCollisionInstance*>(&instance)))
        m_held.reset();
}

void kSphereQuery::reset()
{
    // Deregistering comes before the clear, since the cache is the query's only record of the
    // objects it registered for.
    for (const kGameObjectInstances::tEntry& entry : m_found)
    {
        kGameObject* object = entry.object.get();
        if (kGameObjectManager* manager = object ? object->getGameObjectManager() : nullptr)
            manager->deregisterReference(*object, *this);
    }
    m_found.clear();
    m_lastCentre = kVectorF3();
    m_lastRebuild = NEVER;
}

kQuerySystem::kQuerySystem()
{
    // Only destroy commits concern the queries; moves are not told.
    setMoveFilter(0, false);
}

void kQuerySystem::initialise(kWorld& world)
{
    if (m_world == &world)
        return;
    detachWorld();
    m_world = &world;
    world.addView(*this);
}

void kQuerySystem::detachWorld()
{
    if (m_world)
        m_world->removeView(*this);
    m_world = nullptr;
}

void kQuerySystem::onTransaction(const kTransaction& transaction)
{
    if (!(transaction.getChangeMask() & kInstance::REQUEST_DESTROY))
        return;
    if (const kCollisionInstance* instance = tessan_cast<kCollisionInstance>(&transaction.getInstance()))
        for (kSphereQuery* query : m_queries)
            query->forgetInstance(*instance);
}

kSphereQuery* kQuerySystem::createSphereQuery()
{
    kABCHeap* heap = kMemorySystem::get().whatHeap(this);
    kSphereQuery* query = new (*heap)
        kSphereQuery(*this, m_world ? findWorldComponent<kCollisionComponent>(*m_world) : nullptr);
    // An unlisted query would not be told of destroyed shapes, so it is deleted rather than handed
    // out.
    if (query && !m_queries.add(query))
    {
        delete query;
        return nullptr;
    }
    return query;
}

void kQuerySystem::releaseSphereQuery(kSphereQuery& query)
{
    // Unlisted first, so no later transaction reaches the deleted query.
    m_queries.del(&query);
    delete &query;
}
