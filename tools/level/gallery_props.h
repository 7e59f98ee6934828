#pragma once
// The props gallery (ZLEVELS/G6PROPS.TBW): the demo level's ground, walls,
// platforms, lights and goal (its world is the demo level's, levelworld.h)
// with a way of props, pickups and zones running north from the hero's
// start and then west to the act's end along the north wall:
// - a wall of nine crates across the way (PROPS_CRATE.DDF: a crate one
//   blow breaks, counted as a wall), the middle one in front of the start;
//   the level numbers the nine while it loads, so the one Bolt breaks
//   throws out a ninth of a hundred coins (10 to 12), which leap and bounce
//   about the crate's place; a crate that gravity pulls stands on the
//   middle one (PROPS_TOPCRATE.DDF): it drops into the gap when the one
//   below breaks, and a second blow breaks it (it takes two: the first, on
//   the stack, only jolts it);
// - two magnet coins beside the way (PROPS_MAGNETCOIN.DDF), which fly into
//   Bolt as he passes two units off, and a coin press
//   (PROPS_FACTORY.DDF) east of the way that makes one more beside its
//   west face two seconds after the level wakes, and again two seconds
//   after it is taken;
// - the key on the way (PROPS_KEY.DDF: a coin that also puts "PropsKey" in
//   the inventory), and beyond it the chest east of the way
//   (PROPS_CHEST.DDF), which the key opens with the action button: the
//   opening sets and starts the timer (PROPS_TIMER.DDF: three time-outs, a
//   second apart), and each time-out rings the bell west of the way
//   (PROPS_BELL.DDF, a sound emitter); north of the chest the tripwire
//   (PROPS_TRIPWIRE.DDF, a plain trigger box) holds the timer while Bolt
//   stands in it and starts it afresh as he leaves, then switches itself
//   off until the remark at the end switches it on again;
// - the gate on the way (PROPS_GATE.DDF), shut while its two guards live:
//   each comes from a spawn point of its own either side of the way
//   (PROPS_GUARDSPAWN.DDF, one grunt each, PROPS_GUARD.DDF, whose body
//   parts have resistances of their own, PROPS_GUARD.BDF) and links
//   itself to the gate; a first blow stuns a guard and a second one fells
//   it (a combo of one, and its kill reward); with both beaten the gate
//   plays its clip and is gone;
// - beyond the gate a hot patch (PROPS_DAMAGEZONE.DDF: one blow of 5) and a
//   jump pad (PROPS_JUMPZONE.DDF), then west along the north wall Bolt's
//   remark (PROPS_DIALOGZONE.DDF) and the act's end (LEVELEND.DDF).
// The hero's start and the cameras are the demo level's.
//
// Limitations:
// [ ] geometry of its own: the gallery stands in the demo level
#include <string>

#include "tools/level/levelrecords.h"

class kABCHeap;
class kRecordManager;

namespace galleryprops
{
struct tSpot
{
    float x, y, z;
};
// The wall of crates: nine crates standing on the ground, 1.8 apart from
// centre to centre (each is 1.2 wide), the middle one on the way.
constexpr int CRATE_COUNT = 9;
constexpr float CRATE_ROW_Y = 2.5f, CRATE_SPACING = 1.8f;
constexpr const char* MIDDLE_CRATE_NAME = "CrateMiddle";
// The magnet coins and the key, at a coin's hover height.
constexpr tSpot MAGNET_COINS[] = {{1.8f, 5.0f, 0.5f}, {-1.8f, 6.0f, 0.5f}};
constexpr tSpot PRESS = {3.5f, 7.0f, levelrecords::CRATE_REST};
constexpr tSpot KEY = {0.0f, 8.5f, 0.5f};
constexpr tSpot CHEST = {1.8f, 10.0f, levelrecords::CRATE_REST};
constexpr tSpot BELL = {-1.8f, 10.0f, 1.0f};
constexpr tSpot TIMER = {0.0f, 10.0f, 0.0f};
constexpr tSpot TRIPWIRE = {0.0f, 11.2f, 1.0f};
// The stacked crate starts a little above the middle crate's top.
constexpr tSpot TOP_CRATE = {0.0f, CRATE_ROW_Y, levelrecords::CRATE_REST * 3.0f + 0.1f};
// A grunt stands with its origin half a unit above the ground.
constexpr tSpot GUARD_SPAWNS[] = {{-0.7f, 12.5f, 0.5f}, {0.7f, 12.5f, 0.5f}};
constexpr tSpot GATE = {0.0f, 14.5f, levelrecords::CRATE_REST};
constexpr tSpot DAMAGE_ZONE = {0.0f, 15.5f, 1.0f};
constexpr tSpot JUMP_ZONE = {0.0f, 17.5f, 1.0f};
constexpr tSpot DIALOG_ZONE = {-5.0f, 18.5f, 2.0f};
constexpr tSpot LEVEL_END = {-14.0f, 19.75f, 0.0f};
// The placed objects' names in the level's records (the guards' gate
// names itself in PROPS_GUARD.DDF, the chest's timer and the timer's bell
// in their scripts).
constexpr const char* PRESS_NAME = "CoinPress";
constexpr const char* KEY_NAME = "PropsKey";
constexpr const char* CHEST_NAME = "PropsChest";
constexpr const char* TIMER_NAME = "PropsTimer";
constexpr const char* BELL_NAME = "PropsBell";
constexpr const char* GATE_NAME = "PropsGate";
constexpr const char* TRIPWIRE_NAME = "Tripwire";
constexpr const char* TOP_CRATE_NAME = "CrateTop";
constexpr const char* DAMAGE_ZONE_NAME = "HotPatch";
constexpr const char* JUMP_ZONE_NAME = "JumpPad";
constexpr const char* DIALOG_ZONE_NAME = "Remark";
constexpr const char* MAGNET_COIN_NAMES[] = {"MagnetEast", "MagnetWest"};
constexpr const char* GUARD_SPAWN_NAMES[] = {"GuardSpawnWest", "GuardSpawnEast"};

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryprops
