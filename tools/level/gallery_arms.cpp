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
    {STAND_NAMES[0], STAND_ARCHETYPE, {ROCK_STAND.x, ROCK_STAND.y, ROCK_STAND.z}, {}},
    {ROCK_NAME, "ARMS_ROCK", {ROCK.x, ROCK.y, ROCK.z}, {}},
    {ROCK_DUMMY_NAME, DUMMY_ARCHETYPE, {ROCK_DUMMY.x, ROCK_DUMMY.y, ROCK_DUMMY.z}, {}},
    {BARREL_NAME, "ARMS_BARREL", {BARREL.x, BARREL.y, BARREL.z}, {}},
    {STAND_NAMES[1], STAND_ARCHETYPE, {TNT_STAND.x, TNT_STAND.y, TNT_STAND.z}, {}},
    {TNT_NAME, "ARMS_TNT", {TNT.x, TNT.y, TNT.z}, {}},
    {PAIR_NAMES[0], DUMMY_ARCHETYPE, {PAIR[0].x, PAIR[0].y, PAIR[0].z}, {}},
    {PAIR_NAMES[1], DUMMY_ARCHETYPE, {PAIR[1].x, PAIR[1].y, PAIR[1].z}, {}},
    {TURRET_NAME, "ARMS_TURRET", {TURRET.x, TURRET.y, TURRET.z}, {}},
    {FLARE_GUN_NAMES[0], FLARE_GUN_ARCHETYPE, {FLARE_GUNS[0].x, FLARE_GUNS[0].y, FLARE_GUNS[0].z}, {}},
    {FLARE_GUN_NAMES[1], FLARE_GUN_ARCHETYPE, {FLARE_GUNS[1].x, FLARE_GUNS[1].y, FLARE_GUNS[1].z}, {}},
    {BOMB_GUN_NAME, BOMB_GUN_ARCHETYPE, {BOMB_GUN.x, BOMB_GUN.y, BOMB_GUN.z}, {}},
    {STACK_BARREL_NAME, STACK_BARREL_ARCHETYPE, {STACK_BARREL.x, STACK_BARREL.y, STACK_BARREL.z}, {}},
    {STACK_ROCK_NAME, STACK_ROCK_ARCHETYPE, {STACK_ROCK.x, STACK_ROCK.y, STACK_ROCK.z}, {}},
    {STRIKE_TNT_NAME, STRIKE_TNT_ARCHETYPE, {STRIKE_TNT.x, STRIKE_TNT.y, STRIKE_TNT.z}, {}},
    {STRIKE_ROCK_NAME, STACK_ROCK_ARCHETYPE, {STRIKE_ROCK.x, STRIKE_ROCK.y, STRIKE_ROCK.z}, {}},
    {CRATE_NAME, CRATE_ARCHETYPE, {CRATE.x, CRATE.y, CRATE.z}, {}},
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
    // The stands: wooden crates that stand fast. Solid, as every crate is,
    // they are struck by what lies on them as it is thrown and by what
    // lands against them; a stand that broke would throw out the act's
    // share of a hundred coins (a story act numbers its walls), which the
    // armoury has no place for.
    kDerivedArchetypeRecord* stand = levelrecords::addDerived(records, heap, STAND_ARCHETYPE, "CRATE", error);
    if (!stand)
        return false;
    kRecordSystemImp::tValueMap& standItems = stand->getOverriddenItems();
    standItems.replace(kToken("breakable"), kDDFVariant(false));
    standItems.replace(kToken("whackable"), kDDFVariant(false));
    standItems.replace(kToken("whackablePlayer"), kDDFVariant(false));
    // The flare gun: the gun, holding two flares that it lobs one a press.
    // Its weapon name is its own, so that a hero holding one with flares
    // left who walks over another takes its flares into his own.
    kDerivedArchetypeRecord* flareGun =
        levelrecords::addDerived(records, heap, FLARE_GUN_ARCHETYPE, "ARMS_GUN", error);
    if (!flareGun)
        return false;
    kRecordSystemImp::tValueMap& gunItems = flareGun->getOverriddenItems();
    ktArray<kToken> flares;
    flares.add(kToken(FLARE_ARCHETYPE));
    gunItems.replace(kToken("projectileNames"), kDDFVariant(flares));
    gunItems.replace(kToken("weaponName"), kDDFVariant(kToken("ArmsLobber")));
    gunItems.replace(kToken("initialAmmoCount"), kDDFVariant(std::int32_t{2}));
    // The flare: the gun's shot lobbed upwards at 9 units a second, three
    // parts forward to one up (its direction, normalised), falling at ten
    // units a second squared. It passes through characters and props; off
    // the ground or a wall it bounces at half its speed, and it burns out
    // 1.01 seconds after it leaves the muzzle, before it bounces again, so
    // that it never settles. Both are derived here rather than in DDF files
    // of their own: every level reads the disc's DDF files, and two more
    // would delay every other act's load.
    kDerivedArchetypeRecord* flare = levelrecords::addDerived(records, heap, FLARE_ARCHETYPE, "ARMS_SHOT", error);
    if (!flare)
        return false;
    kRecordSystemImp::tValueMap& flareItems = flare->getOverriddenItems();
    ktArray<kToken> solids;
    solids.add(kToken("Floor"));
    solids.add(kToken("Wall"));
    flareItems.replace(kToken("collidesWithMask"), kDDFVariant(solids));
    flareItems.replace(kToken("damage"), kDDFVariant(0.0f));
    flareItems.replace(kToken("life"), kDDFVariant(1.01f));
    flareItems.replace(kToken("gravity"), kDDFVariant(10.0f));
    flareItems.replace(kToken("bounce"), kDDFVariant(0.5f));
    flareItems.replace(kToken("direction"), kDDFVariant(kVectorF3(0.0f, -3.0f, 1.0f)));
    flareItems.replace(kToken("speed"), kDDFVariant(9.0f));
    // The bomb gun: one bomb. Its weapon name differs from the flare gun's,
    // so a hero holding a flare gun takes it only with the action button,
    // letting his own gun fall where he stands.
    kDerivedArchetypeRecord* bombGun =
        levelrecords::addDerived(records, heap, BOMB_GUN_ARCHETYPE, "ARMS_GUN", error);
    if (!bombGun)
        return false;
    kRecordSystemImp::tValueMap& bombGunItems = bombGun->getOverriddenItems();
    ktArray<kToken> bombs;
    bombs.add(kToken(BOMB_ARCHETYPE));
    bombGunItems.replace(kToken("projectileNames"), kDDFVariant(bombs));
    bombGunItems.replace(kToken("weaponName"), kDDFVariant(kToken("ArmsBomber")));
    bombGunItems.replace(kToken("initialAmmoCount"), kDDFVariant(std::int32_t{1}));
    // The bomb: lobbed at 6 units a second, three parts forward to one up,
    // falling at ten; it flashes at the muzzle and sparks along its way
    // every tenth of a second, and its first bounce, at four tenths of its
    // speed, is slow enough to settle it (its sideways speed under 4): it
    // puffs dust where it lands and lies there as a mine of half a unit
    // that strikes the first player to step on it, its layer too, for five,
    // with a puff of dust. It never burns out. It flies through players (its
    // layer the only one it meets), so that it can meet them once landed.
    kDerivedArchetypeRecord* bomb = levelrecords::addDerived(records, heap, BOMB_ARCHETYPE, "ARMS_SHOT", error);
    if (!bomb)
        return false;
    kRecordSystemImp::tValueMap& bombItems = bomb->getOverriddenItems();
    ktArray<kToken> bombMeets;
    bombMeets.add(kToken("Floor"));
    bombMeets.add(kToken("Wall"));
    bombMeets.add(kToken("Player"));
    bombItems.replace(kToken("collidesWithMask"), kDDFVariant(bombMeets));
    bombItems.replace(kToken("damage"), kDDFVariant(5.0f));
    bombItems.replace(kToken("life"), kDDFVariant(0.0f));
    bombItems.replace(kToken("gravity"), kDDFVariant(10.0f));
    bombItems.replace(kToken("bounce"), kDDFVariant(0.4f));
    bombItems.replace(kToken("direction"), kDDFVariant(kVectorF3(0.0f, -3.0f, 1.0f)));
    bombItems.replace(kToken("speed"), kDDFVariant(6.0f));
    bombItems.replace(kToken("flashEffect"), kDDFVariant(kToken("ARMS_SPARK")));
    bombItems.replace(kToken("trailEffect"), kDDFVariant(kToken("ARMS_SPARK")));
    bombItems.replace(kToken("trailFrequency"), kDDFVariant(0.1f));
    bombItems.replace(kToken("collisionEffect"), kDDFVariant(kToken("ARMS_DUST")));
    bombItems.replace(kToken("playsCollisionEffectOnSolids"), kDDFVariant(true));
    bombItems.replace(kToken("onLandRadius"), kDDFVariant(0.5f));
    bombItems.replace(kToken("canCollideWithOwnerWhenLanded"), kDDFVariant(true));
    // The stack: a barrel and a rock that gravity pulls, so that the rock
    // drops onto the barrel as the level wakes and stands on it; when the
    // barrel, thrown, lands and settles, the rock left on it falls anew.
    kDerivedArchetypeRecord* stackBarrel =
        levelrecords::addDerived(records, heap, STACK_BARREL_ARCHETYPE, "ARMS_BARREL", error);
    if (!stackBarrel)
        return false;
    stackBarrel->getOverriddenItems().replace(kToken("affectedByGravity"), kDDFVariant(true));
    kDerivedArchetypeRecord* stackRock =
        levelrecords::addDerived(records, heap, STACK_ROCK_ARCHETYPE, "ARMS_ROCK", error);
    if (!stackRock)
        return false;
    kRecordSystemImp::tValueMap& stackRockItems = stackRock->getOverriddenItems();
    stackRockItems.replace(kToken("affectedByGravity"), kDDFVariant(true));
    ktArray<kToken> landsOn;
    landsOn.add(kToken("Floor"));
    landsOn.add(kToken("Prop"));
    stackRockItems.replace(kToken("landsOnMask"), kDDFVariant(landsOn));
    // The TNT crate to be struck: Bolt's swing strikes enemies only
    // (BOLT.ADF) and what players may whack, so it counts as both; struck,
    // it blows up at once, and its blast, the armoury's, spares players,
    // so that Bolt who struck it from beside it stays standing.
    kDerivedArchetypeRecord* strikeBlast =
        levelrecords::addDerived(records, heap, STRIKE_BLAST_ARCHETYPE, "ARMS_BLAST", error);
    if (!strikeBlast)
        return false;
    strikeBlast->getOverriddenItems().replace(kToken("immuneMask"), kDDFVariant(levelrecords::tokens({"Player"})));
    kDerivedArchetypeRecord* strikeTnt =
        levelrecords::addDerived(records, heap, STRIKE_TNT_ARCHETYPE, "ARMS_TNT", error);
    if (!strikeTnt)
        return false;
    kRecordSystemImp::tValueMap& strikeItems = strikeTnt->getOverriddenItems();
    strikeItems.replace(kToken("objectMask"), kDDFVariant(levelrecords::tokens({"Prop", "Throwable", "Enemy"})));
    strikeItems.replace(kToken("whackablePlayer"), kDDFVariant(true));
    strikeItems.replace(kToken("prerequisites"), kDDFVariant(levelrecords::tokens({STRIKE_BLAST_ARCHETYPE, "ARMS_DUST"})));
    strikeItems.replace(kToken("explosionEffect"), kDDFVariant(kToken(STRIKE_BLAST_ARCHETYPE)));
    // The crate that breaks: the armoury's throwable in its plain kind (the
    // wooden crate's model and size), breakable and an enemy to his swing,
    // as the crate to be struck is. Each blow plays a clip, the still
    // "Default", and the second breaks it: it goes as that clip ends and
    // leaves its coins where it stood. Its spawn list loads their kind with
    // it.
    kDerivedArchetypeRecord* crate = levelrecords::addDerived(records, heap, CRATE_ARCHETYPE, "ARMS_THROWN", error);
    if (!crate)
        return false;
    kRecordSystemImp::tValueMap& crateItems = crate->getOverriddenItems();
    crateItems.replace(kToken("objectMask"), kDDFVariant(levelrecords::tokens({"Prop", "Throwable", "Enemy"})));
    crateItems.replace(kToken("breakable"), kDDFVariant(true));
    crateItems.replace(kToken("whackablePlayer"), kDDFVariant(true));
    ktArray<kToken> clips, leaves;
    for (int i = 0; i < CRATE_BLOWS; ++i)
        clips.add(kToken("Default"));
    for (int i = 0; i < CRATE_COINS; ++i)
        leaves.add(kToken(CRATE_LEAVES));
    crateItems.replace(kToken("animationNames"), kDDFVariant(clips));
    crateItems.replace(kToken("spawnList"), kDDFVariant(leaves));
    // Awake, it jiggles for a player within its reach, with draws from the
    // random sequence; asleep until the walk comes to it, it leaves the
    // draws before then to the rest of the armoury.
    crateItems.replace(kToken("activationRadius"), kDDFVariant(CRATE_WAKES));
    return levelrecords::addPlacedInDemoGround(records, heap, PLACED, error);
}
} // namespace galleryarms
