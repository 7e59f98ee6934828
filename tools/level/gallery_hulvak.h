#pragma once
// The BFGRuko and PCHulvak gallery (ZLEVELS/G17HULVK.TBW, a level file of its own): the
// demo level's ground, walls, platforms, lights and goal (its geometry files
// are the demo level's, LEVELS/DEMO/, and its world is levelworld.h's), for
// BFGRuko and PCHulvak, swapped in turn. Its act (LEVELS.XML) names the two characters for its one
// player, each a hero class of its own (ZHEROES/). The hero starts where the
// demo level's hero does, under its cameras, and the act ends in the demo
// level's end zone.
//
// Limitations:
// [ ] its content: so far only the hero's start, the cameras and the end zone
#include <string>

class kABCHeap;
class kRecordManager;

namespace galleryhulvak
{
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryhulvak
