#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"

#include "engine/WorldSystem/kWorldSystem_Instance.h"

kInstanceHandle::kInstanceHandle(const kInstance* instance)
{
    if (!instance || instance->getHandleSlot() == 0)
        return;
    // The instance's own generation: a handle made while it is torn down
    // names it as the handles kept before do.
    m_slot = instance->getHandleSlot();
    m_generation = instance->getHandleGeneration();
}
