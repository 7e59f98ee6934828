/*
 * Turns a level record into a camera zone: each archetype's override only picks the zone class,
 * and one shared template allocates and initialises it, returning null on failure.
 */
#include "game/CameraSystem/aCameraSystem_Archetypes.h"

#include "game/CameraSystem/aCameraSystem_CameraZone.h"

TESSAN_DEFINE_TYPEINFO(aCameraZoneArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aCameraZoneArchetype, kGameObjectArchetype)
TESSAN_DEFINE_TYPEINFO(aCameraZone_FixedArchetype, aCameraZoneArchetype)
TESSAN_DEFINE_FACTORY(aCameraZone_FixedArchetype, aCameraZoneArchetype)
TESSAN_DEFINE_TYPEINFO(aCameraZone_RailArchetype, aCameraZoneArchetype)
TESSAN_DEFINE_FACTORY(aCameraZone_RailArchetype, aCameraZoneArchetype)

namespace
{
template <class Z>
kGameObject* instantiateZone(const kGameObjectArchetype& archetype, const kGameObjectRecord& record,
                             kString& err)
{
    Z* zone = new (archetype.getHeap()) Z();
    // This path leaves err untouched; only initialise is handed it.
    if (!zone)
        return nullptr;
    if (!zone->initialise(record, archetype, err))
    {
        // The zone is still owned here, so a failed initialise must free it or it would leak.
        delete zone;
        return nullptr;
    }
    return zone;
}
} // namespace

kGameObject* aCameraZoneArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return instantiateZone<aCameraZone>(*this, record, err);
}

kGameObject* aCameraZone_FixedArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return instantiateZone<aCameraZone_Fixed>(*this, record, err);
}

// Without this override the inherited one would run and build a plain aCameraZone.
kGameObject* aCameraZone_RailArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return instantiateZone<aCameraZone_Rail>(*this, record, err);
}
