#include "game/CheckpointSystem/aCheckpointSystem_Archetypes.h"

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/CheckpointSystem/aCheckpointSystem.h"
#include "game/CheckpointSystem/aCheckpointSystem_Zone.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/UtilitySystem/aUtilitySystem_WorldComponents.h"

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

TESSAN_DEFINE_TYPEINFO(aCheckpointZoneArchetype, aCheckpointArchetype)
TESSAN_DEFINE_FACTORY(aCheckpointZoneArchetype, aCheckpointArchetype)

bool aCheckpointZoneArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                          kiGameLevel& level, kString& err)
{
    if (!aCheckpointArchetype::initialise(record, manager, level, err))
        return false;
    kElement* element = nullptr;
    if (!aReadRecordItem(record, kToken("propElement"), element, err))
        return false;
    m_markerElement = tessan_cast<kPropElement>(element);
    if (!m_markerElement)
    {
        kToken file;
        if (!aReadRecordItem(record, kToken("propMeshName"), file, err))
            return false;
        kAnimationComponent* animations = aAnimationComponentOfWorld(level.getWorld());
        if (file.length() > 0 && animations)
            m_markerElement = animations->loadPropElement(kTokenPath(file), kToken("Default"));
    }
    if (!m_markerElement)
    {
        err = "Failed to create the Prop Element.";
        return false;
    }
    return aReadRecordItem(record, kToken("soundCueNameCheckpointReached"), m_reachedCue, err);
}

kGameObject* aCheckpointZoneArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    aCheckpointZone* zone = new (getHeap()) aCheckpointZone();
    if (!zone)
        return nullptr;
    if (zone->initialise(record, *this, err))
        return zone;
    delete zone;
    return nullptr;
}
