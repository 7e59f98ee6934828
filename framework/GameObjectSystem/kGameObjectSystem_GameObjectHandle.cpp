#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"

#include "engine/Foundation/kFoundation_HandleSlots.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

namespace
{
kHandleSlots& slots()
{
    return kHandleSlots::processWide<kGameObject>();
}
} // namespace

kGameObjectHandle::kGameObjectHandle(kGameObject* object)
{
    if (!object || object->m_handleSlot == 0)
        return;
    // The object's own generation, not the slot's: a handle made while the
    // object dies names it as its holders' handles do.
    m_slot = object->m_handleSlot;
    m_generation = object->m_handleGeneration;
}

kGameObject* kGameObjectHandle::get() const
{
    return static_cast<kGameObject*>(slots().get(m_slot, m_generation));
}

std::uint32_t kGameObjectHandle::openSlot(kGameObject& object, std::uint32_t& generation)
{
    const std::uint32_t slot = slots().open(&object);
    generation = slots().getGeneration(slot);
    return slot;
}

void kGameObjectHandle::closeSlot(std::uint32_t slot, std::uint32_t generation)
{
    slots().close(slot, generation);
}

std::uint32_t kGameObjectHandle::getOpenSlotCount()
{
    return slots().getOpenCount();
}
