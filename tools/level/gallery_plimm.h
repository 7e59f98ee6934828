#pragma once
// The pickups gallery (ZLEVELS/G16PLIMM.TBW): the demo level's ground,
// walls, platforms, lights and goal (its geometry files are the demo
// level's, LEVELS/DEMO/, and its world is levelworld.h's), for two of the
// story's heroes and the pickups a hero takes. Its act (LEVELS.XML) names
// two characters for its one player, Plimm and Kestrum (ZHEROES/Plimm.DDF
// and Kestrum.DDF: Bolt's body with the class's type and its own health):
// Plimm plays first and Kestrum waits; the swap button (-) brings in the
// one waiting.
//
// North of the hero's start, along the field's middle (x = 0), lie in the
// way's order (PICKUPS below): the props gallery's hot patch
// (PROPS_DAMAGEZONE.DDF: one blow of 5), so that a hero has room for
// health; then pickups the level derives from a lump of Veltrium
// (VELTRIUM.DDF), each changing its kind ("pickupMessage"), its value
// ("messageValue") and its name ("messageString"): health (4 points,
// times the difficulty's health multiplier), invincibility (three
// seconds) and mega damage (four seconds: Bolt's swing, BOLT.ADF, deals
// twice its damage while it lasts); then a grunt with more health than the
// grunt's own (GRUNT_HEALTH), to be struck under mega damage, whose kill
// throws out no coins (levelrecords::NO_KILL_REWARD), whatever the draws;
// past it a money bag (one coin in the bank, the bank's only one, whatever
// its value) and a skin (its
// name, for the campaign); and to the east a second health pickup, which a
// hero at full health leaves lying.
// Derived here rather than in DDF files of their own, every other act's
// load stays as it was.
//
// Limitations:
// [ ] geometry of its own: the gallery stands in the demo level
// [ ] falling damage and the slam shockwave: no hero state machine on the disc asks for them
// [ ] pickup models of their own: every pickup wears the coin's model
#include <string>

class kABCHeap;
class kRecordManager;

namespace galleryplimm
{
struct tPickup
{
    const char* name;      // its name in the level's records
    const char* archetype; // the level's derived archetype, or a DDF
    const char* kind;      // "pickupMessage" (null: the DDF's own object)
    float value;           // "messageValue"
    const char* tag;       // "messageString"
    float x, y, z;         // a coin's hover height; the hot patch's box stands a unit high
};
constexpr float HEALTH_VALUE = 4.0f;
constexpr float INVINCIBLE_SECONDS = 3.0f;
constexpr float MEGA_DAMAGE_SECONDS = 4.0f;
constexpr float MONEY_BAG_VALUE = 5.0f; // not used by the hero: a bag counts one
constexpr const char* INVINCIBILITY_NAME = "Shield";
constexpr const char* SKIN_NAME = "PlimmGold";
constexpr tPickup PICKUPS[] = {
    {"HotPatch", "PROPS_DAMAGEZONE", nullptr, 0.0f, nullptr, 0.0f, 3.0f, 1.0f},
    {"Health", "PLIMM_HEALTH", "Health", HEALTH_VALUE, "", 0.0f, 5.0f, 0.5f},
    {"Shield", "PLIMM_SHIELD", "Invincibility", INVINCIBLE_SECONDS, INVINCIBILITY_NAME, 0.0f, 7.0f, 0.5f},
    {"Mega", "PLIMM_MEGA", "MegaDamage", MEGA_DAMAGE_SECONDS, "", 0.0f, 9.0f, 0.5f},
    {"MoneyBag", "PLIMM_BAG", "MoneyBag", MONEY_BAG_VALUE, "", 0.0f, 14.5f, 0.5f},
    {"Skin", "PLIMM_SKIN", "Skin", 1.0f, SKIN_NAME, 0.0f, 16.5f, 0.5f},
    {"HealthSpare", "PLIMM_HEALTH", nullptr, 0.0f, nullptr, 4.0f, 15.0f, 0.5f},
};
// The grunt, at an avatar's hover height (0.5), north of the mega damage.
constexpr const char* GRUNT_NAME = "Grunt";
constexpr const char* GRUNT_ARCHETYPE = "PLIMM_GRUNT";
constexpr float GRUNT_HEALTH = 80.0f; // "maxHealth"
constexpr float GRUNT_X = 0.0f, GRUNT_Y = 12.0f, GRUNT_Z = 0.5f;

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryplimm
