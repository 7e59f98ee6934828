#pragma once
// The archetype classes of this system that levels name: aPathArchetype,
// registered by class name in the archetype factory. It adds no items of its
// own; a path's route is per object.
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"

class aPathArchetype : public kGameObjectArchetype
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    TESSAN_DECLARE_FACTORY()
    // A path from its record; null, with err set (empty for a path without
    // waypoints), when it cannot be made.
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
};
void registerFactory_aPathArchetype();
