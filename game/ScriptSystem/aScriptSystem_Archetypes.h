#pragma once
// The archetype classes of this system that levels name:
// aScriptedSequenceArchetype, registered by class name in the archetype
// factories. It reads no data of its own; its objects are scripted
// sequences holding their script instance.
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"

class aScriptedSequenceArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
};

void registerFactory_aScriptedSequenceArchetype();
