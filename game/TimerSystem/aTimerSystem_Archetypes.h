#pragma once
// The archetype class of this system that levels name: aTimerArchetype,
// registered by class name in the archetype factories. It adds no data: a
// timer is set entirely by messages.
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"

class aTimerArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
};

void registerFactory_aTimerArchetype();
