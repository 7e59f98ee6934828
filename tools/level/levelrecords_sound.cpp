// The levels' sound objects. The demo level's is in the south-east corner
// of the field, away from the route and out of the cameras' view; the
// animation gallery's stands by the way to its dialog corner, west of it,
// so that a hero on that way hears it pass by on his left and lose it in
// the corner. Each is a generator, a crate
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
const levelrecords::tPlaced DEMO_SOUND_OBJECTS[] = {
    {"Generator", "GENERATOR", {14.0f, -14.0f, levelrecords::CRATE_REST}, {}},
};
const levelrecords::tPlaced GALLERY_SOUND_OBJECTS[] = {
    {"Generator", "GENERATOR",
     {levelrecords::GALLERY_GENERATOR[0], levelrecords::GALLERY_GENERATOR[1], levelrecords::GALLERY_GENERATOR[2]},
     {}},
};
// How near a hero has to come to wake the generator.
constexpr float GENERATOR_REACH = 4.0f;
} // namespace

namespace
{
bool addGenerators(kRecordManager& records, kABCHeap& heap, const levelrecords::tPlaced* placed,
                   std::size_t count, std::string& error)
{
    kDerivedArchetypeRecord* record = levelrecords::addDerived(records, heap, "GENERATOR", "CRATE", error);
    if (!record)
        return false;
    kRecordSystemImp::tValueMap& items = record->getOverriddenItems();
    // The crate's items are tokens once loaded: an override must be one too.
    items.replace(kToken("idleSoundCueName"), kDDFVariant(kToken("GENERATOR")));
    items.replace(kToken("activationRadius"), kDDFVariant(GENERATOR_REACH));
    for (const char* off : {"breakable", "whackable", "whackablePlayer"})
        items.replace(kToken(off), kDDFVariant(false));
    return levelrecords::addPlacedObjects(records, heap, placed, count, error);
}
} // namespace

namespace levelrecords
{
bool addSoundObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    return addGenerators(records, heap, DEMO_SOUND_OBJECTS, sizeof(DEMO_SOUND_OBJECTS) / sizeof(DEMO_SOUND_OBJECTS[0]),
                         error);
}

bool addGallerySoundObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    return addGenerators(records, heap, GALLERY_SOUND_OBJECTS,
                         sizeof(GALLERY_SOUND_OBJECTS) / sizeof(GALLERY_SOUND_OBJECTS[0]), error);
}
} // namespace levelrecords
