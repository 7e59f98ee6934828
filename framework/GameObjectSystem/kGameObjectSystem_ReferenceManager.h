#pragma once
// Object references: whatever keeps a plain pointer to a game object (a
// query's results, a zone's occupants, an event subscription's listener)
// registers with the level for that object and is told when the object is
// destroyed, so no pointer outlives its object.
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"

#include <cstdint>

class kGameObject;
class kReferenceManager;

class kiGameObjectReferent
{
public:
    // Forget every pointer kept to object. Must not register or deregister
    // references: the holders of object are being walked.
    virtual void detachReference(kGameObject& object) = 0;

    // How many entries of the live registers list this holder, counting a
    // walk that has yet to call it; kept by the register alone. A copy of a
    // holder is listed nowhere: its registrations are the original's.
    class tListings
    {
    public:
        tListings() = default;
        tListings(const tListings&) {}
        tListings& operator=(const tListings&) { return *this; }
        std::int32_t getCount() const { return m_count; }

    private:
        friend class kReferenceManager;
        std::int32_t m_count = 0;
    };
    tListings m_referentListings;

protected:
    // A holder that goes while still listed (its teardown forgot to
    // deregister, or it is destroyed from inside a walk of its own list) is
    // taken out of every register here, so no register is left calling a
    // freed holder.
    ~kiGameObjectReferent();
};

class kReferenceManager : public kPooledObject
{
public:
    using tHolders = ktArray<kiGameObjectReferent*>;

    kReferenceManager();
    virtual ~kReferenceManager();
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
    friend class kiGameObjectReferent;

    // An entry removeGameObject is calling the holders of. While it walks,
    // a holder taken out of that entry (one destroyed by an earlier
    // holder's detach) is nulled in place rather than removed, and the
    // entry stays until the walk ends. Nested when a detach destroys
    // another object.
    struct tWalk
    {
        std::uint64_t key;
        tHolders* holders;
        tWalk* outer;
    };

    static void forgetEverywhere(kiGameObjectReferent& holder);
    bool unlist(tHolders& holders, kiGameObjectReferent& holder);
    bool isWalked(const tHolders& holders) const;
    void dropIfEmpty(std::uint64_t key);

    // Iterable, for removeHolder. Keyed by the object's handle rather than
    // its address, so an object made where a destroyed one lay never finds
    // the destroyed one's holders.
    ktHashMap<std::uint64_t, tHolders, 1, 31, 32> m_references;
    tWalk* m_walk = nullptr;
    // The registers alive, so a holder's destructor can find the ones that
    // still list it (one a level; rarely two while levels change).
    kReferenceManager* m_nextLive = nullptr;
};
