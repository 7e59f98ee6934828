#pragma once
// The tutorial gallery (ZLEVELS/G14TUTOR.TBW, a level file of its own): the
// demo level's ground, walls, platforms, lights and goal (its geometry files
// are the demo level's, LEVELS/DEMO/, and its world is levelworld.h's), for
// the tutorial's hero, its prompts and its enemy. The hero starts where the
// demo level's hero does, under its cameras, and the act ends in the demo
// level's end zone.
//
// Limitations:
// [ ] its content: so far only the hero's start, the cameras and the end zone
#include <string>

class kABCHeap;
class kRecordManager;

namespace gallerytutor
{
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace gallerytutor
