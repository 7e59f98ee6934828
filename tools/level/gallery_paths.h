#pragma once
// The paths gallery (ZLEVELS/G9PATHS.TBW): the demo level's ground, walls,
// platforms, lights and goal (its geometry files are the demo level's,
// LEVELS/DEMO/, and its world is levelworld.h's). The platforms stand in
// the air, 4 by 4 units and half a unit thick: the low one's top 1.5 up,
// centred at (6, 4); the high one's top 3.0 up, centred at (10, -3). They
// are solid from every side: the hero starts south of the low one, facing
// it, and the way runs into its side, where he is stopped, jumps up onto it
// and falls onto its top in his fall clip, steps down off its south edge,
// runs east under the high one and jumps there, where its underside (2.5
// up) stops his rise and he comes back down under it.
// The camera zone round the start watches from behind it, looking north at
// the low platform; the demo level's rail camera covers the rest, and the
// act ends in the demo level's end zone.
//
// Limitations:
// [ ] moving platforms, paths with people walking them, a ledge to grab, a
//     power-up and the other hero classes: the act so far shows the
//     platforms' solid sides and undersides and the hero's fall
#include <string>

class kABCHeap;
class kRecordManager;

namespace gallerypaths
{
struct tSpot
{
    float x, y, z;
};
// The hero's start (on the ground: he stands at his hover height, 0.5,
// above it), 4.5 units south of the low platform's south edge (y = 2).
constexpr tSpot START = {6.0f, -2.5f, 0.0f};
// The camera zone round the start, by which a trace knows the act.
constexpr const char* CAMERA_NAME = "PathsStartCamera";

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace gallerypaths
