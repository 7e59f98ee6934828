#pragma once
// The story gallery (ZLEVELS/G13STORY.TBW): the demo level's ground, walls,
// platforms, lights and goal (its geometry files are the demo level's,
// LEVELS/DEMO/, and its world is levelworld.h's), for the story's heroes.
// Its act (LEVELS.XML) names two characters for its one player, the most
// an act may name, each a hero class of its own (ZHEROES/Ogre.DDF and
// Vorlan.DDF: Bolt's body with the class's type and its own health): the
// ogre plays first and Vorlan waits; the swap button (-) brings in the one
// waiting, 1.5 behind and 3 above the one he replaces, who waits in turn
// with his health as he left. A grunt stands a few steps north of the
// hero's start, so that a hero hurt by its blows can be swapped out and
// back. South-west of the start, off every earlier way, lies a barrel
// (the armoury's ARMS_BARREL, heavy), which the ogre lifts before him, at
// his chest:
// on the hero base alone he may lift a heavy thing whenever he may lift
// any. The hero starts where the demo
// level's hero does, under its cameras, and the act ends in the demo
// level's end zone.
//
// Limitations:
// [ ] geometry of its own: the gallery stands in the demo level
// [ ] the other story heroes (Ruko, BFGRuko, Plimm, Kestrum, PCHulvak, Grix): an act names two characters at most
#include <string>

class kABCHeap;
class kRecordManager;

namespace gallerystory
{
struct tSpot
{
    float x, y, z;
};
// The grunt, at the hover height (0.5) of an avatar above the ground.
constexpr tSpot GRUNT = {0.0f, 5.0f, 0.5f};
constexpr const char* GRUNT_NAME = "Grunt";
// The barrel, its half height (0.5) above the ground.
constexpr tSpot BARREL = {-6.0f, -5.0f, 0.5f};
constexpr const char* BARREL_NAME = "StoryBarrel";

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace gallerystory
