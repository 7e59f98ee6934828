#pragma once
// The tutorial gallery (ZLEVELS/G14TUTOR.TBW): the demo level's ground,
// walls, platforms, lights and goal (its world is levelworld.h's), played by
// the tutorial hero (OBJECTS/TutorialRuko.DDF), who shows button prompts
// over his head: objects of their own archetypes (OBJECTS/ButtonCombo_*.DDF)
// fixed 10 units above the "AnimNode" bone of his model. North of his start
// lie, one after the other:
//   the jump box (TUTOR_ZONE.DDF, a trigger box): whoever walks in is shown
//     the jump prompt, which goes when he walks out;
//   the fight box (the same archetype): whoever walks in is asked for the
//     finishing move as the move the tutorial wants and shown the
//     stun-attack prompt; the box then switches itself off;
//   the tutorial enemy (FOES_TUTOR.DDF, the foes gallery's): one blow stuns
//     it for three seconds, and the next ends the stun. It tells the hero
//     who stunned it each time its stun begins or ends, and he swaps the
//     stun-attack prompt for the finishing move's while it is stunned, and
//     back as the stun ends. The level places it as a kind of its own
//     (ENEMY_KIND) whose kill throws out no coins
//     (levelrecords::NO_KILL_REWARD), so that the gallery's end does not
//     hang on the kill rewards' draws.
// One script (TUTOR_ZONE.DDF's) serves both boxes: the zone each event
// carries tells them apart by its name.
// One camera looks on from far behind the start (TUTOR_CAM.DDF, a fixed
// zone over the whole walk). The hero's start and the act's end zone are
// the demo level's.
//
// Limitations:
// [ ] geometry of its own: the gallery stands in the demo level
#include <string>

class kABCHeap;
class kRecordManager;

namespace gallerytutor
{
struct tPlace
{
    float x, y, z;
};
constexpr const char* JUMP_ZONE_NAME = "TutorJump";
constexpr const char* FIGHT_ZONE_NAME = "TutorFight";
constexpr const char* ENEMY_NAME = "Tutor";
constexpr const char* ENEMY_KIND = "G14FOES_TUTOR";
// The boxes' middles (a metre above the ground, where the hero's body is)
// and their half sizes (TUTOR_ZONE.DDF's "bounds"): tall enough that a
// jump (3.5 units) stays inside.
constexpr tPlace JUMP_ZONE{0.0f, 4.0f, 1.0f};
constexpr tPlace FIGHT_ZONE{0.0f, 9.0f, 1.0f};
constexpr tPlace ZONE_BOUNDS{2.0f, 1.0f, 4.0f};
// The camera zone's middle (its camera 20 units south of it and 8 up).
constexpr tPlace CAMERA_ZONE{0.0f, 8.0f, 1.5f};
// At its hover height (0.5) above the ground's top.
constexpr tPlace ENEMY{0.0f, 13.0f, 0.5f};

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace gallerytutor
