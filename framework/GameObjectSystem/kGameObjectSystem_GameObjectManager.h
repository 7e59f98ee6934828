#pragma once
// kGameObjectManager: the owner of all game objects of one level. It makes
// them through its factory, finds them by name and id, moves them between
// the inactive list and three update-order lists as players come near and
// go away, ticks the active ones, finalises every changed transform once per
// pass and destroys objects only at the start of an update, through a kill
// list, so nothing is deleted while a list is being walked. Moves asked for
// while a list is being walked are queued until the walk ends.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_LiteList.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_Result.h"
#include "framework/ProximitySystem/kProximitySystem.h"

class kGameObjectArchetype;
class kGameObjectFactory;
class kRecordManager;
class kReferenceManager;
class kWorld;
class kiGameLevel;
class kiGameObjectReferent;
class kiGameObjectSystem;

class kGameObjectManager : public kiProximityListener, public kPooledObject
{
public:
    static constexpr std::int32_t UPDATE_ORDER_COUNT = 3;

    using tObjectList = ktLiteList<kGameObject, &kGameObject::m_tGameObjectList>;
    using tDirtyList = ktLiteList<kGameObject, &kGameObject::m_tDirtyList>;

    // A list move deferred while the lists are walked; by handle, so that a
    // move of an object deleted meanwhile (deregisterGameObject drops its
    // requests too) finds no object and is dropped.
    struct tListRequest
    {
        kGameObjectHandle object;
        tObjectList* list;
    };

    kGameObjectManager() = default;
    virtual ~kGameObjectManager();
    kGameObjectManager(const kGameObjectManager&) = delete;
    kGameObjectManager& operator=(const kGameObjectManager&) = delete;

    // Takes the record manager (owned by the factory from now on), creates,
    // registers and post-creates the level's objects. 1, or 2 when some
    // record reported a problem; 0 when the manager's own parts cannot be
    // made or two records share an id (err says so).
    keResult initialise(kRecordManager* records, kiGameLevel& level, kString& err);
    // Activates the objects near the players before the first frame.
    void prime(const ktArray<kVectorF3>& playerPositions);
    // Deactivates, deregisters and deletes every object, then the factory
    // and the reference manager.
    void clear();

    // One frame: kill list, activation by the focus positions, object
    // systems, then each update-order list with its finalisation pass and a
    // flush of world (which may be null).
    void update(float dt, const ktArray<kVectorF3>& playerPositions, kWorld* world);
    // Finalises every dirty object in a new pass.
    void updatePositions();
    void updateProximitySystem(const ktArray<kVectorF3>& playerPositions);

    kGameObject* createGameObject(const kToken& archetypeDDFName, const kTransform& transform);
    // Null, nothing made, when the name is taken.
    kGameObject* createGameObjectWithName(const kToken& archetypeDDFName, const kTransform& transform,
                                          const kToken& name);
    // Marks the object dying (once) and moves it to the kill list; it is
    // deleted at the start of the next update. Any object this manager's
    // factory made is taken, registered or not yet; others are left alone.
    void destroyGameObject(kGameObject& object);
    kGameObjectArchetype* loadArchetype(const kToken& ddfName);
    // The reason the last loadArchetype failed.
    const kString& getLoadArchetypeError() const { return m_loadArchetypeError; }
    // A dying object (destroyed while it was made) goes to the kill list,
    // not the inactive list: it is never activated.
    void registerGameObject(kGameObject& object);
    void deregisterGameObject(kGameObject& object);
    kGameObject* getGameObject(const kToken& name) const;
    kGameObject* getGameObject(std::int32_t id) const;
    void flagDirty(kGameObject& object) { m_dirtyList.insert(&object); }

    kProximityObject* createProximityObject(const kVectorF3& position, float radius, kGameObject& owner);
    void releaseProximityObject(kProximityObject& object);
    bool registerReference(kGameObject& object, kiGameObjectReferent& holder);
    void deregisterReference(kGameObject& object, kiGameObjectReferent& holder);
    void registerGameObjectSystem(kiGameObjectSystem& system);
    void deregisterGameObjectSystem(kiGameObjectSystem& system);
    void enterScriptedSequenceMode();
    void leaveScriptedSequenceMode();

    void addToList(kGameObject& object, tObjectList& list);
    void lockLists() { m_listsLocked = true; }
    void unlockLists();
    // Deletes the objects on the kill list; true when there were any.
    bool effectuateKillList();
    void onProximityChange(const kProximityObject& proximity) override;

    bool isInitialised() const { return m_initialised; }
    std::int32_t getPass() const { return m_pass; }
    const tObjectList& getActiveList(std::int32_t order) const { return m_activeLists[order]; }
    const tObjectList& getInactiveList() const { return m_inactiveList; }
    const tObjectList& getKillList() const { return m_killList; }
    const tDirtyList& getDirtyList() const { return m_dirtyList; }
    kGameObjectFactory* getFactory() const { return m_factory; }
    kiGameLevel* getGameLevel() const { return m_level; }
    kReferenceManager* getReferenceManager() const { return m_referenceManager; }
    std::uint32_t getObjectCount() const { return m_idMap.getCount(); }

private:
    // The object systems whose interest mask meets the object's kind.
    template <class FN> void forInterestedSystems(const kGameObject& object, FN fn);
    // fn on every active object, update order 0 to 2, head to tail.
    template <class FN> void forActiveObjects(FN fn);
    // Registers a newly made object; null (the object deleted) when it
    // cannot be.
    kGameObject* adopt(kGameObject* object);

    bool m_initialised = false;
    bool m_listsLocked = false;
    ktArray<tListRequest> m_listRequests;
    tDirtyList m_dirtyList;
    tObjectList m_activeLists[UPDATE_ORDER_COUNT];
    tObjectList m_inactiveList;
    tObjectList m_killList;
    ktHashMap<kToken, kGameObject*, 0, 31, 32> m_nameMap;
    ktHashMap<std::int32_t, kGameObject*, 1, 199, 32> m_idMap;
    kProximitySystem m_proximitySystem;
    kReferenceManager* m_referenceManager = nullptr;
    kGameObjectFactory* m_factory = nullptr;
    kiGameLevel* m_level = nullptr;
    ktArray<kiGameObjectSystem*> m_objectSystems;
    std::int32_t m_pass = 0;
    kString m_loadArchetypeError;
};
