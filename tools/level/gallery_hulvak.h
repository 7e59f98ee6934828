#pragma once
// The BFGRuko and PCHulvak gallery (ZLEVELS/G17HULVK.TBW, a level file of its own): the
// demo level's ground, walls, platforms, lights and goal (its geometry files
// are the demo level's, LEVELS/DEMO/, and its world is levelworld.h's), for
// BFGRuko and PCHulvak, swapped in turn. Its act (LEVELS.XML) names the two characters for its one
// player, each a hero class of its own (ZHEROES/BFGRuko.DDF and
// PCHulvak.DDF: Bolt's body with his class, his health and his idles on
// HEROES/HULVAK.SEL; BFGRuko's melee weapon is the armoury gun's model,
// PCHulvak's swings leave a trace). The hero starts where the demo level's hero does,
// under its cameras, and the act ends in the demo level's end zone.
// North of the start lie two lumps of Veltrium (VELTRIUM.DDF, ten power
// points each: two raise a hero to the top power level) and, beyond them,
// the props gallery's hot patch (PROPS_DAMAGEZONE.DDF: one blow of 5, which
// costs a hero without cheats three power points). East of the start lies
// a gun (HULVAK_GUN, the armoury's gun the level derives with twelve shots
// and a weapon name of its own, "HulvakGun"), for the heroes' automatic
// fire, strafing and swings with a gun in hand. The session plays it with
// the cheat screen's hero cheats on.
//
// Limitations:
// [ ] geometry of its own: the gallery stands in the demo level
#include <string>

class kABCHeap;
class kRecordManager;

namespace galleryhulvak
{
struct tThing
{
    const char* name;      // its name in the level's records
    const char* archetype; // its DDF
    float x, y, z;
};
// The lumps at a coin's hover height; the hot patch's box stands a unit
// high on the ground.
constexpr tThing THINGS[] = {
    {"LumpFirst", "VELTRIUM", 0.0f, 3.0f, 0.5f},
    {"LumpSecond", "VELTRIUM", 0.0f, 5.0f, 0.5f},
    {"HotPatch", "PROPS_DAMAGEZONE", 0.0f, 8.0f, 1.0f},
    {"HulvakGun", "HULVAK_GUN", 3.0f, 2.0f, 0.5f},
};
constexpr const char* GUN_NAME = "HulvakGun";
constexpr const char* GUN_WEAPON = "HulvakGun";
// The armoury gun's half second between shots (ARMS_GUN.DDF) and the shots
// this one holds.
constexpr float GUN_COOL_DOWN = 0.5f;
constexpr int GUN_AMMO = 12;

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryhulvak
