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

void kHandleSlots::close(std::uint32_t index)
{
    if (index == 0 || index >= m_used || !m_slots[index].object)
        return;
    tSlot& slot = m_slots[index];
    slot.object = nullptr;
    // Generation 0 is the null handle's: a slot that wraps round skips it.
    if (++slot.generation == 0)
        slot.generation = 1;
    slot.nextFree = m_freeHead;
    m_freeHead = index;
    --m_open;
}
