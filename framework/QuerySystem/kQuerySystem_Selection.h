#pragma once
// kGameObjectSelection: game objects found near a point, each with the
// collision instances of it that matched, in the order of the source they
// were taken from, and the masks they were taken with. A selection can be
// narrowed further but never grows.
// The objects and shapes are kept by handle: a query's cache lasts across
// frames (it hears of destroyed objects and shapes and drops them, and a
// handle answers null where that is missed), and a selection's caller may
// run code that destroys what it found while it walks it; an object or
// shape gone by then is passed over.
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"

class kGameObject;

// Objects with their instances, in insertion order.
class kGameObjectInstances
{
public:
    using tShape = ktInstanceHandle<kCollisionInstance>;
    struct tEntry
    {
        kGameObjectHandle object;
        ktArray<tShape> instances;
        // The shapes still there, in order.
        ktArray<kCollisionInstance*> getLiveInstances() const;
    };

    const tEntry* begin() const { return m_entries.begin(); }
    const tEntry* end() const { return m_entries.end(); }
    std::int32_t getCount() const { return m_entries.getCount(); }
    const tEntry* find(const kGameObject& object) const;
    // The object's entry, appended (empty) when it has none; null when the
    // list cannot grow.
    tEntry* findOrAdd(kGameObject& object, bool& added);
    void remove(const kGameObject& object);
    // Drops the instance from every entry (an object keeps its entry).
    void removeInstance(const kCollisionInstance& instance);
    void clear() { m_entries.clear(); }

private:
    ktArray<tEntry> m_entries;
};

class kGameObjectSelection : public kGameObjectInstances
{
public:
    // Empties the selection, keeps the masks and takes from source every
    // instance whose collider mask meets include, misses exclude and whose
    // shape touches the sphere.
    void initialise(const kVectorF3& centre, float radius, kMask include, kMask exclude,
                    const kGameObjectInstances& source);
    // Narrows this selection into out with this selection's masks.
    void select(const kVectorF3& centre, float radius, kGameObjectSelection& out) const
    {
        out.initialise(centre, radius, m_include, m_exclude, *this);
    }
    kMask getIncludeMask() const { return m_include; }
    kMask getExcludeMask() const { return m_exclude; }

private:
    kMask m_include = 0;
    kMask m_exclude = 0;
};
