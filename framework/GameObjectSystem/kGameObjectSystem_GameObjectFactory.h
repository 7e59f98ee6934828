#pragma once
// kGameObjectFactory: a level's cache of loaded archetypes, keyed by DDF
// name, and the only place where game objects are made and deleted. It owns
// the level's record manager from initialise on.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/GameObjectSystem/kGameObjectSystem_Result.h"

class kArchetypeRecord;
class kGameObject;
class kGameObjectArchetype;
class kGameObjectManager;
class kGameObjectRecord;
class kRecordManager;
class kiGameLevel;

class kGameObjectFactory : public kPooledObject
{
public:
    struct tArchetype
    {
        const kArchetypeRecord* record = nullptr;
        kGameObjectArchetype* archetype = nullptr;
    };
    using tArchetypes = ktHashMap<kToken, tArchetype, 1, 31, 32>;

    kGameObjectFactory() = default;
    virtual ~kGameObjectFactory();
    kGameObjectFactory(const kGameObjectFactory&) = delete;
    kGameObjectFactory& operator=(const kGameObjectFactory&) = delete;

    void initialise(kRecordManager* records, kGameObjectManager& manager, kiGameLevel& level);

    // The cached entry or null.
    tArchetype* getArchetype(const kToken& ddfName);
    // The cached entry, else the archetype made from its record: the class
    // typeName + "Archetype". Null when the record, its "typeName" or the
    // class is missing (err untouched) or its initialise fails (err set).
    // A class that is not registered is named in unregisteredClass, when
    // given.
    tArchetype* loadArchetype(const kToken& ddfName, kString& err, kString* unregisteredClass = nullptr);

    // Makes the objects of the level's records, in record order, into
    // created; records whose archetype or object fails are left out, and
    // result becomes 2 when any record reported a problem (a record whose
    // type names no registered class among them). False, nothing made,
    // result 0 and err naming both, when two records share an id.
    bool createGameObjectsFromObjectRecords(keResult& result, kString& err, ktArray<kGameObject*>& created);
    // onPostCreate of every object made by the call above, in creation
    // order; then the object records are released. Always true.
    bool postCreateGameObjects(keResult& result, kString& err);
    // An object made during play from a loaded archetype, post-created at
    // once; ids continue after the level's largest. Null when the archetype
    // was never loaded or the object fails.
    kGameObject* createGameObject(const kToken& archetypeDDFName, const kTransform& transform,
                                  const kToken& name);
    void releaseGameObject(kGameObject& object);

    // Whether object is the one made from the placed record being made now
    // (the level's load, before the records are released).
    bool isPlacing(const kGameObject& object) const;
    // A placed record's object claims an instance that owner, made from an
    // earlier placed record, holds: owner gives it up (and is left out of
    // the level when it cannot live without it), and for the rest of the
    // records' making the instance is no one's. Nothing when owner was not
    // made from a placed record of this load.
    void contest(kInstance& instance, kGameObject& owner, const kString& claimant);
    // The name of the first owner of a contested instance while the placed
    // records are made, else null.
    const kString* getContestedOwner(const kInstance& instance) const;

    // 2 when err holds text (printed on the error stream with what), else 1.
    static keResult processErrorMessage(const kToken& what, const kString& err);
    // Deletes every archetype, then the record manager.
    void clear();

    kRecordManager* getRecordManager() const { return m_recordManager; }
    const tArchetypes& getArchetypes() const { return m_archetypes; }
    // The id the next object made during play gets; past the largest id
    // (no object can be made then) once a level has used them all.
    std::int64_t getNextObjectId() const { return m_nextObjectId; }

private:
    kGameObjectManager* m_manager = nullptr;
    kiGameLevel* m_level = nullptr;
    std::int64_t m_nextObjectId = 0;
    kRecordManager* m_recordManager = nullptr;
    tArchetypes m_archetypes;
    ktArray<ktPair<kGameObject*, const kGameObjectRecord*>> m_pendingPostCreate;
    // While the placed records are made: the one being made, the instances
    // two of them claimed (with the first owner's name), and the objects
    // that gave one up and cannot live without it (left out once the
    // record being made is done).
    const kGameObjectRecord* m_placing = nullptr;
    ktArray<ktPair<kInstanceHandle, kString>> m_contested;
    ktArray<kGameObjectHandle> m_unmade;
};
