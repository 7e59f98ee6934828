// The foes gallery's objects (see gallery_foes.h).
#include "tools/level/gallery_foes.h"

#include <string>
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
    // Each foe is its DDF's kind as the level derives it, whose kill throws
    // out no coins (levelrecords::NO_KILL_REWARD): the gallery shows the
    // fights, not what the draws would give for them.
    std::vector<std::string> kinds;
    kinds.reserve(FOE_COUNT);
    for (const tFoe& foe : FOES)
    {
        kinds.push_back(std::string(LEVEL_KIND_PREFIX) + foe.archetype);
        if (!levelrecords::addUnrewarded(records, heap, kinds.back().c_str(), foe.archetype, error))
            return false;
        placed.push_back({foe.name, kinds.back().c_str(), {foe.x, foe.y, foe.z}, {}});
    }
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
