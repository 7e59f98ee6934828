// demoplan's part for the gallery acts (see galleryroute.h).
#include "tools/demoplan/galleryroute.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/AnimationSystem/kAnimationSystem_AnimationState.h"
#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/CameraSystem/kCameraSystem_Camera.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/StateSystem/kStateEngineSystem_State.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "framework/StateSystem/kStateEngineSystem_WorkingData.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/AudioSystem/aAudioSystem_Output.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/GuiSystem/aGuiSystem_WorldLevel.h"
#include "game/HudSystem/aHudSystem_HudBar.h"
#include "game/HudSystem/aHudSystem_HudIcon.h"
#include "game/GuiSystem/aGuiSystem_WorldStateObject.h"
#include "game/GuiSystem/aGuiSystem_WorldText.h"
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "game/PlayStates/aPlayStates_GameWorkingData.h"
#include "game/PlayStates/aPlayStates_HudComponentImp.h"
#include "game/PlayStates/aPlayStates_HudComponentViewport.h"
#include "game/PlayStates/aPlayStates_LevelWorkingData.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "game/PlayStates/aPlayStates_StoryPlayState.h"
#include "tools/level/gallery_cams.h"
#include "tools/level/gallery_story.h"
#include "tools/level/gallery_town.h"
#include "tools/level/hudworld.h"
#include "tools/level/worldui_town.h"
#include "platform/Input/plInput_HostMap.h"
#include "tools/demoplan/camerastick.h"
#include "tools/demoplan/effectson.h"
#include "tools/demoplan/takeoption.h"
#include "tools/demoplan/screenbox.h"
#include "tools/demoplan/traceclock.h"

namespace demogallery
{
namespace
{
// The dancers' names in the animation gallery's records.
const char* const DANCERS[] = {"DancerLeft", "DancerMiddle", "DancerRight"};

// How long the act may take to show Bolt once it was chosen.
constexpr int LOAD_LIMIT = 1800;

// The pad bits the routes below are written with, short so that a step fits a table row. C and Z
// of the Nunchuk sit on the left and right shoulders, and TWO and Y are the same bit: the ride's
// steps write TWO and other galleries' steps write Y, and both press the Remote's 2. X presses the
// Remote's 1.
constexpr std::uint32_t A = pl::HOST_PAD_A, B = pl::HOST_PAD_B, X = pl::HOST_PAD_X, UP = pl::HOST_PAD_UP,
                        DOWN = pl::HOST_PAD_DOWN, LEFT = pl::HOST_PAD_LEFT, RIGHT = pl::HOST_PAD_RIGHT,
                        PLUS = pl::HOST_PAD_START, C = pl::HOST_PAD_LEFT_SHOULDER,
                        Z = pl::HOST_PAD_RIGHT_SHOULDER, MINUS = pl::HOST_PAD_BACK, TWO = pl::HOST_PAD_Y,
                        Y = pl::HOST_PAD_Y;
// The level select's state name, which each press made on that screen is tied to. The walk to the
// act, the choice of it and the move on to a next act share this one spelling, so they cannot come
// to wait for different screens.
const char* const LEVEL_SELECT = "aLevelSelectState";

// The galleries' rows follow the proposed training act in the level
// select's order (the systems' galleries from the three heroes' pairs' and
// the tutorial's and the story's down to the armoury's, then the town, then the others in the acts' order),
// so Up, round from the first row, meets them last first. The walks count from the first frame that shows
// Bolt.
const tActRoute ROUTES[] = {
    // The layout is in tools/level/gallery_g1tex.h.
    {"G1TEX",
     3,
     {{119, 0.0f, 0.0f, "at the start while the camera settles and the view from the start is taken"},
      {70, 0.0f, 1.0f, "north along the runners"},
      {60, 0.0f, 0.0f, "still by the grunt's post"},
      {40, 0.0f, 0.0f, "+ opens the pause menu over the gallery", PLUS}}},
    // The layout is in tools/level/gallery_light.h.
    {"G2LIGHT",
     2,
     {{93, 0.0f, 0.0f, "still at the start, the check pad ahead"},
      {90, -1.0f, 0.3f, "west past the blue tracked light"},
      {120, 0.0f, 1.0f, "north to the totem's ring"},
      {40, 0.0f, 0.0f, "still before the totem"},
      {300, 1.0f, 0.0f, "east along the north side"},
      {40, 0.0f, 0.0f, "still before the obelisk"},
      {240, 0.0f, -1.0f, "south to the sun's corner"},
      {40, 0.0f, 0.0f, "still in the sun"}}},
    {"G3ANIM", 1, {{300, 0.0f, 0.0f, "still in front of the dancers"}}},
    // The layout is in tools/level/gallery_town.h.
    {"G4TOWN",
     4,
     {{100, 0.0f, 0.0f, "at the start beside the sign while the camera settles"},
      {30, 0.0f, 0.0f, "C reads the sign", C},
      {95, 0.0f, 1.0f, "north over the coins to beside the vending machine"},
      {40, 0.0f, 0.0f, "still before the machine, its price shown"},
      {120, 0.0f, 0.0f, "C buys the idol, which flies to Bolt", C},
      {20, 0.0f, 1.0f, "north to the sparring target"},
      {45, 0.0f, 0.0f, "B: the first blow", B},
      {45, 0.0f, 0.0f, "B: the second blow", B},
      {90, 0.0f, 0.0f, "B: the third blow breaks it", B},
      {30, 0.0f, 1.0f, "north over the Veltrium behind it"},
      {40, 0.0f, 0.0f, "still, a power level up"},
      {25, 0.0f, 1.0f, "north across the checkpoint"},
      {40, 0.0f, 0.0f, "still beyond it"},
      {90, 0.0f, 0.0f, "up to the guard and swings at it, each parried", 0, 0, gallerytown::GUARD_NAME, true,
       false, 0.0f, false, true},
      {240, 0.0f, 0.0f, "still while his grumbles are said"}}},
    // The layout is in tools/level/gallery_arms.h.
    {"G5ARMS",
     5,
     {{60, 0.0f, 0.0f, "at the start while the camera settles"},
      {30, 0.0f, 1.0f, "north over the gun, which Bolt takes up"},
      {30, 0.0f, 0.0f, "still, the gun drawn and the dummy aimed at"},
      {30, 0.0f, 0.0f, "2: the first shot", Y},
      {30, 0.0f, 0.0f, "2: the second shot", Y},
      {60, 0.0f, 0.0f, "2: the third shot beats the dummy", Y},
      {30, 0.0f, 0.0f, "still, the empty gun dropped"},
      {28, 0.0f, 1.0f, "north to beside the rock"},
      {45, 0.0f, 0.0f, "C lifts the rock", C},
      {60, 0.0f, 0.0f, "B throws it west at the dummy in line", B},
      {28, 0.0f, 1.0f, "north to beside the barrel"},
      {60, 0.0f, 0.0f, "C lifts the barrel", C},
      {60, 0.0f, 0.0f, "B throws it east", B},
      {39, 0.0f, 1.0f, "north to beside the TNT crate"},
      {45, 0.0f, 0.0f, "C lifts the TNT crate", C},
      {200, 0.0f, 0.0f, "B throws it east between the pair, where it explodes", B},
      {40, 0.0f, 1.0f, "north into the turret's reach"},
      {90, 0.0f, 0.0f, "still, the turret's shot striking Bolt, who slides back out of its reach"},
      {240, -0.6f, 0.8f,
       "north-west back at the turret, up to the north wall beside it, its shots striking him whenever he is "
       "in reach"},
      {60, 0.0f, 0.0f, "still by the wall, struck while the turret holds him"},
      {60, -1.0f, 0.0f, "west along the north wall, behind the turret and out of its reach"},
      {400, 0.0f, 0.0f,
       "south past the start, round the rock's stand, over the flare gun, which Bolt takes up", 0, 0,
       "ArmsFlareGun"},
      {12, 1.0f, 0.0f, "a step east, turning him east"},
      {20, 0.0f, 0.0f, "still, the flare gun drawn"},
      {70, 0.0f, 0.0f, "2: a flare lobbed east bounces once and burns out", Y},
      {69, 0.0f, -1.0f, "on south over the spare flare gun, whose flares Bolt takes"},
      {10, 1.0f, 0.0f, "a step east"},
      {20, 0.0f, 0.0f, "still"},
      {70, 0.0f, 0.0f, "2: a second flare", Y},
      {12, 1.0f, 0.0f, "a step east into the bomb gun's reach"},
      {40, 0.0f, 0.0f, "C: the flare gun falls, the bomb gun is taken up", C},
      {20, 0.0f, 0.0f, "still, the bomb gun drawn"},
      {32, 0.0f, 0.0f, "2: the bomb lobbed east", Y},
      {38, 0.0f, 0.0f,
       "2 again, the gun spent and not yet dropped: nothing leaves; the bomb settles on the grass", Y},
      {60, 1.0f, 0.15f, "east onto the bomb, which strikes him"},
      {200, 0.0f, 0.0f, "still while the dropped flare gun fades away"},
      {120, 0.0f, 0.0f, "up to the second barrel, the second rock on it", 0, 0, "ArmsStackBarrel", false,
       false, 1.2f},
      {60, 0.0f, 0.0f, "C lifts the rock off the barrel", C},
      {60, 0.0f, 0.0f, "B throws it", B},
      {60, 0.0f, 0.0f, "C lifts the barrel, now clear", C},
      {60, 0.0f, 0.0f, "still, holding it over his head"},
      {60, 0.0f, 0.0f, "A puts it down: thrown down before his feet", A},
      {10, 0.0f, 0.0f, "C lifts it again", C},
      {50, 0.0f, 0.0f, "A while he still reaches for it: he lets it go", A},
      {600, 0.0f, 0.0f, "west up to the third TNT crate, the third rock on it", 0, 0, "ArmsStrikeTNT", false,
       false, 1.4f},
      {120, 0.0f, 0.0f, "B: his swing sets it off at once, and the rock on it falls onto the grass", B},
      {60, 0.0f, 0.0f, "still, the rock on the grass"},
      {600, 0.0f, 0.0f, "north up to the crate that breaks", 0, 0, "ArmsCrate", false, false, 2.3f},
      {45, 0.0f, 0.0f, "B: the first blow jolts it", B},
      {90, 0.0f, 0.0f,
       "B: the second breaks it; as its clip ends it is gone, and Bolt beside it takes its coins", B},
      {40, 0.0f, 0.0f, "still as the session ends"}}},
    // The layout is in tools/level/gallery_props.h.
    {"G6PROPS",
     6,
     {{90, 0.0f, 0.0f, "at the start while the camera settles, the wall of crates ahead"},
      {42, 0.0f, 1.0f, "north into the middle crate, whose side stops him, and held against it"},
      {60, 0.0f, 0.0f, "B breaks it: its coins leap out, the crate on it jolts and drops into the gap", B},
      {30, 0.0f, 0.0f, "still while it lands"},
      {60, 0.0f, 0.0f, "B breaks the dropped crate", B},
      {120, 0.0f, 0.0f, "still while the coins come down"},
      {76, 0.0f, 1.0f, "north through the gap, between the magnet coins, over the key"},
      {20, 0.0f, 0.0f, "still beside the chest"},
      {100, 0.0f, 0.0f, "C opens the chest with the key: the timer rings the bell once", C},
      {45, 0.0f, 1.0f, "north into the tripwire, which holds the timer, up to the guards"},
      {60, 0.0f, 0.0f, "B: the blow stuns both and fells them", B},
      {200, 0.0f, 0.0f, "still while the guards fade and the gate opens"},
      {100, 0.0f, 1.0f,
       "north out of the tripwire (the timer starts afresh), by the gate's place, over the hot patch, onto "
       "the jump pad"},
      {80, 0.0f, 0.0f, "still: the pad launches Bolt"},
      {70, -1.0f, 1.0f, "north-west to the north wall and west along it, past the remark: Bolt's line"},
      {140, 0.0f, 0.0f, "still while he says it: the remark switches off and sets the tripwire again"},
      {110, -1.0f, 1.0f, "on west into the act's end"},
      {60, 0.0f, 0.0f, "still while the act ends"}}},
    // The layout is in tools/level/gallery_foes.h.
    // Each fight walks Bolt at its foe and swings until it is beaten.
    {"G7FOES",
     7,
     {{100, 0.0f, 0.0f, "at the start while the camera settles"},
      {900, 0.0f, 0.0f, "north at the chaser, which runs at Bolt", 0, 0, "Chaser"},
      {900, 0.0f, 0.0f, "on north at the erratic enemy", 0, 0, "Erratic"},
      {900, 0.0f, 0.0f, "east at the flying enemy", 0, 0, "Flyer"},
      {900, 0.0f, 0.0f, "on east at the big enemy: its head, then its belly", 0, 0, "Big"},
      {900, 0.0f, 0.0f, "south at the ranged enemy", 0, 0, "Ranged"},
      {900, 0.0f, 0.0f, "on south at the hybrid", 0, 0, "Hybrid"},
      {900, 0.0f, 0.0f, "on south to the living bomb, and stand in its blast", 0, 0, "Bomb", false},
      {900, 0.0f, 0.0f, "west at the policeman, hurt only while he stoops", 0, 0, "Cop"},
      {900, 0.0f, 0.0f, "on west at the tutorial enemy, stunned by the first blow", 0, 0, "Tutor"},
      {240, 0.0f, 0.0f,
       "still within the gunner's reach: its first round strikes Bolt, then it stands guard"},
      {900, 0.0f, 0.0f, "north-west at the gunner, firing its next round", 0, 0, "Gunner"},
      {60, 0.0f, 0.0f, "still, the gallery beaten"},
      {600, 0.0f, 0.0f, "north-west onto the first lump of Veltrium: a power level up", 0, 0, "LumpFirst"},
      {600, 0.0f, 0.0f, "north onto the second: the top power level", 0, 0, "LumpSecond"},
      {600, 0.0f, 0.0f, "on north onto the cloak, which hides Bolt", 0, 0, "Cloak"},
      {600, 0.0f, 0.0f, "on into the hot patch, whose blow costs him power points", 0, 0, "HotPatch"},
      {600, 0.0f, 0.0f, "on north onto the third lump: the top level again", 0, 0, "LumpThird"},
      {600, 0.0f, 0.0f, "onto the fourth: all the points he can carry", 0, 0, "LumpFourth"},
      {600, 0.0f, 0.0f, "onto the spare, which he cannot take", 0, 0, "LumpSpare"},
      {60, 0.0f, 0.0f, "still on it"},
      {600, 0.0f, 0.0f, "north at the stooge: the first blow stuns it, the second knocks it flying", 0, 0,
       "Stooge"},
      {120, 0.0f, 0.0f, "still while it flies north, bounces once and comes to rest"}}},
    // The layout is in tools/level/gallery_boss.h.
    // The layout is in tools/level/gallery_boss.h. The stick is the
    // camera's: past the formation it looks west, so "west" there bends a
    // little to the south.
    {"G8BOSS",
     8,
     {{100, 0.0f, 0.0f, "at the start while the camera settles"},
      {40, 0.0f, 1.0f, "north to Logness"},
      {45, 0.0f, 0.0f, "B: the first blow", B},
      {10, 0.0f, 1.0f, "a step after it, pushed back"},
      {45, 0.0f, 0.0f, "B: the second blow beats Logness", B},
      {90, 0.0f, 1.0f, "north to the bull"},
      {90, 0.0f, 0.0f, "B: the first blow; the bull is dizzy, then turns about", B},
      {12, 0.0f, 1.0f, "a step after it"},
      {45, 0.0f, 0.0f, "B: the second blow beats the bull", B},
      {45, 0.7f, -0.7f, "south-east to the formation's circuit, B on the way strikes the leader"},
      {8, 1.0f, 0.0f, "facing east"},
      {30, 0.0f, 0.0f, "B at the drones' fall", B},
      {30, 0.0f, 0.0f, "B", B},
      {150, -1.0f, 0.12f, "west to the giant robot"},
      {45, 0.0f, 0.0f, "B: the first blow", B},
      {45, 0.0f, 0.0f, "B: the second blow beats it", B},
      {105, 0.0f, 0.0f, "still while the lanky robot's rare attack swings"},
      {58, -1.0f, -0.1f, "south-west to the lanky robot"},
      {30, 0.0f, 0.0f, "B: the first blow", B},
      {30, 0.0f, 0.0f, "B: the second blow beats it", B},
      {45, 0.0f, 0.0f, "B", B},
      {100, 0.0f, 0.0f, "still while it vanishes"},
      {240, 0.0f, 0.0f, "still while the scribe's verbs reach him and his broadcast is heard"}}},
    // The layout is in tools/level/gallery_paths.h.
    {"G9PATHS",
     9,
     {{60, 0.0f, 0.0f, "at the start while the camera settles"},
      {60, 0.0f, 1.0f, "north into the low platform's side, which stops him"},
      {30, 0.0f, 1.0f, "A: the jump up onto it, steered north", A},
      {60, 0.0f, 0.0f, "down onto its top in the fall clip"},
      {86, 0.0f, -1.0f, "a half turn and south off its edge, a step down, and on to the high platform's row"},
      {90, 0.8f, 0.6f, "a quarter turn and east under the high platform"},
      {30, 0.0f, 0.0f, "A: a jump under it, stopped by its underside", A},
      {60, 0.0f, 0.0f, "back down under it"},
      {25, 0.7f, -0.7f, "south (the field camera looks north-east) towards the moving platform's path"},
      {45, 0.0f, 0.0f, "still while the platform comes back to its first waypoint"},
      {30, 0.64f, -0.77f, "A: the jump up onto it, steered south", A},
      {40, 0.0f, 0.0f, "down onto its top"},
      {263, 0.0f, 0.0f,
       "still on it while it waits, glides south to its second waypoint and waits there, until its collision "
       "lets go of him and he drops through it onto the floor"},
      {45, 0.12f, -0.99f, "west from under it (the field camera looks east)"},
      {25, 0.0f, 0.0f, "still on the floor while its collision comes back"},
      {25, -0.45f, 0.89f,
       "a half turn and back east to its side, which stops him (the field camera looks east-south-east)"},
      {30, -0.45f, 0.89f, "A: a jump east back up onto it", A},
      {40, 0.0f, 0.0f, "down onto its top"},
      {100, 0.0f, 0.0f, "still on it as it glides back north to its first waypoint"},
      {100, 0.34f, -0.94f,
       "south-west off it, down onto the floor and on to the ledge's row (the field camera looks east)"},
      {40, 0.0f, -1.0f, "west towards the ledge's east face"},
      {30, 0.0f, 0.0f, "A: a jump straight up against it: falling, he catches its top", A},
      {60, 0.0f, 0.0f, "hanging from it"},
      {30, 0.0f, -1.0f,
       "A: a jump up over its edge, steered south-west onto its top (the ledge camera looks north-east)", A},
      {60, 0.0f, 0.0f, "still on its top"},
      {750, 0.0f, 0.0f,
       "still on its top while the moving platform goes round three times as fast, then once more, and comes "
       "to rest"}}},
    // The layout is in tools/level/gallery_ride.h: B is the throttle, A
    // jumps, Z is the handbrake, C boosts, 2 shoots, - changes vehicle.
    {"G10RIDE",
     10,
     {{60, 0.0f, 0.0f, "the scooter idles at the start while the camera settles"},
      {150, 0.0f, 0.0f, "B: north, up to full speed, over the boost, the time and the Veltrium", 0, B},
      {60, 0.6f, 0.0f, "B and right: turning north-east", 0, B},
      {70, 0.0f, 0.0f, "A: a jump, B held", A, B},
      {70, 0.0f, 0.0f, "B and C: boosting into the north wall, where it stops", 0, B | C},
      {60, -1.0f, 0.0f, "Z and left: a handbrake turn", 0, Z},
      {40, 0.0f, 0.0f, "all let go: the scooter rolls to rest"},
      {40, 0.0f, 0.0f, "-: Bolt changes to the speeder", MINUS},
      {60, 0.0f, 0.0f, "B: the speeder speeds up, flying west", 0, B},
      {60, -1.0f, 0.0f, "B and left: leaning left, it turns south", 0, B},
      {15, 1.0f, 0.0f, "B and right: leaning right, south by west", 0, B},
      {50, 0.0f, 0.0f, "B: on south down the field", 0, B},
      {30, 0.0f, 1.0f, "B and forward on the stick: the nose lifts, it climbs", 0, B},
      {40, 0.0f, 0.0f, "Z: the brake", 0, Z},
      {30, 0.0f, 0.0f, "2: the turret fires (no projectile leaves it)", TWO},
      {90, 0.0f, 0.0f, "-: back to the scooter, which drops to the ground", MINUS},
      {60, 0.0f, 0.0f, "2 held: the scooter shoots sparks twice a second", 0, TWO},
      {95, 0.0f, 0.0f, "B: south into the checkpoint's box", 0, B},
      {150, 0.0f, 0.0f, "all let go: the scooter rolls to rest in the box"}}},
    // The layout is in tools/level/gallery_duel.h.
    {"G11DUEL",
     11,
     {{60, 0.0f, 0.0f, "at the start while the camera settles"},
      {38, -0.7f, 1.0f, "north-west into the near post's sphere: its duel starts"},
      {18, 0.0f, 0.0f, "still while Bolt is put at the grip and both take the rope up"},
      {6, 0.0f, 0.0f, "X pulls", X},
      {6, 0.0f, 0.0f, "X pulls", X},
      {6, 0.0f, 0.0f, "X pulls", X},
      {6, 0.0f, 0.0f, "X pulls", X},
      {6, 0.0f, 0.0f, "X pulls: the fifth wins", X},
      {232, 0.0f, 0.0f,
       "still while the scripted sequence sweeps its camera past, then the rig's camera dollies north"},
      {60, 1.0f, 0.0f, "east into the far post's sphere: its duel starts"},
      {150, 0.0f, 0.0f, "still: the timed struggle runs out and the post throws Bolt back"},
      {90, 0.0f, 0.0f, "still where he landed, in the gate: its scripted sequences run"},
      {55, -0.81f, -0.59f, "south-west onto the hot plate"},
      {380, 0.0f, 0.0f, "still on the plate while it heats, cools and heats again"}}},
    // The layout is in tools/level/gallery_cams.h.
    {"G12CAMS",
     12,
     {{120, 0.0f, 0.0f, "at the start in the fixed zone while the camera settles"},
      {100, 0.0f, 1.0f, "north into the rail zone"},
      {60, 0.0f, 0.0f, "still halfway along the rail"},
      {80, 0.0f, 1.0f, "north out of the rail zone into the open"},
      {90, 0.0f, 0.0f, "still while the follow camera settles behind him"},
      {120, 0.0f, 0.0f, "Z held: strafing, the follow camera swings round behind his back", 0, Z},
      {30, 0.0f, 0.0f, "Z let go: the camera stays at his back"},
      {20, 0.0f, 0.0f, "D-pad right held: the camera orbits round him toward the east", 0, RIGHT},
      {40, 0.0f, 0.0f, "still while the eye catches up"},
      {25, 0.0f, 0.0f, "D-pad left held: it orbits back round past his back", 0, LEFT},
      {40, 0.0f, 0.0f, "still while the eye catches up"},
      {40, 0.0f, 0.0f, "D-pad up held: out to the ideal radius, then up to the smallest angle", 0, UP},
      {60, 0.0f, 0.0f, "still, high above him"},
      {12, 0.0f, 0.0f, "D-pad down held: down toward the angle's limit, as far out", 0, DOWN},
      {40, 0.0f, 0.0f, "still"},
      {60, 0.0f, 0.0f, "D-pad down held: down to the limit and in to the minimum radius", 0, DOWN},
      {60, 0.0f, 0.0f, "still, low behind him"},
      {35, 0.9f, 0.44f, "east toward the drop's kill zone"},
      {60, 0.9f, 0.44f, "A: a jump east up into it", A},
      {320, 0.0f, 0.0f, "still: the falling-death camera, his death, the act again from its start", 0, 0,
       nullptr, true, true},
      // From the start again, what a player met: the stick below is the
      // keyboard's W A S D, which moves him as the camera sees it.
      {300, 0.0f, 1.0f, "W held 5 s: north through the rail zone into the open, up to the north wall"},
      {60, 0.0f, 0.0f, "D-pad left held 1 s: the camera orbits round him over the north-west corner's walls",
       0, LEFT},
      {60, 0.0f, -1.0f,
       "S: west toward the camera, whose view of him the wall's top cuts: it leaves for a free place"},
      {20, 0.0f, 0.0f, "still, seen from its ideal radius far out past the west wall"},
      {180, 0.0f, 0.0f, "D-pad down held 3 s: down, and in only as far as the west wall leaves it room", 0,
       DOWN},
      {48, 0.0f, 0.0f, "D-pad right held: the camera orbits round south-east of him, over the field", 0,
       RIGHT},
      {90, 0.0f, 0.0f, "D-pad down held: down and in to the minimum radius", 0, DOWN},
      {30, 0.0f, 0.0f, "still, near him again, low over the grass"},
      {16, 0.0f, 0.0f, "D-pad up held: out and up over the field, whence it looks down on him", 0, UP},
      {150, 1.0f, 0.0f,
       "D: east along the north wall and under the drop's kill zone, which he passes beneath"},
      {400, 0.0f, 0.0f, "south back to the start", 0, 0, gallerycams::FIXED_NAME, false, false, 0.3f},
      {400, 0.0f, 0.0f, "west out of the fixed zone into the plain one", 0, 0, gallerycams::PLAIN_NAME, false,
       false, 0.3f},
      {60, 0.0f, 0.0f, "still in the plain zone"}}},
    // The layout is in tools/level/gallery_story.h.
    {"G13STORY",
     13,
     {{90, 0.0f, 0.0f, "the ogre at the start while the camera settles"},
      {60, 0.0f, 0.0f, "-: Vorlan comes in behind and above the ogre", MINUS},
      {90, 0.0f, 0.0f, "-: within two seconds of the swap, nothing", MINUS},
      {80, 0.0f, 1.0f, "north to the grunt"},
      {150, 0.0f, 0.0f, "still before the grunt, its blows striking him"},
      {100, 0.0f, -1.0f, "south away from it"},
      {20, 0.0f, 0.0f, "still"},
      {140, 0.0f, 0.0f, "-: the ogre comes back, Vorlan waits hurt", MINUS},
      {40, 0.0f, 0.0f, "-: Vorlan back with the health he left with", MINUS},
      {900, 0.0f, 0.0f, "at the grunt without a swing until its blows kill Vorlan", 0, 0,
       gallerystory::GRUNT_NAME, false, false, 0.0f, true},
      {240, 0.0f, 0.0f, "still while he lies dead: the ogre comes in where Vorlan last stood safe"},
      {60, 0.0f, 0.0f, "still, the ogre back"},
      {600, 0.0f, 0.0f, "south-west up to the barrel", 0, 0, gallerystory::BARREL_NAME, false, false, 1.2f},
      {60, 0.0f, 0.0f, "C: the ogre lifts it over his head", C},
      {60, 0.0f, 0.0f, "B throws it", B},
      {90, 0.0f, 0.0f, "still while it lands"},
      {300, 0.0f, 0.0f, "up to the barrel where it landed", 0, 0, gallerystory::BARREL_NAME, false, false,
       1.2f},
      {60, 0.0f, 0.0f, "C: the ogre lifts it again", C},
      {30, 0.0f, 0.0f, "still, holding it over his head as the session ends"}}},
    // The layout is in tools/level/gallery_tutor.h.
    // Into the jump box (the stick is the gallery camera's, which looks
    // north), a jump in it, on into the fight box and at the tutorial enemy:
    // one blow, a stand while its stun runs out, then at it again and one
    // more blow, and a stand while that stun runs out and it falls.
    {"G14TUTOR",
     14,
     {{40, 0.0f, 0.0f, "at the start while the camera settles"},
      {30, 0.0f, 1.0f, "north into the jump box"},
      {40, 0.0f, 1.0f, "A: a jump through it", A},
      {30, 0.0f, 1.0f, "north out of it and into the fight box"},
      {18, 0.0f, 1.0f, "on north to the tutorial enemy"},
      {45, 0.0f, 0.0f, "B: the blow that stuns it", B},
      {200, 0.0f, 0.0f, "still while its stun runs out"},
      {300, 0.0f, 0.0f, "at it again, thrown back by the blow, and one blow stuns it again", 0, 0, "Tutor"},
      {220, 0.0f, 0.0f, "still while the stun runs out and it falls"}}},
    // The layout is in tools/level/gallery_ruko.h.
    {"G15RUKO",
     15,
     {{90, 0.0f, 0.0f, "Grix at the start while the camera settles"},
      {60, 0.0f, 1.0f, "Grix north"},
      {130, 0.0f, 0.0f, "-: Ruko comes in behind and above Grix", MINUS},
      {60, 1.0f, 0.0f, "Ruko east"},
      {130, 0.0f, 0.0f, "-: Grix back", MINUS},
      {70, 0.0f, 0.0f, "C held: Grix charges, his spin winding up and whining on; full after half a second",
       C, C},
      {120, 0.0f, 0.0f, "C let go: Grix leaps and slams down, the dust thrown up where he lands"},
      {46, 0.0f, 0.0f, "A: Grix jumps", A},
      {130, 0.0f, 0.0f,
       "A again, falling from the top: a second jump, and a hard landing from twice the height", A},
      {130, 0.0f, 0.0f, "-: Ruko comes in", MINUS},
      {70, 0.0f, 0.0f, "C tapped: Ruko charges and lets go at once, no leap", C},
      {70, 0.0f, 0.0f, "C held: Ruko charges, without a sound", C, C},
      {120, 0.0f, 0.0f, "C let go: Ruko leaps and slams down"},
      {240, 0.0f, 0.0f, "onto the jump pad, which launches Ruko", 0, 0, "JumpPad"},
      {90, -1.0f, 0.0f, "west off the pad in the air, and down"},
      {60, 0.0f, 0.0f, "still"}}},
    // The layout is in tools/level/gallery_plimm.h.
    {"G16PLIMM",
     16,
     {{90, 0.0f, 0.0f, "Plimm at the start while the camera settles"},
      {240, 0.0f, 0.0f, "onto the hot patch, which strikes him for 5", 0, 0, "HotPatch"},
      {240, 0.0f, 0.0f, "onto the health", 0, 0, "Health"},
      {240, 0.0f, 0.0f, "onto the invincibility", 0, 0, "Shield"},
      {240, 0.0f, 0.0f, "onto the mega damage", 0, 0, "Mega"},
      {600, 0.0f, 0.0f, "at the grunt, struck under mega damage until it is beaten", 0, 0, "Grunt"},
      {240, 0.0f, 0.0f, "onto the money bag", 0, 0, "MoneyBag"},
      {240, 0.0f, 0.0f, "onto the skin", 0, 0, "Skin"},
      {100, 0.0f, 0.0f, "still while the mega damage runs out"},
      {130, 0.0f, 0.0f, "-: Kestrum comes in behind and above Plimm", MINUS},
      {240, 0.0f, 0.0f, "Kestrum, at full health, onto the spare health, which stays", 0, 0, "HealthSpare"},
      {30, 0.0f, 0.0f, "still on it"},
      {130, 0.0f, 0.0f, "-: Plimm back, with the health he left with", MINUS},
      {240, 0.0f, 0.0f, "Plimm onto the spare health, which he takes", 0, 0, "HealthSpare"},
      {30, 0.0f, 0.0f, "still"}}},
    // The layout is in tools/level/gallery_hulvak.h.
    // After the hero's cheats on the cheat screen: BFGRuko stands through
    // his idles and a speech idle, stands on into the next and runs out of
    // it, over both lumps into the hot patch, and back; PCHulvak swapped in
    // stands through his idles and a speech idle, takes up the gun, runs
    // south firing automatically, strafes west and swings.
    {"G17HULVK",
     17,
     {{712, 0.0f, 0.0f,
       "BFGRuko still at the start: his idles, his speech idle six seconds on, and into the next"},
      {30, 0.0f, 1.0f, "north: the stick during his next speech idle ends it"},
      {200, 0.0f, 0.0f, "onto the first lump", 0, 0, "LumpFirst"},
      {200, 0.0f, 0.0f, "onto the second lump", 0, 0, "LumpSecond"},
      {200, 0.0f, 0.0f, "into the hot patch", 0, 0, "HotPatch"},
      {60, 0.0f, 0.0f, "still in the patch"},
      {60, 0.0f, -1.0f, "south out of it"},
      {30, 0.0f, 0.0f, "still"},
      {420, 0.0f, 0.0f, "-: PCHulvak comes in and stands through his idles and a speech idle", MINUS},
      {300, 0.0f, 0.0f, "to the gun east of the start, which he takes up and draws", 0, 0, "HulvakGun"},
      {20, 0.0f, -1.0f, "south, the gun drawn"},
      {100, 0.0f, -1.0f, "on south holding 2: automatic fire while he runs", Y, Y},
      {20, 0.0f, -1.0f, "on south, 2 let go: the fire cancelled"},
      {60, -1.0f, 0.0f, "Z held, the stick west: he strafes west facing south", Z, Z},
      {20, 0.0f, 0.0f, "Z let go: still"},
      {10, 0.0f, -1.0f, "south"},
      {60, 0.0f, -1.0f, "B: a swing, the gun put away and the melee weapon drawn, and back", B},
      {30, 0.0f, 0.0f, "still, the gun in hand again"}},
     true,
     // Then the ride gallery with the four cheats still on: the vehicles
     // take them too (the ride's layout is in tools/level/gallery_ride.h).
     "G10RIDE",
     {{20, 0.0f, 0.0f, "the scooter idles at the start"},
      {80, 0.0f, 0.0f, "B and C: north at the throttle, boosting, over the boost pickup", 0, B | C},
      {100, 0.0f, 0.0f, "B, C let go: on north, the fuel left staying, into the camera's view", 0, B},
      {5, 0.0f, 0.0f, "all let go"}}},
};

// Finds an act's route by its exact name, or gives null for a name the table does not hold. The
// pointer leads into the static table, so a session may keep it, and pointers to the walks inside
// it, for the whole run.
const tActRoute* routeTo(const std::string& act)
{
    for (const tActRoute& r : ROUTES)
        if (act == r.act)
            return &r;
    return nullptr;
}

// The presses from the main menu to the level select with the act in focus.
std::vector<demostory::tPress> mainMenuToLevels(const tActRoute* route)
{
    // Each of the three screens gets a direction first and then A, so the wanted entry is in focus
    // before it is taken. The order has to follow the order in which the screens come up, as each
    // press names the screen it belongs to.
    std::vector<demostory::tPress> presses = {{"aMainMenuState", 0, DOWN},    {"aMainMenuState", 0, A},
                                              {"aPromptStateText", 0, RIGHT}, {"aPromptStateText", 0, A},
                                              {"aDifficultyState", 0, UP},    {"aDifficultyState", 0, A}};
    // One Up for each row between the list's first row, going round its end, and the act: G4TOWN,
    // with 4, gets four presses. Without a route no Up is added and the focus stays where the list
    // put it. A gallery added to the list shifts these counts, which have to be kept in step with
    // it.
    for (int i = 0; route && i < route->ups; ++i)
        presses.push_back({LEVEL_SELECT, 0, UP});
    return presses;
}

// The presses from the title to the level select with the act in focus.
std::vector<demostory::tPress> toLevels(const tActRoute* route)
{
    // One A leaves the title and two more go through the load screen, before the main menu's
    // presses begin.
    std::vector<demostory::tPress> presses = {
        {"aTitleState", 0, A}, {"aLoadState", 0, A}, {"aLoadState", 0, A}};
    // The rest is the same list that a session starting at the main menu uses, so a change to the
    // menus has to be made in one place.
    const std::vector<demostory::tPress> rest = mainMenuToLevels(route);
    presses.insert(presses.end(), rest.begin(), rest.end());
    return presses;
}

// A missing state and a state without a name both come out as "-". The trace's fields are parted
// by spaces, so an empty name here would shift the fields after it.
std::string nameOf(const kAnimationState* state)
{
    return state && !state->getName().isEmpty() ? state->getName().str() : "-";
}
// The play state on top with the first player in its level.
bool boltShown(aGameEngine& engine)
{
    // The cast gives null while a state of another kind is on top, and the play state may not have
    // its working data yet; both count as Bolt not shown. tGallerySession::step uses the answer
    // twice over: before the walk it means the act is still loading, and once the walk has begun
    // it means the act has ended, unless the step held then has outlastsBolt set.
    auto* play = dynamic_cast<aPlayState*>(engine.getTop());
    return play && play->getWorkingData() && play->getWorkingData()->m_level.getLogicalPlayer(0);
}

// A fight's reach: a foe's centre this near Bolt's is inside his swing
// (BOLT.ADF: range 1.5, radius 1) with room for its body.
constexpr float FIGHT_REACH = 2.4f;
// Frames from one press of B to the next, counted while Bolt stays within reach and faces the foe.
// The first press comes on the frame he gets there, at count 0, then at 24, 48 and so on; leaving
// the reach or turning away starts the count again.
constexpr int STRIKE_EVERY = 24;
// FACING_COSINE is the cosine of 60 degrees: Bolt counts as facing his foe while it lies no more
// than 60 degrees to either side of where his model looks.
constexpr float FIGHT_LEAN = 1.0f, FACING_COSINE = 0.5f;
// Bolt stands on a thing once his centre is this near its centre.
constexpr float ONTO_REACH = 0.3f;

// A fight step's stick and buttons this frame; true once the foe is beaten
// or gone.
bool fightStep(aGameEngine& engine, const tWalkStep& step, int reached, std::uint32_t& buttons, float& stickX,
               float& stickY, bool& within)
{
    // Play state, working data and player are looked up afresh each frame, and each link passes
    // null on to the next, so a missing one is dealt with once, in the test below.
    auto* play = dynamic_cast<aPlayState*>(engine.getTop());
    aPlayWorkingData* data = play ? play->getWorkingData() : nullptr;
    kGameObject* bolt = data ? data->m_level.getLogicalPlayer(0) : nullptr;
    // The target is found by its name on each frame and not kept, as the object may be taken or
    // removed from the level between two frames.
    kGameObject* target =
        data ? data->m_level.getGameObjectManager().getGameObject(kToken(step.foe)) : nullptr;
    // Null for a target that is no avatar, such as a pickup, a barrel or a zone. That chooses
    // between the two ways the step works: walking onto a thing, or fighting a foe.
    auto* foe = tessan_cast<aAvatar>(target);
    within = false;
    // A target that is no longer in the level counts as done, which is how a pickup's step ends
    // once it is taken, and so does a foe that is there but dead. A name the level does not hold
    // ends its step the same way, at once and without an error, so the names in the routes must
    // match the level's records.
    if (!bolt || !target || (foe && foe->isDead()))
        return true;
    // For the step that lets the grunt's blows kill the hero: it is his death, not the foe's, that
    // ends it. The step also has strike off, so he does not beat the grunt first.
    if (const auto* hero = tessan_cast<aAvatar>(bolt); step.untilBoltDies && hero && hero->isDead())
        return true;
    // Height is dropped, so the distance and the direction are those on the ground. A flyer above
    // Bolt or a thing set on a stand is judged by where it is over the floor, and the stick could
    // not close a gap in height anyway.
    kVectorF3 gap = target->getPosition() - bolt->getPosition();
    gap.z = 0.0f;
    const float distance = gap.length();
    // The stick moves Bolt relative to the camera.
    const demostick::tStick toFoe = demostick::along(data->m_level.getCamera(0), gap.x, gap.y);
    // A thing that is no avatar (a pickup, a zone) is walked onto: the step
    // ends once it is taken or Bolt stands on it.
    if (!foe)
    {
        // The stick is set before the reach is tested, so it still points at the thing on the
        // frame the step ends.
        stickX = toFoe.h;
        stickY = toFoe.v;
        // A step may set its own reach to stop beside a thing that is not to be walked onto: the
        // barrel's 1.2 leaves Bolt next to it, ready to lift it. With a reach of 0 the step takes
        // ONTO_REACH, 0.3, which puts him on a pickup or inside a zone.
        return distance < (step.reach > 0.0f ? step.reach : ONTO_REACH);
    }
    // Too far to strike: walk on toward the foe. Returning here leaves within false, so the caller
    // sets its count back to 0 and the first blow falls as soon as Bolt is in reach again, as when
    // a blow has knocked the foe away.
    if (distance > FIGHT_REACH)
    {
        stickX = toFoe.h;
        stickY = toFoe.v;
        return false;
    }
    // Within reach the stick only leans toward the foe until Bolt faces it
    // (his model looks down its -y axis), too little to walk him on.
    const kVectorF3 facing = bolt->getTransform().rotation.rotate(kVectorF3(0.0f, -1.0f, 0.0f));
    // The left side is the gap's length times the cosine of the angle, so multiplying the limit by
    // the distance saves a division. With the foe 2 to the east the limit is 1: looking along
    // (0.8, 0.6) gives 1.6 and he may strike, along (0.4, 0.9) gives 0.8 and he turns first. At a
    // distance of 0 both sides are 0, which passes as facing, so no direction is needed there.
    if (facing.x * gap.x + facing.y * gap.y < FACING_COSINE * distance)
    {
        stickX = toFoe.h * FIGHT_LEAN;
        stickY = toFoe.v * FIGHT_LEAN;
        return false;
    }
    // Set here alone, with the foe in reach and faced. The caller's count of such frames, which
    // times the blows, rests on it.
    within = true;
    // B is down for a single frame in each 24, so it is let go between two blows. With reached at
    // 0 the first blow falls at once. A step with strike off stands facing its foe without a
    // press, as before the living bomb, whose blast Bolt is meant to take.
    if (step.strike && reached % STRIKE_EVERY == 0)
        buttons = B;
    return false;
}
} // namespace

std::string takeActOption(int& argc, char** argv)
{
    return demooptions::takeOption(argc, argv, "--act=");
}

// The complete list of presses for a caller that is already at the main menu, ending with A on the
// act's row. Nothing here looks at which act is in focus, as tGallerySession does, and an unknown
// act gets no Ups, so A would then take the row the list opened on. The caller should pass an act
// that has a route.
std::vector<demostory::tPress> fromMainMenu(const std::string& act)
{
    std::vector<demostory::tPress> presses = mainMenuToLevels(routeTo(act));
    presses.push_back({LEVEL_SELECT, 0, A});
    return presses;
}

// The route is looked up by m_act, as act has already been moved from. Members are set in the
// order the class declares them, so m_act has to stand before m_route there, and m_route before
// m_walk and m_toLevels, which read it. A route with cheatsFirst starts at the main menu, since
// the cheat screen has been visited by then; the others start at the title.
tGallerySession::tGallerySession(std::string act)
    : m_act(std::move(act)), m_route(routeTo(m_act)), m_walk(m_route ? &m_route->walk : nullptr),
      m_toLevels(m_route && m_route->cheatsFirst ? mainMenuToLevels(m_route) : toLevels(m_route)),
      m_choose({{LEVEL_SELECT, 0, A}})
{
    // The session is still built, but with this error set step returns true on its first line,
    // before it can reach the null walk.
    if (!m_route)
        error = "no route to the act " + m_act;
}

// Called when the last step of a walk is done; true means the session is over. A route with a next
// act is instead set back to the beginning: new presses to the list, the next act's name and walk,
// and the counters at 0, so that step runs through its phases a second time. It needs m_route,
// which step's error test makes certain.
bool tGallerySession::walkOver()
{
    // One move on at most. m_route stays the first act's route throughout, so without m_onToNext
    // the end of the second walk would start the same move again.
    if (m_onToNext || !m_route->next)
        return true;
    // The next act's own route is read for its place in the list alone. Its walk here is nextWalk
    // of the first route, which may be shorter than the one the act has as a session of its own.
    const tActRoute* next = routeTo(m_route->next);
    if (!next)
    {
        // Returning true with the error set ends the session as a failure, which the caller tells
        // from a plain end by the error.
        error = std::string("no route to the act ") + m_route->next;
        return true;
    }
    // Pause, up to Quit, Quit, Yes; the act was not completed, so its
    // results and save screens pass by themselves.
    const char* const play = "aStoryPlayState";
    // The four presses are tied to the play state, the pause menu being worked while it is the
    // state they name.
    std::vector<demostory::tPress> presses = {{play, 0, PLUS}, {play, 0, UP}, {play, 0, A}, {play, 0, A}};
    // The list is entered again at the act just left, and Down leads back toward rows with fewer
    // Ups. From G17HULVK at 17 to G10RIDE at 10 that makes seven presses. The count can go one way
    // only: a next act has to have fewer Ups than the first, or no Down is made and the test of
    // the focused act fails.
    for (int i = next->ups; i < m_route->ups; ++i)
        presses.push_back({LEVEL_SELECT, 0, DOWN});
    // Set before the session starts over, so that the next call at the end of a walk finishes it.
    m_onToNext = true;
    // The test of the level select's focus compares with m_act, so it has to name the new act
    // before the list is reached.
    m_act = m_route->next;
    // Fresh routes, as both old ones have been run to their end.
    m_toLevels = demostory::tRoute(presses);
    m_choose = demostory::tRoute({{LEVEL_SELECT, 0, A}});
    // These two flags choose step's phase; clearing them sends it back to walking the menus and
    // then choosing the act.
    m_focused = m_chosen = false;
    m_walk = &m_route->nextWalk;
    // The zeros matter beyond the new walk's start. While the next act loads Bolt is not shown,
    // and step takes that for the end of the act if m_step or m_held is above 0.
    m_step = 0;
    // With m_waited at 0 too, the second act has the full LOAD_LIMIT for its loading.
    m_held = m_reached = m_waited = 0;
    return false;
}

// One frame of the session: it fills in the buttons and the stick and returns true when the
// session is over, with error telling whether it failed. It passes through four phases, each left
// for good unless walkOver starts them again: the presses to the level select, the A that chooses
// the act, the wait until Bolt is shown, and the walk's steps. It has to be called once a frame,
// as the steps' lengths are counted in calls.
bool tGallerySession::step(aGameEngine& engine, std::uint32_t& buttons, float& stickX, float& stickY)
{
    // Cleared first, so that a phase which sets nothing, such as the wait for the act to load,
    // leaves the pad idle instead of holding the last frame's buttons.
    buttons = 0;
    stickX = stickY = 0.0f;
    // An error stays: each later call ends here with the pad idle.
    if (!error.empty())
        return true;
    // The menu routes fill in buttons for two pads, and a gallery session plays the first alone.
    std::uint32_t both[2] = {0, 0};
    if (!m_focused)
    {
        // The buttons are taken over before the test, so the route's last frame is played as well.
        const bool over = m_toLevels.step(engine, both);
        buttons = both[0];
        if (!over)
            return false;
        // A route can also end because it failed; its own message is kept in that case, and the
        // focus is not looked at.
        error = m_toLevels.error;
        // The Up must have put the act in focus: the route's presses are
        // fixed, and a replay makes them whatever the list holds.
        kString focused;
        // The screen on top has to offer the property interface; a null here is reported as the
        // wrong focus, with an empty name.
        const auto* screen = dynamic_cast<const aBaseUiFaceState*>(engine.getTop());
        if (error.empty() &&
            (!screen ||
             !screen->getProperty(aBaseUiFaceState::UICONTRACT_CLASS, kToken("focusedLevel"), focused) ||
             m_act != focused.c_str()))
            error = "the level select's act in focus is " + std::string(focused.c_str()) + ", not " + m_act;
        // Set whatever the outcome. On success the false returned leaves the choice to the next
        // frame, so the A is not pressed together with the last Up or Down.
        m_focused = true;
        return !error.empty();
    }
    if (!m_chosen)
    {
        // Bolt being in his level proves that the choice was made, so the phase ends then even if
        // the route has not yet called itself finished. Going on with it would hold up the walk's
        // count.
        m_chosen = m_choose.step(engine, both) || boltShown(engine);
        buttons = both[0];
        // Copied even when the route is not over, so a failure in it ends the session on the same
        // frame.
        error = m_choose.error;
        return !error.empty();
    }
    if (!boltShown(engine))
    {
        // For a step that is meant to run on through Bolt's death and the act's new start, as the
        // 320 frames after the fall in G12CAMS. The index is tested first, since m_step may
        // already be at the walk's end.
        if (m_step < m_walk->size() && (*m_walk)[m_step].outlastsBolt)
        {
            // The same counter as with Bolt on the screen: if he is gone after 100 of the 320
            // frames, 220 are left, and the step's length stays what the table says however long
            // the act takes to come back. The pad stays idle meanwhile.
            if (++m_held >= (*m_walk)[m_step].frames)
            {
                // Should Bolt still be missing after this, the next step decides: without
                // outlastsBolt it ends the session on the next frame.
                ++m_step;
                m_held = 0;
            }
            // A walk whose last step ends here is over without asking walkOver, so it does not go
            // on to a next act.
            return m_step == m_walk->size();
        }
        // Bolt gone once the walk has begun: the act has ended (its end
        // zone reached), and so has the session.
        if (m_step > 0 || m_held > 0)
            return true;
        // Counts the frames of loading. The limit itself is still allowed, so with 1800 the error
        // comes on the 1801st frame, after half a minute at the 60 frames a second the routes
        // reckon with.
        if (++m_waited > LOAD_LIMIT)
            error = "the act did not show Bolt";
        return !error.empty();
    }
    // The walk's step held now, each for its frames.
    if (m_step == m_walk->size())
        return walkOver();
    // The step at hand, read straight from the table. The index is in range, as the end of the
    // walk has been dealt with just above.
    const tWalkStep& held = (*m_walk)[m_step];
    if (held.foe)
    {
        // A step with a foe is steered by where the target is, not by the table's stick, press and
        // hold, which are not read on this way.
        bool within = false;
        // m_reached goes in as the number of frames Bolt has already been in reach and facing, so
        // it is 0 on the first of them and the first blow falls then.
        const bool beaten = fightStep(engine, held, m_reached, buttons, stickX, stickY, within);
        // Frames in a row: one frame out of reach or turned away sets it back to 0. If he stays in
        // place from the first frame on, B goes down on the 1st, the 25th and the 49th.
        m_reached = within ? m_reached + 1 : 0;
        // A foe step ends early when its target is beaten, so its frames are a limit and not a
        // length: the chaser's 900 are the most it may take.
        if (beaten || ++m_held >= held.frames)
        {
            // Running out of frames is a failure, since the steps after it count on the foe being
            // gone or the thing being reached. The town's guard is the exception: he parries each
            // blow, so his step has foeStands set and ends quietly after its 90 frames.
            if (!beaten && !held.foeStands)
                error = std::string("the foe ") + held.foe + " still stands after " +
                        std::to_string(held.frames) + " frames";
            // Done after the message, which still reads the step through held.
            ++m_step;
            // With m_reached at 0 as well, the next foe's step starts with a blow and not in the
            // middle of the last one's rhythm.
            m_held = m_reached = 0;
        }
        // The order keeps walkOver from being asked after a failure, where it could set up the
        // next act. It is asked on the frame of the last step itself, so no idle frame comes in
        // between.
        return !error.empty() || (m_step == m_walk->size() && walkOver());
    }
    // A plain step plays the table: its stick and its held buttons on each of its frames.
    stickX = held.stickX;
    stickY = held.stickY;
    buttons = held.hold;
    // The press is added on the first frame alone, so it is a tap beside whatever is held. The
    // ride's jump, 70 frames with A pressed and B held, sends A and B once and then B for 69
    // frames. C given as both press and hold is simply held.
    if (m_held == 0)
        buttons |= held.press;
    // Counted after the pad is set, so a step of N frames is played on exactly N calls.
    if (++m_held >= held.frames)
    {
        ++m_step;
        m_held = 0;
    }
    // Asked on the same frame as the last step's end. If walkOver goes on to a next act it returns
    // false, and the buttons set above are still played on this frame.
    return m_step == m_walk->size() && walkOver();
}

// Prints a line for a dancer whose clips or blend weight differ from the last ones printed, and
// then looks at the level's own animated instances. What was last printed is kept per dancer by
// name, and per instance by address, so an unchanged frame costs no line for the dancers.
void tDancerTracer::see(aPlayWorkingData* data, int frame, std::FILE* out)
{
    // New working data means another level or the same one started again. The memory is dropped,
    // so that the new level's first frame is printed in full and the old level's instance
    // addresses are not compared with new ones.
    if (data != m_data)
    {
        m_data = data;
        m_playing.clear();
        m_world.clear();
    }
    if (!data)
        return;
    // Becomes true when at least one dancer with an actor is found, which marks the animation
    // gallery. Other acts leave it false and get no lines about their instances.
    bool dancing = false;
    for (const char* name : DANCERS)
    {
        // A name the level does not hold, or one that is no avatar, is passed over without a word;
        // this is the usual case outside the gallery.
        auto* dancer = tessan_cast<aAvatar>(data->m_level.getGameObjectManager().getGameObject(kToken(name)));
        const kActorInstance* actor = dancer ? dancer->getVisuals().getActor() : nullptr;
        if (!actor)
            continue;
        dancing = true;
        // The second layer plays only in a cross-fade (blend mode 1); a fade
        // from the pose keeps the layer's last name but plays nothing on it.
        const std::string main = nameOf(actor->m_animationState),
                          blended = actor->m_blendMode == 1 ? nameOf(actor->m_blendAnimationState) : "-";
        // The weight of a layer that plays nothing is put at 0, so that a value left in it neither
        // shows nor counts as a change.
        const float weight = blended == "-" ? 0.0f : actor->m_blendWeight;
        char clips[128];
        // The comparison is made on this printed text, so a weight that moves by less than its
        // fourth decimal shows does not make a line.
        std::snprintf(clips, sizeof clips, "%s %s %.4f", main.c_str(), blended.c_str(), weight);
        // A name met for the first time gets an empty string here, which differs from the text
        // above, so the first frame is printed without a test of its own.
        std::string& seen = m_playing[name];
        if (seen == clips)
            continue;
        seen = clips;
        // The position is printed with a change but takes no part in the comparison: a dancer that
        // moves without changing clips makes no line.
        const kVectorF3 p = dancer->getPosition();
        std::fprintf(out, "%d dancer %s %.4f %.4f %.4f %s\n", frame, name, p.x, p.y, p.z, clips);
    }
    if (dancing)
        seeWorld(*data, frame, out);
}

// Lists the level's animated instances, props as well as actors, with their clip and whether they
// are active. Here the position is part of the compared text, so an instance that moves makes a
// line, unlike a dancer.
void tDancerTracer::seeWorld(aPlayWorkingData& data, int frame, std::FILE* out)
{
    kWorld* world = data.m_level.getWorld();
    kAnimationSystem* system = kAnimationSystem::get();
    // The animation system's component in this world, wanted for its clock. Without a world, a
    // system or a component there is nothing to report.
    const auto* component =
        world && system ? world->getWorldComponentAs<kAnimationComponent>(*system) : nullptr;
    if (!component)
        return;
    ktArray<kInstance*> instances;
    world->getInstances(instances);
    for (kInstance* instance : instances)
    {
        auto* animated = tessan_cast<kAnimationInstance>(instance);
        // An instance of another kind, or one without an animation element, has no clip to show
        // and is passed over.
        const kAnimationElement* element = animated ? animated->getAnimationElement() : nullptr;
        if (!element)
            continue;
        const bool prop = tessan_is_kind_of<kPropInstance>(animated);
        const kVectorF3 p = animated->getTransform().getTranslate();
        // An empty path is shown as "-" to keep the number of fields. The std::string takes its
        // own copy of the characters within this statement, so nothing below depends on how long
        // the text given by asString lives.
        const std::string path = element->getTemplate().getPath().isEmpty()
                                     ? "-"
                                     : element->getTemplate().getPath().asString('/').c_str();
        char shown[256];
        std::snprintf(shown, sizeof shown, "%s %s %.4f %.4f %.4f %s %d", prop ? "prop" : "actor",
                      path.c_str(), p.x, p.y, p.z, nameOf(animated->m_animationState).c_str(),
                      animated->isActive() ? 1 : 0);
        // Kept by the instance's address and not by its path, as several instances may share one
        // template and would overwrite each other's entry.
        std::string& seen = m_world[animated];
        const bool changed = seen != shown;
        // Actors are printed on a change alone. A prop is also printed on each beat that is a
        // multiple of 60, changed or not, so that its clip can be followed against the clock while
        // its name and place stay the same.
        if (!changed && !(prop && demoframes::beats() % 60 == 0))
            continue;
        seen = shown;
        // The clock, the place in the clip and the clip's length are added to the line but not to
        // the compared text. The first two run on from frame to frame, and comparing them would
        // print each instance on each frame.
        std::fprintf(out, "%d worldanim %s %.4f %.4f %.4f\n", frame, shown, component->m_clock,
                     animated->m_animationState->getPosition(), animated->m_animationState->getDuration());
    }
}
namespace
{
// The idol the town's machine sells, by its archetype; null when none is in
// the level.
const kGameObject* idolIn(const kGameObjectManager& objects)
{
    // Spawned objects are numbered on from the level's records.
    for (std::int32_t id = 0, seen = 0;
         id < 4096 && seen < static_cast<std::int32_t>(objects.getObjectCount()); ++id)
        if (const kGameObject* object = objects.getGameObject(id))
        {
            // Counting the objects met ends the loop at the last one, whatever gaps the numbering
            // has: with three objects numbered 0, 1 and 7 it stops after 7 and does not go on to
            // 4096.
            ++seen;
            // The kind is told by the archetype's name, as the object is made during play and is
            // not one of the level's own records.
            if (object->getArchetype()->getDDFName() == "IDOL")
                return object;
        }
    // Reached when the level's objects have been gone through, or the 4096 numbers, without an
    // idol among them.
    return nullptr;
}
} // namespace

// Traces the town's texts and signs that stand in the world. The state and the texts are printed
// when they change; the places that attached objects follow are printed on each frame.
void tTownTracer::seeWorldUi(const aUiFaceWorld& ui, int frame, std::FILE* out)
{
    const aUiFaceWorldObjectState* state = ui.getCurrentState();
    const std::string name = state ? state->getName().str() : "-";
    // m_uiState is empty after a new level, while a missing state is written "-", so the first
    // frame prints a line in either case.
    if (name != m_uiState)
        std::fprintf(out, "%d town-ui-state %s\n", frame, name.c_str());
    m_uiState = name;
    for (const aUiFaceWorldObjectBase* object : ui.getObjectManager().getObjects())
    {
        const auto* text = tessan_cast<aUiFaceWorldObjectText>(object);
        if (!text)
            continue;
        const auto& glyphs = text->getCharacters();
        // The number of glyphs goes before the text, so a change in either counts. A text "250"
        // that has no glyphs yet is "0 250" and becomes "3 250" once they are made, which prints a
        // second line although the text is the same.
        const std::string seen = std::to_string(glyphs.getCount()) + " " + text->getText().c_str();
        // Remembered by the object's name. A new entry is empty, which no text above can equal, as
        // it holds at least the count and a space.
        std::string& last = m_uiTexts[text->getName().str()];
        if (seen != last)
        {
            // Used in place of a glyph that is not there, so that a text without glyphs still gets
            // a line with the full number of fields.
            const kTransform none;
            // The first and the last glyph's places together show where the text stands and how
            // far it runs.
            const kVectorF3 first =
                (glyphs.isEmpty() || !glyphs[0].instance ? none : glyphs[0].instance->getPendingTransform())
                    .getTranslate();
            const kVectorF3 end = (glyphs.isEmpty() || !glyphs[glyphs.getCount() - 1].instance
                                       ? none
                                       : glyphs[glyphs.getCount() - 1].instance->getPendingTransform())
                                      .getTranslate();
            // The text goes last, where spaces within it cannot be taken for the start of another
            // field.
            std::fprintf(out, "%d town-ui-text %s %d %.4f %.4f %.4f %.4f %.4f %.4f %s\n", frame,
                         text->getName().str(), static_cast<int>(glyphs.getCount()), first.x, first.y,
                         first.z, end.x, end.y, end.z, text->getText().c_str());
        }
        last = seen;
    }
    for (const aUiFaceWorldObjectBase* object : ui.getObjectManager().getObjects())
        if (const auto* attach = tessan_cast<aUiFaceWorldObjectAttach>(object))
            for (const aUiFaceWorldObjectTransform* target : attach->getTargets())
            {
                // Nothing is remembered here, so there is one line for each target on each frame,
                // moving or at rest.
                const kVectorF3 at = target->getTransform().getTranslate();
                std::fprintf(out, "%d town-ui-follow %.4f %.4f %.4f\n", frame, at.x, at.y, at.z);
            }
}

// Gathers the screen boxes of Bolt, the world's texts, the HUD's bars, icons and counters and the
// HUD's texts into one line per frame, so that they can be compared with each other at the same
// moment. A null camera, ui, view or bolt leaves out the parts that need it; the HUD's texts need
// no camera.
void tTownTracer::seeScreen(const kCamera* camera, const aUiFaceWorld* ui, const aHudComponentViewport* view,
                            const kGameObject* bolt, int frame, std::FILE* out)
{
    std::string line;
    char number[64];
    // Appends one entry: a space, the name, then left, top, right and bottom. Each entry brings
    // its own leading space, which the print at the end relies on.
    const auto add = [&](const std::string& name, const demoplan::tScreenBox& box)
    {
        std::snprintf(number, sizeof(number), " %.4f %.4f %.4f %.4f", box.left, box.top, box.right,
                      box.bottom);
        line += " " + name + number;
    };
    // boltBox answers false when it has no box to give, and Bolt is then left out of the line.
    if (demoplan::tScreenBox box; camera && bolt && demoplan::boltBox(*camera, bolt->getPosition(), box))
        add("bolt", box);
    if (camera && ui)
    {
        using namespace worlduitown;
        for (const aUiFaceWorldObjectBase* object : ui->getObjectManager().getObjects())
        {
            const auto* text = tessan_cast<aUiFaceWorldObjectText>(object);
            if (!text || text->getCharacters().isEmpty())
                continue;
            // The corners of every glyph's cell, where the camera shows
            // them; a text reaching behind the camera's near plane is left
            // out (it is not seen whole).
            demoplan::tScreenBox box;
            // One corner that the camera cannot show makes this false for the rest of the text,
            // which is then left out as a whole and not given a box cut short.
            bool seen = true;
            for (const aUiFaceWorldObjectText::tCharData& glyph : text->getCharacters())
            {
                if (!glyph.instance)
                    continue;
                // The glyph's own transform takes the four corners of its flat cell, given in x
                // and z with y at 0, to their places in the world.
                const kTransform& place = glyph.instance->getPendingTransform();
                for (const float cx : {0.0f, GLYPH_ADVANCE})
                    for (const float cz : {GLYPH_BOTTOM, GLYPH_TOP})
                        seen = demoplan::widenByPoint(*camera, kVectorF3(cx, 0.0f, cz) * place, box) && seen;
            }
            // The second test turns away a box that no corner has widened, which is what a text
            // has whose glyphs are all without an instance.
            if (seen && box.right >= box.left)
                add(text->getName().str(), box);
        }
    }
    if (view && camera)
    {
        // The HUD's bars and icons (the picture and the number of each),
        // where the HUD's camera over the first view shows their models
        // (a bar's whole back, the whole square of a picture, the whole
        // cell of each digit, arriving and leaving ones too); the view fills
        // the screen, so its camera is the HUD's default one at the level
        // camera's aspect.
        kCameraParams hud;
        aHudComponentImp::getDefaultCameraParam(hud, 0, camera->getEffectiveParams().m_aspect);
        using namespace hudworld;
        // Elements on their way out are still drawn, so the leaving list is measured in the same
        // way as the active one.
        for (const ktArray<aHudComponentViewportData>* list : {&view->getActive(), &view->getLeaving()})
            for (const aHudComponentViewportData& record : *list)
            {
                // A bar: its dark back, which holds its front.
                if (const auto* bar = tessan_cast<aHudBar>(record.m_element); bar && bar->getBackInstance())
                {
                    // Settled first, as a boss's bar has a length of its own and a box measured
                    // with the other length would be wrong.
                    const bool boss = tessan_cast<aHudBarBoss>(bar) != nullptr;
                    const float length = boss ? BOSS_BAR_LENGTH : BAR_LENGTH;
                    demoplan::tScreenBox box;
                    const kTransform& place = bar->getBackInstance()->getPendingTransform();
                    // The bar's origin is at its left end: the back runs from one margin before 0
                    // to one margin past the length, and half its height above and below.
                    for (const float cx : {-BAR_BACK_MARGIN, length + BAR_BACK_MARGIN})
                        for (const float cz : {-BAR_BACK_HALF_HEIGHT, BAR_BACK_HALF_HEIGHT})
                            demoplan::widenByPoint(hud, kVectorF3(cx, 0.0f, cz) * place, box);
                    // A bar that is neither the boss's nor the power bar is reported as the health
                    // bar.
                    add(boss ? "bar.boss" : tessan_cast<aHudBarPower>(bar) ? "bar.power" : "bar.health", box);
                }
                // An element that is a bar gives null here and goes no further; an icon may give
                // two entries, its picture and its number.
                const auto* icon = tessan_cast<aHudIcon>(record.m_element);
                if (!icon)
                    continue;
                if (const kInstance* picture = icon->getIconInstance())
                {
                    demoplan::tScreenBox box;
                    const kTransform& place = picture->getPendingTransform();
                    for (const float cx : {-PICTURE_HALF, PICTURE_HALF})
                        for (const float cz : {-PICTURE_HALF, PICTURE_HALF})
                            demoplan::widenByPoint(hud, kVectorF3(cx, 0.0f, cz) * place, box);
                    add("icon." + std::string(record.m_name.str()), box);
                }
                // One box for the whole number. While it changes, the old digits leave as the new
                // ones arrive, and the box takes in both.
                demoplan::tScreenBox box;
                for (const ktArray<aHudIcon::tGlyph>* glyphs :
                     {&icon->getGlyphs(), &icon->getLeavingGlyphs()})
                    for (const aHudIcon::tGlyph& glyph : *glyphs)
                    {
                        if (!glyph.first)
                            continue;
                        const kTransform& place = glyph.first->getPendingTransform();
                        for (const float cx : {0.0f, DIGIT_CELL_WIDTH})
                            for (const float cz : {DIGIT_CELL_BOTTOM, DIGIT_CELL_TOP})
                                demoplan::widenByPoint(hud, kVectorF3(cx, 0.0f, cz) * place, box);
                    }
                // An icon without digits has left the box unwidened and gets no counter entry.
                if (box.right >= box.left)
                    add("counter." + std::string(record.m_name.str()), box);
            }
    }
    if (view)
        for (const aHudComponentViewportDataText& text : view->getTexts())
        {
            const auto& lines = text.getLines();
            for (std::int32_t k = 0; k < lines.getCount(); ++k)
            {
                const kGuiText* glyphs = lines[k].m_text;
                // Named by location and line, both as numbers, with lines counted from 0: the
                // second line of the text at location 2 is "hud2.1".
                if (demoplan::tScreenBox box; glyphs && demoplan::textBox(*glyphs, box))
                    add("hud" + std::to_string(static_cast<int>(text.getLocation())) + "." +
                            std::to_string(k),
                        box);
            }
        }
    // No space before %s, as the first entry brings its own. A frame with nothing on the screen
    // prints no line.
    if (!line.empty())
        std::fprintf(out, "%d town-screen%s\n", frame, line.c_str());
}

// Traces the guard and Bolt: their states, Bolt's effects, his knockback and his voice. Each value
// is compared with the one of the last frame and printed when it differs, then stored.
void tTownTracer::seeBolt(aPlayWorkingData& data, int frame, std::FILE* out)
{
    // The name of the state an avatar's state engine is in, or "-" when the avatar, its engine,
    // the engine's data or the state is missing.
    const auto stateOf = [](const aAvatar* avatar) -> std::string
    {
        const kStateEngine* engine = avatar ? avatar->getStateEngine() : nullptr;
        const kStateEngineWorkingData* working = engine ? engine->getWorkingData() : nullptr;
        return working && working->getCurrentState() ? working->getCurrentState()->getName().str() : "-";
    };
    // The guard comes before the test for Bolt, so that his state is followed even on a frame
    // without a player in the level.
    const auto* guard = tessan_cast<aAvatar>(
        data.m_level.getGameObjectManager().getGameObject(kToken(gallerytown::GUARD_NAME)));
    const std::string guardState = stateOf(guard);
    if (guardState != m_guardState)
        std::fprintf(out, "%d town-guard %s\n", frame, guardState.c_str());
    m_guardState = guardState;
    // Without Bolt the rest is skipped and the remembered values stay, so when he is back the
    // comparison goes on from what was last seen.
    auto* bolt = tessan_cast<aAvatar>(data.m_level.getLogicalPlayer(0));
    if (!bolt)
        return;
    const std::string state = stateOf(bolt);
    if (state != m_boltState)
    {
        // The place is printed with a change of state, on a line of its own, to show where he was
        // when he began it.
        const kVectorF3 at = bolt->getPosition();
        std::fprintf(out, "%d town-bolt %s\n", frame, state.c_str());
        std::fprintf(out, "%d town-bolt-at %.4f %.4f %.4f\n", frame, at.x, at.y, at.z);
    }
    m_boltState = state;
    // The text brings its own leading space, as the print below shows by adding one to the "-"
    // alone. The memory starts out empty, so a Bolt without effects makes no line until the first
    // one comes, and " -" marks the moment the last has gone.
    const std::string effects = demoeffects::effectsOn(*bolt);
    if (effects != m_boltEffects)
        std::fprintf(out, "%d town-bolt-effects%s\n", frame, effects.empty() ? " -" : effects.c_str());
    m_boltEffects = effects;
    const kVectorF3 k = bolt->getKnockbackDirection();
    // An exact comparison, part by part. The memory starts at 0, so the first line comes with the
    // first knockback, and a return to 0 makes a line too.
    if (k.x != m_knockback[0] || k.y != m_knockback[1] || k.z != m_knockback[2])
    {
        const kVectorF3 p = bolt->getPosition();
        std::fprintf(out, "%d town-knockback %.4f %.4f %.4f %.4f %.4f %.4f\n", frame, k.x, k.y, k.z, p.x, p.y,
                     p.z);
    }
    m_knockback[0] = k.x;
    m_knockback[1] = k.y;
    m_knockback[2] = k.z;
    const aAudioComponent* audio = bolt->getAudio();
    // A handle of -1 means that no voice is playing, and it is also used when Bolt has no audio
    // component.
    const kStreamHandle stream = audio ? audio->getVoiceOverStream() : -1;
    // Whether a voice plays, how many wait behind it, and the state of its stream. The output is
    // asked for a state only with a real handle; otherwise -1 takes its place. An idle voice is
    // therefore 0, 0, -1, the value see starts from, and silence at the start makes no line.
    const std::tuple<int, int, int> voice = {stream != -1 ? 1 : 0,
                                             audio ? static_cast<int>(audio->getVoiceOverQueueCount()) : 0,
                                             stream != -1 ? aiAudioOutput::get().getStreamState(stream) : -1};
    if (voice != m_voice)
        std::fprintf(out, "%d town-voice %d %d %d\n", frame, std::get<0>(voice), std::get<1>(voice),
                     std::get<2>(voice));
    m_voice = voice;
}

// The town tracer's frame: it forgets the old level when the data changes, leaves at once in a
// level without the town's machine, and then compares the HUD's texts, the purchase, the idol, the
// world's texts, Bolt and the statues with what it saw last.
void tTownTracer::see(aPlayWorkingData* data, aGameEngine& engine, int frame, std::FILE* out)
{
    // Done before the test for the machine, so that an act in between which is not the town clears
    // the memory as well.
    if (data != m_data)
    {
        m_data = data;
        m_texts.clear();
        m_purchase = 0;
        m_idol = false;
        // Starts from the number already collected and not from 0, so that statues the game data
        // brought along are not reported as new.
        m_statues = data ? data->getLevelData()->getGameData().m_statuesCollected.getCount() : 0;
        m_uiState.clear();
        m_uiTexts.clear();
        m_boltState.clear();
        m_guardState.clear();
        m_boltEffects.clear();
        m_knockback[0] = m_knockback[1] = m_knockback[2] = 0.0f;
        m_voice = {0, 0, -1};
    }
    const kGameObjectManager* objects = data ? &data->m_level.getGameObjectManager() : nullptr;
    // The vending machine's name marks the town. Other acts end here, which keeps these lines out
    // of their traces.
    if (!objects || !objects->getGameObject(kToken(gallerytown::MACHINE_NAME)))
        return;
    // Null while another kind of state is on top. The HUD then counts as showing no texts: the
    // ones remembered are reported gone, and printed again when play goes on.
    auto* play = dynamic_cast<aStoryPlayState*>(engine.getTop());
    const aHudComponentImp* hud = play ? play->getHud().getImp() : nullptr;
    const aHudComponentViewport* view = hud ? hud->viewportGet(0) : nullptr;
    // This frame's texts by their location. Two texts at one location leave the later of them.
    std::map<int, std::string> texts;
    if (view)
        for (const aHudComponentViewportDataText& text : view->getTexts())
            texts[static_cast<int>(text.getLocation())] = text.getText().str();
    // A location not seen before gets an empty entry in the memory, so a new text differs from it
    // and is printed, while a new but empty one is not.
    for (const auto& [location, text] : texts)
        if (m_texts[location] != text)
            std::fprintf(out, "%d town-text %d %s\n", frame, location, text.c_str());
    // Goes through the old texts to find the locations that have none now. One whose last text was
    // empty had nothing to show, so its going is not reported.
    for (const auto& [location, text] : m_texts)
        if (!text.empty() && texts.find(location) == texts.end())
            std::fprintf(out, "%d town-text-gone %d\n", frame, location);
    // Put in the memory's place only after both loops, as they need the old and the new texts side
    // by side.
    m_texts = std::move(texts);
    if (play)
    {
        // Left alone while another state is on top, so the number is compared again when play goes
        // on and a pause by itself makes no line.
        const int purchase = play->getBank().getHudActiveRequests(0);
        if (purchase != m_purchase)
            std::fprintf(out, "%d town-purchase %d\n", frame, purchase);
        m_purchase = purchase;
    }
    // Looked for on each frame, and only whether it is there is remembered. The line with its
    // place therefore comes on the frame it is first found, and "gone" on the first frame without
    // it.
    const kGameObject* idol = idolIn(*objects);
    if (idol && !m_idol)
    {
        const kVectorF3 p = idol->getPosition();
        std::fprintf(out, "%d town-idol %.4f %.4f %.4f\n", frame, p.x, p.y, p.z);
    }
    else if (!idol && m_idol)
        std::fprintf(out, "%d town-idol gone\n", frame);
    m_idol = idol != nullptr;
    const aUiFaceWorldLevel* worldUi = play ? play->getWorldUi() : nullptr;
    if (worldUi)
        seeWorldUi(*worldUi->getUi(), frame, out);
    // Called even without a world UI or a HUD view, as it passes over the parts whose pointer is
    // null and can still give Bolt's box.
    seeScreen(data->m_level.getCamera(0), worldUi ? worldUi->getUi() : nullptr, view,
              data->m_level.getLogicalPlayer(0), frame, out);
    seeBolt(*data, frame, out);
    const auto& statues = data->getLevelData()->getGameData().m_statuesCollected;
    // A changed count prints the new number with the name of the last statue in the list, so two
    // gained on the same frame make one line that names the second. With the list empty the name
    // is "-", which also keeps the index from going below 0.
    if (statues.getCount() != m_statues)
    {
        m_statues = statues.getCount();
        std::fprintf(out, "%d town-statues %d %s\n", frame, static_cast<int>(m_statues),
                     m_statues ? statues[m_statues - 1].second.str() : "-");
    }
}
} // namespace demogallery
