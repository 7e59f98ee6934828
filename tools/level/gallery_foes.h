#pragma once
// The foes gallery (ZLEVELS/G7FOES.TBW): the demo level's ground, walls,
// platforms, lights and goal with the game's ordinary enemies along a walk
// that goes north from the hero's start, east along the north side, south
// down the east side and west along the south side, one enemy at a time (their DDF files are
// OBJECTS/FOES_*.DDF, all on the demo grunt's model and clips):
//   a chaser (aChasingEnemy) that runs at the hero to just in front of him;
//   an erratic enemy (aErraticEnemy) that reels at blunt blows;
//   a flying enemy (aFlyingEnemy) that hangs in the air and flies at him;
//   a big enemy (aBigEnemy) whose belly takes blows only after a blow on
//     its head, its weak spot, has opened it;
//   a ranged enemy (aRangedEnemy) that throws from afar;
//   a hybrid (aHybridEnemy) that aims from afar and swings up close;
//   a living bomb (aLivingBombEnemy) that walks at him and bursts;
//   a melee policeman (aMeleePolicemanEnemy) hurt only while he stoops for
//     his hat after a swing;
//   a tutorial enemy (aTutorialEnemy) that the first blow stuns;
//   a gunner (aRangedGunWielderEnemy) north-west of the tutorial enemy,
//     holding a gun that never runs dry: it fires rounds of shots at the
//     hero from six metres, with a pause between rounds.
// Each stands far enough from the next (eight metres) that a hero fighting
// one is mostly out of the next one's awareness. The hero's start, the cameras and the act's end
// zone are the demo level's, and so is its world (levelworld.h).
//
// The way through: beat each enemy with Bolt's swings as it comes to him;
// the bomb cannot be beaten in time, and its blast throws him on. Where
// the tutorial enemy leaves him he is within the gunner's reach: he stands
// through its first round and pause, then goes at it.
//
// Limitations:
// [ ] geometry of its own: the gallery stands in the demo level
// [ ] the ranged enemy and the hybrid throw nothing: the disc has no projectile for them yet
#include <string>

class kABCHeap;
class kRecordManager;

namespace galleryfoes
{
struct tFoe
{
    const char* name;      // its name in the level's records
    const char* archetype; // its DDF
    float x, y, z;
};
// At their hover height (0.5) above the ground's top, where they stand;
// the flyer hangs a metre higher.
constexpr tFoe FOES[] = {
    {"Chaser", "FOES_CHASER", 0.0f, 7.5f, 0.5f},   {"Erratic", "FOES_ERRATIC", 0.0f, 14.0f, 0.5f},
    {"Flyer", "FOES_FLYER", 8.0f, 16.0f, 1.5f},     {"Big", "FOES_BIG", 16.0f, 14.0f, 0.5f},
    {"Ranged", "FOES_RANGED", 16.0f, 6.0f, 0.5f},   {"Hybrid", "FOES_HYBRID", 16.0f, -2.0f, 0.5f},
    {"Bomb", "FOES_BOMB", 16.0f, -10.0f, 0.5f},     {"Cop", "FOES_COP", 8.0f, -14.0f, 0.5f},
    {"Tutor", "FOES_TUTOR", 0.0f, -14.0f, 0.5f},    {"Gunner", "FOES_GUNNER", -7.0f, -11.0f, 0.5f},
};
constexpr int FOE_COUNT = sizeof(FOES) / sizeof(FOES[0]);

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryfoes
