/*
 * Makes instance groups from their records and leaves loading to the base kind; the instances that
 * a group binds are read by the group's own initialise from its game object record, not here.
 */
#include "game/InstanceGroupSystem/aInstanceGroupSystem_Archetypes.h"

#include "game/InstanceGroupSystem/aInstanceGroupSystem_InstanceGroup.h"
#include "game/UtilitySystem/aUtilitySystem_ModelItem.h"

TESSAN_DEFINE_TYPEINFO(aInstanceGroupArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aInstanceGroupArchetype, kGameObjectArchetype)

kGameObject* aInstanceGroupArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aInstantiateObject<aInstanceGroup>(*this, record, err);
}

bool aInstanceGroupArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                         kiGameLevel& level, kString& err)
{
    return kGameObjectArchetype::initialise(record, manager, level, err);
}
