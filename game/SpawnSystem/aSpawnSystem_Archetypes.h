#pragma once
// The archetype classes of this system that levels name: aSpawnPointArchetype
// and aFactoryArchetype, each registered by class name in the archetype
// factories.
// Limitations: aFactoryArchetype only has its registration and type record;
// it reads no data and creates no objects yet.
#include <cstdint>

#include "engine/Math/kMath_Vector.h"
#include "game/GameEngine/aGameEngine_LeastArchetype.h"

class aSpawnPointArchetype : public kGameObjectArchetype
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    TESSAN_DECLARE_FACTORY()

    // The base items, then "spawnObject" (also made a prerequisite, so that
    // it loads with the spawn point), "spawnZone" and "initialSpawnCount".
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;

    const kToken& getSpawnObject() const { return m_spawnObject; }
    std::int32_t getInitialSpawnCount() const { return m_initialSpawnCount; }
    // Required of the data, but the spawning places children at the spawn
    // point itself and does not look at it.
    const kVectorF3& getSpawnZone() const { return m_spawnZone; }

private:
    kVectorF3 m_spawnZone;
    std::int32_t m_initialSpawnCount = 0;
    kToken m_spawnObject;
};
void registerFactory_aSpawnPointArchetype();

QUORV_LEAST_ARCHETYPE(aFactoryArchetype, kGameObjectArchetype);
