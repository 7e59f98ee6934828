// The BFGRuko and PCHulvak gallery's objects (see gallery_hulvak.h).
#include "tools/level/gallery_hulvak.h"

#include <vector>

#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "tools/level/levelrecords.h"

namespace galleryhulvak
{
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    // The gun: the armoury's, derived here (a DDF file of its own would
    // delay every act's load), with more shots and a weapon name of its own.
    kDerivedArchetypeRecord* gun = levelrecords::addDerived(records, heap, "HULVAK_GUN", "ARMS_GUN", error);
    if (!gun)
        return false;
    kRecordSystemImp::tValueMap& items = gun->getOverriddenItems();
    items.replace(kToken("weaponName"), kDDFVariant(kToken(GUN_WEAPON)));
    items.replace(kToken("initialAmmoCount"), kDDFVariant(std::int32_t{GUN_AMMO}));
    std::vector<levelrecords::tPlaced> placed = {{"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}}};
    for (const tThing& thing : THINGS)
        placed.push_back({thing.name, thing.archetype, {thing.x, thing.y, thing.z}, {}});
    return levelrecords::addPlacedInDemoGround(records, heap, placed.data(), placed.size(), error);
}
} // namespace galleryhulvak
