#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"

#include "engine/Foundation/kFoundation_HandleSlots.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"

namespace
{
kHandleSlots& slots()
{
    return kHandleSlots::processWide<kInstance>();
}
} // namespace

kInstanceHandle::kInstanceHandle(const kInstance* instance)
{
    if (!instance || instance->getHandleSlot() == 0)
        return;
    m_slot = instance->getHandleSlot();
    m_generation = slots().getGeneration(m_slot);
}

std::uint32_t kInstanceHandle::openSlot(kInstance& instance)
{
    return slots().open(&instance);
}

void kInstanceHandle::closeSlot(std::uint32_t slot)
{
    slots().close(slot);
}

std::uint32_t kInstanceHandle::getOpenSlotCount()
{
    return slots().getOpenCount();
}
