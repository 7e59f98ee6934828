#pragma once
// The demo level's game objects, as records for its record manager: the
// hero start, two crates, a coin, the enemy and a checkpoint, and the derived
// archetype the enemy is made from. Their archetypes are the DDF files of
// data/main/GAMEDATA/DDF.
#include <string>

class kABCHeap;
class kRecordManager;

namespace levelrecords
{
// Adds every placed object and derived archetype to records; false (with
// the reason) when a record cannot be made.
bool addDemoObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace levelrecords
