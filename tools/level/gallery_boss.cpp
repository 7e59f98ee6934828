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
    {LANKY_NAME, "LANKY", {LANKY.x, LANKY.y, LANKY.z}, {}},
    {"GalaxiganPath", "GALAXIGANPATH", {SHIP_PATH.x, SHIP_PATH.y, SHIP_PATH.z}, {}},
    {LOGNESS_NAME, "LOGNESS", {LOGNESS.x, LOGNESS.y, LOGNESS.z}, {}},
    {BULL_NAME, "BULL", {BULL.x, BULL.y, BULL.z}, {}},
    {SHIP_NAME, "GALAXIGAN", {SHIP.x, SHIP.y, SHIP.z}, {}},
    {ROBOT_NAME, "ROBOT", {ROBOT.x, ROBOT.y, ROBOT.z}, {}},
    // Last, so that every object before it keeps its place in the level.
    {SCRIBE_NAME, "BOSS_SCRIBE", {0.0f, -3.0f, 0.0f}, {}},
    {SEQUENCE_NAME, "BOSS_SEQ", {0.0f, -3.0f, 0.0f}, {}},
};
} // namespace

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error)
{
    return levelrecords::addPlacedInDemoGround(records, heap, PLACED, error);
}
} // namespace galleryboss
