#pragma once
// The archetype classes of this system that levels name: aCheckpointArchetype
// and aCheckpointZoneArchetype, each registered by class name in the
// archetype factories. A checkpoint's kind has no data of its own.
// Limitations: aCheckpointZoneArchetype only has its registration and type
// record; it reads no data and creates no objects yet.
#include "game/GameEngine/aGameEngine_LeastArchetype.h"

class aCheckpointArchetype : public kGameObjectArchetype
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    TESSAN_DECLARE_FACTORY()

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
};
void registerFactory_aCheckpointArchetype();

QUORV_LEAST_ARCHETYPE(aCheckpointZoneArchetype, aCheckpointArchetype);
