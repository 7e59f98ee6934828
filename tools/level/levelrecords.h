#pragma once
// The demo level's game objects, as records for its record manager: the
// hero start, two crates, a coin, the enemy and a checkpoint, and the derived
// archetype the enemy is made from. Their archetypes are the DDF files of
// data/main/GAMEDATA/DDF.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kABCHeap;
class kDerivedArchetypeRecord;
class kRecordManager;

namespace levelrecords
{
// Item values are all numbers here; tables are plain data, so nothing is
// made before the engine's heaps exist.
using tValues = std::initializer_list<std::pair<const char*, float>>;

// A placed object: its name, archetype, position and own item values.
struct tPlaced
{
    const char* name;
    const char* archetype;
    float position[3];
    tValues values;
};

// Adds count placed objects to records, numbered from its first free ID;
// false (with the reason) when a record cannot be made.
bool addPlacedObjects(kRecordManager& records, kABCHeap& heap, const tPlaced* placed, std::size_t count,
                      std::string& error);

// Adds the placed objects, then a start camera, a field camera and the
// demo level's end zone, which a gallery standing in the demo level's
// ground places after its own objects.
bool addPlacedInDemoGround(kRecordManager& records, kABCHeap& heap, const tPlaced* placed, std::size_t count,
                           std::string& error);
template <std::size_t N>
bool addPlacedInDemoGround(kRecordManager& records, kABCHeap& heap, const tPlaced (&placed)[N], std::string& error)
{
    return addPlacedInDemoGround(records, heap, placed, N, error);
}

// Adds an archetype derived in the level from a DDF record, without
// overridden items yet (the caller fills them in); null (with the reason)
// when it cannot be made or its name is taken.
// Lists as record items hold them: names as tokens, and any values.
inline ktArray<kToken> tokens(std::initializer_list<const char*> names)
{
    ktArray<kToken> out;
    for (const char* n : names)
        out.add(kToken(n));
    return out;
}
template <class T> ktArray<T> listOf(std::initializer_list<T> values)
{
    ktArray<T> out;
    for (const T& v : values)
        out.add(v);
    return out;
}

kDerivedArchetypeRecord* addDerived(kRecordManager& records, kABCHeap& heap, const char* archetype, const char* ddf,
                                    std::string& error);

// A kill's coins are the enemy's "difficultyRating" plus a draw of -3 to 2
// and a combo's coins (one for a lone stunned kill): at this rating a kill
// throws out nothing, whatever the draw, so that a recorded session's coins
// and the frames they take do not hang on the play's random sequence.
constexpr float NO_KILL_REWARD = -3.0f;

// Adds an enemy's archetype derived from ddf whose kills throw out no coins
// (NO_KILL_REWARD); the caller may override more. Null (with the reason)
// as for addDerived.
kDerivedArchetypeRecord* addUnrewarded(kRecordManager& records, kABCHeap& heap, const char* archetype,
                                       const char* ddf, std::string& error);

// A crate's origin is the centre of its collision box (CRATE.DDF's extents
// are the box's half sizes, and a prop's box stands at its origin) and of
// its mesh: a crate standing on the ground has its origin this far above it.
constexpr float CRATE_REST = 0.6f;

// Adds the derived archetype and the placed objects, with the cameras and
// end zone of a gallery standing in the demo level's ground
// (addPlacedInDemoGround), to records: the texture gallery's objects; false
// (with the reason) when a record cannot be made.
bool addDemoObjects(kRecordManager& records, kABCHeap& heap, std::string& error);

// The dialog zone in the field's north-west corner and the bell it rings
// (levelrecords_dialog.cpp); where the bell stands, which the dialog
// session's sound checks read too: 3 units east of the zone's middle.
constexpr float GALLERY_BELL[3] = {-14.5f, 13.5f, 1.0f};
bool addDialogObjects(kRecordManager& records, kABCHeap& heap, std::string& error);

// Adds the demo level's sound objects (levelrecords_sound.cpp) and their
// archetype; false (with the reason) when a record cannot be made.
bool addSoundObjects(kRecordManager& records, kABCHeap& heap, std::string& error);

// The animation gallery's generator, by the way to its dialog corner
// (levelrecords_sound.cpp): where it stands, which its session's sound
// checks read too.
constexpr float GALLERY_GENERATOR[3] = {-13.5f, 5.0f, CRATE_REST};
bool addGallerySoundObjects(kRecordManager& records, kABCHeap& heap, std::string& error);

// The demo level's objects: the derived archetype and placed objects of
// addDemoObjects with the level's own cameras, its end zone and the sound
// objects.
bool addDemoLevelObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
// The battle arena's objects (ZLEVELS/ARENA.TBW): the demo level's without
// its enemy, with camera rows of its own in place of the demo level's.
bool addArenaObjects(kRecordManager& records, kABCHeap& heap, std::string& error);

// Places one object: its name, archetype, position, record id and the
// values it overrides; false (with the reason) when the record cannot be
// made. Other levels place their objects with it too.
using tValues = std::initializer_list<std::pair<const char*, float>>;
bool addPlacedObject(kRecordManager& records, kABCHeap& heap, const char* name, const char* archetype,
                     const float (&position)[3], std::int32_t id, const tValues& values, std::string& error);
} // namespace levelrecords
