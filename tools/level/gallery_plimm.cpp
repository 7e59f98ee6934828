// The pickups gallery's objects (see gallery_plimm.h).
#include "tools/level/gallery_plimm.h"

#include <vector>

#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "tools/level/levelrecords.h"

namespace galleryplimm
{
// Derives the pickups' and the grunt's archetypes into the level's records, gathering one
// placement for each object on the way, then hands all the placements over in a single call. A
// failed derivation returns false before anything is placed, but archetypes already derived are
// not removed here.
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    std::vector<levelrecords::tPlaced> placed = {
        {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
    };
    for (const tPickup& pickup : PICKUPS)
    {
        // Two rows have a null kind: HotPatch names an archetype with a DDF of its own, and
        // HealthSpare shares the PLIMM_HEALTH that the Health row derives, so that archetype is
        // derived only once.
        if (pickup.kind)
        {
            kDerivedArchetypeRecord* kind =
                levelrecords::addDerived(records, heap, pickup.archetype, "VELTRIUM", error);
            if (!kind)
                return false;
            kRecordSystemImp::tValueMap& items = kind->getOverriddenItems();
            items.replace(kToken("pickupMessage"), kDDFVariant(kToken(pickup.kind)));
            items.replace(kToken("messageValue"), kDDFVariant(pickup.value));
            items.replace(kToken("messageString"), kDDFVariant(kToken(pickup.tag)));
        }
        placed.push_back({pickup.name, pickup.archetype, {pickup.x, pickup.y, pickup.z}, {}});
    }
    kDerivedArchetypeRecord* grunt = levelrecords::addUnrewarded(records, heap, GRUNT_ARCHETYPE, "GRUNT", error);
    if (!grunt)
        return false;
    grunt->getOverriddenItems().replace(kToken("maxHealth"), kDDFVariant(GRUNT_HEALTH));
    placed.push_back({GRUNT_NAME, GRUNT_ARCHETYPE, {GRUNT_X, GRUNT_Y, GRUNT_Z}, {}});
    return levelrecords::addPlacedInDemoGround(records, heap, placed.data(), placed.size(), error);
}
} // namespace galleryplimm
