#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"

#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectFactory.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectSystem.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"

namespace
{
const kToken EVENT_SCRIPTED_SEQUENCE_START("event_scriptedSequenceStart");
const kToken EVENT_SCRIPTED_SEQUENCE_END("event_scriptedSequenceEnd");
} // namespace

kGameObjectManager::~kGameObjectManager()
{
    clear();
}

keResult kGameObjectManager::initialise(kRecordManager* records, kiGameLevel& level, kString& err)
{
    m_level = &level;
    m_factory = new (getHeap()) kGameObjectFactory();
    m_referenceManager = new (getHeap()) kReferenceManager();
    if (!m_factory || !m_referenceManager)
    {
        // The records are the factory's to delete; without one they go here.
        if (!m_factory)
            delete records;
        err.printf("Out of memory creating the object manager");
        return K_RESULT_FAILED;
    }
    m_factory->initialise(records, *this, level);
    m_proximitySystem.initialise(*this);

    keResult result = K_RESULT_SUCCEEDED;
    ktArray<kGameObject*> created;
    if (!m_factory->createGameObjectsFromObjectRecords(result, err, created))
        return result;
    for (kGameObject* object : created)
        registerGameObject(*object);
    m_initialised = true;
    m_factory->postCreateGameObjects(result, err);
    return result;
}

void kGameObjectManager::prime(const ktArray<kVectorF3>& playerPositions)
{
    effectuateKillList();
    updatePositions();
    updateProximitySystem(playerPositions);
}

void kGameObjectManager::clear()
{
    // An object may destroy itself or another as it goes to sleep: the move
    // to the kill list waits, so that the walk over the lists stays whole.
    lockLists();
    forActiveObjects([](kGameObject& object) { object.deactivate(); });
    unlockLists();
    // Registration order: the id map iterates newest first.
    ktArray<kGameObject*> objects;
    objects.reserve(static_cast<std::int32_t>(m_idMap.getCount()));
    for (auto& pair : m_idMap)
        objects.add(pair.data());
    for (std::int32_t i = objects.getCount() - 1; i >= 0; --i)
        deregisterGameObject(*objects[i]);
    // Teardown itself may destroy objects (a holder told of one object's
    // going destroys another): each leaves every list before it is deleted,
    // so that the next level's first update finds no object of this one.
    for (std::int32_t i = objects.getCount() - 1; i >= 0; --i)
    {
        tObjectList::remove(objects[i]);
        tDirtyList::remove(objects[i]);
        m_factory->releaseGameObject(*objects[i]);
    }
    while (kGameObject* late = m_killList.popHead())
    {
        deregisterGameObject(*late);
        m_factory->releaseGameObject(*late);
    }
    m_listRequests.clear();
    delete m_factory;
    m_factory = nullptr;
    delete m_referenceManager;
    m_referenceManager = nullptr;
    m_initialised = false;
}

void kGameObjectManager::update(float dt, const ktArray<kVectorF3>& playerPositions, kWorld* world)
{
    const bool destroyed = effectuateKillList();
    updateProximitySystem(playerPositions);
    for (kiGameObjectSystem* system : m_objectSystems)
        system->tick(dt);
    lockLists();
    for (tObjectList& list : m_activeLists)
    {
        if (list.isEmpty())
            continue;
        for (kGameObject& object : list)
            object.tick(dt);
        updatePositions();
        if (world)
            world->flushSceneDatabase();
    }
    unlockLists();
    if (destroyed && world)
        world->flushSceneDatabase();
}

void kGameObjectManager::updatePositions()
{
    ++m_pass;
    while (kGameObject* object = m_dirtyList.popHead())
        object->finalizeTransform(m_pass);
}

void kGameObjectManager::updateProximitySystem(const ktArray<kVectorF3>& playerPositions)
{
    m_proximitySystem.update(playerPositions);
}

kGameObject* kGameObjectManager::adopt(kGameObject* object)
{
    if (object)
        registerGameObject(*object);
    return object;
}

