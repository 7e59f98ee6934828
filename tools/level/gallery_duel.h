#pragma once
// The duel gallery (LEVELS/G11DUEL.TBW): the demo level's ground, walls,
// platforms, lights and goal (its geometry files are the demo level's,
// LEVELS/DEMO/, and its world is levelworld.h's), for a tug-of-war duel and objects with scripts.
// The hero starts where the demo level's hero does, under its cameras, and
// the act ends in the demo level's end zone.
//
// Limitations:
// [ ] its content: so far only the hero's start, the cameras and the end zone
#include <string>

class kABCHeap;
class kRecordManager;

namespace galleryduel
{
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryduel
