#pragma once
// The props gallery (LEVELS/G6PROPS.TBW): the demo level's ground, walls,
// platforms, lights and goal (its geometry files are the demo level's,
// LEVELS/DEMO/, and its world is levelworld.h's), for props that break, pickups, spawners, timers and zones.
// The hero starts where the demo level's hero does, under its cameras, and
// the act ends in the demo level's end zone.
//
// Limitations:
// [ ] its content: so far only the hero's start, the cameras and the end zone
#include <string>

class kABCHeap;
class kRecordManager;

namespace galleryprops
{
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryprops
