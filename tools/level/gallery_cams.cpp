// The camera gallery's objects (see gallery_cams.h).
#include "tools/level/gallery_cams.h"

#include <limits>

#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "tools/level/levelrecords.h"

namespace gallerycams
{
namespace
{
// The drop's kill zone, the props gallery's damage zone made a drop: it
// kills whoever it takes in at once, by "Falling", the damage type that
// makes Bolt's death a fall his falling-death camera watches (Bolt.DDF).
constexpr const char* PIT_ARCHETYPE = "CamsPitZone";

const levelrecords::tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
    {FIXED_NAME, "CAMS_FIXED", {FIXED_AT.x, FIXED_AT.y, FIXED_AT.z}, {}},
    {RAIL_NAME, "CAMS_RAIL", {RAIL_AT.x, RAIL_AT.y, RAIL_AT.z}, {}},
    {PIT_NAME, PIT_ARCHETYPE, {PIT_AT.x, PIT_AT.y, PIT_AT.z}, {}},
    {PLAIN_NAME, "CAMS_PLAIN", {PLAIN_AT.x, PLAIN_AT.y, PLAIN_AT.z}, {}},
    // Two zones whose records are wrong, as data may be: a rail zone without
    // its rail, and an endless draw distance. Neither is made; each says
    // why in the log.
    {NO_RAIL_NAME, "CAMS_NORAIL", {14.0f, -14.0f, 1.5f}, {}},
    {ENDLESS_NAME, "CAMS_FIXED", {-14.0f, -14.0f, 1.5f}, {{"drawDistance", std::numeric_limits<float>::infinity()}}},
    {"LevelEnd", "LEVELEND", {-14.0f, 19.75f, 0.0f}, {}},
};
} // namespace

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    kDerivedArchetypeRecord* pit = levelrecords::addDerived(records, heap, PIT_ARCHETYPE, "PROPS_DAMAGEZONE", error);
    if (!pit)
        return false;
    kRecordSystemImp::tValueMap& items = pit->getOverriddenItems();
    items.replace(kToken("bounds"), kDDFVariant(kVectorF3(PIT_HALF.x, PIT_HALF.y, PIT_HALF.z)));
    items.replace(kToken("instantKill"), kDDFVariant(true));
    items.replace(kToken("damageMask"), kDDFVariant(levelrecords::tokens({"Falling"})));
    return levelrecords::addPlacedObjects(records, heap, PLACED, sizeof(PLACED) / sizeof(PLACED[0]), error);
}
} // namespace gallerycams
