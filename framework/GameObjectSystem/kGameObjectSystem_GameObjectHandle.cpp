#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"

#include <cstdlib>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

namespace
{
struct tSlot
{
    kGameObject* object;
    std::uint32_t generation;
    // The next free slot while this one is free, 0 at the end.
    std::uint32_t nextFree;
};

// From the C allocator, not a level's heap: the table outlives every level
// and heap, and is never freed (a handle may be asked about at any time).
struct tTable
{
    tSlot* slots = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t used = 1; // slot 0 stays the null handle's
    std::uint32_t freeHead = 0;
    std::uint32_t open = 0;
};

tTable& table()
{
    static tTable s_table;
    return s_table;
}

bool grow(tTable& t)
{
    const std::uint32_t capacity = t.capacity ? t.capacity * 2 : 256;
    if (capacity <= t.capacity)
        return false;
    auto* slots = static_cast<tSlot*>(std::realloc(t.slots, sizeof(tSlot) * capacity));
    if (!slots)
        return false;
    t.slots = slots;
    t.capacity = capacity;
    return true;
}
} // namespace

kGameObjectHandle::kGameObjectHandle(kGameObject* object)
{
    if (!object || object->m_handleSlot == 0)
        return;
    m_slot = object->m_handleSlot;
    m_generation = table().slots[m_slot].generation;
}

kGameObject* kGameObjectHandle::get() const
{
    const tTable& t = table();
    if (m_slot == 0 || m_slot >= t.used)
        return nullptr;
    const tSlot& slot = t.slots[m_slot];
    return slot.generation == m_generation ? slot.object : nullptr;
}

std::uint32_t kGameObjectHandle::openSlot(kGameObject& object)
{
    tTable& t = table();
    std::uint32_t index = t.freeHead;
    if (index)
        t.freeHead = t.slots[index].nextFree;
    else
    {
        if (t.used >= t.capacity && !grow(t))
            return 0;
        index = t.used++;
        t.slots[index].generation = 1;
    }
    t.slots[index].object = &object;
    t.slots[index].nextFree = 0;
    ++t.open;
    return index;
}

void kGameObjectHandle::closeSlot(std::uint32_t index)
{
    tTable& t = table();
    if (index == 0 || index >= t.used || !t.slots[index].object)
        return;
    tSlot& slot = t.slots[index];
    slot.object = nullptr;
    // Generation 0 is the null handle's: a slot that wraps round skips it.
    if (++slot.generation == 0)
        slot.generation = 1;
    slot.nextFree = t.freeHead;
    t.freeHead = index;
    --t.open;
}

std::uint32_t kGameObjectHandle::getOpenSlotCount()
{
    return table().open;
}
