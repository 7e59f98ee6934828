#pragma once
// The demo level's game objects, as records for its record manager: the
// hero start, two crates, a coin, the enemy and a checkpoint, and the derived
// archetype the enemy is made from. Their archetypes are the DDF files of
// data/main/GAMEDATA/DDF.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

class kABCHeap;
class kRecordManager;

namespace levelrecords
{
// Adds every placed object and derived archetype to records; false (with
// the reason) when a record cannot be made.
bool addDemoObjects(kRecordManager& records, kABCHeap& heap, std::string& error);

// Places one object: its name, archetype, position, record id and the
// values it overrides; false (with the reason) when the record cannot be
// made. Other levels place their objects with it too.
using tValues = std::initializer_list<std::pair<const char*, float>>;
bool addPlacedObject(kRecordManager& records, kABCHeap& heap, const char* name, const char* archetype,
                     const float (&position)[3], std::int32_t id, const tValues& values, std::string& error);
} // namespace levelrecords
