// The town gallery's objects (see gallery_town.h).
#include "tools/level/gallery_town.h"

#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "tools/level/levelrecords.h"

namespace gallerytown
{
namespace
{
const levelrecords::tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
    {SIGN_NAME, "INFOSIGN", {SIGN.x, SIGN.y, SIGN.z}, {}},
    {COIN_NAMES[0], "COIN", {COINS[0].x, COINS[0].y, COINS[0].z}, {}},
    {COIN_NAMES[1], "COIN", {COINS[1].x, COINS[1].y, COINS[1].z}, {}},
    {COIN_NAMES[2], "COIN", {COINS[2].x, COINS[2].y, COINS[2].z}, {}},
    {MACHINE_NAME, "VENDOR", {MACHINE.x, MACHINE.y, MACHINE.z}, {}},
    {"Lantern", "LANTERN", {LANTERN.x, LANTERN.y, LANTERN.z}, {}},
    {"StartCamera", "TOWNZONE", {0.0f, -6.0f, 1.5f}, {}},
    {"FieldCamera", "TOWNRAIL", {0.0f, 0.0f, 1.5f}, {}},
    {"LevelEnd", "LEVELEND", {-14.0f, 19.75f, 0.0f}, {}},
    {TARGET_NAME, "TARGET", {TARGET.x, TARGET.y, TARGET.z}, {}},
    {VELTRIUM_NAME, "VELTRIUM", {VELTRIUM.x, VELTRIUM.y, VELTRIUM.z}, {}},
    {CHECKPOINT_NAME, "CHECKPOINT", {CHECKPOINT.x, CHECKPOINT.y, CHECKPOINT.z}, {}},
    {GUARD_NAME, GUARD_ARCHETYPE, {GUARD.x, GUARD.y, GUARD.z}, {}},
};
} // namespace

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    // The guard: a grunt with a state machine of its own (TOWNGUARD.SEL),
    // which keeps it on its spot with its guard always up. Derived here
    // rather than in a DDF file of its own: only the town has one.
    kDerivedArchetypeRecord* guard = levelrecords::addDerived(records, heap, GUARD_ARCHETYPE, "GRUNT", error);
    if (!guard)
        return false;
    kRecordSystemImp::tValueMap& items = guard->getOverriddenItems();
    items.replace(kToken("stateMachineName"), kDDFVariant(kToken("OBJECTS\\TOWNGUARD.SEL")));
    items.replace(kToken("maxHealth"), kDDFVariant(GUARD_HEALTH));
    return levelrecords::addPlacedObjects(records, heap, PLACED, sizeof(PLACED) / sizeof(PLACED[0]), error);
}
} // namespace gallerytown
