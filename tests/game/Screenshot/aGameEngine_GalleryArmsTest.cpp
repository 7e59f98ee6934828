// The armoury gallery (act G5ARMS, tools/level/gallery_arms.h) in its
// recorded session, data/replays/g5arms.qvil, made by `demoplan gallery
// OUT --act=G5ARMS` (tools/demoplan/galleryroute.h): a new campaign goes
// through the story's menus to the level select, where the armoury is five
// Ups round from the first row; in the act Bolt walks north over the gun,
// fires its three shots at the dummy ahead (the Remote's 2), lifts the rock
// with the action button (the Nunchuk's C) and throws it west with his
// attack (B) at the dummy in line with it, lifts the barrel and throws it
// east, lifts the TNT crate and throws it east between a pair of dummies,
// walks north into the turret's reach, is struck and slides back out of
// it, and walks back at the turret, which strikes him again whenever he is
// in its reach, once a second at most, up to the north wall beside it;
// then west along the wall behind it and south past the start, round the
// rock's stand, over the flare gun, whose two flares he takes, a step east and a flare lobbed
// east, on south over the spare flare gun, whose two flares he adds to the
// one left, a step east and a second flare; a step further east into the
// bomb gun's reach, the action button (C) takes it, his flare gun falling
// at his feet, a bomb lobbed east, a second press on the spent bomb gun
// before it falls, and on east onto the bomb where it lies. Last,
// up to the second barrel east of there with the second rock lying on it:
// the action button lifts the rock off the barrel and his attack throws
// it; the action button then lifts the barrel. A jump press puts it down
// before his feet; the action button lifts it again and a jump press while
// he still reaches for it lets it go. Last, south-west up to a third TNT
// crate with a third rock lying on it: his swing sets the crate off at
// once, and the rock falls onto the grass. Then north-west up to the crate
// that breaks: his first swing jolts it, his second breaks it, and as its
// clip ends it is gone and Bolt, beside it, takes the coins it leaves.
// The log is traced once for all the cases here, with its golden pictures.
// The expected values come from the gallery's data, worked out by hand:
// - an easy campaign halves every character's health (LVLAVATAR.DDF's and
//   Bolt.DDF's easy multiplier): Bolt's 100 is 50, a dummy's 60 (the grunt
//   the level derives, gallery_arms.cpp) is 30;
// - the gun (ARMS_GUN.DDF) holds three shots, each ARMS_SHOT doing ten;
// - a throwable (ARMS_THROWN.DDF) strikes a character for ten;
// - the TNT crate (ARMS_TNT.DDF) lights on landing and explodes two
//   seconds later; its blast (ARMS_BLAST.DDF) does thirty to every
//   character within three units;
// - the flare guns (a gun the level derives, gallery_arms.cpp) hold two
//   flares each; a hero holding one with flares left adds a second one's
//   flares to his own (his pickup of a gun of the same weapon name);
// - a flare (a shot the level derives) leaves at 9 units a second along
//   (0, -3, 1) normalised in the gun's frame (three parts forward to one
//   up), falls at ten units a second squared, bounces off the ground at
//   half its speed (a bounce lands it only when its sideways speed is under
//   4, the square root of the flight's landing speed, 16, which half of
//   8.54 is not) and burns out after 1.01 seconds, 61 ticks at sixty a
//   second; it strikes nothing but the ground and the walls, its sphere's
//   radius 0.1;
// - the turret (ARMS_TURRET.DDF) fires ARMS_BOLT, five damage, from one
//   unit north of itself (world axes), at a player within six units ahead
//   of it, once a second: its timer must pass one second strictly, which
//   at sixty frames a second it does on the 61st frame after a shot;
// - a dummy (gallery_arms.cpp) shows ARMS_SPARK where a shot strikes it
//   and ARMS_DUST where any other blow does, each for its quarter-second
//   clip (ARMS_SPARK.DDF, ARMS_DUST.DDF), and once its health is seven
//   tenths or less (21 of 30) ARMS_SMOKE on its head bone, which stands
//   0.45 above its root (GRUNT.TMF), as long as it lives;
// - the bomb gun (derived by the level) holds one bomb and has a weapon
//   name of its own, so Bolt, holding a flare gun, takes it only with the
//   action button and drops his gun, which fades away after its
//   lifeAfterDropped, five seconds (ARMS_GUN.DDF), an empty one after its
//   lifeAfterNoAmmo, two;
// - the stack's rock and barrel (derived by the level) are the armoury's,
//   pulled by gravity, the rock landing on props too; placed on the
//   barrel's top, the rock lies on it from the start. Only the top of a
//   stack can be lifted, within a unit of it (ARMS_THROWN.DDF);
// - the bomb (derived by the level) leaves at 6 units a second along
//   (0, -3, 1) normalised, falls at ten, settles on its first bounce (four
//   tenths of its speed, its sideways speed under 4), never burns out; it
//   flashes (ARMS_SPARK) where it is fired, sparks (ARMS_SPARK) every tenth
//   of a second of flight, puffs dust (ARMS_DUST) where it settles, and
//   lies there as a mine of half a unit that strikes any player who steps
//   on it, its layer too, for five, with a puff of dust;
// - Bolt throws a heavy thing down at (0, -2, 0) in his frame, two units a
//   second forwards and nothing upwards (Bolt.DDF), against the (0, -6, 4)
//   of a throw that lands it some five units ahead; a thing he lets go of
//   while reaching for it is released at rest (BOLT.SEL's jump presses);
// - the crate to be struck (derived by the level from ARMS_TNT) counts as
//   an enemy and as whackable by players, so his swing (BOLT.ADF) strikes
//   it; any blow sets a TNT crate off at once, unlit; its blast (ARMS_BLAST
//   derived) spares players. A prop whose support goes falls at 350 units
//   a second squared until it lands;
// - the crate that breaks (derived by the level from ARMS_THROWN, with the
//   wooden crate's model, OBJECTS/CRATE.XML) plays one clip a blow, two
//   clips, so the second blow breaks it; each clip is the still "Default",
//   which lasts a second (STILL.TAF), and the crate goes as the breaking
//   one ends; it leaves its spawn list, two COINs, each counted as one
//   coin. It sleeps until Bolt comes within three units of it
//   (activationRadius).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/level/gallery_arms.h"

// Named: the unity build compiles the replay tests together.
namespace galleryArms
{
const char* const LOG = "g5arms.qvil";
// The session's state when it ends, checked here rather than in the golden
// table so that the sanitizer build's first-minute replay stops at the last
// picture instead of playing the whole act.
constexpr std::uint64_t STATE_AT_EXIT = 0x960b21556beff569ull;
// The later golden pictures (looked at), checked here for the same reason;
// the first is in the golden table.
struct LatePicture
{
    std::uint64_t frame, hash;
    const char* shows;
};
const LatePicture LATE[] = {
    {1609, 0x579434f9484b4c78ull,
     "Bolt throwing the barrel: the blue block leaving him eastwards at head height, the TNT's red crate "
     "on its stand behind him, the rock's empty brown stand in front, the grey rock landed on the grass "
     "far left, the pair of dummies at the right edge, the turret's grey block and the shooting dummy's "
     "yellow coin by the north wall, a flare gun's dark barrel at the bottom left, the bars top left dimmed"},
    {1915, 0x1cb6a99d8a02473aull,
     "just after the TNT's blast: the TNT crate gone from its stand, the blue barrel resting on the grass "
     "east of Bolt (blue, red hat), both brown stands empty, the pair's northern dummy a green edge at the "
     "right beyond the right platform, the turret's grey block and a yellow coin by the north wall, the "
     "bars top left dimmed"},
    {2144, 0xabc379578d81df89ull,
     "the turret's second shot on its way: Bolt (blue, red hat) walking back at the turret, its grey block "
     "by the north wall left of him and the shot's orange speck between them, the TNT's empty brown stand "
     "in front, the blue barrel on the grass to the right, the health bar top left at nine tenths"},
    {2700, 0xde315db4c5236342ull,
     "the first flare: Bolt (blue, red hat) west of the start turned east with the flare gun's dark "
     "barrel in his hand, the flare's orange block just past its muzzle, the spare flare gun lying on the "
     "grass in front, the two brown stands, the thrown rock's grey block and the rock's dummy (a green "
     "grunt) beyond, the turret's grey block by the north wall, the barrel's blue block by the right "
     "platform, the health bar top left at half, the HUD's count at the bottom left a 1, whole"},
    {2736, 0xd693d502d5f65d52ull,
     "the first flare just after its bounce: its orange block low over the grass far right of Bolt, who "
     "still faces east with the flare gun, the spare flare gun on the grass in front, the count 1 at the "
     "bottom left"},
    {3015, 0xd75b089bfa55fc32ull,
     "the bomb in flight, seen from above close by: Bolt (blue, red hat) with the bomb gun's dark barrel "
     "pointing east, two white sparks on the bomb's way and its orange block just past them, the bars "
     "top left, the count at the bottom left a 0, whole, and the prompt of the flare gun he let "
     "fall where he stands, \"- Press to Interact\", at the bottom"},
    {3374, 0x64b8b88271a0aa8full,
     "Bolt (blue, red hat) walking up to the stack, seen from above: the second barrel's blue block at the "
     "top right with the second rock's grey block lying on its top, grass all round, the bars top left"},
    {3604, 0x036b3c9faa648cbaull,
     "Bolt holding the second barrel before he puts it down: its blue block round him (no hand bone to lift it to), his "
     "red hat on top, the thrown rock's small grey block on the grass beyond, the platforms' grey slabs "
     "and the red brick wall at the top, the bars top left dimmed"},
    {3664, 0xb6eb9fd704655208ull,
     "the second barrel put down: its blue block on the grass just before Bolt (blue, red hat), the thrown "
     "rock's small grey block beyond, the platforms' grey slabs top left and the brick wall top right"},
    {4084, 0x37a6efe379de3d4bull,
     "after the third TNT crate's blow: the crate gone, the third rock's grey block on the grass at the "
     "feet of Bolt (blue, red hat) where the crate stood, the brick walls of the south-west corner, the "
     "crate that breaks a small brown block far off at the right, the rock's prompt \"- Press to "
     "Interact\" at the bottom"},
    {4394, 0x842c55f110901f2cull,
     "after the crate broke: Bolt (blue, red hat) on the grass where it stood, no crate, the rock's "
     "dummy (a green grunt) right of him and the thrown rocks' grey blocks about, the brick wall behind and the "
     "goal's turquoise gate top right; the HUD's coin icon top right with the count 2000, two coins"},
};

constexpr float BOLT_HEALTH = 50.0f, DUMMY_HEALTH = 30.0f;
constexpr int AMMO = 3;
constexpr float SHOT_DAMAGE = 10.0f, THROWN_DAMAGE = 10.0f, BLAST_DAMAGE = 30.0f, TURRET_DAMAGE = 5.0f;
constexpr float BLAST_RADIUS = 3.0f;
constexpr int FLARES = 2;
constexpr float FLARE_SPEED = 9.0f, FLARE_GRAVITY = 10.0f, FLARE_BOUNCE = 0.5f, FLARE_LIFE = 1.01f;
constexpr float FLARE_RADIUS = 0.1f, FRAME = 1.0f / 60.0f;
constexpr int FUSE_FRAMES = 2 * 60;
constexpr int TURRET_FRAMES = 61;
constexpr float TURRET_REACH = 6.0f;
constexpr int HIT_EFFECT_FRAMES = 60 / 4;
constexpr float SMOKE_RATIO = 0.7f, HEAD_HEIGHT = 0.45f;
constexpr int DROPPED_FRAMES = 5 * 60, EMPTY_FRAMES = 2 * 60;
constexpr float BOMB_SPEED = 6.0f, BOMB_BOUNCE = 0.4f, BOMB_DAMAGE = 5.0f, MINE_RADIUS = 0.5f;
constexpr int TRAIL_FRAMES = 6; // a tenth of a second
constexpr int COOL_DOWN_FRAMES = 60 / 2; // ARMS_GUN.DDF: half a second between shots
constexpr float STACK_ROCK_HALF = 0.25f, BARREL_HALF = 0.5f, ACTION_REACH = 1.0f;
constexpr float TNT_HALF = 0.5f, PROP_FALL_ACCELERATION = 350.0f;
// How far a heavy throw carries (its 6 units a second forwards) is some five
// units; a throw down at 2 lands within two.
constexpr float THROW_DOWN_REACH = 2.0f, THROW_DOWN_SPEED = 2.0f;
constexpr int CLIP_FRAMES = 60;
constexpr float CRATE_HALF = 0.6f;

// The ticks a prop falling from rest takes to come down a height, stepped
// as its fall steps it (the speed grows first, then it moves).
int propFallTicks(float height)
{
    float fallen = 0.0f, speed = 0.0f;
    for (int ticks = 1; ticks < 600; ++ticks)
    {
        speed += PROP_FALL_ACCELERATION * FRAME;
        fallen += speed * FRAME;
        if (fallen >= height)
            return ticks;
    }
    return 0;
}

// The tick on which a shot at height z0 rising at vz first meets the ground
// under the shots' gravity, stepped as the flight steps it; 0 when it would
// take ten seconds or more.
int ticksToGround(float z0, float vz)
{
    float z = z0, v = vz;
    for (int ticks = 1; ticks < 600; ++ticks, z += v * FRAME)
    {
        v -= FLARE_GRAVITY * FRAME;
        if (z + v * FRAME < FLARE_RADIUS)
            return ticks;
    }
    return 0;
}

// The frame Bolt takes the bomb gun up: the armoury's walk up to the flares
// ends before it.
int bombGunTaken(const Trace& t)
{
    for (const Event& e : t.all("arms-pickup-gone"))
        if (e.values.at(0) == galleryarms::BOMB_GUN_NAME)
            return e.frame;
    return 1 << 30;
}
std::vector<Event> before(const std::vector<Event>& events, int frame)
{
    std::vector<Event> out;
    for (const Event& e : events)
        if (e.frame < frame)
            out.push_back(e);
    return out;
}

class GalleryArmsSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<kTestTempFolder>("quorvel_gallery_arms");
        std::vector<std::string> args = goldenPictureArgs(LOG, *s_folder);
        std::vector<std::uint64_t> late;
        for (const LatePicture& p : LATE)
            late.push_back(p.frame);
        const std::vector<std::string> lateArgs = shotArgs(late, s_folder->path(), "late-");
        args.insert(args.end(), lateArgs.begin(), lateArgs.end());
        s_trace = std::make_unique<Trace>(trace(LOG, *s_folder, "trace", args));
    }
    static void TearDownTestSuite()
    {
        s_trace.reset();
        s_folder.reset();
    }
    void SetUp() override { ASSERT_EQ(s_trace->status, 0) << s_trace->errors; }

    // The events named `what` whose first value is `name`.
    static std::vector<Event> of(const std::string& what, const std::string& name)
    {
        std::vector<Event> out;
        for (const Event& e : s_trace->all(what))
            if (!e.values.empty() && e.values[0] == name)
                out.push_back(e);
        return out;
    }

    static std::unique_ptr<kTestTempFolder> s_folder;
    static std::unique_ptr<Trace> s_trace;
};
std::unique_ptr<kTestTempFolder> GalleryArmsSession::s_folder;
std::unique_ptr<Trace> GalleryArmsSession::s_trace;

float distance2d(float x0, float y0, float x1, float y1)
{
    return std::hypot(x1 - x0, y1 - y0);
}

// The turret's facing traced when its own shots leave: those whose shot is
// first seen by its muzzle, one unit north of it.
std::vector<Event> turretShots(const Trace& t)
{
    std::vector<Event> out;
    for (const Event& f : t.all("arms-turret"))
        for (const Event& shot : t.all("arms-shot"))
            if (shot.frame == f.frame && distance2d(shot.number(1), shot.number(2), galleryarms::TURRET.x,
                                                    galleryarms::TURRET.y + 1.0f) < 0.5f)
                out.push_back(f);
    return out;
}

TEST_F(GalleryArmsSession, TheLevelSelectReachesTheArmouryAndEveryoneStartsWithTheDatasHealth)
{
    const Trace& t = *s_trace;
    const std::vector<std::string> focus = t.firstValues("focus");
    ASSERT_FALSE(focus.empty());
    EXPECT_EQ(focus.back(), "G5ARMS");
    const std::vector<Event> act = t.all("act");
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0].values.at(0), "G5ARMS");
    const std::vector<Event> health = t.all("arms-bolt-health");
    ASSERT_FALSE(health.empty());
    EXPECT_FLOAT_EQ(health[0].number(0), BOLT_HEALTH);
    for (const char* name : {galleryarms::DUMMY_NAME, galleryarms::ROCK_DUMMY_NAME, galleryarms::PAIR_NAMES[0],
                             galleryarms::PAIR_NAMES[1]})
    {
        const std::vector<Event> dummy = of("arms-health", name);
        ASSERT_FALSE(dummy.empty()) << name;
        EXPECT_FLOAT_EQ(dummy[0].number(1), DUMMY_HEALTH) << name;
    }
}