kGameObject* kGameObjectManager::createGameObject(const kToken& archetypeDDFName, const kTransform& transform)
{
    return m_factory ? adopt(m_factory->createGameObject(archetypeDDFName, transform, kToken::EMPTY))
                     : nullptr;
}

kGameObject* kGameObjectManager::createGameObjectWithName(const kToken& archetypeDDFName,
                                                          const kTransform& transform, const kToken& name)
{
    if (!m_factory || m_nameMap.exists(name))
        return nullptr;
    return adopt(m_factory->createGameObject(archetypeDDFName, transform, name));
}

void kGameObjectManager::destroyGameObject(kGameObject& object)
{
    // Only what this manager's factory made is its to delete: a bare object
    // a script made (and frees), or another level's, is left alone. One not
    // registered yet (destroyed in its own onPostCreate, or by its record's
    // script while the records are made) is only marked: its registration
    // puts it on the kill list. It may yet fail to be made and be deleted
    // unregistered, and a move queued for it then would list freed memory.
    if (object.m_dying || object.getGameObjectManager() != this)
        return;
    object.m_dying = true;
    if (auto it = m_idMap.find(object.getID()); it != m_idMap.end() && it->data() == &object)
        addToList(object, m_killList);
}

kGameObjectArchetype* kGameObjectManager::loadArchetype(const kToken& ddfName)
{
    m_loadArchetypeError.empty();
    kGameObjectFactory::tArchetype* entry =
        m_factory ? m_factory->loadArchetype(ddfName, m_loadArchetypeError) : nullptr;
    if (entry)
        return entry->archetype;
    if (m_loadArchetypeError.isEmpty())
        m_loadArchetypeError.printf("unknown error for failing loadArchetype for ddf: %s", ddfName.str());
    return nullptr;
}

template <class FN> void kGameObjectManager::forInterestedSystems(const kGameObject& object, FN fn)
{
    const kMask mask = object.getObjectMask().toMask();
    for (kiGameObjectSystem* system : m_objectSystems)
        if (system->getObjectsOfInterest().toMask() & mask)
            fn(*system);
}

template <class FN> void kGameObjectManager::forActiveObjects(FN fn)
{
    for (tObjectList& list : m_activeLists)
        for (kGameObject& object : list)
            fn(object);
}

void kGameObjectManager::registerGameObject(kGameObject& object)
{
    // Every object starts inactive, save one destroyed before it was
    // registered: it goes to the kill list instead, so that it is never
    // activated or ticked and is deleted at the next update, as it would
    // have been had it been registered when it was destroyed.
    addToList(object, object.m_dying ? m_killList : m_inactiveList);
    m_idMap.insert(object.getID(), &object);
    if (!object.getName().isEmpty())
        m_nameMap.insert(object.getName(), &object);
    forInterestedSystems(object, [&](kiGameObjectSystem& system) { system.onGameObjectCreate(object); });
}

void kGameObjectManager::deregisterGameObject(kGameObject& object)
{
    forInterestedSystems(object, [&](kiGameObjectSystem& system) { system.onGameObjectDestroy(object); });
    // Names are meant to be unique. When two objects share one, the map
    // holds the first, and deregistering either removes the name: neither
    // is found by it after (no entry is left naming a destroyed object).
    if (!object.getName().isEmpty())
        if (auto it = m_nameMap.find(object.getName()); it != m_nameMap.end())
            m_nameMap.remove(it);
    if (auto it = m_idMap.find(object.getID()); it != m_idMap.end() && it->data() == &object)
        m_idMap.remove(it);
    if (m_referenceManager)
        m_referenceManager->removeGameObject(object);
    // A queued move must not put a deregistered object back on a list.
    const kGameObjectHandle handle(&object);
    for (std::int32_t i = 0; i < m_listRequests.getCount();)
        if (m_listRequests[i].object == handle)
            m_listRequests.remove(m_listRequests.begin() + i);
        else
            ++i;
    tObjectList::remove(&object);
    tDirtyList::remove(&object);
}

