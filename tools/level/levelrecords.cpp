// The demo level's placed objects. The level runs along +y from the hero
// start at the origin (up is +z): two crates either side of the path, which
// stand in his way (DEMOCRATE.DDF), a gold coin, the enemy guarding the
// middle, the checkpoint past it and the act's end zone in the north-west
// corner, before the north wall; three
// camera zones, rows of the field from wall to wall, each keep a camera
// level with the hero south of him, looking due north (DEMOROW.DDF), so
// that the stick's directions keep their meaning wherever he runs.
// Each object names its archetype; the enemy's archetype is derived in the
// level from the grunt's DDF record with more health, and the coin carries
// its own value, so the objects show every step of a value's look-up
// (object, derived archetype, DDF record and the DDF files it inherits).
// The level's sound objects come from levelrecords_sound.cpp.
#include "tools/level/levelrecords.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "engine/Math/kMath_Transform.h"
#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"

namespace
{
using levelrecords::tPlaced;
using levelrecords::tValues;

struct tDerived
{
    const char* archetype;
    const char* ddf;
    tValues overrides;
    // What an enemy leaves when beaten; it loads with the enemy, as do the
    // kill rewards' coins.
    std::initializer_list<const char*> loot;
};

// The enemy's archetype: the battle arena leaves it out.
constexpr const char* DEMO_ENEMY = "GRUNT_TOUGH";

// The enemy of the level is a grunt with twice the DDF's health. Beaten, it
// leaves one gold coin, every time: its loot, the level's own coin (the kill
// rewards skip loot of their coins' names). Its rating of -3 leaves the kill
// rewards nothing to give, whatever their draw (-3 to 2) and the one coin a
// stunned kill's combo adds (the level has no other enemy to chain to), so
// the act's coins are the placed one and the grunt's, as the act is made.
const tDerived DERIVED[] = {
    {DEMO_ENEMY,
     "GRUNT",
     {{"maxHealth", 60.0f}, {"difficultyRating", levelrecords::NO_KILL_REWARD}},
     {"GRUNT_COIN"}},
    {"GRUNT_COIN", "GoldCoinSpawned", {}, {}},
};

void fill(kRecordSystemImp::tValueMap& map, const tValues& values)
{
    for (const auto& [item, value] : values)
        map.replace(kToken(item), kDDFVariant(value));
}

const tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
    {"CrateLeft", "DEMOCRATE", {-3.0f, 6.0f, levelrecords::CRATE_REST}, {}},
    {"CrateRight", "DEMOCRATE", {3.0f, 6.0f, levelrecords::CRATE_REST}, {}},
    {"Coin", "COIN", {0.0f, 10.0f, 0.5f}, {{"messageValue", 5.0f}}},
    // At its hover height above the ground's top, where it stands.
    {"Grunt", DEMO_ENEMY, {0.0f, 16.0f, 0.5f}, {}},
    {"Checkpoint", "CHECKPOINT", {0.0f, 18.5f, 0.0f}, {}},
};

// The demo level's cameras: the field's rows, each 14 deep, from the south
// wall to y = -8, from there to y = 6 (the start), and on to the north wall.
const tPlaced ROWS[] = {
    {"SouthCamera", "DEMOSOUTH", {0.0f, -15.0f, 1.5f}, {}},
    {"MiddleCamera", "DEMOROW", {0.0f, -1.0f, 1.5f}, {}},
    {"NorthCamera", "DEMOROW", {0.0f, 13.0f, 1.5f}, {}},
};

// The battle arena (LEVELS.XML's DM1) plays the demo level's ground with
// its crates, coin and checkpoint but without its enemy: a battle is the
// heroes against each other (the grunt stood two and a half units from
// the checkpoint's spawn places and hit whoever the battle put there from
// the first second). Its cameras are the demo level's southern row, then
// rows whose rails stand 15 units south of the spawn places of the hero
// start (y = 0) and of the checkpoint (y = 18.5), so that every hero
// appears with his camera the same way behind him, wherever the battle
// puts him (the demo level's northern row would leave the checkpoint's
// heroes 20.5 units away, at its far end).
const tPlaced ARENA_ROWS[] = {
    {"SouthCamera", "DEMOSOUTH", {0.0f, -15.0f, 1.5f}, {}},
    {"MiddleCamera", "ARENAROW", {0.0f, 1.5f, 1.5f}, {}},
    {"NorthCamera", "ARENANORTH", {0.0f, 15.5f, 1.5f}, {}},
};

// The cameras of a gallery standing in the demo level's ground: a zone
// round the start with its own camera, and a rail over the whole field
// that looks at the hero.
const tPlaced GALLERY_CAMERAS[] = {
    {"StartCamera", "CAMZONE", {0.0f, -6.0f, 1.5f}, {}},
    {"FieldCamera", "CAMRAIL", {0.0f, 0.0f, 1.5f}, {}},
};