// The gun lies where it was placed with its three shots until Bolt walks
// into its reach; he draws it at once, his auto-aim picks the dummy and the
// HUD's reticule shows. Each press fires one shot: the count goes down by
// one a shot, each shot leaves the muzzle and strikes the dummy for ten,
// so the third beats it; the empty gun falls at Bolt's feet, and the
// reticule goes with it.
TEST_F(GalleryArmsSession, EachShotSpendsOneRoundAndStrikesTheAimedDummyForItsDamage)
{
    const Trace& t = *s_trace;
    const std::vector<Event> placed = of("arms-pickup", galleryarms::GUN_NAME);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_FLOAT_EQ(placed[0].number(1), galleryarms::GUN.x);
    EXPECT_FLOAT_EQ(placed[0].number(2), galleryarms::GUN.y);
    EXPECT_EQ(placed[0].values.at(4), std::to_string(AMMO));

    // The flare guns follow (FlareGunAmmunition...).
    const std::vector<Event> gun = t.all("arms-gun");
    std::vector<std::string> counts;
    for (std::size_t i = 0; i < gun.size() && i < 6; ++i)
        counts.push_back(gun[i].values.at(0));
    EXPECT_EQ(counts, (std::vector<std::string>{"none", "3", "2", "1", "0", "none"}));
    ASSERT_GE(gun.size(), 6u);
    EXPECT_EQ(gun[1].values.at(1), "ArmsGun");
    EXPECT_EQ(of("arms-pickup-gone", galleryarms::GUN_NAME).at(0).frame, gun[1].frame);

    // Drawn and aimed: the dummy is the target, the reticule on the HUD.
    const std::vector<Event> aim = t.all("arms-aim");
    ASSERT_GE(aim.size(), 2u);
    EXPECT_EQ(aim[1].values.at(0), galleryarms::DUMMY_NAME);
    EXPECT_LE(aim[1].frame - gun[1].frame, 2);
    bool reticule = false;
    for (const Event& e : t.all("hud-over"))
        for (const std::string& v : e.values)
            reticule = reticule || (v == "reticule" && e.frame >= gun[1].frame && e.frame <= gun[1].frame + 2);
    EXPECT_TRUE(reticule) << "the reticule shows once the gun is drawn";

    // One shot a press, its round counted off as it leaves; each one
    // strikes the dummy, whose health falls by the shot's damage.
    const std::vector<Event> shots = t.all("arms-shot");
    const std::vector<Event> dummy = of("arms-health", galleryarms::DUMMY_NAME);
    ASSERT_EQ(dummy.size(), 1u + AMMO);
    for (int i = 0; i < AMMO; ++i)
    {
        SCOPED_TRACE("shot " + std::to_string(i + 1));
        const Event& counted = gun[2 + i];
        ASSERT_LT(static_cast<std::size_t>(i), shots.size());
        EXPECT_EQ(shots[i].frame, counted.frame + 1);
        // From the muzzle in front of Bolt's chest, above the ground.
        EXPECT_NEAR(shots[i].number(1), galleryarms::GUN.x, 0.05f);
        EXPECT_GT(shots[i].number(3), 0.5f);
        EXPECT_FLOAT_EQ(dummy[1 + i].number(1), DUMMY_HEALTH - SHOT_DAMAGE * static_cast<float>(i + 1));
        const std::vector<Event> gone = t.all("arms-shot-gone");
        bool struck = false;
        for (const Event& g : gone)
            struck = struck || (g.values.at(0) == shots[i].values.at(0) && g.frame == dummy[1 + i].frame);
        EXPECT_TRUE(struck) << "the shot ends where it strikes the dummy";
    }
    EXPECT_EQ(of("arms-gone", galleryarms::DUMMY_NAME).size(), 1u);

    // The reticule goes when the beaten dummy can no longer be aimed at;
    // the spent gun then falls at Bolt's feet, empty.
    bool hidden = false;
    for (const Event& e : t.all("hud-over"))
        if (e.frame == dummy[AMMO].frame)
            hidden = std::find(e.values.begin(), e.values.end(), "reticule") == e.values.end();
    EXPECT_TRUE(hidden) << "the reticule goes with its target";
    // (The guns dropped after the flares follow, TheActionButton...)
    const std::vector<Event> dropped = before(of("arms-pickup", "-"), bombGunTaken(t));
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].values.at(4), "0");
    EXPECT_LE(dropped[0].frame - gun[5].frame, 1);
}

// The rock leaves the stand it lay on westwards, strikes the dummy in line
// with it for ten and comes to rest on the grass beyond the stand; the
// barrel, lifted over Bolt's head, leaves eastwards and rests on the grass.
TEST_F(GalleryArmsSession, TheThrownRockStrikesTheDummyInLineAndTheBarrelLandsEast)
{
    const std::vector<Event> rock = of("arms-throwable", galleryarms::ROCK_NAME);
    std::vector<std::string> states;
    for (const Event& e : rock)
        states.push_back(e.values.at(1));
    EXPECT_EQ(states, (std::vector<std::string>{"resting", "held", "flying", "landed"}));
    ASSERT_EQ(rock.size(), 4u);
    EXPECT_FLOAT_EQ(rock[0].number(4), galleryarms::ROCK.z);
    const std::vector<Event> struck = of("arms-health", galleryarms::ROCK_DUMMY_NAME);
    ASSERT_EQ(struck.size(), 2u);
    EXPECT_FLOAT_EQ(struck[1].number(1), DUMMY_HEALTH - THROWN_DAMAGE);
    EXPECT_GT(struck[1].frame, rock[2].frame);
    EXPECT_LT(struck[1].frame, rock[3].frame);
    // Landed west of its stand, on the ground (its radius above it).
    EXPECT_LT(rock[3].number(2), galleryarms::ROCK_STAND.x - 2.0f);
    EXPECT_NEAR(rock[3].number(4), 0.25f, 0.05f);

    const std::vector<Event> barrel = of("arms-throwable", galleryarms::BARREL_NAME);
    states.clear();
    for (const Event& e : barrel)
        states.push_back(e.values.at(1));
    // A heavy thing rests again once it lands.
    EXPECT_EQ(states, (std::vector<std::string>{"resting", "held", "flying", "resting"}));
    ASSERT_EQ(barrel.size(), 4u);
    // Carried above Bolt's head when it leaves, it rests east of where it lay.
    EXPECT_GT(barrel[2].number(4), galleryarms::BARREL.z + 0.25f);
    EXPECT_GT(barrel[3].number(2), galleryarms::BARREL.x + 2.0f);
    EXPECT_NEAR(barrel[3].number(4), 0.5f, 0.05f);
}

// The TNT crate lights where it lands, two seconds before its blast; the
// blast stands where the crate lay and strikes the pair within its reach
// for thirty, which beats both; the rock's dummy and Bolt, far off, are not
// touched by it.
TEST_F(GalleryArmsSession, TheTNTExplodesTwoSecondsAfterLandingAndItsBlastBeatsThePairWithinReach)
{
    const std::vector<Event> tnt = of("arms-throwable", galleryarms::TNT_NAME);
    ASSERT_GE(tnt.size(), 4u);
    EXPECT_EQ(tnt[3].values.at(1), "landed");
    const std::vector<Event> fuse = of("arms-tnt", galleryarms::TNT_NAME);
    ASSERT_EQ(fuse.size(), 2u);
    EXPECT_EQ(fuse[0].values.at(1), "lit");
    EXPECT_EQ(fuse[0].frame, tnt[3].frame);
    EXPECT_EQ(fuse[1].values.at(1), "exploded");
    EXPECT_EQ(fuse[1].frame - fuse[0].frame, FUSE_FRAMES);
    const float bx = fuse[1].number(2), by = fuse[1].number(3);
    // The one blast before Bolt goes to strike the third crate.
    const std::vector<Event> blast =
        before(s_trace->all("arms-blast"), of("arms-tnt", galleryarms::STRIKE_TNT_NAME).at(0).frame);
    ASSERT_EQ(blast.size(), 1u);
    EXPECT_FLOAT_EQ(blast[0].number(1), bx);
    EXPECT_FLOAT_EQ(blast[0].number(2), by);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(galleryarms::PAIR_NAMES[i]);
        EXPECT_LT(distance2d(bx, by, galleryarms::PAIR[i].x, galleryarms::PAIR[i].y), BLAST_RADIUS);
        const std::vector<Event> health = of("arms-health", galleryarms::PAIR_NAMES[i]);
        ASSERT_EQ(health.size(), 2u);
        EXPECT_FLOAT_EQ(health[1].number(1), DUMMY_HEALTH - BLAST_DAMAGE);
        EXPECT_EQ(health[1].frame, blast[0].frame);
    }
    EXPECT_GT(distance2d(bx, by, galleryarms::ROCK_DUMMY.x, galleryarms::ROCK_DUMMY.y), BLAST_RADIUS + 1.0f);
    EXPECT_EQ(of("arms-health", galleryarms::ROCK_DUMMY_NAME).size(), 2u) << "only the rock's strike";
    for (const Event& e : s_trace->all("arms-bolt-health"))
        EXPECT_TRUE(e.number(0) == BOLT_HEALTH || e.frame > fuse[1].frame + 1) << "frame " << e.frame;
}

