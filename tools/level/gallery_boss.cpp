// The bosses gallery's objects (see gallery_boss.h).
#include "tools/level/gallery_boss.h"

#include "tools/level/levelrecords.h"

namespace galleryboss
{
namespace
{
// The lanky robot comes first of the enemies: its counter counts those
// made after it.
const levelrecords::tPlaced PLACED[] = {
    {"HeroStart", "HEROSTART", {0.0f, 0.0f, 0.0f}, {}},
    {LANKY_NAME, "G8LANKY", {LANKY.x, LANKY.y, LANKY.z}, {}},
    {"GalaxiganPath", "GALAXIGANPATH", {SHIP_PATH.x, SHIP_PATH.y, SHIP_PATH.z}, {}},
    {LOGNESS_NAME, "G8LOGNESS", {LOGNESS.x, LOGNESS.y, LOGNESS.z}, {}},
    {BULL_NAME, "G8BULL", {BULL.x, BULL.y, BULL.z}, {}},
    {SHIP_NAME, "G8GALAXIGAN", {SHIP.x, SHIP.y, SHIP.z}, {}},
    {ROBOT_NAME, "G8ROBOT", {ROBOT.x, ROBOT.y, ROBOT.z}, {}},
    // Last, so that every object before it keeps its place in the level.
    {SCRIBE_NAME, "BOSS_SCRIBE", {0.0f, -3.0f, 0.0f}, {}},
    {SEQUENCE_NAME, "BOSS_SEQ", {0.0f, -3.0f, 0.0f}, {}},
};
// The bosses the level derives from their DDFs (the "G8" kinds above),
// whose kills throw out no coins (levelrecords::NO_KILL_REWARD); the
// formation's drones fall with their leader unkilled, and give none either.
const char* const BOSSES[][2] = {
    {"G8LANKY", "LANKY"}, {"G8LOGNESS", "LOGNESS"}, {"G8BULL", "BULL"},
    {"G8GALAXIGAN", "GALAXIGAN"}, {"G8ROBOT", "ROBOT"},
};
} // namespace

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    for (const auto& boss : BOSSES)
        if (!levelrecords::addUnrewarded(records, heap, boss[0], boss[1], error))
            return false;
    return levelrecords::addPlacedInDemoGround(records, heap, PLACED, error);
}
} // namespace galleryboss