const tPlaced LEVEL_END[] = {
    {"LevelEnd", "LEVELEND", {-14.0f, 19.75f, 0.0f}, {}},
};

template <std::size_t N> bool place(kRecordManager& records, kABCHeap& heap, const tPlaced (&objects)[N],
                                    std::string& error)
{
    return levelrecords::addPlacedObjects(records, heap, objects, N, error);
}

bool addDerivedArchetypes(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    for (const tDerived& derived : DERIVED)
    {
        kDerivedArchetypeRecord* record = levelrecords::addDerived(records, heap, derived.archetype, derived.ddf, error);
        if (!record)
            return false;
        fill(record->getOverriddenItems(), derived.overrides);
        if (derived.loot.size() != 0)
        {
            const ktArray<kToken> loot = levelrecords::tokens(derived.loot);
            // The grunt's own prerequisites (its kill's coins) stay loaded.
            ktArray<kToken> loads = loot;
            loads.add(kToken("GoldCoinSpawned"));
            loads.add(kToken("SilverCoinSpawned"));
            record->getOverriddenItems().replace(kToken("objectsToSpawnOnDeath"), kDDFVariant(loot));
            record->getOverriddenItems().replace(kToken("prerequisites"), kDDFVariant(loads));
        }
    }
    return true;
}

// The demo level's objects with the given camera rows.
template <std::size_t N> bool addLevelObjects(kRecordManager& records, kABCHeap& heap, const tPlaced (&rows)[N],
                                              std::string& error)
{
    return addDerivedArchetypes(records, heap, error) && place(records, heap, PLACED, error) &&
           place(records, heap, rows, error) && place(records, heap, LEVEL_END, error) &&
           levelrecords::addSoundObjects(records, heap, error);
}

} // namespace

namespace levelrecords
{
bool addDemoObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    return addDerivedArchetypes(records, heap, error) && addPlacedInDemoGround(records, heap, PLACED, error);
}

bool addDemoLevelObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    return addLevelObjects(records, heap, ROWS, error);
}

bool addArenaObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    for (const tPlaced& placed : PLACED)
        if (std::string_view(placed.archetype) != DEMO_ENEMY &&
            !levelrecords::addPlacedObjects(records, heap, &placed, 1, error))
            return false;
    return place(records, heap, ARENA_ROWS, error) && place(records, heap, LEVEL_END, error) &&
           levelrecords::addSoundObjects(records, heap, error);
}

kDerivedArchetypeRecord* addDerived(kRecordManager& records, kABCHeap& heap, const char* archetype, const char* ddf,
                                    std::string& error)
{
    auto* record = new (heap) kDerivedArchetypeRecord();
    if (!record)
    {
        error = std::string("out of memory making the archetype ") + archetype;
        return nullptr;
    }
    record->setArchetypeName(kToken(archetype));
    record->setDDFName(kToken(ddf));
    if (!records.addDerivedArchetype(record))
    {
        delete record;
        error = std::string("the archetype ") + archetype + " is named twice";
        return nullptr;
    }
    return record;
}

kDerivedArchetypeRecord* addUnrewarded(kRecordManager& records, kABCHeap& heap, const char* archetype,
                                       const char* ddf, std::string& error)
{
    kDerivedArchetypeRecord* record = addDerived(records, heap, archetype, ddf, error);
    if (record)
        record->getOverriddenItems().replace(kToken("difficultyRating"), kDDFVariant(NO_KILL_REWARD));
    return record;
}

bool addPlacedObjects(kRecordManager& records, kABCHeap& heap, const tPlaced* objects, std::size_t count,
                      std::string& error)
{
    std::int32_t id = records.getFirstFreeID();
    for (std::size_t i = 0; i < count; ++i)
    {
        const tPlaced& placed = objects[i];
        auto* record = new (heap) kGameObjectRecord();
        if (!record)
        {
            error = std::string("out of memory placing ") + placed.name;
            return false;
        }
        kTransform transform;
        transform.setTranslate(kVectorF3(placed.position[0], placed.position[1], placed.position[2]));
        record->setArchetypeName(kToken(placed.archetype));
        record->setTransform(transform);
        record->setName(kToken(placed.name));
        record->setID(id++);
        fill(record->getInstanceValues(), placed.values);
        if (!records.backwardsCompatibilityAdd(record))
        {
            delete record;
            error = std::string("out of memory placing ") + placed.name;
            return false;
        }
    }
    return true;
}

bool addPlacedInDemoGround(kRecordManager& records, kABCHeap& heap, const tPlaced* placed, std::size_t count,
                           std::string& error)
{
    return addPlacedObjects(records, heap, placed, count, error) && place(records, heap, GALLERY_CAMERAS, error) &&
           place(records, heap, LEVEL_END, error);
}
} // namespace levelrecords
