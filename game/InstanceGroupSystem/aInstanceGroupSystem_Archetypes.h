#pragma once
// aInstanceGroupArchetype: the kind of the instance groups of a level; it
// adds nothing to the base kind. Registered by class name in the archetype
// factories.
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"

class aInstanceGroupArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
};

void registerFactory_aInstanceGroupArchetype();
