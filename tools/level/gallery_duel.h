#pragma once
// The duel gallery (ZLEVELS/G11DUEL.TBW): the demo level's ground, walls,
// platforms, lights and goal (its geometry files are the demo level's,
// LEVELS/DEMO/) with two tug-of-war posts side by side north of the
// hero's start, their fronts (and grips) facing it: the near one to the
// north-west (DUEL_POST.DDF: pulls with TOW_PULL win it), the far one to
// the north-east (DUEL_TIMED.DDF: swings of the stick win it in time).
// Walking into the sphere before a post's grip starts a duel; standing
// still loses it, the far one when its time runs out. A won duel starts
// the gallery's scripted sequence (DUEL_SEQ.DDF), which hands the view to
// a scripted camera (DUEL_CAM.DDF) placed south of the posts and
// carries it across the lane; a lost duel throws the hero back south of
// its post. The hero's start, the cameras and the act's end zone are the
// demo level's, and so is its world (levelworld.h).
//
// The way through: north-west into the near post's duel and pull until it
// is won, watch the sequence, then east into the far post's duel and let
// it be lost.
//
// Limitations:
// [ ] geometry of its own: the gallery stands in the demo level
#include <string>

class kABCHeap;
class kRecordManager;

namespace galleryduel
{
struct tSpot
{
    float x, y, z;
};
// A post's middle stands its half height above the ground; its grip is
// GRIP_REACH in front (south) of it, as high as a character's root rides
// above the floor, RIDE (DUEL.TMF).
constexpr float POST_HALF = 1.3f, GRIP_REACH = 1.4f, RIDE = 0.5f;
constexpr tSpot NEAR_POST = {-2.0f, 4.4f, POST_HALF};
constexpr tSpot FAR_POST = {2.0f, 4.4f, POST_HALF};
// Where the scripted camera stands until the sequence moves it: south of
// the posts, looking north at them.
constexpr tSpot CAMERA = {-6.0f, -2.0f, 2.5f};
// The placed objects' names in the level's records (the posts' and the
// sequence's scripts name the sequence and the camera).
constexpr const char* NEAR_NAME = "DuelNear";
constexpr const char* FAR_NAME = "DuelFar";
constexpr const char* SEQUENCE_NAME = "DuelSequence";
constexpr const char* CAMERA_NAME = "DuelCamera";

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryduel
