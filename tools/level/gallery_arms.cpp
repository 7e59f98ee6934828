// The armoury gallery's objects (see gallery_arms.h).
#include "tools/level/gallery_arms.h"

#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "tools/level/levelrecords.h"

namespace galleryarms
{
namespace
{
const levelrecords::tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
    {GUN_NAME, "ARMS_GUN", {GUN.x, GUN.y, GUN.z}, {}},
    {DUMMY_NAME, DUMMY_ARCHETYPE, {DUMMY.x, DUMMY.y, DUMMY.z}, {}},
    {STAND_NAMES[0], "CRATE", {ROCK_STAND.x, ROCK_STAND.y, ROCK_STAND.z}, {}},
    {ROCK_NAME, "ARMS_ROCK", {ROCK.x, ROCK.y, ROCK.z}, {}},
    {ROCK_DUMMY_NAME, DUMMY_ARCHETYPE, {ROCK_DUMMY.x, ROCK_DUMMY.y, ROCK_DUMMY.z}, {}},
    {BARREL_NAME, "ARMS_BARREL", {BARREL.x, BARREL.y, BARREL.z}, {}},
    {STAND_NAMES[1], "CRATE", {TNT_STAND.x, TNT_STAND.y, TNT_STAND.z}, {}},
    {TNT_NAME, "ARMS_TNT", {TNT.x, TNT.y, TNT.z}, {}},
    {PAIR_NAMES[0], DUMMY_ARCHETYPE, {PAIR[0].x, PAIR[0].y, PAIR[0].z}, {}},
    {PAIR_NAMES[1], DUMMY_ARCHETYPE, {PAIR[1].x, PAIR[1].y, PAIR[1].z}, {}},
    {TURRET_NAME, "ARMS_TURRET", {TURRET.x, TURRET.y, TURRET.z}, {}},
};
} // namespace

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    // The shooting dummy: a grunt the level derives, that never notices
    // anyone (no awareness reach), so it stands where it was placed. Its 60
    // health is 30 in an easy campaign (the characters' easy multiplier,
    // one half): three of the gun's shots (ten each) beat it there. When
    // beaten it throws out its coins as a grunt does. Derived here rather
    // than in a DDF file of its own, the developer disc's previewer lists
    // no new actor kind.
    kDerivedArchetypeRecord* dummy = levelrecords::addDerived(records, heap, DUMMY_ARCHETYPE, "GRUNT", error);
    if (!dummy)
        return false;
    kRecordSystemImp::tValueMap& items = dummy->getOverriddenItems();
    items.replace(kToken("maxHealth"), kDDFVariant(60.0f));
    items.replace(kToken("awarenessRadius"), kDDFVariant(0.0f));
    // What a blow shows on it, by its damage type: a shot's white flash, any
    // other blow's puff of dust; once its health is down to seven tenths or
    // less, smoke above its head that stays with it.
    ktArray<kToken> hitEffects;
    hitEffects.add(kToken("1, ARMS_SPARK, Bullet"));
    items.replace(kToken("hitEffects"), kDDFVariant(hitEffects));
    items.replace(kToken("defaultHitEffect"), kDDFVariant(kToken("ARMS_DUST")));
    ktArray<kToken> damageEffects, locations;
    damageEffects.add(kToken("ARMS_SMOKE,0.7"));
    locations.add(kToken("head"));
    items.replace(kToken("damageEffects"), kDDFVariant(damageEffects));
    items.replace(kToken("damageEffectsLocations"), kDDFVariant(locations));
    return levelrecords::addPlacedInDemoGround(records, heap, PLACED, error);
}
} // namespace galleryarms
