#pragma once
// Object references: whatever keeps a plain pointer to a game object (a
// query's results, a zone's occupants, an event subscription's listener)
// registers with the level for that object and is told when the object is
// destroyed, so no pointer outlives its object.
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"

class kGameObject;

class kiGameObjectReferent
{
public:
    // Forget every pointer kept to object. Must not register or deregister
    // references: the holders of object are being walked.
    virtual void detachReference(kGameObject& object) = 0;

protected:
    ~kiGameObjectReferent() = default;
};

class kReferenceManager : public kPooledObject
{
public:
    using tHolders = ktArray<kiGameObjectReferent*>;

    kReferenceManager() = default;
    virtual ~kReferenceManager() = default;
    kReferenceManager(const kReferenceManager&) = delete;
    kReferenceManager& operator=(const kReferenceManager&) = delete;

    // Lists holder for object once; false when it could not be stored.
    bool addReference(kGameObject& object, kiGameObjectReferent& holder);
    // Unlists holder; an object left without holders loses its entry.
    void removeReference(kGameObject& object, kiGameObjectReferent& holder);
    // Tells every holder of object, in registration order, then drops its
    // entry.
    void removeGameObject(kGameObject& object);
    // Unlists holder for every object, for a holder that goes without
    // knowing all its objects (one that was refused before it was
    // registered cannot be found by its id).
    void removeHolder(kiGameObjectReferent& holder);

    // The holders of object, null when it has none.
    const tHolders* getHolders(kGameObject& object) const;

private:
    // Iterable, for removeHolder.
    ktHashMap<kGameObject*, tHolders, 1, 31, 32> m_references;
};
