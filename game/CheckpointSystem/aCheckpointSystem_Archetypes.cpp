#include "game/CheckpointSystem/aCheckpointSystem_Archetypes.h"

#include "game/CheckpointSystem/aCheckpointSystem.h"

TESSAN_DEFINE_TYPEINFO(aCheckpointArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aCheckpointArchetype, kGameObjectArchetype)

kGameObject* aCheckpointArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    aCheckpoint* checkpoint = new (getHeap()) aCheckpoint();
    if (!checkpoint)
        return nullptr;
    if (checkpoint->initialise(record, *this, err))
        return checkpoint;
    delete checkpoint;
    return nullptr;
}

QUORV_DEFINE_LEAST_ARCHETYPE(aCheckpointZoneArchetype, aCheckpointArchetype)
