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
    m_slot = object->m_handleSlot;
    m_generation = slots().getGeneration(m_slot);
}

kGameObject* kGameObjectHandle::get() const
{
    return static_cast<kGameObject*>(slots().get(m_slot, m_generation));
}

std::uint32_t kGameObjectHandle::openSlot(kGameObject& object)
{
    return slots().open(&object);
}

void kGameObjectHandle::closeSlot(std::uint32_t slot)
{
    slots().close(slot);
}

std::uint32_t kGameObjectHandle::getOpenSlotCount()
{
    return slots().getOpenCount();
}
