/*
 * Stores game objects with the handles of their collision shapes, one entry an object, and fills
 * filtered selections from such a list. Lookups walk the entries in order. Because handles can
 * outlast what they name, readers resolve them and skip those that give null.
 */
#include "framework/QuerySystem/kQuerySystem_Selection.h"

#include "engine/CollisionSystem/kCollisionSystem_Instance.h"

ktArray<kCollisionInstance*> kGameObjectInstances::tEntry::getLiveInstances() const
{
    // Handles that give null stay in the entry and are left out only here, so the result may be
    // shorter than instances.
    ktArray<kCollisionInstance*> live;
    live.reserve(instances.getCount());
    for (const tShape& shape : instances)
        if (kCollisionInstance* instance = shape.get())
            live.add(instance);
    return live;
}

const kGameObjectInstances::tEntry* kGameObjectInstances::find(const kGameObject& object) const
{
    for (const tEntry& entry : m_entries)
        if (entry.object == &object)
            return &entry;
    return nullptr;
}

kGameObjectInstances::tEntry* kGameObjectInstances::findOrAdd(kGameObject& object, bool& added)
{
    added = false;
    for (tEntry& entry : m_entries)
        if (entry.object == &object)
            return &entry;
    if (!m_entries.add(tEntry{&object, {}}))
        return nullptr;
    added = true;
    return &m_entries[m_entries.getCount() - 1];
}

void kGameObjectInstances::remove(const kGameObject& object)
{
    // By identity: the object may be going, its handles no longer answering.
    const kGameObjectHandle gone(const_cast<kGameObject*>(&object));
    for (tEntry* entry = m_entries.begin(); entry != m_entries.end(); ++entry)
        if (entry->object == gone)
            entry = m_entries.remove(entry);
}

void kGameObjectInstances::removeInstance(const kCollisionInstance& instance)
{
    // The shape's owner is not looked up, so each entry is searched. An entry that loses its last
    // shape stays, with an empty shape list.
    for (tEntry& entry : m_entries)
        entry.instances.del(tShape(const_cast<kCollisionInstance*>(&instance)));
}

void kGameObjectSelection::initialise(const kVectorF3& centre, float radius, kMask include, kMask exclude,
                                      const kGameObjectInstances& source)
{
    clear();
    m_include = include;
    m_exclude = exclude;
    for (const tEntry& entry : source)
    {
        kGameObject* object = entry.object.get();
        if (!object)
            continue;
        for (const tShape& shape : entry.instances)
        {
            kCollisionInstance* instance = shape.get();
            if (!instance)
                continue;
            // With include 6 and exclude 8, mask 2 passes, mask 1 shares no include bit, and mask
            // 10 is refused for its 8 bit.
            const kMask mask = instance->getPlacedGeom().getColliderMask();
            if ((mask & include) == 0 || (mask & exclude) != 0 ||
                !instance->getPlacedGeom().intersectsSphere(centre, radius))
                continue;
            // The entry is made only once a shape has passed, so an object without a match stays
            // out of the selection.
            bool added = false;
            if (tEntry* taken = findOrAdd(*object, added))
                taken->instances.addUnique(shape);
        }
    }
}
