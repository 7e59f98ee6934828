#include "engine/Foundation/kFoundation_HandleSlots.h"

#include <cstdlib>

kHandleSlots::~kHandleSlots()
{
    std::free(m_slots);
}

bool kHandleSlots::grow()
{
    const std::uint32_t capacity = m_capacity ? m_capacity * 2 : 256;
    if (capacity <= m_capacity)
        return false;
    auto* slots = static_cast<tSlot*>(std::realloc(m_slots, sizeof(tSlot) * capacity));
    if (!slots)
        return false;
    m_slots = slots;
    m_capacity = capacity;
    return true;
}

std::uint32_t kHandleSlots::open(void* object)
{
    if (m_openLimit && m_open >= m_openLimit)
        return 0;
    std::uint32_t index = m_freeHead;
    if (index)
        m_freeHead = m_slots[index].nextFree;
    else
    {
        if (m_used >= m_capacity && !grow())
            return 0;
        index = m_used++;
        m_slots[index].generation = m_firstGeneration;
    }
    m_slots[index].object = object;
    m_slots[index].nextFree = 0;
    ++m_open;
    return index;
}

void kHandleSlots::close(std::uint32_t index, std::uint32_t generation)
{
    if (index == 0 || index >= m_used || !m_slots[index].object || m_slots[index].generation != generation)
        return;
    tSlot& slot = m_slots[index];
    slot.object = nullptr;
    --m_open;
    // The last generation a slot can have: wrapping round would bring the
    // generations of handles still kept back to life, so the slot is
    // retired (off the free list, answering nothing; its generation no
    // longer matches the last handles').
    if (slot.generation == UINT32_MAX)
    {
        slot.generation = 0;
        return;
    }
    ++slot.generation;
    slot.nextFree = m_freeHead;
    m_freeHead = index;
}
