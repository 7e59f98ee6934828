/*
 * Builds checkpoints and checkpoint zones from level records. The zone archetype extends the plain
 * one: it first runs the inherited initialisation, then loads the marker element and the sound cue
 * name its zones use, stopping at the first failure.
 */
#include "game/CheckpointSystem/aCheckpointSystem_Archetypes.h"

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/CheckpointSystem/aCheckpointSystem.h"
#include "game/CheckpointSystem/aCheckpointSystem_Zone.h"
#include "game/UtilitySystem/aUtilitySystem_ModelItem.h"

TESSAN_DEFINE_TYPEINFO(aCheckpointArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aCheckpointArchetype, kGameObjectArchetype)

kGameObject* aCheckpointArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aInstantiateObject<aCheckpoint>(*this, record, err);
}

TESSAN_DEFINE_TYPEINFO(aCheckpointZoneArchetype, aCheckpointArchetype)
TESSAN_DEFINE_FACTORY(aCheckpointZoneArchetype, aCheckpointArchetype)

bool aCheckpointZoneArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                          kiGameLevel& level, kString& err)
{
    if (!aCheckpointArchetype::initialise(record, manager, level, err))
        return false;
    if (!aReadPropElementItems(record, kToken("propElement"), kToken("propMeshName"), level, m_markerElement,
                               err))
        return false;
    // The read above can succeed without producing an element, so its result alone is not enough:
    // a zone archetype without a marker is refused here with its own message.
    if (!m_markerElement)
    {
        err = "Failed to create the Prop Element.";
        return false;
    }
    return aReadRecordItem(record, kToken("soundCueNameCheckpointReached"), m_reachedCue, err);
}

kGameObject* aCheckpointZoneArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    // Without this override the inherited method would make a plain aCheckpoint from a zone's
    // record.
    return aInstantiateObject<aCheckpointZone>(*this, record, err);
}
