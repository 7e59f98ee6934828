// The props gallery's objects (see gallery_props.h).
#include "tools/level/gallery_props.h"

#include <vector>

#include "tools/level/levelrecords.h"

namespace galleryprops
{
namespace
{
// Sets out the gallery from two sources: this table holds the objects with fixed places, and
// addObjects copies it, appends a row of crates whose places it computes, adds the crate stacked
// on the middle one and passes everything on in one call. The table lists its own cameras and
// level end beside the props.
const levelrecords::tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
    {"StartCamera", "CAMZONE", {0.0f, -6.0f, 1.5f}, {}},
    {"FieldCamera", "CAMRAIL", {0.0f, 0.0f, 1.5f}, {}},
    {MAGNET_COIN_NAMES[0], "PROPS_MAGNETCOIN", {MAGNET_COINS[0].x, MAGNET_COINS[0].y, MAGNET_COINS[0].z}, {}},
    {MAGNET_COIN_NAMES[1], "PROPS_MAGNETCOIN", {MAGNET_COINS[1].x, MAGNET_COINS[1].y, MAGNET_COINS[1].z}, {}},
    {PRESS_NAME, "PROPS_FACTORY", {PRESS.x, PRESS.y, PRESS.z}, {}},
    {KEY_NAME, "PROPS_KEY", {KEY.x, KEY.y, KEY.z}, {}},
    {CHEST_NAME, "PROPS_CHEST", {CHEST.x, CHEST.y, CHEST.z}, {}},
    {BELL_NAME, "PROPS_BELL", {BELL.x, BELL.y, BELL.z}, {}},
    {TIMER_NAME, "PROPS_TIMER", {TIMER.x, TIMER.y, TIMER.z}, {}},
    {TRIPWIRE_NAME, "PROPS_TRIPWIRE", {TRIPWIRE.x, TRIPWIRE.y, TRIPWIRE.z}, {}},
    {GATE_NAME, "PROPS_GATE", {GATE.x, GATE.y, GATE.z}, {}},
    {GUARD_SPAWN_NAMES[0], "PROPS_GUARDSPAWN", {GUARD_SPAWNS[0].x, GUARD_SPAWNS[0].y, GUARD_SPAWNS[0].z}, {}},
    {GUARD_SPAWN_NAMES[1], "PROPS_GUARDSPAWN", {GUARD_SPAWNS[1].x, GUARD_SPAWNS[1].y, GUARD_SPAWNS[1].z}, {}},
    {DAMAGE_ZONE_NAME, "PROPS_DAMAGEZONE", {DAMAGE_ZONE.x, DAMAGE_ZONE.y, DAMAGE_ZONE.z}, {}},
    {JUMP_ZONE_NAME, "PROPS_JUMPZONE", {JUMP_ZONE.x, JUMP_ZONE.y, JUMP_ZONE.z}, {}},
    {DIALOG_ZONE_NAME, "PROPS_DIALOGZONE", {DIALOG_ZONE.x, DIALOG_ZONE.y, DIALOG_ZONE.z}, {}},
    {"LevelEnd", "LEVELEND", {LEVEL_END.x, LEVEL_END.y, LEVEL_END.z}, {}},
};
// The crates' names, west to east; the middle one stands on the way.
const char* const CRATE_NAMES[CRATE_COUNT] = {"CrateWest4", "CrateWest3", "CrateWest2", "CrateWest1",
                                              MIDDLE_CRATE_NAME, "CrateEast1", "CrateEast2", "CrateEast3",
                                              "CrateEast4"};
} // namespace

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    std::vector<levelrecords::tPlaced> placed(std::begin(PLACED), std::end(PLACED));
    // The integer division gives 4 for nine crates, so i = 0 stands at x = -7.2, i = 4 at 0 and i
    // = 8 at 7.2. The count must stay odd for the row to be centred, and CRATE_NAMES needs a name
    // for each index, since missing ones would be null.
    for (int i = 0; i < CRATE_COUNT; ++i)
        placed.push_back({CRATE_NAMES[i],
                          "PROPS_CRATE",
                          {(i - CRATE_COUNT / 2) * CRATE_SPACING, CRATE_ROW_Y, levelrecords::CRATE_REST},
                          {}});
    // Three times the rest height is the centre of a crate lying exactly on another; the extra 0.1
    // leaves a gap to drop through.
    placed.push_back({TOP_CRATE_NAME, "PROPS_TOPCRATE", {TOP_CRATE.x, TOP_CRATE.y, TOP_CRATE.z}, {}});
    return levelrecords::addPlacedObjects(records, heap, placed.data(), placed.size(), error);
}
} // namespace galleryprops
