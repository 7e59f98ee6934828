#pragma once
// The archetype classes of this system that levels name:
// aPhysicalConstraintArchetype, registered by class name in the archetype
// factory. It adds no items of its own; the box's extents are per object.
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"

class aPhysicalConstraintArchetype : public kGameObjectArchetype
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    TESSAN_DECLARE_FACTORY()
    // A constraint from its record; null, with err set, when it cannot be
    // made.
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
};
void registerFactory_aPhysicalConstraintArchetype();
