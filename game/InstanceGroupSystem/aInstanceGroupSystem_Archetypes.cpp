#include "game/InstanceGroupSystem/aInstanceGroupSystem_Archetypes.h"

#include "game/InstanceGroupSystem/aInstanceGroupSystem_InstanceGroup.h"

TESSAN_DEFINE_TYPEINFO(aInstanceGroupArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aInstanceGroupArchetype, kGameObjectArchetype)

kGameObject* aInstanceGroupArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    aInstanceGroup* group = new (getHeap()) aInstanceGroup();
    if (group && !group->initialise(record, *this, err))
    {
        delete group;
        return nullptr;
    }
    return group;
}

bool aInstanceGroupArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                         kiGameLevel& level, kString& err)
{
    return kGameObjectArchetype::initialise(record, manager, level, err);
}
