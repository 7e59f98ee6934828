#pragma once
// The archetype classes of this system that levels name: aCameraZoneArchetype, aCameraZone_FixedArchetype,
// aCameraZone_RailArchetype, aCameraScriptedArchetype, aCameraFallingDeathArchetype. Each is registered by
// class name in the archetype factories. The zone archetypes add no data: each makes its zone from the level
// record.
#include "game/CameraSystem/aCameraSystem_FallingDeathCamera.h"
#include "game/CameraSystem/aCameraSystem_ScriptedCamera.h"

class aCameraZoneArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
};

class aCameraZone_FixedArchetype : public aCameraZoneArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
};

class aCameraZone_RailArchetype : public aCameraZoneArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
};

void registerFactory_aCameraZoneArchetype();
void registerFactory_aCameraZone_FixedArchetype();
void registerFactory_aCameraZone_RailArchetype();
void registerFactory_aCameraScriptedArchetype();
void registerFactory_aCameraFallingDeathArchetype();
