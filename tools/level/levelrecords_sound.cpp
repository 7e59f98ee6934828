// The demo level's sound objects, in the south-east corner of the field,
// away from the route and out of the cameras' view: a generator, a crate
// made to stand fast (no blow breaks it or throws it about) that whines
// (its idle sound, the level bank's looping "GENERATOR" cue) while it is
// active. It wakes only for a hero within a few steps of it: every cue
// played draws on the game's random numbers (its tracks' volume, pitch and
// start variations), so a machine heard from everywhere would change what
// those numbers decide (a reward's throw, an enemy's turns) in every play of
// the level.
#include "tools/level/levelrecords.h"

#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"

namespace
{
const levelrecords::tPlaced SOUND_OBJECTS[] = {
    {"Generator", "GENERATOR", {14.0f, -14.0f, 0.0f}, {}},
};
// How near a hero has to come to wake the generator.
constexpr float GENERATOR_REACH = 4.0f;
} // namespace

namespace levelrecords
{
bool addSoundObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    kDerivedArchetypeRecord* record = addDerived(records, heap, "GENERATOR", "CRATE", error);
    if (!record)
        return false;
    kRecordSystemImp::tValueMap& items = record->getOverriddenItems();
    // The crate's items are tokens once loaded: an override must be one too.
    items.replace(kToken("idleSoundCueName"), kDDFVariant(kToken("GENERATOR")));
    items.replace(kToken("activationRadius"), kDDFVariant(GENERATOR_REACH));
    for (const char* off : {"breakable", "whackable", "whackablePlayer"})
        items.replace(kToken(off), kDDFVariant(false));
    return addPlacedObjects(records, heap, SOUND_OBJECTS, sizeof(SOUND_OBJECTS) / sizeof(SOUND_OBJECTS[0]),
                            error);
}
} // namespace levelrecords
