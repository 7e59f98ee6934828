// The camera gallery's objects (see gallery_cams.h).
#include "tools/level/gallery_cams.h"

#include "tools/level/levelrecords.h"

namespace gallerycams
{
namespace
{
const levelrecords::tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
    {FIXED_NAME, "CAMS_FIXED", {FIXED_AT.x, FIXED_AT.y, FIXED_AT.z}, {}},
    {RAIL_NAME, "CAMS_RAIL", {RAIL_AT.x, RAIL_AT.y, RAIL_AT.z}, {}},
    {"LevelEnd", "LEVELEND", {-14.0f, 19.75f, 0.0f}, {}},
};
} // namespace

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    return levelrecords::addPlacedObjects(records, heap, PLACED, sizeof(PLACED) / sizeof(PLACED[0]), error);
}
} // namespace gallerycams