// Once Bolt is within its reach the turret turns to him and fires: its
// shot leaves one unit north of it (world axes) and strikes him for five.
TEST_F(GalleryArmsSession, TheTurretTurnsToBoltAndItsShotStrikesHimForFive)
{
    const Trace& t = *s_trace;
    const std::vector<Event> turret = of("arms-turret", galleryarms::TURRET_NAME);
    ASSERT_GE(turret.size(), 2u);
    // Facing south (its front, -y) until it first fires.
    EXPECT_FLOAT_EQ(turret[0].number(2), -1.0f);
    const std::vector<Event> turretFired = turretShots(t);
    ASSERT_FALSE(turretFired.empty());
    const Event& fired = turretFired[0];
    const std::vector<Event> shots = t.all("arms-shot");
    ASSERT_GT(shots.size(), static_cast<std::size_t>(AMMO));
    const Event& shot = shots[AMMO];
    EXPECT_EQ(shot.frame, fired.frame);
    // One frame of flight from the turret's position plus (0, 1, 0).
    EXPECT_LT(distance2d(shot.number(1), shot.number(2), galleryarms::TURRET.x, galleryarms::TURRET.y + 1.0f),
              0.5f);
    const std::vector<Event> health = t.all("arms-bolt-health");
    ASSERT_GE(health.size(), 2u);
    EXPECT_FLOAT_EQ(health[1].number(0), BOLT_HEALTH - TURRET_DAMAGE);
    // Bolt within the turret's six units when struck; the shot flies along
    // the turret's front and ends by him on the frame it strikes him.
    EXPECT_LT(distance2d(health[1].number(1), health[1].number(2), galleryarms::TURRET.x, galleryarms::TURRET.y),
              6.0f);
    // Held by name: a pointer into the list the trace hands back for the
    // loop alone would dangle after it.
    const std::vector<Event> shotsGone = t.all("arms-shot-gone");
    const Event* ended = nullptr;
    for (const Event& e : shotsGone)
        if (e.values.at(0) == shot.values.at(0))
            ended = &e;
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->frame, health[1].frame);
    const float dx = ended->number(1) - shot.number(1), dy = ended->number(2) - shot.number(2);
    const float length = std::hypot(dx, dy);
    EXPECT_NEAR(fired.number(1), dx / length, 0.02f);
    EXPECT_NEAR(fired.number(2), dy / length, 0.02f);
    EXPECT_LT(distance2d(ended->number(1), ended->number(2), health[1].number(1), health[1].number(2)), 1.5f);
}

// The turret takes Bolt as its target only once he is within its six units
// ahead of it (along its front, as it faced then) and fires on the tick it
// holds him whenever its timer has passed a second; while it holds him
// without a break its shots follow one another every 61 frames, however
// many; each shot that strikes him takes five. Its first blow slides him
// back out of its reach (the characters' slide-back, LVLAVATAR.DDF: ten
// units a second fading by half in a third of a second, some five units in
// all), so it lets him go until he walks back.
TEST_F(GalleryArmsSession, TheTurretFiresOnceASecondWhileBoltIsInItsReach)
{
    const Trace& t = *s_trace;
    const std::vector<Event> facing = of("arms-turret", galleryarms::TURRET_NAME);
    const std::vector<Event> aim = of("arms-turret-aim", galleryarms::TURRET_NAME);
    ASSERT_GE(facing.size(), 2u);
    // Stretches of frames [gained, lost) on which it holds Bolt.
    std::vector<std::pair<int, int>> held;
    for (const Event& e : aim)
    {
        if (e.values.at(1) == "Bolt1")
        {
            held.push_back({e.frame, 1 << 30});
            // Ahead of it within its reach, along the front it had then
            // (the last one traced before this frame).
            const Event* front = &facing[0];
            for (const Event& f : facing)
                if (f.frame < e.frame)
                    front = &f;
            const float dx = e.number(2) - galleryarms::TURRET.x, dy = e.number(3) - galleryarms::TURRET.y;
            const float depth = dx * front->number(1) + dy * front->number(2);
            EXPECT_GT(depth, 0.0f) << "frame " << e.frame;
            EXPECT_LE(depth, TURRET_REACH) << "frame " << e.frame;
        }
        else if (!held.empty() && held.back().second == (1 << 30))
            held.back().second = e.frame;
    }
    ASSERT_GE(held.size(), 2u) << "taken, let go after the blow, taken again";
    // The shots that follow from the stretches and the rate: a shot on a
    // tick that holds him (traced the frame after) once 61 frames have
    // passed since the last, the first at once (the turret idled for far
    // longer than a second before Bolt came).
    std::vector<int> want;
    int last = -TURRET_FRAMES;
    for (const auto& [gained, lost] : held)
        for (int tick = std::max(gained, last + TURRET_FRAMES); tick < lost && tick < 1 << 29;
             tick += TURRET_FRAMES)
        {
            want.push_back(tick + 1);
            last = tick;
        }
    std::vector<int> fired;
    for (const Event& f : turretShots(t))
        fired.push_back(f.frame);
    EXPECT_EQ(fired, want);
    EXPECT_GE(fired.size(), 3u) << "more than one shot while he is in its reach";

    // Every change of Bolt's health up to the flares is a turret shot
    // ending on him, five (the bomb's strike follows, TheBomb...).
    const std::vector<Event> health = before(t.all("arms-bolt-health"), bombGunTaken(t));
    ASSERT_GE(health.size(), 3u);
    for (std::size_t i = 1; i < health.size(); ++i)
    {
        SCOPED_TRACE("blow " + std::to_string(i));
        EXPECT_FLOAT_EQ(health[i].number(0), health[i - 1].number(0) - TURRET_DAMAGE);
        bool ended = false;
        for (const Event& g : t.all("arms-shot-gone"))
            ended = ended || (g.frame == health[i].frame &&
                              distance2d(g.number(1), g.number(2), health[i].number(1), health[i].number(2)) < 1.5f);
        EXPECT_TRUE(ended);
    }
    // The first blow slides him out of reach within a few frames.
    bool slid = false;
    for (const auto& [gained, lost] : held)
        slid = slid || (gained <= health[1].frame && lost > health[1].frame && lost - health[1].frame <= 10);
    EXPECT_TRUE(slid);
}

// What the blows on the dummies show: a white flash where a shot strikes
// one, a puff of dust where the rock or the blast does, each gone after its
// quarter second; and on each dummy whose health falls to seven tenths or
// less, smoke on its head that stays with it as long as it lives.
TEST_F(GalleryArmsSession, TheDummiesShowTheirHitEffectByDamageTypeAndSmokeOnceBadlyHurt)
{
    const Trace& t = *s_trace;
    // The bomb's own effects follow (TheBomb...).
    const std::vector<Event> effects = before(t.all("arms-effect"), bombGunTaken(t));
    const std::vector<Event> gone = t.all("arms-effect-gone");
    auto goneFrame = [&](const Event& e)
    {
        for (const Event& g : gone)
            if (g.values.at(0) == e.values.at(0))
                return g.frame;
        return -1;
    };
    struct tDummy
    {
        const char* name;
        const char* hitEffect;
        float standingZ; // its root's height when struck standing still, 0 when it slides
    };
    const tDummy dummies[] = {
        {galleryarms::DUMMY_NAME, "ARMS_SPARK", 0.0f},
        {galleryarms::ROCK_DUMMY_NAME, "ARMS_DUST", galleryarms::ROCK_DUMMY.z},
        {galleryarms::PAIR_NAMES[0], "ARMS_DUST", galleryarms::PAIR[0].z},
        {galleryarms::PAIR_NAMES[1], "ARMS_DUST", galleryarms::PAIR[1].z},
    };
    std::size_t hits = 0, smokes = 0;
    for (const tDummy& d : dummies)
    {
        SCOPED_TRACE(d.name);
        const std::vector<Event> health = of("arms-health", d.name);
        ASSERT_GE(health.size(), 2u);
        bool smoking = false;
        for (std::size_t i = 1; i < health.size(); ++i)
        {
            // One hit effect of its kind by it, appearing with the blow.
            int found = 0;
            for (const Event& e : effects)
                if (e.values.at(1) == d.hitEffect && e.frame - health[i].frame >= 0 && e.frame - health[i].frame <= 1 &&
                    distance2d(e.number(2), e.number(3), health[i].number(2), health[i].number(3)) < 1.5f)
                {
                    ++found;
                    // Its clip's end, reported on the tick past it, removes it.
                    EXPECT_GE(goneFrame(e) - e.frame, HIT_EFFECT_FRAMES);
                    EXPECT_LE(goneFrame(e) - e.frame, HIT_EFFECT_FRAMES + 1);
                }
            EXPECT_EQ(found, 1) << "blow " << i;
            hits += static_cast<std::size_t>(found);
            if (smoking || health[i].number(1) > SMOKE_RATIO * DUMMY_HEALTH)
                continue;
            smoking = true;
            const Event* smoke = nullptr;
            for (const Event& e : effects)
                if (e.values.at(1) == "ARMS_SMOKE" && e.frame - health[i].frame >= 0 && e.frame - health[i].frame <= 1 &&
                    distance2d(e.number(2), e.number(3), health[i].number(2), health[i].number(3)) < 0.5f)
                    smoke = &e;
            ASSERT_NE(smoke, nullptr) << "smoke once its health is " << health[i].number(1);
            ++smokes;
            if (d.standingZ > 0.0f)
            {
                EXPECT_NEAR(smoke->number(4), d.standingZ + HEAD_HEIGHT, 0.01f);
            }
            // Gone with its dummy, or still there at the end.
            const std::vector<Event> dummyGone = of("arms-gone", d.name);
            if (dummyGone.empty())
            {
                EXPECT_EQ(goneFrame(*smoke), -1);
            }
            else
            {
                EXPECT_EQ(goneFrame(*smoke) - dummyGone[0].frame, 1);
            }
        }
        EXPECT_TRUE(smoking) << "each dummy is brought down to seven tenths or less";
    }
    EXPECT_EQ(hits, static_cast<std::size_t>(AMMO) + 1u + 2u) << "three shots, the rock, the blast twice";
    EXPECT_EQ(smokes, 4u);
    EXPECT_EQ(effects.size(), hits + smokes) << "no other effect in the armoury";
}

// Walking over the flare gun Bolt takes it with its two flares, and each
// press lobs one, a flare a round; walking over the spare while one flare
// is left he keeps his gun and adds the spare's two to it; the gun is never
// spent, so it stays in his hand to the end.
TEST_F(GalleryArmsSession, TheFlareGunSpendsAFlareAShotAndTheSpareAddsItsFlaresToTheHeldGun)
{
    const Trace& t = *s_trace;
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(galleryarms::FLARE_GUN_NAMES[i]);
        const std::vector<Event> placed = of("arms-pickup", galleryarms::FLARE_GUN_NAMES[i]);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_FLOAT_EQ(placed[0].number(1), galleryarms::FLARE_GUNS[i].x);
        EXPECT_FLOAT_EQ(placed[0].number(2), galleryarms::FLARE_GUNS[i].y);
        EXPECT_EQ(placed[0].values.at(4), std::to_string(FLARES));
    }
    const std::vector<Event> gun = before(t.all("arms-gun"), bombGunTaken(t));
    ASSERT_EQ(gun.size(), 10u) << "the first gun's six, then the flare gun's four";
    std::vector<std::string> counts;
    for (std::size_t i = 6; i < gun.size(); ++i)
    {
        counts.push_back(gun[i].values.at(0));
        EXPECT_EQ(gun[i].values.at(1), "ArmsLobber");
    }
    // Taken with 2; a flare; the spare's 2 added to the 1 left; a flare.
    EXPECT_EQ(counts, (std::vector<std::string>{"2", "1", "3", "2"}));
    EXPECT_EQ(of("arms-pickup-gone", galleryarms::FLARE_GUN_NAMES[0]).at(0).frame, gun[6].frame);
    EXPECT_EQ(of("arms-pickup-gone", galleryarms::FLARE_GUN_NAMES[1]).at(0).frame, gun[8].frame);
    // Each flare leaves the frame after its round is counted off; the held
    // gun is not dropped when the spare is taken.
    const std::vector<Event> shots = before(t.all("arms-shot"), bombGunTaken(t));
    ASSERT_GE(shots.size(), 2u);
    EXPECT_EQ(shots[shots.size() - 2].frame, gun[7].frame + 1);
    EXPECT_EQ(shots.back().frame, gun[9].frame + 1);
    EXPECT_EQ(before(of("arms-pickup", "-"), bombGunTaken(t)).size(), 1u) << "only the first gun, dropped empty";
}

// Each flare leaves at the data's speed, three parts forward to one up, and
// falls under the data's gravity: it first touches the ground (its sphere's
// radius above it) on the tick its path, stepped a frame at a time from
// where it is first seen, would pass below that; it bounces off at half its
// speed, too fast sideways to settle, and burns out in the air 61 ticks
// after it left (its first tick is the one it is first seen on), having
// gone on at half its sideways speed.
TEST_F(GalleryArmsSession, EachFlareArcsUnderGravityBouncesOnceAndBurnsOutAfterItsLife)
{
    const Trace& t = *s_trace;
    const std::vector<Event> shots = before(t.all("arms-shot"), bombGunTaken(t));
    ASSERT_GE(shots.size(), static_cast<std::size_t>(FLARES));
    const float forward = FLARE_SPEED * 3.0f / std::sqrt(10.0f), up = FLARE_SPEED / std::sqrt(10.0f);
    const int lifeTicks = static_cast<int>(std::ceil(FLARE_LIFE * 60.0f));
    for (std::size_t f = shots.size() - FLARES; f < shots.size(); ++f)
    {
        const Event& shot = shots[f];
        SCOPED_TRACE("flare " + shot.values.at(0));
        const float vx = shot.number(4), vy = shot.number(5), vz = shot.number(6);
        EXPECT_NEAR(std::hypot(vx, vy), forward, 0.001f);
        // One tick of gravity already spent when first seen.
        EXPECT_NEAR(vz, up - FLARE_GRAVITY * FRAME, 0.001f);
        // The tick on which it first meets the ground.
        const int ticks = ticksToGround(shot.number(3), vz);
        ASSERT_GT(ticks, 0) << "it never meets the ground";
        std::vector<Event> bounces;
        for (const Event& b : t.all("arms-shot-bounce"))
            if (b.values.at(0) == shot.values.at(0))
                bounces.push_back(b);
        ASSERT_EQ(bounces.size(), 1u) << "one bounce before it burns out";
        const Event& bounce = bounces[0];
        EXPECT_EQ(bounce.frame - shot.frame, ticks);
        EXPECT_NEAR(bounce.number(3), FLARE_RADIUS, 0.05f);
        // Along its heading, between its last two frames' steps.
        const float gone = distance2d(shot.number(1), shot.number(2), bounce.number(1), bounce.number(2));
        EXPECT_GE(gone, forward * FRAME * static_cast<float>(ticks - 1));
        EXPECT_LE(gone, forward * FRAME * static_cast<float>(ticks));
        const float heading = (bounce.number(1) - shot.number(1)) * vx + (bounce.number(2) - shot.number(2)) * vy;
        EXPECT_NEAR(heading, gone * forward, 0.01f * gone * forward);

        const std::vector<Event> shotsGone = t.all("arms-shot-gone");
        const Event* end = nullptr;
        for (const Event& g : shotsGone)
            if (g.values.at(0) == shot.values.at(0))
                end = &g;
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->frame - shot.frame, lifeTicks - 1);
        EXPECT_GT(end->number(3), FLARE_RADIUS) << "burnt out in the air, not landed";
        // It moves on every tick after the bounce but the one it burns out on.
        const float after = distance2d(bounce.number(1), bounce.number(2), end->number(1), end->number(2));
        EXPECT_NEAR(after, FLARE_BOUNCE * forward * FRAME * static_cast<float>(end->frame - bounce.frame - 1), 0.01f);
    }
}

// A step east of the second flare lies the bomb gun with its one bomb. Its
// weapon name is not the flare gun's, so walking into its reach takes
// nothing; the action button takes it, and the flare gun, with the two
// flares it held, falls at Bolt's feet and fades away five seconds later.
// The bomb spent, the empty bomb gun falls too and goes after two.
TEST_F(GalleryArmsSession, TheActionButtonSwapsTheFlareGunForTheBombGunAndTheDroppedGunsFadeAfterTheirLives)
{
    const Trace& t = *s_trace;
    const std::vector<Event> placed = of("arms-pickup", galleryarms::BOMB_GUN_NAME);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_FLOAT_EQ(placed[0].number(1), galleryarms::BOMB_GUN.x);
    EXPECT_FLOAT_EQ(placed[0].number(2), galleryarms::BOMB_GUN.y);
    EXPECT_EQ(placed[0].values.at(4), "1");
    const int taken = bombGunTaken(t);
    ASSERT_LT(taken, 1 << 30) << "the bomb gun is taken";

    const std::vector<Event> all = t.all("arms-gun");
    const std::vector<Event> held = before(all, taken);
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(held.back().values.at(1), "ArmsLobber") << "he held the flare gun";
    const std::string flaresLeft = held.back().values.at(0);
    std::vector<std::string> after;
    std::vector<int> frames;
    for (const Event& e : all)
        if (e.frame >= taken)
        {
            after.push_back(e.values.at(0) + (e.values.size() > 1 ? " " + e.values.at(1) : ""));
            frames.push_back(e.frame);
        }
    EXPECT_EQ(after, (std::vector<std::string>{"1 ArmsBomber", "0 ArmsBomber", "none"}));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], taken);

    // Two guns fall: the flare gun as it is swapped, with its flares, and
    // the bomb gun once spent, empty; each where Bolt stands.
    const std::vector<Event> dropped = of("arms-pickup", "-");
    std::vector<Event> fell;
    for (const Event& e : dropped)
        if (e.frame >= taken)
            fell.push_back(e);
    ASSERT_EQ(fell.size(), 2u);
    EXPECT_LE(fell[0].frame - taken, 1);
    EXPECT_EQ(fell[0].values.at(4), flaresLeft);
    EXPECT_LE(fell[1].frame - frames[2], 1);
    EXPECT_EQ(fell[1].values.at(4), "0");
    // Each fades for its life and goes: the flare gun after five seconds,
    // the empty one after two (its last tick the one its life runs out on).
    std::vector<int> goneFrames;
    for (const Event& e : of("arms-pickup-gone", "-"))
        if (e.frame > taken)
            goneFrames.push_back(e.frame);
    ASSERT_EQ(goneFrames.size(), 2u);
    std::vector<int> wanted = {fell[0].frame + DROPPED_FRAMES, fell[1].frame + EMPTY_FRAMES};
    std::sort(wanted.begin(), wanted.end());
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(goneFrames[i], wanted[i], 1) << "gun " << i;
}

// The bomb leaves at the data's speed, three parts forward to one up, with
// a flash where it is fired, and sparks every tenth of a second on its way;
// its first bounce settles it where it first meets the ground (its sideways
// speed, four tenths of 5.69, under 4), with a puff of dust, and it sparks
// no more. It lies there until Bolt walks onto it: it strikes him for five
// and goes in a puff of dust.
// A press on the bomb gun once its one bomb is gone, after the gun's half
// second between shots and before he lets it fall: Bolt goes through his
// shooting state, but nothing leaves the muzzle and the count stays 0; the
// gun then falls, empty, as a spent gun does.
TEST_F(GalleryArmsSession, APressOnTheSpentBombGunFiresNothing)
{
    const Trace& t = *s_trace;
    const int taken = bombGunTaken(t);
    std::vector<Event> spent, drops;
    for (const Event& e : t.all("arms-gun"))
        if (e.frame >= taken && e.values.at(0) == "0")
            spent.push_back(e);
        else if (e.frame >= taken && e.values.at(0) == "none")
            drops.push_back(e);
    ASSERT_EQ(spent.size(), 1u) << "one bomb, counted off once";
    EXPECT_EQ(spent[0].values.at(1), "ArmsBomber");
    ASSERT_FALSE(drops.empty());
    const int fired = spent[0].frame, dropped = drops[0].frame;
    std::vector<int> presses;
    for (const Event& e : t.all("arms-bolt"))
        if (e.values.at(0) == "Shoot" && e.frame >= fired && e.frame < dropped)
            presses.push_back(e.frame);
    ASSERT_EQ(presses.size(), 2u) << "the bomb's press and the spent gun's";
    EXPECT_EQ(presses[0], fired);
    EXPECT_GT(presses[1] - fired, COOL_DOWN_FRAMES) << "past the gun's time between shots";
    int shots = 0;
    for (const Event& e : t.all("arms-shot"))
        shots += e.frame > fired && e.frame <= dropped + 1 ? 1 : 0;
    EXPECT_EQ(shots, 1) << "only the bomb, seen the frame after its press";
    const std::vector<Event> lying = of("arms-pickup", "-");
    bool empty = false;
    for (const Event& e : lying)
        empty = empty || (e.frame - dropped >= 0 && e.frame - dropped <= 1 && e.values.at(4) == "0");
    EXPECT_TRUE(empty) << "the spent gun falls, empty";
}

TEST_F(GalleryArmsSession, TheBombFlashesSparksSettlesOnItsFirstBounceAndStrikesBoltAsAMine)
{
    const Trace& t = *s_trace;
    const int taken = bombGunTaken(t);
    const std::vector<Event> shots = t.all("arms-shot");
    const Event* shot = nullptr;
    for (const Event& e : shots)
        if (e.frame >= taken && !shot)
            shot = &e;
    ASSERT_NE(shot, nullptr);
    const std::string id = shot->values.at(0);
    const float forward = BOMB_SPEED * 3.0f / std::sqrt(10.0f), up = BOMB_SPEED / std::sqrt(10.0f);
    const float vx = shot->number(4), vy = shot->number(5), vz = shot->number(6);
    EXPECT_NEAR(std::hypot(vx, vy), forward, 0.001f);
    EXPECT_NEAR(vz, up - FLARE_GRAVITY * FRAME, 0.001f);
    ASSERT_LT(BOMB_BOUNCE * forward, 4.0f) << "the data's bounce settles it";

    const int ticks = ticksToGround(shot->number(3), vz);
    ASSERT_GT(ticks, 0) << "it never meets the ground";
    std::vector<Event> bounces;
    for (const Event& b : t.all("arms-shot-bounce"))
        if (b.values.at(0) == id)
            bounces.push_back(b);
    ASSERT_EQ(bounces.size(), 1u);
    const Event& settled = bounces[0];
    EXPECT_EQ(settled.frame - shot->frame, ticks);
    EXPECT_NEAR(settled.number(3), FLARE_RADIUS, 0.05f);

    // The flash, one frame's flight behind where it is first seen; then a
    // spark every tenth of a second (six frames, or seven when the tenth
    // falls just past the sixth) along its way while it flies.
    const std::vector<Event> effects = t.all("arms-effect");
    std::vector<const Event*> sparks;
    for (const Event& e : effects)
        if (e.values.at(1) == "ARMS_SPARK" && e.frame >= shot->frame)
            sparks.push_back(&e);
    ASSERT_GE(sparks.size(), 2u);
    EXPECT_EQ(sparks[0]->frame, shot->frame);
    EXPECT_LE(std::hypot(distance2d(sparks[0]->number(2), sparks[0]->number(3), shot->number(1), shot->number(2)),
                         sparks[0]->number(4) - shot->number(3)),
              BOMB_SPEED * FRAME + 0.01f);
    const float sx = shot->number(1), sy = shot->number(2);
    const float length = distance2d(sx, sy, settled.number(1), settled.number(2));
    for (std::size_t i = 1; i < sparks.size(); ++i)
    {
        SCOPED_TRACE("spark " + std::to_string(i));
        const Event& e = *sparks[i];
        EXPECT_LT(e.frame, settled.frame) << "no spark once it lies still";
        EXPECT_GE(e.frame - sparks[i - 1]->frame, TRAIL_FRAMES);
        EXPECT_LE(e.frame - sparks[i - 1]->frame, TRAIL_FRAMES + 1);
        // On the way from where it left to where it settled, above the grass.
        const float along = ((e.number(2) - sx) * (settled.number(1) - sx) + (e.number(3) - sy) * (settled.number(2) - sy)) / length;
        const float off = std::sqrt(std::max(0.0f, std::pow(distance2d(sx, sy, e.number(2), e.number(3)), 2.0f) - along * along));
        EXPECT_GT(along, 0.0f);
        EXPECT_LT(along, length);
        EXPECT_LT(off, 0.05f);
        EXPECT_GT(e.number(4), FLARE_RADIUS);
    }
    EXPECT_GE(static_cast<int>(sparks.size()) - 1, (settled.frame - shot->frame) / (TRAIL_FRAMES + 1));
    auto dustAt = [&](int frame, float x, float y)
    {
        int n = 0;
        for (const Event& e : effects)
            if (e.values.at(1) == "ARMS_DUST" && e.frame - frame >= 0 && e.frame - frame <= 1 &&
                distance2d(e.number(2), e.number(3), x, y) < 0.05f)
                ++n;
        return n;
    };
    EXPECT_EQ(dustAt(settled.frame, settled.number(1), settled.number(2)), 1) << "dust where it settles";

    // Lying still until it strikes Bolt, the one blow after the flares.
    const std::vector<Event> ends = t.all("arms-shot-gone");
    const Event* end = nullptr;
    for (const Event& g : ends)
        if (g.values.at(0) == id)
            end = &g;
    ASSERT_NE(end, nullptr);
    EXPECT_NEAR(distance2d(end->number(1), end->number(2), settled.number(1), settled.number(2)), 0.0f, 0.001f);
    EXPECT_NEAR(end->number(3), settled.number(3), 0.001f);
    const std::vector<Event> health = t.all("arms-bolt-health");
    std::vector<Event> struck;
    for (const Event& e : health)
        if (e.frame >= taken)
            struck.push_back(e);
    ASSERT_EQ(struck.size(), 1u);
    const std::vector<Event> earlier = before(health, taken);
    ASSERT_FALSE(earlier.empty());
    EXPECT_FLOAT_EQ(struck[0].number(0), earlier.back().number(0) - BOMB_DAMAGE);
    EXPECT_EQ(struck[0].frame, end->frame);
    EXPECT_GT(struck[0].frame, settled.frame);
    // Stepping onto it: his body (a unit at most about him) reaching the
    // mine's half unit.
    EXPECT_LT(distance2d(struck[0].number(1), struck[0].number(2), end->number(1), end->number(2)),
              MINE_RADIUS + 1.0f);
    EXPECT_EQ(dustAt(end->frame, end->number(1), end->number(2)), 1) << "dust where it strikes";
}

