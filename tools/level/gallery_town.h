#pragma once
// The town gallery (LEVELS/G4TOWN.TBW): the demo level's ground, walls,
// platforms, lights and goal (its geometry files are the demo level's,
// LEVELS/DEMO/) with a little town street running north from the hero's
// start: an info sign just left of the start (INFOSIGN.DDF: a flag whose
// text, two dialog lines of CharacterDialog.xml, a hero reads with the
// action button), three gold coins in a row up the street, and at its end
// a vending machine (VENDOR.DDF: a solid crate whose one good, an idol,
// floats above it; it costs two coins). Low beside the street the lantern
// (LANTERN.DDF), an effect whose star goes round its circle for ever. The
// hero's start and the act's end zone are the demo level's, and so is its
// world (levelworld.h); its cameras stand where the demo ground's galleries'
// do, but look down the street past Bolt (TOWNZONE.DDF, TOWNRAIL.DDF), so
// that he stands in the upper half of the view, clear of the HUD's texts
// across its middle. At the street's south end, across the street from
// the machine and on the lantern stands the town's world UI, a file of its own
// (worldui_town.h).
// Past the machine stands a sparring target (TARGET.DDF: a crate that
// stands three blows), whose script shows what it has left on the HUD's
// boss bar, and behind it a lump of Veltrium (VELTRIUM.DDF: ten power
// points, a power level). Beyond the Veltrium, across the street, the
// town's checkpoint (CHECKPOINT.DDF): the act keeps the hero's power and
// banks his coins there. Beyond it, up the street, stands the town's guard
// (GUARD_ARCHETYPE, a grunt the level derives with a state machine of its
// own, OBJECTS/TOWNGUARD.SEL): it never strikes and parries every blow.
//
// The way through: read the sign at the start, walk north over the coins
// into the machine's reach, where the price shows beside the coins, and buy
// the idol, which flies to the hero and goes into the game's collection;
// then on north to the target, break it with three blows and walk on over
// the Veltrium and across the checkpoint; then up to the guard and swing at
// it: each swing parried, Bolt reels and grumbles his line.
//
// Limitations:
// [ ] geometry of its own: the gallery stands in the demo level
#include <string>

#include "tools/level/levelrecords.h"

class kABCHeap;
class kRecordManager;

namespace gallerytown
{
struct tSpot
{
    float x, y, z;
};
// Where the placed objects stand (a coin and the idol at their hover
// height above the ground's top).
constexpr tSpot SIGN = {-1.0f, 1.0f, 0.0f};
constexpr tSpot COINS[] = {{0.0f, 3.0f, 0.5f}, {0.0f, 4.5f, 0.5f}, {0.0f, 6.0f, 0.5f}};
// The machine wears the crate's model, so it too stands with its origin the
// crate's half height above the ground.
constexpr tSpot MACHINE = {1.6f, 8.5f, levelrecords::CRATE_REST};
// The lantern stands low west of the street by the Veltrium, so that its
// star, and the world UI's label riding it, go round low in the view while
// Bolt walks up the street, clear of the HUD's bars, boss bar and coin and
// price counters along the top and inside the picture's edges (high east
// of the street its label stood among the counters' pictures and ran off
// the view's right edge); the star passes beside him, harmless
// (LANTERN.DDF deals no damage).
constexpr tSpot LANTERN = {-2.5f, 13.5f, 0.3f};
// The target is a crate standing on the ground.
constexpr tSpot TARGET = {0.0f, 10.6f, levelrecords::CRATE_REST};
constexpr tSpot VELTRIUM = {0.0f, 12.4f, 0.5f};
constexpr tSpot CHECKPOINT = {0.0f, 14.5f, 0.0f};
// A grunt stands at its hover height above the ground's top.
constexpr tSpot GUARD = {0.0f, 18.0f, 0.5f};
// The placed objects' names in the level's records.
constexpr const char* SIGN_NAME = "InfoSign";
constexpr const char* MACHINE_NAME = "Vendor";
constexpr const char* TARGET_NAME = "SparringTarget";
constexpr const char* VELTRIUM_NAME = "Veltrium";
constexpr const char* CHECKPOINT_NAME = "TownCheckpoint";
constexpr const char* GUARD_NAME = "TownGuard";
constexpr const char* GUARD_ARCHETYPE = "TOWN_GUARD";
// The guard's health (before the campaign's multiplier): more than any
// walk's swings take from it.
constexpr float GUARD_HEALTH = 1000.0f;
constexpr const char* COIN_NAMES[] = {"CoinNear", "CoinMiddle", "CoinFar"};

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace gallerytown
