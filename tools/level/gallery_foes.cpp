// The foes gallery's objects (see gallery_foes.h).
#include "tools/level/gallery_foes.h"

#include <vector>

#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "tools/level/levelrecords.h"

namespace galleryfoes
{
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    std::vector<levelrecords::tPlaced> placed = {
        {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
        {"StartCamera", "CAMZONE", {0.0f, -6.0f, 1.5f}, {}},
        {"FieldCamera", "CAMRAIL", {0.0f, 0.0f, 1.5f}, {}},
        {"LevelEnd", "LEVELEND", {-14.0f, 19.75f, 0.0f}, {}},
    };
    for (const tFoe& foe : FOES)
        placed.push_back({foe.name, foe.archetype, {foe.x, foe.y, foe.z}, {}});
    // The cloak: a lump of Veltrium whose pickup hides its taker instead.
    // Derived here rather than in a DDF file of its own, every other act's
    // load stays as it was.
    kDerivedArchetypeRecord* cloak = levelrecords::addDerived(records, heap, CLOAK_ARCHETYPE, "VELTRIUM", error);
    if (!cloak)
        return false;
    kRecordSystemImp::tValueMap& items = cloak->getOverriddenItems();
    items.replace(kToken("pickupMessage"), kDDFVariant(kToken("Invisibility")));
    items.replace(kToken("messageValue"), kDDFVariant(CLOAK_SECONDS));
    for (const tLump& lump : LUMPS)
        placed.push_back({lump.name, lump.archetype, {lump.x, lump.y, lump.z}, {}});
    return levelrecords::addPlacedObjects(records, heap, placed.data(), placed.size(), error);
}
} // namespace galleryfoes
