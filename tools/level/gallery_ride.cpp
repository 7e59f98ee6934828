// The ride gallery's objects (see gallery_ride.h).
#include "tools/level/gallery_ride.h"

#include <vector>

#include "tools/level/levelrecords.h"
#include "tools/level/levelworld.h"

namespace galleryride
{
namespace
{
// Builds the ride's world and places its objects, in two separate steps. buildWorld takes the demo
// level's world and surrounds its ground with further slabs, while addObjects passes this table of
// start, pickups, checkpoint and camera zones to the level's records.
const levelrecords::tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {START.x, START.y, START.z}, {}},
    {"RideBoost", "RIDEBOOST", {BOOST.x, BOOST.y, BOOST.z}, {}},
    {"RideTime", "RIDETIME", {TIME.x, TIME.y, TIME.z}, {}},
    {"RideVeltrium", "VELTRIUM", {VELTRIUM.x, VELTRIUM.y, VELTRIUM.z}, {}},
    {"LevelEnd", "LEVELEND", {-14.0f, 19.75f, 0.0f}, {}},
    {"RideCheckpoint", "CHECKPOINT", {CHECK.x, CHECK.y, CHECK.z}, {}},
    {START_ZONE_NAME, "RIDESTART", {START_ZONE.x, START_ZONE.y, START_ZONE.z}, {}},
    {WALL_ZONE_NAME, "RIDEWALL", {WALL_ZONE.x, WALL_ZONE.y, WALL_ZONE.z}, {}},
    {CLIMB_ZONE_NAME, "RIDECLIMB", {CLIMB_ZONE.x, CLIMB_ZONE.y, CLIMB_ZONE.z}, {}},
};
} // namespace

bool buildWorld(kWorld& world, std::string& error)
{
    levelworld::tComponents components;
    // The order matters: the components are looked up in the world that the first call has just
    // filled, and a failure of either stops here.
    if (!levelworld::buildWorld(world, error) || !levelworld::findComponents(world, components, error))
        return false;
    // The demo level's ground slab (40 units square, its top at z = 0) laid
    // again on every side, seen only: nothing reaches past the walls.
    std::vector<kTransform> at;
    // Four rings make a 9 by 9 grid; leaving out the centre, where the demo level's own slab lies,
    // gives 80 slabs reaching 180 units from the middle.
    for (int i = -OUTER_RINGS; i <= OUTER_RINGS; ++i)
        for (int j = -OUTER_RINGS; j <= OUTER_RINGS; ++j)
            if (i != 0 || j != 0)
                at.emplace_back(
                    kVectorF3(40.0f * static_cast<float>(i), 40.0f * static_cast<float>(j), -0.5f), 1.0f,
                    kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
    // The half sizes of 20 match the 40 unit spacing, so neighbouring slabs meet edge to edge.
    const levelworld::tPieceShape ground = {"GROUND.NIF", 20.0f, 20.0f, 0.5f, nullptr};
    return levelworld::placePiece(components, levelworld::discPathOf(levelworld::DISC_FOLDER, ground.file),
                                  ground, at.data(), static_cast<int>(at.size()), error);
}

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    return levelrecords::addPlacedObjects(records, heap, PLACED, sizeof(PLACED) / sizeof(PLACED[0]), error);
}
} // namespace galleryride
