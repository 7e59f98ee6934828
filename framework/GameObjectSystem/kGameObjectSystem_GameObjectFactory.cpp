#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectFactory.h"

#include <cstdint>
#include <cstdio>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "platform/Log/plLog_Channel.h"

namespace
{
// A record that reported a problem leaves the result at 2: a later record
// that loads cleanly must not hide it.
void noteProblem(keResult& result, keResult recordResult)
{
    if (recordResult == K_RESULT_SUCCEEDED_WITH_PROBLEMS)
        result = K_RESULT_SUCCEEDED_WITH_PROBLEMS;
}
} // namespace

kGameObjectFactory::~kGameObjectFactory()
{
    clear();
}

void kGameObjectFactory::initialise(kRecordManager* records, kGameObjectManager& manager, kiGameLevel& level)
{
    m_recordManager = records;
    m_manager = &manager;
    m_level = &level;
}

kGameObjectFactory::tArchetype* kGameObjectFactory::getArchetype(const kToken& ddfName)
{
    auto it = m_archetypes.find(ddfName);
    return it == m_archetypes.end() ? nullptr : &it->data();
}

kGameObjectFactory::tArchetype* kGameObjectFactory::loadArchetype(const kToken& ddfName, kString& err,
                                                                  kString* unregisteredClass)
{
    if (tArchetype* cached = getArchetype(ddfName))
        return cached;
    if (!m_recordManager || !m_manager || !m_level)
        return nullptr;
    const kArchetypeRecord* record = m_recordManager->loadArchetype(ddfName, err);
    if (!record)
        return nullptr;
    const kToken* typeName = nullptr;
    if (!record->getValue<kToken>(kGameObjectArchetype::DDFVALUE_TYPE_NAME, typeName))
        return nullptr;
    const kString className = *typeName + "Archetype";
    auto* archetype =
        static_cast<kGameObjectArchetype*>(kGameObjectArchetype::getFactory().create(className, getHeap()));
    if (!archetype)
    {
        if (unregisteredClass)
            *unregisteredClass = className;
        return nullptr;
    }
    // In the cache before its initialise: prerequisites load from there, and
    // a chain of prerequisites that comes back to this one finds it instead
    // of recursing without end.
    auto it = m_archetypes.insert(ddfName, tArchetype{record, archetype});
    if (it == m_archetypes.end())
    {
        delete archetype;
        return nullptr;
    }
    if (archetype->initialise(*record, *m_manager, *m_level, err))
        return &it->data();
    m_archetypes.remove(ddfName);
    delete archetype;
    return nullptr;
}

bool kGameObjectFactory::createGameObjectsFromObjectRecords(keResult& result, kString& err,
                                                            ktArray<kGameObject*>& created)
{
    if (!m_recordManager)
        return true;
    // Every id is known before any object is made: a record's script may
    // make objects in "initialiseSelf", whose ids must not be any record's.
    // Two records with one id would share the id map's entry: one object
    // would never be released and the other's holders freed twice.
    std::int32_t largestId = -1;
    ktHashMap<std::int32_t, const kGameObjectRecord*, 1, 199, 32> ids;
    for (const kGameObjectRecord* record : m_recordManager->getGameObjectRecords())
    {
        // Without room to look, the ids go unchecked rather than the level
        // unloaded.
        auto it = ids.insert(record->getID(), record);
        if (it != ids.end() && it->data() != record)
        {
            const kGameObjectRecord& first = *it->data();
            err.printf("The objects \"%s\" (%s) and \"%s\" (%s) both have the id %d", first.getName().str(),
                       first.getArchetypeName().str(), record->getName().str(),
                       record->getArchetypeName().str(), static_cast<int>(record->getID()));
            result = K_RESULT_FAILED;
            return false;
        }
        if (record->getID() > largestId)
            largestId = record->getID();
    }
    const std::int64_t firstMadeMeanwhile = static_cast<std::int64_t>(largestId) + 1;
    m_nextObjectId = firstMadeMeanwhile;
    std::int32_t largestMade = -1;
    for (const kGameObjectRecord* record : m_recordManager->getGameObjectRecords())
    {
        kString text;
        kString unregistered;
        tArchetype* entry = loadArchetype(record->getArchetypeName(), text, &unregistered);
        // A misspelt or missing type name leaves the object out: the
        // level must not pass for whole.
        if (!entry && text.isEmpty() && !unregistered.isEmpty())
            text.printf("object %d \"%s\" is left out: no archetype class \"%s\" is registered",
                        static_cast<int>(record->getID()), record->getName().str(), unregistered.c_str());
        m_placing = record;
        kGameObject* object = entry ? entry->archetype->instantiateGameObject(*record, text) : nullptr;
        m_placing = nullptr;
        // Earlier objects that gave up an instance this one claimed too and
        // cannot live without it are left out, as if refused themselves.
        for (const kGameObjectHandle& handle : m_unmade)
        {
            kGameObject* unmade = handle.get();
            if (!unmade)
                continue;
            created.del(unmade);
            for (auto it = m_pendingPostCreate.begin(); it != m_pendingPostCreate.end();)
                it = it->first == unmade ? m_pendingPostCreate.remove(it) : it + 1;
            releaseGameObject(*unmade);
        }
        m_unmade.clear();
        if (object)
        {
            if (!created.add(object) || !m_pendingPostCreate.add({object, record}))
            {
                // Without its place in both lists the object would never
                // be registered or post-created.
                if (created.getCount() && created.tail() == object)
                    created.delTail();
                releaseGameObject(*object);
                text.printf("Out of memory creating object %d", record->getID());
            }
            else if (record->getID() > largestMade)
                largestMade = record->getID();
        }
        noteProblem(result, processErrorMessage(record->getArchetypeName(), text));
    }
    // Play carries on after the largest id made: a record left out leaves
    // its id free. The one exception: objects made meanwhile (by a record's
    // script or archetype) already took ids above every record's, and
    // starting again after the largest made would hand one of theirs out
    // twice; play goes on after theirs instead, leaving the ids of records
    // left out above the largest made unused.
    if (m_nextObjectId == firstMadeMeanwhile)
        m_nextObjectId = static_cast<std::int64_t>(largestMade) + 1;
    m_contested.clear();
    return true;
}

bool kGameObjectFactory::isPlacing(const kGameObject& object) const
{
    return m_placing && object.getID() == m_placing->getID();
}

void kGameObjectFactory::contest(kInstance& instance, kGameObject& owner, const kString& claimant)
{
    const kGameObjectRecord* ownerRecord = nullptr;
    for (const auto& [object, record] : m_pendingPostCreate)
        if (object == &owner)
            ownerRecord = record;
    // Room for both notes first: without it the first owner keeps the
    // instance, as one owner is all safety needs.
    if (!ownerRecord || !m_contested.add({kInstanceHandle(&instance), kString(owner.getName().str())}))
        return;
    if (!m_unmade.add(kGameObjectHandle(&owner)))
    {
        m_contested.delTail();
        return;
    }
    kString text;
    if (owner.giveUpInstance(instance, claimant, text))
        m_unmade.delTail();
    processErrorMessage(ownerRecord->getArchetypeName(), text);
}

const kString* kGameObjectFactory::getContestedOwner(const kInstance& instance) const
{
    const kInstanceHandle named(&instance);
    for (const auto& [contested, owner] : m_contested)
        if (contested == named)
            return &owner;
    return nullptr;
}

bool kGameObjectFactory::postCreateGameObjects(keResult& result, kString&)
{
    for (const auto& [object, record] : m_pendingPostCreate)
    {
        kString text;
        object->onPostCreate(*record, text);
        noteProblem(result, processErrorMessage(object->getName(), text));
    }
    m_pendingPostCreate.clear();
    if (m_recordManager)
        m_recordManager->releaseAllGameObjectRecords();
    return true;
}

kGameObject* kGameObjectFactory::createGameObject(const kToken& archetypeDDFName, const kTransform& transform,
                                                  const kToken& name)
{
    // An object asked for by name (an effect, a reward, a spawn list's
    // entry) that cannot be made is said, never skipped in silence; an
    // empty name is data's way of asking for none.
    tArchetype* entry = getArchetype(archetypeDDFName);
    if (!entry)
    {
        if (!archetypeDDFName.isEmpty())
            processErrorMessage(
                archetypeDDFName,
                kString("no object can be made: the archetype is not loaded (no loaded archetype "
                        "of the level lists it as a prerequisite)"));
        return nullptr;
    }
    if (m_nextObjectId > INT32_MAX)
    {
        processErrorMessage(archetypeDDFName, kString("no object can be made: the level has used every id"));
        return nullptr;
    }
    const auto id = static_cast<std::int32_t>(m_nextObjectId++);
    kGameObjectRecord record(*entry->record, transform, name, id);
    kString text;
    kGameObject* object = entry->archetype->instantiateGameObject(record, text);
    if (!object)
    {
        processErrorMessage(archetypeDDFName, kString("no object can be made: ") +
                                                  (text.isEmpty() ? kString("its creation failed") : text));
        return nullptr;
    }
    object->onPostCreate(record, text);
    processErrorMessage(archetypeDDFName, text);
    return object;
}

void kGameObjectFactory::releaseGameObject(kGameObject& object)
{
    // The links go first, while the object is whole and can be named: the
    // other side's notice (a platform's script told of a rider leaving)
    // may run script that asks for it. The going object itself hears
    // nothing, as it would not from its destructor. Then its handles
    // expire, before any destructor runs: a script its teardown calls, or a
    // value kept past the notice, finds the object gone, not half destroyed.
    object.detachAsGone();
    object.expireHandles();
    delete &object;
}

keResult kGameObjectFactory::processErrorMessage(const kToken& name, const kString& err)
{
    // A level that loads "with problems" must say which, or nobody can mend
    // its data.
    if (!err.isEmpty())
        pl::logLine(pl::LogLevel::Warning, "GameObjectSystem", "Problem with %s: %s\n", name.str(),
                    err.c_str());
    return err.isEmpty() ? K_RESULT_SUCCEEDED : K_RESULT_SUCCEEDED_WITH_PROBLEMS;
}

void kGameObjectFactory::clear()
{
    for (auto& pair : m_archetypes)
        delete pair.data().archetype;
    m_archetypes.clear();
    delete m_recordManager;
    m_recordManager = nullptr;
}