kGameObject* kGameObjectManager::getGameObject(const kToken& name) const
{
    if (!m_initialised)
        return nullptr;
    auto it = m_nameMap.find(name);
    return it == m_nameMap.end() ? nullptr : it->data();
}

kGameObject* kGameObjectManager::getGameObject(std::int32_t id) const
{
    if (!m_initialised)
        return nullptr;
    auto it = m_idMap.find(id);
    return it == m_idMap.end() ? nullptr : it->data();
}

kProximityObject* kGameObjectManager::createProximityObject(const kVectorF3& position, float radius,
                                                            kGameObject& owner)
{
    return m_proximitySystem.createProximityObject(position, radius, &owner);
}

void kGameObjectManager::releaseProximityObject(kProximityObject& object)
{
    m_proximitySystem.releaseProximityObject(object);
}

bool kGameObjectManager::registerReference(kGameObject& object, kiGameObjectReferent& holder)
{
    return m_referenceManager && m_referenceManager->addReference(object, holder);
}

void kGameObjectManager::deregisterReference(kGameObject& object, kiGameObjectReferent& holder)
{
    if (m_referenceManager)
        m_referenceManager->removeReference(object, holder);
}

void kGameObjectManager::registerGameObjectSystem(kiGameObjectSystem& system)
{
    m_objectSystems.addUnique(&system);
}

void kGameObjectManager::deregisterGameObjectSystem(kiGameObjectSystem& system)
{
    m_objectSystems.del(&system);
}

void kGameObjectManager::enterScriptedSequenceMode()
{
    lockLists();
    if (m_level)
        m_level->broadcastLevelEvent(EVENT_SCRIPTED_SEQUENCE_START, kMessageVariantArray());
    forActiveObjects([](kGameObject& object) { object.onScriptedSequenceStart(); });
    unlockLists();
}

void kGameObjectManager::leaveScriptedSequenceMode()
{
    lockLists();
    forActiveObjects([](kGameObject& object) { object.onScriptedSequenceEnd(); });
    if (m_level)
        m_level->broadcastLevelEvent(EVENT_SCRIPTED_SEQUENCE_END, kMessageVariantArray());
    unlockLists();
}

void kGameObjectManager::addToList(kGameObject& object, tObjectList& list)
{
    if (!m_listsLocked)
    {
        list.insert(&object);
        return;
    }
    if (!m_listRequests.add({kGameObjectHandle(&object), &list}))
        list.insert(&object); // no room to queue: moving now beats losing the move
}

void kGameObjectManager::unlockLists()
{
    m_listsLocked = false;
    for (const tListRequest& request : m_listRequests)
        if (kGameObject* object = request.object.get())
            request.list->insert(object);
    m_listRequests.setCount(0);
}

bool kGameObjectManager::effectuateKillList()
{
    lockLists();
    bool destroyed = false;
    while (kGameObject* object = m_killList.popHead())
    {
        if (object->isActive())
            object->deactivate();
        deregisterGameObject(*object);
        m_factory->releaseGameObject(*object);
        destroyed = true;
    }
    unlockLists();
    return destroyed;
}

void kGameObjectManager::onProximityChange(const kProximityObject& proximity)
{
    kGameObject* object = proximity.getGameObject();
    if (!object || object->m_dying)
        return;
    if (proximity.isActive())
    {
        // Archetype classes answer 0, 1 or 2; anything else would index past
        // the lists, so it ticks with the default order.
        std::int32_t order = object->getArchetype()->getUpdateOrder();
        if (order < 0 || order >= UPDATE_ORDER_COUNT)
            order = 1;
        addToList(*object, m_activeLists[order]);
        object->activate();
    }
    else
    {
        addToList(*object, m_inactiveList);
        object->deactivate();
    }
}
