#pragma once
// The Grix and Ruko gallery (ZLEVELS/G15RUKO.TBW, a level file of its own):
// the demo level's ground, walls, platforms, lights and goal (its geometry
// files are the demo level's, LEVELS/DEMO/, and its world is
// levelworld.h's), for Grix and Ruko. Its act (LEVELS.XML) names the two
// characters for its one player, each a hero class of its own
// (ZHEROES/Grix.DDF, Ruko.DDF: Bolt's body with the class's type and its
// own health): Grix plays first and Ruko waits; the swap button (-) brings
// in the one waiting, 1.5 behind and 3 above the one he replaces, who waits
// in turn with his health as he left. The hero starts where the demo
// level's hero does, under its cameras, and the act ends in the demo
// level's end zone. Both heroes play their own state machine
// (HEROES/GRIX.SEL on Bolt's): the up-attack button charges them (Grix's
// spin heard from his record's cues), a full charge let go leaps and slams
// down with a shockwave (SLAMDUST, OBJECTS/SLAMDUST.DDF), and a second jump
// from a jump's top lands them hard, with falling damage. West of the start
// lies a jump pad (the props gallery's, PROPS_JUMPZONE.DDF), which throws
// them as high as their jump, their camera keeping their height meanwhile.
#include <string>

class kABCHeap;
class kRecordManager;

namespace galleryruko
{
struct tSpot
{
    float x, y, z;
};
// The jump pad, west of the start, its box's middle a unit up.
constexpr tSpot JUMP_PAD = {-4.0f, 0.0f, 1.0f};
constexpr const char* JUMP_PAD_NAME = "JumpPad";

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryruko
