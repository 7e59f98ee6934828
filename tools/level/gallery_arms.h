#pragma once
// The armoury gallery (ZLEVELS/G5ARMS.TBW): the demo level's ground, walls,
// platforms, lights and goal (its geometry files are the demo level's,
// LEVELS/DEMO/; the gallery's own models are in ZARMS/, which sorts after
// every other folder on the disc so that it moves no file another act
// reads) with a
// shooting range and a throwing range running north from the hero's start,
// along x = 0. On it lies a gun a few steps ahead (ARMS_GUN.DDF: three
// shots, each an ARMS_SHOT doing ten damage), with a shooting dummy
// further north on the way (ARMS_DUMMY, a grunt the level derives that
// notices nobody, with
// thirty health in an easy campaign; a shot striking a dummy shows a white
// flash, ARMS_SPARK.DDF, any other blow a puff of dust, ARMS_DUST.DDF, and a
// dummy down to seven tenths of its health or less smokes from its head,
// ARMS_SMOKE.DDF, as long as it lives). Further north, beside the way, lie
// three throwables: a rock lying on a crate on its west side
// (ARMS_ROCK.DDF, small), a barrel on its east side (ARMS_BARREL.DDF,
// heavy) and a TNT crate lying on a crate on its east side
// (ARMS_TNT.DDF). Further out stand three more dummies: one far west in
// line with the rock, and a pair far east either side of the TNT crate's
// line (clear of the demo level's platforms). Past the way's north end,
// to the west, stands a turret facing south (ARMS_TURRET.DDF: it fires a shot doing
// five damage once a second at a player within six units). South of the
// hero's start lie two flare guns one behind the other (ARMS_FLAREGUN, the
// gun the level derives with two flares, each an ARMS_FLARE, a shot the
// level derives that is lobbed under gravity, bounces and burns out after
// its lifetime). The hero's start,
// the cameras and the act's end zone are the demo level's, and so is its
// world (levelworld.h).
//
// The way through: walk north over the gun, which Bolt takes up and draws;
// his auto-aim picks the dummy, which the HUD's reticule marks; three
// presses of the trigger fire the three shots, each striking the dummy for
// ten, and the third beats it; the empty gun falls from his hand. North to
// the rock: the action button lifts it, the attack throws it west at the
// dummy in line with it, which it strikes for ten. North to the barrel:
// lifted and thrown east, it lands on the grass. North to the TNT crate:
// thrown east, it lands between the pair of dummies, lights and two
// seconds later explodes, its blast (ARMS_BLAST.DDF: thirty damage within
// three units) beating both. North into the turret's reach, which turns to
// Bolt and fires at him; its blow slides him back out of its reach (every
// character slides some five units from a blow), and it lets him go. Back
// north-west at it: it takes him again as soon as he is within its reach
// and strikes him once a second for as long as he stays there, up to the
// north wall beside it. Then west along the wall behind it (the turret,
// like the stands, is solid: a crate's box) and south past the start,
// round the rock's stand, over the first flare gun, which Bolt takes up with its two
// flares; a step east, and a press lobs a flare east, which bounces once on
// the grass and burns out in the air. On south over the spare flare gun:
// holding a flare gun with a flare left, he takes the spare's two flares
// into his own gun; a step east and a second flare. A step further east
// lies a bomb gun (ARMS_BOMBGUN, one bomb, ARMS_BOMB): the action button
// takes it, his flare gun falling at his feet with its one flare and
// fading away; its bomb, lobbed east, flashes at the muzzle, sparks along
// its way, settles on its first bounce in a puff of dust and lies there as
// a mine, which strikes Bolt when he walks onto it. East of there stand a
// second barrel and a second rock lying on it (ARMS_STACKBARREL and
// ARMS_STACKROCK, the armoury's kinds pulled by gravity, derived by the
// level): only the top of a stack can be lifted, so the action button
// takes the rock first, the barrel clear from then on; thrown, the rock
// lands on the grass, and the action button then lifts the barrel. A jump
// press puts the barrel down before his feet (thrown down at two units a
// second, Bolt.DDF); the action button lifts it again and a jump press
// while he still reaches for it lets it go where it is. West of
// there a third rock lies on a third TNT crate (ARMS_STRIKETNT, the
// armoury's TNT that the level derives to be struck: an enemy to his
// swing, whose blast, ARMS_STRIKEBLAST, spares players): his swing sets it
// off at once, and the rock, its support gone, falls onto the grass.
// North of there stands a wooden crate that can be thrown and breaks under
// blows (ARMS_CRATE, the armoury's throwable the level derives: two clips,
// one a blow, the second breaking it; what it leaves is two coins, COIN):
// his first swing jolts it, his second breaks it, and as its clip ends it
// is gone and its two coins hang where it stood; a step on takes them.
//
// Limitations:
// [ ] geometry of its own: the gallery stands in the demo level
// [ ] small throwables in the hand: the demo actor Bolt wears has no hand
//     bone ("Bip01 R Hand"), so a small thing he lifts stays where it lay
//     until he throws it from there
#include <string>

#include "tools/level/levelrecords.h"

class kABCHeap;
class kRecordManager;

namespace galleryarms
{
struct tSpot
{
    float x, y, z;
};
// Where the placed objects stand: the gun, the dummies, the barrel and the
// TNT crate at their half height above the ground's top (a dummy's hover
// height), the rock at its own.
constexpr tSpot GUN = {0.0f, 2.5f, 0.5f};
constexpr tSpot DUMMY = {0.0f, 9.0f, 0.5f};
// The rock and the TNT crate lie on crates (standing with their origin the
// crate's half height above the ground), so that they are thrown from
// above the grass. The crates are solid: each stands far enough off the
// way along x = 0 that Bolt's body (a sphere of one unit) passes it, within
// his reach of what lies on it, and what lies on it lies a hair above its
// top, so that thrown it leaves without striking the crate first.
constexpr float ON_STAND = 0.02f;
constexpr tSpot ROCK_STAND = {-1.7f, 3.1f, levelrecords::CRATE_REST};
constexpr tSpot ROCK = {-1.7f, 3.1f, 2.0f * levelrecords::CRATE_REST + 0.25f + ON_STAND};
constexpr tSpot ROCK_DUMMY = {-8.7f, 3.1f, 0.5f};
constexpr tSpot BARREL = {1.5f, 6.0f, 0.5f};
constexpr tSpot TNT_STAND = {1.8f, 8.7f, levelrecords::CRATE_REST};
constexpr tSpot TNT = {1.8f, 8.7f, 2.0f * levelrecords::CRATE_REST + 0.5f + ON_STAND};
constexpr tSpot PAIR[] = {{9.6f, 6.5f, 0.5f}, {9.6f, 8.9f, 0.5f}};
// The turret stands with its origin its half height above the ground, far
// enough west and north that Bolt, walking north on the way, comes into its
// reach only after the TNT crate's throw, at an angle at which its shot,
// leaving a unit north of it, does not cross its own box on the way to him.
constexpr tSpot TURRET = {-4.5f, 16.5f, 0.6f};
// The flare guns lie south of the hero's start, one behind the other.
constexpr tSpot FLARE_GUNS[] = {{-4.0f, -2.0f, 0.5f}, {-2.0f, -5.5f, 0.5f}};
// The bomb gun lies a step east of where the second flare is lobbed.
constexpr tSpot BOMB_GUN = {0.3f, -8.7f, 0.5f};
// Further east a second barrel stands on the grass with a second rock lying
// on it, at its top (the barrel's half height) and the rock's half height
// above.
constexpr tSpot STACK_BARREL = {7.0f, -8.5f, 0.5f};
constexpr tSpot STACK_ROCK = {7.0f, -8.5f, 1.25f};
// The crate to be struck stands on the grass (its half height, 0.5, above
// it) far south-west, behind Bolt whenever he aims a gun (north at the
// dummy, east with the flares and the bomb), a third rock on its top.
constexpr tSpot STRIKE_TNT = {-12.0f, -12.0f, 0.5f};
constexpr tSpot STRIKE_ROCK = {-12.0f, -12.0f, 1.25f};
// The crate that breaks stands on the grass (its half height, 0.6, above
// it) far west of the hero's start, north of the crate to be struck and
// beyond its blast's reach; like it, behind Bolt whenever he aims a gun. It
// wakes only when he comes within a few units of it, so that it draws
// nothing from the random sequence before then.
constexpr tSpot CRATE = {-14.0f, -3.0f, 0.6f};
constexpr float CRATE_WAKES = 4.0f;
// The placed objects' names in the level's records.
constexpr const char* GUN_NAME = "ArmsGun";
constexpr const char* DUMMY_NAME = "ArmsDummy";
constexpr const char* ROCK_NAME = "ArmsRock";
constexpr const char* ROCK_DUMMY_NAME = "ArmsRockDummy";
constexpr const char* BARREL_NAME = "ArmsBarrel";
constexpr const char* TNT_NAME = "ArmsTNT";
constexpr const char* STAND_NAMES[] = {"ArmsRockStand", "ArmsTNTStand"};
// The stands' kind: the wooden crate, derived by the level to stand fast.
constexpr const char* STAND_ARCHETYPE = "ARMS_STAND";
constexpr const char* TURRET_NAME = "ArmsTurret";
constexpr const char* FLARE_GUN_NAMES[] = {"ArmsFlareGun", "ArmsSpareFlareGun"};
constexpr const char* BOMB_GUN_NAME = "ArmsBombGun";
constexpr const char* STACK_BARREL_NAME = "ArmsStackBarrel";
constexpr const char* STACK_ROCK_NAME = "ArmsStackRock";
constexpr const char* STRIKE_TNT_NAME = "ArmsStrikeTNT";
constexpr const char* STRIKE_ROCK_NAME = "ArmsStrikeRock";
// The dummies' kind, a grunt the level derives (gallery_arms.cpp).
constexpr const char* DUMMY_ARCHETYPE = "ARMS_DUMMY";
constexpr const char* PAIR_NAMES[] = {"ArmsPairSouth", "ArmsPairNorth"};
// The flare guns' kind and their flares', derived by the level too.
constexpr const char* FLARE_GUN_ARCHETYPE = "ARMS_FLAREGUN";
constexpr const char* FLARE_ARCHETYPE = "ARMS_FLARE";
constexpr const char* BOMB_GUN_ARCHETYPE = "ARMS_BOMBGUN";
constexpr const char* BOMB_ARCHETYPE = "ARMS_BOMB";
// The stack's barrel and rock: the armoury's, but pulled by gravity, the
// rock landing on props as well as on the ground.
constexpr const char* STACK_BARREL_ARCHETYPE = "ARMS_STACKBARREL";
constexpr const char* STACK_ROCK_ARCHETYPE = "ARMS_STACKROCK";
// The TNT crate his swing strikes, and its blast, derived by the level.
constexpr const char* STRIKE_TNT_ARCHETYPE = "ARMS_STRIKETNT";
constexpr const char* STRIKE_BLAST_ARCHETYPE = "ARMS_STRIKEBLAST";
// The crate that breaks, derived by the level, its blows until it breaks
// (its clips) and what it leaves.
constexpr const char* CRATE_NAME = "ArmsCrate";
constexpr const char* CRATE_ARCHETYPE = "ARMS_CRATE";
constexpr int CRATE_BLOWS = 2;
constexpr const char* CRATE_LEAVES = "COIN";
constexpr int CRATE_COINS = 2;

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryarms
