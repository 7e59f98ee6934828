#pragma once
// The story gallery (ZLEVELS/G13STORY.TBW): the demo level's ground, walls,
// platforms, lights and goal (its geometry files are the demo level's,
// LEVELS/DEMO/, and its world is levelworld.h's), for the story's heroes,
// swapped in turn. The hero starts where the demo level's hero does, under
// its cameras, and the act ends in the demo level's end zone.
//
// Limitations:
// [ ] its content: so far only the hero's start, the cameras and the end zone
#include <string>

class kABCHeap;
class kRecordManager;

namespace gallerystory
{
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace gallerystory
