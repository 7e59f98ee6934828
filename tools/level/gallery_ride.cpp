// The ride gallery's objects (see gallery_ride.h).
#include "tools/level/gallery_ride.h"

#include "tools/level/levelrecords.h"

namespace galleryride
{
namespace
{
const levelrecords::tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {START.x, START.y, START.z}, {}},
    {"RideBoost", "RIDEBOOST", {BOOST.x, BOOST.y, BOOST.z}, {}},
    {"RideTime", "RIDETIME", {TIME.x, TIME.y, TIME.z}, {}},
    {"RideVeltrium", "VELTRIUM", {VELTRIUM.x, VELTRIUM.y, VELTRIUM.z}, {}},
    {"LevelEnd", "LEVELEND", {-14.0f, 19.75f, 0.0f}, {}},
    {"RideCheckpoint", "CHECKPOINT", {CHECK.x, CHECK.y, CHECK.z}, {}},
    {START_ZONE_NAME, "RIDESTART", {START_ZONE.x, START_ZONE.y, START_ZONE.z}, {}},
};
} // namespace

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    return levelrecords::addPlacedObjects(records, heap, PLACED, sizeof(PLACED) / sizeof(PLACED[0]), error);
}
} // namespace galleryride
