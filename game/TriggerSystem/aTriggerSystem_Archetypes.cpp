/*
 * Turns a placed object's record into a live zone. Each archetype's instantiateGameObject forwards
 * to one shared template, instantiateZone, and differs only in the zone class it passes. The
 * template allocates the zone from the archetype's heap, runs initialise and then the class's own
 * setUp where it has one. The caller gets either a fully set-up zone or null, never a half-built
 * one.
 */
#include "game/TriggerSystem/aTriggerSystem_Archetypes.h"

#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/TriggerSystem/aTriggerSystem_DamageZone.h"
#include "game/TriggerSystem/aTriggerSystem_DialogZone.h"
#include "game/TriggerSystem/aTriggerSystem_JumpZone.h"
#include "game/TriggerSystem/aTriggerSystem_LevelCompleteZone.h"

TESSAN_DEFINE_TYPEINFO(aTriggerZoneArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aTriggerZoneArchetype, kGameObjectArchetype)
TESSAN_DEFINE_TYPEINFO(aDamageZoneArchetype, aTriggerZoneArchetype)
TESSAN_DEFINE_FACTORY(aDamageZoneArchetype, aTriggerZoneArchetype)
TESSAN_DEFINE_TYPEINFO(aDialogZoneArchetype, aTriggerZoneArchetype)
TESSAN_DEFINE_FACTORY(aDialogZoneArchetype, aTriggerZoneArchetype)
TESSAN_DEFINE_TYPEINFO(aTriggerZone_LevelCompleteArchetype, aTriggerZoneArchetype)
TESSAN_DEFINE_FACTORY(aTriggerZone_LevelCompleteArchetype, aTriggerZoneArchetype)
TESSAN_DEFINE_TYPEINFO(aJumpZoneArchetype, aTriggerZoneArchetype)
TESSAN_DEFINE_FACTORY(aJumpZoneArchetype, aTriggerZoneArchetype)

namespace
{
// The zone's initialise, then its class's own set-up if it has one. A refused zone is destroyed
// and err names the level file and the record before the reason.
template <class Z>
kGameObject* instantiateZone(const aTriggerZoneArchetype& archetype, const kGameObjectRecord& record,
                             kString& err)
{
    Z* zone = new (archetype.getHeap()) Z();
    // A failed allocation returns null with err untouched, since no reason was gathered.
    if (!zone)
        return nullptr;
    kString reason;
    bool made = zone->initialise(record, archetype, reason);
    // Decided at compile time for each Z: aDamageZone, aDialogZone and aJumpZone have a setUp,
    // while aTriggerZone and aTriggerZone_LevelComplete go without the step. A setUp that is not
    // public or does not take these arguments is skipped without a compile error.
    if constexpr (requires { zone->setUp(record, reason); })
        made = made && zone->setUp(record, reason);
    if (made)
        return zone;
    // The destructor releases what initialise had made by then, such as the collision box.
    delete zone;
    kiGameLevel* level = archetype.getGameLevel();
    // Without a level the message keeps its shape and starts with an empty file name.
    err.printf("%s: %s: %s", level ? level->getLevelFileName() : "", record.getName().str(), reason.c_str());
    return nullptr;
}
} // namespace

kGameObject* aTriggerZoneArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return instantiateZone<aTriggerZone>(*this, record, err);
}

kGameObject* aDamageZoneArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return instantiateZone<aDamageZone>(*this, record, err);
}

kGameObject* aDialogZoneArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return instantiateZone<aDialogZone>(*this, record, err);
}

kGameObject* aTriggerZone_LevelCompleteArchetype::instantiateGameObject(const kGameObjectRecord& record,
                                                                        kString& err)
{
    return instantiateZone<aTriggerZone_LevelComplete>(*this, record, err);
}

kGameObject* aJumpZoneArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return instantiateZone<aJumpZone>(*this, record, err);
}
