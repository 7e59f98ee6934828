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
// one is mostly out of the next one's awareness. The level places each as a
// kind of its own derived from its DDF (LEVEL_KIND_PREFIX) whose kill throws
// out no coins (levelrecords::NO_KILL_REWARD), so that what the gallery
// shows does not hang on the kill rewards' draws. The hero's start, the cameras and the act's end
// zone are the demo level's, and so is its world (levelworld.h).
//
// The way through: beat each enemy with Bolt's swings as it comes to him;
// the bomb cannot be beaten in time, and its blast throws him on. Where
// the tutorial enemy leaves him he is within the gunner's reach: he stands
// through its first round and pause, then goes at it.
//
// The enemies' data. The disc's definition paks (GAMEDATA/DDF and SEL) must
// stay within the places the disc's layout gives them, or every level's
// load, and with it every recorded session, would move; so the gallery's
// DDF files carry no comments and its state machines no indentation, and
// what each holds is told here:
//   FOES_CHASER  runs after the closest hero to a spot a metre in front of
//     him, slowing as it closes in (its speed falls off over a hundred
//     metres, so it is fast: an avatar that would move less than about
//     3 cm in a frame stays where it is), and swings once it is there.
//   FOES_ERRATIC a blunt blow staggers it (its state machine reels on
//     "STUNNED"), and since only slashes are what it counts as damage,
//     every blunt blow is also a potential kill to it.
//   FOES_FLYER   hangs in the air where it was placed (no gravity, no ground
//     following) and, once a hero is near, flies at him at a steady speed,
//     dropping toward him, stopping to swing when he is within reach (at no
//     less than about 2 m/s); blows do not throw it about.
//   FOES_BIG     its belly shrugs blows off until its head, the weak spot,
//     is struck; then it reels for a while with the belly open to blows
//     (three seconds at most).
//   FOES_RANGED  keeps its distance, and beyond its secondary threshold its
//     state machine chooses the second, longer throw.
//   FOES_HYBRID  fights with its club within reach and falls back on its
//     sling once a hero is farther than its abandon radius. Its type
//     describes the club's weapon trace on its right arm ("arm_r"): a
//     three-point outline swept into a ribbon of 8 rows, glowing amber and
//     blended additively; it is built with the hybrid and stays hidden, as
//     only a hero chooses and switches on a trace.
//   FOES_BOMB    a hero in its awareness lights its fuse; it walks at him,
//     blinks red for the last second and a half, and at the end of its
//     three seconds bursts, hurting whoever stands within its blast
//     (FOES_BOMB.ADF), and is gone.
//   FOES_COP     blows on his body (FOES_COP.BDF) hurt him only while he
//     stoops for his hat, which he does after each of his own swings; blows
//     do not throw him about.
//   FOES_TUTOR   one blunt blow stuns it (stars over its head, and the hero
//     that stunned it is told), the next ends the stun.
//   FOES_GUNNER  holds the armoury's gun (ZARMS/GUN.XML) in its right hand,
//     at the "WeaponNode" bone of its model (ZFOES/GUNNER.XML: the grunt's
//     with that bone more). Once it faces a hero within six metres it
//     fires FOES_SHOT at him automatically,
//     a shot each time the gun has cooled down (half a second) for a round
//     of a second and a half, then stands guard through a two-second pause
//     before the next round; the gun never runs dry. Each shot jerks it
//     back (its flinch clip); blows make it flinch and break off its fire.
//   FOES_SHOT    the armoury gun's shot, flying at 10 units a second, that
//     strikes players (and the ground and the walls) for two.
//
// Once the gunner is beaten the way goes north along the field's west side
// over the power-ups (LUMPS below): two lumps of Veltrium (VELTRIUM.DDF,
// ten power points each), a cloak (a lump the level derives, FOES_CLOAK,
// whose "Invisibility" hides its taker for two seconds), the props
// gallery's hot patch (PROPS_DAMAGEZONE.DDF: one blow of 5), and three more
// lumps, the last of which a hero at the most points he can carry leaves
// lying.
//
// North of the spare lump stands the stooge (FOES_STOOGE: the tutorial
// enemy, with half as much health again and no awareness, so it never
// stirs). Bolt's first blow stuns it; struck again while stunned it is
// knocked flying: the blunt blow is its special death ("flung"), its state
// machine asks the hero who dealt it to shoot it away, and the hero fires
// FOES_FLUNG from where it stood along his own facing (no other foe is left
// for his aim) while the stooge leaves the level. FOES_FLUNG is an
// animation-driven projectile drawn as the grunt (ZFOES/FLUNG.XML), playing
// the tumble (ZFOES/TUMBLE.TAF, tools/anim/objectanims --foes): over
// TUMBLE_SECONDS its root rises TUMBLE_RISE, which lifts the flight, while
// its hips pitch half a turn; its "CONTACTON" tag at TUMBLE_CONTACT lets it
// strike ("checkForContactTags"). It flies FLUNG_SPEED forward under
// FLUNG_GRAVITY, a ray rather than a sphere (radius 0), bounces off the
// ground at FLUNG_BOUNCE of its speed, playing FLUNG_CUE on a hard bounce,
// and vanishes where it comes to rest.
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
    {"Stooge", "FOES_STOOGE", -10.0f, 11.0f, 0.5f},
};
constexpr int FOE_COUNT = sizeof(FOES) / sizeof(FOES[0]);
// The level places each foe as its own kind derived from the DDF (this
// prefix and the DDF's name), whose kills throw out no coins.
constexpr const char* LEVEL_KIND_PREFIX = "G7";

// The power-ups along the west side, in the way's order (x, y, z: a coin's
// hover height; the hot patch's box stands a unit high on the ground).
struct tLump
{
    const char* name;
    const char* archetype;
    float x, y, z;
};
constexpr const char* CLOAK_ARCHETYPE = "FOES_CLOAK";
// How long the cloak hides its taker, in seconds ("messageValue").
constexpr float CLOAK_SECONDS = 2.0f;
constexpr tLump LUMPS[] = {
    {"LumpFirst", "VELTRIUM", -10.0f, -8.0f, 0.5f},  {"LumpSecond", "VELTRIUM", -10.0f, -5.5f, 0.5f},
    {"Cloak", CLOAK_ARCHETYPE, -10.0f, -3.5f, 0.5f}, {"HotPatch", "PROPS_DAMAGEZONE", -10.0f, -1.0f, 1.0f},
    {"LumpThird", "VELTRIUM", -10.0f, 2.0f, 0.5f},   {"LumpFourth", "VELTRIUM", -10.0f, 4.0f, 0.5f},
    {"LumpSpare", "VELTRIUM", -10.0f, 6.0f, 0.5f},
};

// The flung stooge (FOES_FLUNG.DDF and its tumble; see above).
constexpr float TUMBLE_SECONDS = 0.5f, TUMBLE_RISE = 0.5f, TUMBLE_CONTACT = 0.2f;
constexpr float FLUNG_SPEED = 10.0f, FLUNG_GRAVITY = 9.8f, FLUNG_BOUNCE = 0.5f;
constexpr const char* FLUNG_CUE = "HIT";

bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace galleryfoes
