/*
 * Makes child objects and listens to them. doSpawn creates a child at this object's transform and
 * hooks four of its events to the handlers below, which update the two counts where needed and
 * broadcast a matching event from the spawn point. onActivate registers the same handlers as
 * messages on the spawn point itself.
 */
#include "game/SpawnSystem/aSpawnSystem_SpawnPoint.h"

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/GameObjectSystem/kGameObjectSystem_Minaret.h"
#include "framework/MessageSystem/kMessageSystem.h"
#include "game/SpawnSystem/aSpawnSystem_Archetypes.h"

TESSAN_DEFINE_TYPEINFO(aSpawnPoint, kGameObject)

bool aSpawnPoint::initialise(const kGameObjectRecord& record, const aSpawnPointArchetype& archetype,
                             kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    m_spawnArchetype = &archetype;
    return true;
}

void aSpawnPoint::onPostCreate(const kGameObjectRecord& record, kString& err)
{
    kGameObject::onPostCreate(record, err);
    // Reads the archetype that initialise stores, so initialise must have succeeded first.
    spawn(m_spawnArchetype->getInitialSpawnCount());
}

void aSpawnPoint::onActivate()
{
    kGameObject::onActivate();
    // A name already registered is refused and keeps its handler, so
    // registering at every activation is harmless.
    kABCHeap& heap = getHeap();
    registerMessage(kToken("spawn"), ktMessageFunc(this, &aSpawnPoint::spawn, heap));
    registerMessage(kToken("onDestroy"), ktMessageFunc(this, &aSpawnPoint::onDestroy, heap));
    registerMessage(kToken("onInitialise"), ktMessageFunc(this, &aSpawnPoint::onInitialise, heap));
    registerMessage(kToken("onStunDeath"), ktMessageFunc(this, &aSpawnPoint::onStunDestroy, heap));
    registerMessage(kToken("onHitMask"), ktMessageFunc(this, &aSpawnPoint::onHitMask, heap));
}

void aSpawnPoint::spawn(std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i)
        doSpawn();
}

void aSpawnPoint::doSpawn()
{
    const kToken& name = m_spawnArchetype->getSpawnObject();
    kGameObjectManager* manager = m_spawnArchetype->getGameObjectManager();
    // With no object name or no manager this quietly makes nothing. A failed creation below is
    // just as quiet, and spawn goes on with the next one.
    if (name.isEmpty() || !manager)
        return;
    kGameObject* child = manager->createGameObject(name, getTransform());
    if (!child)
        return;
    // The callbacks are attached after createGameObject has returned, so an event the child
    // broadcasts inside that call does not reach them.
    kABCHeap& heap = getHeap();
    const kMessageVariantArray noFilter;
    kEventFuncCallback destroyed{ktMessageFunc(this, &aSpawnPoint::onDestroy, heap)};
    child->registerEventCallback(destroyed, *this, kToken("onDestroy"), noFilter, true);
    kEventFuncCallback stunned{ktMessageFunc(this, &aSpawnPoint::onStunDestroy, heap)};
    child->registerEventCallback(stunned, *this, kToken("onStunDeath"), noFilter, true);
    kEventFuncCallback initialised{ktMessageFunc(this, &aSpawnPoint::onInitialise, heap)};
    child->registerEventCallback(initialised, *this, kToken("onInitialise"), noFilter, true);
    kEventFuncCallback hit{ktMessageFunc(this, &aSpawnPoint::onHitMask, heap)};
    child->registerEventCallback(hit, *this, kToken("onHitMask"), noFilter, true);
}

void aSpawnPoint::onInitialise(kGameObject* child)
{
    // Both counts go up before the broadcast, so a listener that asks for them finds this child
    // included. m_childrenInitialised is a running total that is not lowered again.
    ++m_liveChildren;
    ++m_childrenInitialised;
    broadcastEvent(kToken("onChildInitialise"), child);
}

void aSpawnPoint::onDestroy(kGameObject* child)
{
    // Lowered before the broadcast, so the event carries the children that remain: when three have
    // announced themselves and one is destroyed, it sends 2 and 3.
    --m_liveChildren;
    broadcastEvent(kToken("onChildDestroy"), child, m_liveChildren, m_childrenInitialised);
}

void aSpawnPoint::onStunDestroy(kGameObject* child, const kToken& token)
{
    // The counts stay as they are; the live count falls in onDestroy.
    broadcastEvent(kToken("onChildStunDestroy"), child, token);
}

void aSpawnPoint::onHitMask(kGameObject* child, const kToken& token)
{
    broadcastEvent(kToken("onChildHitMask"), child, token);
}
