#pragma once
// The bosses gallery (LEVELS/G8BOSS.TBW): the demo level's ground, walls,
// platforms, lights and goal (levelworld.h) with five bosses along the way
// north from the hero's start, each waking only when a hero comes near it
// (their activation radius), so the HUD's boss bar shows one fight at a
// time:
//   - the lanky giant robot (LANKY.DDF) is made first of the level's
//     enemies, so its enemy counter counts every enemy made after it: the
//     four placed after it and the three drones of the formation, seven;
//     each defeat takes one off, and its rare attack comes due only once
//     fewer than two are left;
//   - Logness (LOGNESS.DDF), four blows, a step north of the start;
//   - the bull (BULL.DDF), which a blow makes dizzy, three blows;
//   - the Galaxigan formation (GALAXIGAN.DDF): its leader flies round a
//     square of four waypoints (GALAXIGANPATH.DDF) east of the way with
//     three drones in a chain behind it; Bolt waits at the square's corner
//     and strikes the leader as it passes, and the drones fall with it;
//   - the giant robot (ROBOT.DDF), with a platform on its hips Bolt walks
//     onto; three blows;
//   - then the lanky robot itself, three blows, at the way's end.
//
// Limitations:
// [ ] geometry of its own: the gallery stands in the demo level
#include <string>

class kABCHeap;
class kRecordManager;

namespace galleryboss
{
struct tSpot
{
    float x, y, z;
};
// Where the bosses stand; an enemy's origin hovers half a unit above the
// ground (LVLAVATAR.DDF's hoverHeight).
constexpr tSpot LOGNESS = {0.0f, 5.0f, 0.5f};
constexpr tSpot BULL = {0.0f, 16.0f, 0.5f};
// The formation's path: its origin; its waypoints are the corners of a
// square 3 units either way of it (GALAXIGANPATH.DDF), the first the
// south-west corner.
constexpr tSpot SHIP_PATH = {10.0f, 12.0f, 0.5f};
constexpr tSpot SHIP_CORNERS[4] = {{-3.0f, -3.0f, 0.0f}, {3.0f, -3.0f, 0.0f}, {3.0f, 3.0f, 0.0f}, {-3.0f, 3.0f, 0.0f}};
// The leader starts at the path's first corner; its drones appear 1, 2 and
// 3 units north of it.
constexpr tSpot SHIP = {7.0f, 9.0f, 0.5f};
constexpr int SHIPS = 4;
constexpr tSpot ROBOT = {-9.3f, 10.4f, 0.5f};
constexpr tSpot LANKY = {-13.0f, 7.9f, 0.5f};

// Names of the placed objects, which the trace and the session test use.
constexpr const char* LOGNESS_NAME = "Logness";
constexpr const char* BULL_NAME = "Bull";
constexpr const char* SHIP_NAME = "GalaxiganLeader";
constexpr const char* ROBOT_NAME = "GiantRobot";
constexpr const char* LANKY_NAME = "LankyRobot";

// Adds the gallery's objects to records; false (with the reason) when a
// record cannot be made.
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryboss
