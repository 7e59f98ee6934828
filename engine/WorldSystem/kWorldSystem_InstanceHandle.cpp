#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"

#include "engine/WorldSystem/kWorldSystem_Instance.h"

kInstanceHandle::kInstanceHandle(const kInstance* instance)
{
    if (!instance || instance->getHandleSlot() == 0)
        return;
    m_slot = instance->getHandleSlot();
    m_generation = getSlots().getGeneration(m_slot);
}
