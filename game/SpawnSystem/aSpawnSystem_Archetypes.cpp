#include "game/SpawnSystem/aSpawnSystem_Archetypes.h"

#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/SpawnSystem/aSpawnSystem_SpawnPoint.h"

TESSAN_DEFINE_TYPEINFO(aSpawnPointArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aSpawnPointArchetype, kGameObjectArchetype)

bool aSpawnPointArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                      kiGameLevel& level, kString& err)
{
    if (!kGameObjectArchetype::initialise(record, manager, level, err))
        return false;
    m_spawnObject = getValueFromRecord<kToken>(record, kToken("spawnObject"), err);
    if (!err.isEmpty())
        return false;
    if (!addPrerequisite(m_spawnObject))
    {
        err = "Failed to Add the SpawnObject to the Object Factory.";
        return false;
    }
    m_spawnZone = getValueFromRecord<kVectorF3>(record, kToken("spawnZone"), err);
    if (!err.isEmpty())
        return false;
    m_initialSpawnCount = getValueFromRecord<std::int32_t>(record, kToken("initialSpawnCount"), err);
    return err.isEmpty();
}

kGameObject* aSpawnPointArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    aSpawnPoint* point = new (getHeap()) aSpawnPoint();
    if (!point)
        return nullptr;
    if (point->initialise(record, *this, err))
        return point;
    delete point;
    return nullptr;
}

QUORV_DEFINE_LEAST_ARCHETYPE(aFactoryArchetype, kGameObjectArchetype)