// The second rock lies on the second barrel from the level's start, the
// barrel under it. The action button lifts the rock, not the barrel under
// it, and the barrel is the top of nothing from that frame; thrown, the
// rock lands on the grass. Only now does the action button lift the
// barrel, which Bolt holds until he puts it down.
TEST_F(GalleryArmsSession, TheRockOnTheBarrelComesOffFirstAndTheBarrelAfter)
{
    const Trace& t = *s_trace;
    const std::vector<Event> barrel = of("arms-prop", galleryarms::STACK_BARREL_NAME);
    const std::vector<Event> rock = of("arms-prop", galleryarms::STACK_ROCK_NAME);
    ASSERT_FALSE(barrel.empty());
    ASSERT_FALSE(rock.empty());
    // Seen first lying still, the rock on the barrel's top.
    EXPECT_EQ(barrel[0].values.at(1), "still");
    EXPECT_EQ(barrel[0].values.at(2), "under");
    EXPECT_EQ(rock[0].values.at(1), "still");
    EXPECT_EQ(rock[0].values.at(2), "top");
    EXPECT_NEAR(rock[0].number(4), galleryarms::STACK_ROCK.x, 0.001f);
    EXPECT_NEAR(rock[0].number(5), galleryarms::STACK_ROCK.y, 0.001f);
    EXPECT_NEAR(rock[0].number(6), galleryarms::STACK_BARREL.z + BARREL_HALF + STACK_ROCK_HALF, 0.001f);

    // The action button lifts the rock (the top of the stack) with Bolt
    // within its reach; the barrel is clear that frame.
    const std::vector<Event> rockStates = of("arms-throwable", galleryarms::STACK_ROCK_NAME);
    std::vector<std::string> states;
    for (const Event& e : rockStates)
        states.push_back(e.values.at(1));
    EXPECT_EQ(states, (std::vector<std::string>{"resting", "held", "flying", "landed"}));
    ASSERT_EQ(rockStates.size(), 4u);
    const std::vector<Event> bolt = t.all("arms-bolt");
    const Event* lift = nullptr;
    for (const Event& e : bolt)
        if (e.values.at(0) == "Lift" && e.frame == rockStates[1].frame)
            lift = &e;
    ASSERT_NE(lift, nullptr) << "Bolt lifts the rock as it is taken";
    EXPECT_LT(distance2d(lift->number(1), lift->number(2), galleryarms::STACK_ROCK.x, galleryarms::STACK_ROCK.y),
              ACTION_REACH + STACK_ROCK_HALF + 0.5f);
    ASSERT_EQ(barrel.size(), 2u) << "under the rock, then clear";
    EXPECT_EQ(barrel[1].values.at(2), "top");
    EXPECT_EQ(barrel[1].frame, rockStates[1].frame);
    EXPECT_NEAR(barrel[1].number(6), galleryarms::STACK_BARREL.z, 0.001f) << "left where it stood";
    // Thrown, it comes to rest on the grass, its half height above it,
    // clear of the barrel.
    EXPECT_NEAR(rockStates[3].number(4), STACK_ROCK_HALF, 0.05f);
    EXPECT_GT(distance2d(rockStates[3].number(2), rockStates[3].number(3), galleryarms::STACK_BARREL.x,
                         galleryarms::STACK_BARREL.y),
              ACTION_REACH);

    // The barrel is lifted only once the rock is off it.
    const std::vector<Event> barrelStates = of("arms-throwable", galleryarms::STACK_BARREL_NAME);
    ASSERT_GE(barrelStates.size(), 2u);
    EXPECT_EQ(barrelStates[0].values.at(1), "resting");
    EXPECT_EQ(barrelStates[1].values.at(1), "held");
    EXPECT_GT(barrelStates[1].frame, rockStates[2].frame);
    const std::vector<Event> exit = t.all("exit");
    ASSERT_EQ(exit.size(), 1u);
    EXPECT_GT(exit[0].frame, barrelStates[1].frame);
}

// Holding the second barrel, a jump press puts it down: it leaves him as
// he goes into his put-down and comes to rest on the grass within two
// units, not five. The action button lifts it again, and a jump press
// before the lift is done lets it go where it hangs: it drops straight
// down onto the grass and he stands again, never having carried it.
TEST_F(GalleryArmsSession, TheBarrelIsPutDownAndThenLetGoMidLift)
{
    const Trace& t = *s_trace;
    const std::vector<Event> barrel = of("arms-throwable", galleryarms::STACK_BARREL_NAME);
    std::vector<std::string> states;
    for (const Event& e : barrel)
        states.push_back(e.values.at(1));
    EXPECT_EQ(states,
              (std::vector<std::string>{"resting", "held", "flying", "resting", "held", "flying", "resting"}));
    ASSERT_EQ(barrel.size(), 7u);
    const std::vector<Event> bolt = t.all("arms-bolt");
    auto boltAt = [&](const std::string& state, int frame) -> const Event*
    {
        for (const Event& e : bolt)
            if (e.values.at(0) == state && e.frame == frame)
                return &e;
        return nullptr;
    };
    auto boltStates = [&](int from, int to)
    {
        std::vector<std::string> out;
        for (const Event& e : bolt)
            if (e.frame >= from && e.frame <= to)
                out.push_back(e.values.at(0));
        return out;
    };

    // Put down.
    const Event* putDown = boltAt("PutDown", barrel[2].frame);
    ASSERT_NE(putDown, nullptr) << "the barrel leaves him as he puts it down";
    EXPECT_NEAR(barrel[3].number(4), BARREL_HALF, 0.05f) << "on the grass";
    // Two units a second forwards from where it left him, for its fall.
    const float gone = distance2d(barrel[3].number(2), barrel[3].number(3), barrel[2].number(2), barrel[2].number(3));
    EXPECT_NEAR(gone, THROW_DOWN_SPEED * FRAME * static_cast<float>(barrel[3].frame - barrel[2].frame),
                THROW_DOWN_SPEED * FRAME);
    EXPECT_LT(distance2d(barrel[3].number(2), barrel[3].number(3), putDown->number(1), putDown->number(2)),
              THROW_DOWN_REACH);
    EXPECT_EQ(boltStates(barrel[2].frame + 1, barrel[4].frame - 1), (std::vector<std::string>{"Ground"}));

    // Lifted again, and let go before the lift is done.
    EXPECT_NE(boltAt("LiftHeavy", barrel[4].frame), nullptr);
    ASSERT_NE(boltAt("LetGo", barrel[5].frame), nullptr) << "it leaves him as he lets it go";
    EXPECT_EQ(boltStates(barrel[4].frame, barrel[5].frame + 1),
              (std::vector<std::string>{"LiftHeavy", "LetGo", "Ground"}))
        << "let go while lifting: never carried";
    EXPECT_NEAR(distance2d(barrel[6].number(2), barrel[6].number(3), barrel[5].number(2), barrel[5].number(3)), 0.0f,
                0.01f)
        << "released at rest, it drops straight down";
    EXPECT_NEAR(barrel[6].number(4), BARREL_HALF, 0.05f);
}

