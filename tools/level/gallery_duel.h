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
// carries it across the lane; then the sequence hands the view to a second
// scripted camera (DUEL_CAM.DDF too), DuelRig, which rides the "AnimNode"
// bone of the camera rig prop (ZDUEL/RIG.XML) placed south of the start:
// the rig's clip "Dolly" carries it north along the lane, its tag "QUAKE"
// halfway has the sequence shake that camera and rumble the players'
// Remotes, and the clip's end gives the view back. A lost duel throws the
// hero back south of its post. South-west of the start lies the hot plate
// (DUEL_PLATE.DDF, ZDUEL/PLATE.XML), a platform whose looping clip heats
// it with the tag "HOT" and cools it with "COOL"; the damage zone
// DuelScorch (DUEL_SCORCH.DDF) rides its "AnimNode" bone and follows those
// tags, hurting whoever stands on the plate while it is hot. The hero's start, the cameras and the act's end
// zone are the demo level's, and so is its world (levelworld.h).
//
// Scripts in play, each with its own object and DDF file (DUEL_*.DDF say
// what each does): DuelScribe calls every function of the object script
// interface when it is made and prints what they answer, and its own
// timer moves the crate DuelMarker east three times; DuelBroken fails on a
// wrong argument and goes on; DuelGarbled does not compile; DuelRunaway
// loops until the script machine stops it, and later answers a message;
// the trigger box DuelGate, where the far post throws its loser, starts
// the scripted sequence Cue, which queues DuelQuick, waits for a timer,
// moves Bolt out of the gate and fails (it throws), and DuelQuick then
// runs through without waiting. Cue's failure is the one error the
// developer console shows (in red, its newest line under the HUD's bars,
// to the act's end); the console's lines do not wrap, so the sequence's
// name and what it throws are short enough for the line to end inside the
// picture, above the ground Bolt walks on. Every print is a line of the
// game's log, "NAME: print: TEXT".
//
// The objects' DDF files (DUEL_*.DDF) say in a line or two what each is:
// the disc's one DDF pak holds their text, every session reads it while the
// game starts, and a pak grown past its place on the disc would move every
// session's loading. What they hold in full: the near post (DUEL_POST.DDF)
// starts its duel when a player's body meets the sphere before its grip;
// the struggle starts at 1 of a 3-second limit, time pushes it up, each
// TOW_PULL takes off from a quarter second (near 0) to half a second (near
// the limit); below 0 the puller wins, at the limit the post does; its
// clips are "Start", "Pull", "Win" and "Lose", the puller's "attack",
// "wave" and "hit"; its script starts DuelSequence on a win and, on a
// loss, shakes the view and puts the loser three units south of the post.
// The far post (DUEL_TIMED.DDF) is the same post won by swings of the stick
// (each past three quarters across a pull) within 2.5 s of struggle; the
// limit does not decide it, only the time or the value dropping below 0.
// The scribe (DUEL_SCRIBE.DDF) is an invisible timer whose "onInitialise"
// prints its type and name, the players, the inventory after adding three
// tokens and taking one, damage masks and a random number within 0 and 1,
// and makes a timer that fires three times a second apart, each time moving
// DuelMarker a unit east, the third destroying the timer and poking
// DuelRunaway; it prints what it hears in the message "hello". The chain
// (DUEL_CHAIN.DDF) and the scribe make timers (their prerequisite "Timer").
// The scorch (DUEL_SCORCH.DDF) is a box 1 each way across and up, dealing
// 2 (a blunt blow, the lightest knock back) on entry and every half second
// while on; its DDF names the plate and its bone as what it rides.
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
class kWorld;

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
// The camera rig (tools/anim/objectanims --duel): its root stands on the
// ground at RIG, unturned, and its "AnimNode" bone, where the rig's camera
// rides, RIG_HEIGHT above it; the clip "Dolly" (DOLLY_SECONDS long) carries
// the bone DOLLY_REACH north at an even speed, looking north all the while,
// with the tag QUAKE_TAG at its middle. Its "Default" clip holds the bone at
// its start, a still second that loops.
constexpr tSpot RIG = {0.0f, -6.0f, 0.0f};
constexpr float RIG_HEIGHT = 2.0f, DOLLY_REACH = 4.0f, DOLLY_SECONDS = 2.0f;
constexpr const char* QUAKE_TAG = "QUAKE";
constexpr const char* RIG_TEMPLATE = "ZDUEL/RIG.XML";
// What the sequence does at the tag: the rig's camera shakes for
// QUAKE_SECONDS at QUAKE_STRENGTH, and every player's Remote rumbles for
// RUMBLE_SECONDS at RUMBLE_STRENGTH (the motor runs for their product).
constexpr float QUAKE_SECONDS = 0.5f, QUAKE_STRENGTH = 0.3f, RUMBLE_SECONDS = 0.5f, RUMBLE_STRENGTH = 1.0f;
// The placed objects' names in the level's records (the posts' and the
// sequence's scripts name the sequence and the camera).
constexpr const char* NEAR_NAME = "DuelNear";
constexpr const char* FAR_NAME = "DuelFar";
constexpr const char* SEQUENCE_NAME = "DuelSequence";
constexpr const char* CAMERA_NAME = "DuelCamera";
constexpr const char* RIG_NAME = "DuelRig";
constexpr const char* SCRIBE_NAME = "DuelScribe";
constexpr const char* MARKER_NAME = "DuelMarker";
constexpr const char* BROKEN_NAME = "DuelBroken";
constexpr const char* GARBLED_NAME = "DuelGarbled";
constexpr const char* RUNAWAY_NAME = "DuelRunaway";
constexpr const char* GATE_NAME = "DuelGate";
constexpr const char* CHAIN_NAME = "Cue";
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
// The hot plate: its root on the ground at PLATE, its slab (PLATE_HALF
// each way across, PLATE_THICKNESS thick) on its "AnimNode" bone, the slab's
// middle PLATE_HEIGHT up. Its clip (PLATE_SECONDS, looping) has "HOT" at
// HOT_AT and "COOL" at COOL_AT seconds.
constexpr tSpot PLATE = {-4.0f, -1.5f, 0.0f};
constexpr float PLATE_HALF = 1.0f, PLATE_THICKNESS = 0.1f, PLATE_HEIGHT = 0.05f;
constexpr float PLATE_SECONDS = 4.0f, HOT_AT = 1.0f, COOL_AT = 3.0f;
constexpr const char* PLATE_TEMPLATE = "ZDUEL/PLATE.XML";
constexpr const char* PLATE_NAME = "DuelPlate";
constexpr const char* SCORCH_NAME = "DuelScorch";
// The lines the object's class frame puts before its script's first.
constexpr int FRAME_LINES = 6;
// Where each failing script fails, by its own lines (the reports count the
// frame's too): the broken call, the endless loop, the unclosed print, the
// chain's throw.
constexpr int BROKEN_LINE = 4, RUNAWAY_LINE = 3, GARBLED_LINE = 2, CHAIN_FAIL_LINE = 8;
// What the chain throws, its error's text after the line.
constexpr const char* CHAIN_FAIL_TEXT = "no";

// The demo level's world with the camera rig's prop.
bool buildWorld(kWorld& world, std::string& error);
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryduel
