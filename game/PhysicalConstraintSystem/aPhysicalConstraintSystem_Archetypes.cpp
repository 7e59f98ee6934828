/*
 * Makes a constraint object from its level record, handing it out only once its own initialise has
 * succeeded.
 */
#include "game/PhysicalConstraintSystem/aPhysicalConstraintSystem_Archetypes.h"

#include "game/PhysicalConstraintSystem/aPhysicalConstraintSystem_PhysicalConstraint.h"

TESSAN_DEFINE_TYPEINFO(aPhysicalConstraintArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aPhysicalConstraintArchetype, kGameObjectArchetype)

kGameObject* aPhysicalConstraintArchetype::instantiateGameObject(const kGameObjectRecord& record,
                                                                 kString& err)
{
    aPhysicalConstraint* constraint = new (getHeap()) aPhysicalConstraint();
    if (!constraint)
        return nullptr;
    if (!constraint->initialise(record, *this, err))
    {
        // Nobody else has been given the object yet, so it is destroyed here; err keeps what
        // initialise wrote.
        delete constraint;
        return nullptr;
    }
    return constraint;
}