// The third TNT crate stands on the grass with the third rock on its top.
// Bolt's swing strikes it: it blows up at once, never lit, its blast where
// it stood sparing him; the rock, its support gone, falls from the crate's
// top straight down onto the grass in the ticks a fall of one unit takes.
TEST_F(GalleryArmsSession, TheStruckCrateBlowsUpAndItsRockFallsToTheGrass)
{
    const Trace& t = *s_trace;
    const std::vector<Event> crate = of("arms-prop", galleryarms::STRIKE_TNT_NAME);
    const std::vector<Event> rock = of("arms-prop", galleryarms::STRIKE_ROCK_NAME);
    ASSERT_FALSE(crate.empty());
    ASSERT_GE(rock.size(), 3u);
    EXPECT_EQ(crate[0].values.at(2), "under");
    EXPECT_NEAR(crate[0].number(6), galleryarms::STRIKE_TNT.z, 0.001f);
    EXPECT_EQ(rock[0].values.at(1), "still");
    EXPECT_EQ(rock[0].values.at(2), "top");
    EXPECT_NEAR(rock[0].number(6), galleryarms::STRIKE_TNT.z + TNT_HALF + STACK_ROCK_HALF, 0.001f);

    // Struck by the swing: gone within the attack, unlit, its blast where
    // it stood.
    const std::vector<Event> tnt = of("arms-tnt", galleryarms::STRIKE_TNT_NAME);
    ASSERT_EQ(tnt.size(), 1u) << "never lit, only its blow";
    EXPECT_EQ(tnt[0].values.at(1), "exploded");
    const int blow = tnt[0].frame;
    const Event* attack = nullptr;
    for (const Event& e : t.all("arms-bolt"))
        if (e.values.at(0) == "Attack" && e.frame <= blow)
            attack = &e;
    ASSERT_NE(attack, nullptr);
    std::vector<std::string> during;
    for (const Event& e : t.all("arms-bolt"))
        if (e.frame > attack->frame && e.frame < blow)
            during.push_back(e.values.at(0));
    EXPECT_TRUE(during.empty()) << "struck during the one swing";
    EXPECT_LT(distance2d(attack->number(1), attack->number(2), galleryarms::STRIKE_TNT.x, galleryarms::STRIKE_TNT.y),
              1.5f + 1.0f + TNT_HALF)
        << "within the swing's range and radius (BOLT.ADF)";
    const Event* blast = nullptr;
    for (const Event& e : t.all("arms-blast"))
        if (e.frame >= blow && e.frame <= blow + 1)
            blast = &e;
    ASSERT_NE(blast, nullptr);
    EXPECT_NEAR(distance2d(blast->number(1), blast->number(2), galleryarms::STRIKE_TNT.x, galleryarms::STRIKE_TNT.y),
                0.0f, 0.001f);
    EXPECT_NEAR(blast->number(3), galleryarms::STRIKE_TNT.z, 0.001f);
    EXPECT_LT(distance2d(attack->number(1), attack->number(2), blast->number(1), blast->number(2)), BLAST_RADIUS)
        << "Bolt within its reach";
    for (const Event& e : t.all("arms-bolt-health"))
        EXPECT_LT(e.frame, attack->frame) << "the blast spares him";

    // The rock falls from where it lay as the crate goes, straight down.
    const Event* falling = nullptr;
    const Event* landed = nullptr;
    for (const Event& e : rock)
    {
        if (!falling && e.values.at(1) == "falling")
            falling = &e;
        else if (falling && !landed && e.values.at(1) == "still")
            landed = &e;
    }
    ASSERT_NE(falling, nullptr);
    ASSERT_NE(landed, nullptr);
    // Its support goes as the frame of the blow ends, so it is first seen
    // falling one tick down, the next frame.
    EXPECT_EQ(falling->frame, blow + 1);
    EXPECT_NEAR(falling->number(6), rock[0].number(6) - PROP_FALL_ACCELERATION * FRAME * FRAME, 0.001f);
    EXPECT_EQ(landed->frame - falling->frame, propFallTicks(TNT_HALF * 2.0f) - 1);
    EXPECT_NEAR(landed->number(4), galleryarms::STRIKE_ROCK.x, 0.001f);
    EXPECT_NEAR(landed->number(5), galleryarms::STRIKE_ROCK.y, 0.001f);
    EXPECT_NEAR(landed->number(6), STACK_ROCK_HALF, 0.001f) << "on the grass";
}

// The crate that breaks sleeps until the walk comes to it; Bolt's first
// swing counts one blow and leaves it whole, his second breaks it in the
// frame it strikes; it goes a clip later, where it stood, and Bolt beside
// it takes its two coins as they appear.
TEST_F(GalleryArmsSession, TheCrateBreaksAtItsSecondBlowAndLeavesTwoCoins)
{
    const Trace& t = *s_trace;
    const std::vector<Event> states = of("arms-throwable", galleryarms::CRATE_NAME);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].values.at(1), "resting");
    EXPECT_NEAR(states[0].number(2), galleryarms::CRATE.x, 0.001f);
    EXPECT_NEAR(states[0].number(3), galleryarms::CRATE.y, 0.001f);
    EXPECT_NEAR(states[0].number(4), galleryarms::CRATE.z, 0.001f);
    // Asleep through everything before it: first seen after the struck
    // crate's blast.
    const std::vector<Event> struck = of("arms-tnt", galleryarms::STRIKE_TNT_NAME);
    ASSERT_EQ(struck.size(), 1u);
    EXPECT_GT(states[0].frame, struck[0].frame);

    std::vector<const Event*> swings;
    for (const Event& e : t.all("arms-bolt"))
        if (e.values.at(0) == "Attack" && e.frame > states[0].frame)
            swings.push_back(&e);
    ASSERT_EQ(swings.size(), static_cast<std::size_t>(galleryarms::CRATE_BLOWS));
    const std::vector<Event> hits = of("arms-hits", galleryarms::CRATE_NAME);
    ASSERT_EQ(hits.size(), static_cast<std::size_t>(galleryarms::CRATE_BLOWS));
    for (int i = 0; i < galleryarms::CRATE_BLOWS; ++i)
    {
        SCOPED_TRACE("blow " + std::to_string(i + 1));
        EXPECT_EQ(hits[i].frame, swings[i]->frame);
        EXPECT_EQ(hits[i].values.at(1), std::to_string(i + 1));
        EXPECT_EQ(hits[i].values.at(2), i + 1 == galleryarms::CRATE_BLOWS ? "broken" : "whole");
        EXPECT_LT(distance2d(swings[i]->number(1), swings[i]->number(2), galleryarms::CRATE.x, galleryarms::CRATE.y),
                  1.5f + 1.0f + CRATE_HALF)
            << "within the swing's range and radius (BOLT.ADF)";
    }

    // Gone as the breaking blow's clip ends, from where it stood.
    const int broke = hits.back().frame;
    EXPECT_EQ(states[1].values.at(1), "gone");
    EXPECT_EQ(states[1].frame, broke + CLIP_FRAMES);
    EXPECT_NEAR(states[1].number(2), galleryarms::CRATE.x, 0.001f);
    EXPECT_NEAR(states[1].number(3), galleryarms::CRATE.y, 0.001f);

    // Its two coins, and nothing else, counted as Bolt takes them there.
    int before = -1;
    const Event* taken = nullptr;
    for (const Event& e : t.all("coins"))
        if (e.frame < states[1].frame)
            before = std::stoi(e.values.at(0));
        else if (!taken)
            taken = &e;
    for (const Event& e : t.all("level"))
        if (before < 0)
            before = static_cast<int>(e.number(7));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->frame, states[1].frame);
    EXPECT_EQ(std::stoi(taken->values.at(0)), before + galleryarms::CRATE_COINS);
    EXPECT_LT(distance2d(taken->number(2), taken->number(3), galleryarms::CRATE.x, galleryarms::CRATE.y),
              CRATE_HALF + 1.0f);
    for (const Event& e : t.all("coins"))
        EXPECT_LE(e.frame, taken->frame) << "no more coins after the crate's";
}

// The kinds the level derives (the dummy, the flare gun, the stack, the
// crate to be struck and the rest) take every item they override: the
// dummy's awareness of none among them, so that it notices nobody. An
// override of an item its DDF file does not mark derivable is ignored, and
// the load says so.
TEST_F(GalleryArmsSession, EveryKindTheLevelDerivesTakesItsOverrides)
{
    EXPECT_EQ(s_trace->errors.find("is ignored"), std::string::npos) << s_trace->errors;
}

TEST_F(GalleryArmsSession, PicturesAndStateAtExitAreTheGoldenOnes)
{
    expectGoldenRows(LOG, *s_folder, *s_trace);
    for (const LatePicture& p : LATE)
        EXPECT_EQ(hashText(pictureHash(shotPath(s_folder->path(), "late-", p.frame))), hashText(p.hash))
            << LOG << " frame " << p.frame << ", seen to show " << p.shows
            << ": look at the picture before storing a new value";
    EXPECT_EQ(hashText(s_trace->state), hashText(STATE_AT_EXIT)) << "the state at exit, in the armoury";
}
} // namespace galleryArms
