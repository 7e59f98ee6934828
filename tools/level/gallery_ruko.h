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
// level's end zone.
//
// Limitations:
// [ ] Grix's charging and its spin cues in play: the heroes' one state machine (BOLT.SEL) raises
//     no charge, and a state machine of Grix's own outgrows the state-machine pak's place on the disc
#include <string>

class kABCHeap;
class kRecordManager;

namespace galleryruko
{
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryruko
