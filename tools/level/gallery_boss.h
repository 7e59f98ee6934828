#pragma once
// The bosses gallery (ZLEVELS/G8BOSS.TBW): the demo level's ground, walls,
// platforms, lights and goal (levelworld.h) with five bosses about the
// field, each waking only when a hero comes near it (their activation
// radius), so that the HUD's boss bar shows one fight at a time:
//   - Logness (LOGNESS.DDF) a step north of the hero's start;
//   - the bull (BULL.DDF) further north, which a blow makes dizzy;
//   - the Galaxigan formation (GALAXIGAN.DDF) east of the way: its leader
//     flies round a square of four waypoints (GALAXIGANPATH.DDF) with three
//     drones in a chain behind it; struck as it passes, it falls and its
//     drones with it;
//   - the giant robot (ROBOT.DDF) to the west, a platform on its head;
//   - the lanky robot (LANKY.DDF) beyond it, made first of the level's
//     enemies, so that its enemy counter counts every enemy made after it
//     (and itself): each defeat takes one off, and its rare attack waits
//     until fewer than two are left.
// Every boss vanishes in a puff of stars (BOSSPUFF.DDF) once beaten; the
// level places each as a kind of its own derived from its DDF, whose kill
// throws out no coins (levelrecords::NO_KILL_REWARD), so that what the
// gallery shows does not hang on the kill rewards' draws.
// A scribe (BOSS_SCRIBE.DDF, a script on a timer) waits until the bosses
// are beaten (SCRIBE_SECONDS after it is made) and then sends Bolt the
// avatar's rarer verbs: a camera shake (SCRIBE_SHAKE_SECONDS long), a puff
// of stars at his centre, the SHIELD stars attached under the key "Stars",
// a timed invincibility "Scribe" (SCRIBE_INVINCIBLE_SECONDS, then extended
// by SCRIBE_EXTRA_SECONDS), the untimed debug invincibility, and the turn
// to his knockback direction (none: nothing knocked him back);
// SCRIBE_SECOND_SECONDS later the turn back to where he faced, and it has
// him broadcast "onBossesBeaten", which the scribe
// hears and answers by taking the stars off and the debug invincibility
// away, and by starting the closing sequence (BOSS_SEQ.DDF): in it Bolt's
// scripted controller takes him over, walks him along the formation's
// path from its third waypoint to that same waypoint (done at once: it
// broadcasts "onPathComplete", for which the sequence waits), asks his
// state machine for the "hit" clip (scriptedAnimationToPlay) for
// SEQUENCE_WAIT_FRAMES frames, and walks the path from its first waypoint
// to the first, which ends the clip's action; once the sequence is over,
// his own controller has him again.
//
// Limitations:
// [ ] geometry of its own: the gallery stands in the demo level
// [ ] the giant robot climbed, the bull's horn bullet and flag switch: the recorded walk (its zones stay "None")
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
constexpr const char* SCRIBE_NAME = "BossScribe";
constexpr const char* SEQUENCE_NAME = "BossSequence";
constexpr int SEQUENCE_WAIT_FRAMES = 30;
// BOSS_SCRIBE.DDF's timings.
constexpr float SCRIBE_SECONDS = 20.5f;
constexpr float SCRIBE_SECOND_SECONDS = 2.0f;
constexpr float SCRIBE_SHAKE_SECONDS = 0.5f;
constexpr float SCRIBE_INVINCIBLE_SECONDS = 1.0f;
constexpr float SCRIBE_EXTRA_SECONDS = 0.5f;

// Adds the gallery's objects to records; false (with the reason) when a
// record cannot be made.
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryboss
