#pragma once
// The paths gallery (ZLEVELS/G9PATHS.TBW): the demo level's ground, walls,
// platforms, lights and goal (its geometry files are the demo level's,
// LEVELS/DEMO/, and its world is levelworld.h's). The platforms stand in
// the air, 4 by 4 units and half a unit thick: the low one's top 1.5 up,
// centred at (6, 4); the high one's top 3.0 up, centred at (10, -3). Here
// they are solid from every side (in the demo level and the other galleries
// only their tops are, and people walk through them): under each one's
// floor lies a wall slab as wide as it, its lower 0.2 units. The sphere of
// a body standing on top reaches a quarter unit into the platform (Bolt's:
// radius 1, centred 0.25 above his position, itself 0.5 above the top) and
// so clears the slab, which stops bodies only at the sides and from below.
// A walker goes round a walkway of four corners, turning at each.
// The hero starts south of the low one, facing it, and the way runs into
// its side, where he is stopped, jumps up onto it and falls onto its top in
// his fall clip, steps down off its south edge, runs east under the high
// one and jumps there, where its underside (2.5 up) stops his rise and he
// comes back down under it. Then he walks south and, while the moving
// platform waits at its first waypoint, jumps up onto it; it carries him
// to its second waypoint, where its collision lets go of him and he drops
// through it onto the floor; he walks west from under it and, once it is
// solid again, jumps back onto it and rides it back to its first
// waypoint. From there he walks south-west, then west to the ledge's east
// face,
// jumps at it, catches its top falling, hangs from it and jumps up over
// its edge onto its top, and stays there while the moving platform goes
// round faster, then once more, and comes to rest.
// The camera zone round the start watches from behind it, looking north at
// the low platform; the demo level's rail camera covers the rest but the
// ledge, which has a zone of its own, and the act ends in the demo level's
// end zone.
//
// Limitations:
// [ ] a power-up and the other hero classes: the act so far shows the
//     platforms' solid sides and undersides, the hero's fall, a moving
//     platform that carries him and lets go of him, a walker going round a
//     path and a ledge he grabs and climbs
// [ ] the ledge's model: its block is collision only, so pictures show
//     Bolt hanging and standing on it in the air
// [ ] a view from aside on the way to the ledge: the start zone's camera
//     and the demo ground's stand 14 units south of the field's centre,
//     7.5 up, and his way passes close beneath them, on the moving platform
//     at its second waypoint and from it to the ledge's face (some six
//     seconds in all), where they look down on his hat at 45 to 76 degrees.
//     A zone of its own there would turn the route's steering, which is
//     the camera's, and so needs the route and its log made again
#include <cmath>
#include <string>

class kABCHeap;
class kRecordManager;
class kWorld;

namespace gallerypaths
{
struct tSpot
{
    float x, y, z;
};
// The hero's start (on the ground: he stands at his hover height, 0.5,
// above it), 4.5 units south of the low platform's south edge (y = 2).
constexpr tSpot START = {6.0f, -2.5f, 0.0f};
// The camera zone round the start, by which a trace knows the act.
constexpr const char* CAMERA_NAME = "PathsStartCamera";

// The demo level's platforms: the centre of each one's top, and its half
// size across and thickness (levelworld.cpp's plan).
constexpr tSpot PLATFORM_TOPS[] = {{6.0f, 4.0f, 1.5f}, {10.0f, -3.0f, 3.0f}, {-6.0f, 8.0f, 2.0f}};
constexpr float PLATFORM_HALF = 2.0f, PLATFORM_THICKNESS = 0.5f;
// The wall slab under each platform's floor: its lower part, this thick.
constexpr float PLATFORM_SIDE = 0.2f;

// The moving platform: a slab 3 by 3 units and half a unit thick, its top
// MOVER_TOP up, whose centre goes along a path of two waypoints (across;
// the prop stands at the first): it waits MOVER_WAIT seconds at each and
// glides between them at MOVER_SPEED units a second, there and back for
// ever, from the level's first frame (its clip is the prop's default).
// It stands south of the high platform, its path running south.
constexpr tSpot MOVER_FROM = {11.0f, -8.0f, 0.0f};
constexpr tSpot MOVER_TO = {11.0f, -14.0f, 0.0f};
constexpr float MOVER_SPEED = 3.0f, MOVER_WAIT = 3.0f;
constexpr float MOVER_HALF = 1.5f, MOVER_THICKNESS = 0.5f, MOVER_TOP = 1.0f;
constexpr float MOVER_CENTRE_HEIGHT = MOVER_TOP - MOVER_THICKNESS * 0.5f;
// Its collision lets go of riders and takes them again on tags of its
// clip's time: the clip's own MOVER_LOOSE_TAG, a second into its wait at
// the second waypoint, and MOVER_FIRM_TAG, which its script adds (the
// "addAnimTag" message) a second and a quarter later, still in that wait; the script
// turns the one into "disableCollisions" and the other into
// "enableCollisions".
constexpr float MOVER_LOOSE_TIME = 5.5f, MOVER_FIRM_TIME = 6.75f;
constexpr const char* MOVER_LOOSE_TAG = "LOOSE";
constexpr const char* MOVER_FIRM_TAG = "FIRM";
// Its script (PATHS_MOVER.DDF) counts the clip's loops: at the
// MOVER_FAST_LOOP-th it sets the clip's time scale to MOVER_FAST_SCALE, and
// at the next it plays the clip once more at that scale, not looping; the
// platform rests at its first waypoint when that play ends.
constexpr int MOVER_FAST_LOOP = 3;
constexpr float MOVER_FAST_SCALE = 3.0f;
// Its prop's template (ZPATHS, after every other folder on the disc) and
// its object's name.
constexpr const char* MOVER_TEMPLATE = "ZPATHS/MOVER.XML";
constexpr const char* MOVER_NAME = "PathsMovingPlatform";
// The level's own archetypes that name the moving platform's prop too (a
// lift, PATHS_LIFT.DDF, and a scripted camera, PATHS_EYE.DDF), as a data
// author derives them. No record places one, so the act plays as it did;
// one made while the level runs (as a spawn point makes its object) asks
// for a second owner of the prop, which keeps one: what is asked for while
// the platform owns it is refused (the lift not made, the camera made
// without it), and once the platform and its prop are gone what is made
// names nothing. The acts' fuzz target makes them.
constexpr const char* LIFT_ARCHETYPE = "PathsLift";
constexpr const char* EYE_ARCHETYPE = "PathsEye";
// The time one glide between the waypoints takes.
inline float moverGlideTime()
{
    const float dx = MOVER_TO.x - MOVER_FROM.x, dy = MOVER_TO.y - MOVER_FROM.y;
    return std::sqrt(dx * dx + dy * dy) / MOVER_SPEED;
}

// The walkway (PATHS_WALKPATH.DDF): its origin, its corners about it in
// the order they are walked (round and round), and how near a corner counts
// as reached; the walker (PATHS_WALKER.DDF) starts at its first corner and
// drifts along it at WALKER_SPEED units a second. It lies east of the
// moving platform's path, seen beyond it as Bolt rides it.
constexpr tSpot WALKWAY = {16.0f, -9.0f, 0.0f};
constexpr tSpot WALKWAY_CORNERS[] = {
    {-2.0f, -3.0f, 0.0f}, {2.0f, -3.0f, 0.0f}, {2.0f, 3.0f, 0.0f}, {-2.0f, 3.0f, 0.0f}};
constexpr float WALKWAY_TOLERANCE = 0.5f, WALKER_SPEED = 3.0f;
// The walker stands at its hover height (LVLAVATAR.DDF's) above the ground.
constexpr float WALKER_HOVER = 0.5f;
constexpr const char* WALKWAY_NAME = "PathsWalkway";
constexpr const char* WALKER_NAME = "PathsWalker";

// The ledge: a block standing on the ground, its top LEDGE_TOP up, solid
// from every side (a "Wall"), a floor to stand on (a "Floor") and its top
// grabbable (a "LedgeGrab", the object type Bolt grabs), west of
// the moving platform's second waypoint, beside the start camera and out
// of its view.
// Bolt, falling past its east face, catches its top there.
constexpr tSpot LEDGE_CENTRE = {1.0f, -14.5f, 0.0f};
constexpr float LEDGE_HALF = 2.0f, LEDGE_TOP = 3.0f;

// The ledge's camera zone (a fixed zone, CAMZONE.DDF's, with its own box,
// place and priority in its record). The demo ground's start zone reaches
// the ledge, and its camera stands 14 units south of the field's centre,
// 7.5 up, two units from where Bolt stands on the ledge's top, so that from
// there it would look down on his hat from close above. This zone outranks
// it (CAMZONE's priority is 0). Its box holds the ledge's top and reaches
// a unit east of its face, from 1.7 above the ground: Bolt's camera target
// (a sphere of radius 1 about the eased place of him, 0.5 above the ground
// as he walks) touches it from his jump up at the face, while he hangs from
// it, climbs over its edge and stands on top, and not while he walks, on
// the ground, steering west to the face. Its camera stands south-west of
// the ledge, inside the south wall and above its top, from where it sees
// him at the ledge a little from above, the moving platform and the walker
// beyond him.
constexpr const char* LEDGE_CAMERA_NAME = "PathsLedgeCamera";
constexpr tSpot LEDGE_CAMERA_CENTRE = {1.5f, -14.5f, 4.15f};
constexpr tSpot LEDGE_CAMERA_HALF = {2.5f, 2.0f, 2.45f};
constexpr tSpot LEDGE_CAMERA_AT = {-4.0f, -19.5f, 6.5f};
constexpr int LEDGE_CAMERA_PRIORITY = 1;

// The demo level's world with the platforms' wall slabs, the moving
// platform's prop and collision box, and the ledge.
bool buildWorld(kWorld& world, std::string& error);
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace gallerypaths
