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
// Scripts in play, each with its own object and DDF file (DUEL_*.DDF say
// what each does): DuelScribe calls every function of the object script
// interface when it is made and prints what they answer, and its own
// timer moves the crate DuelMarker east three times; DuelBroken fails on a
// wrong argument and goes on; DuelGarbled does not compile; DuelRunaway
// loops until the script machine stops it, and later answers a message;
// the trigger box DuelGate, where the far post throws its loser, starts
// the scripted sequence DuelChain, which queues DuelQuick, waits for a
// timer, moves Bolt out of the gate and fails, and DuelQuick then runs
// through without waiting. Every print is a line of the game's log,
// "NAME: print: TEXT".
//
// The way through: north-west into the near post's duel and pull until it
// is won, watch the sequence, then east into the far post's duel and let
// it be lost; the throw lands in the gate, and the chain runs.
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
constexpr const char* SCRIBE_NAME = "DuelScribe";
constexpr const char* MARKER_NAME = "DuelMarker";
constexpr const char* BROKEN_NAME = "DuelBroken";
constexpr const char* GARBLED_NAME = "DuelGarbled";
constexpr const char* RUNAWAY_NAME = "DuelRunaway";
constexpr const char* GATE_NAME = "DuelGate";
constexpr const char* CHAIN_NAME = "DuelChain";
constexpr const char* QUICK_NAME = "DuelQuick";
// The crate the scribe's timer moves, standing on the ground (CRATE_REST
// up) north-east of the posts, in the view and out of the walk's way.
constexpr tSpot MARKER = {5.0f, 6.0f, 0.6f};
// The gate: its box (DUEL_GATE.DDF: 1.5 each way across, 2 up and down)
// placed so that the spot three units south of the far post,
// where its loser is thrown, lies just inside its north-west corner, and
// the start and the walk stay more than Bolt's reach (1) outside it.
constexpr float GATE_HALF = 1.5f;
constexpr tSpot GATE = {FAR_POST.x + GATE_HALF - 0.1f, FAR_POST.y - 3.0f - GATE_HALF + 0.1f, 1.0f};
// The lines the object's class frame puts before its script's first.
constexpr int FRAME_LINES = 6;
// Where each failing script fails, by its own lines (the reports count the
// frame's too): the broken call, the endless loop, the unclosed print, the
// chain's call on null.
constexpr int BROKEN_LINE = 4, RUNAWAY_LINE = 3, GARBLED_LINE = 2, CHAIN_FAIL_LINE = 11;

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryduel
