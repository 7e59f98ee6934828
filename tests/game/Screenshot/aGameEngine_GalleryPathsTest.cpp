// The paths gallery (act G9PATHS, tools/level/gallery_paths.h) in its
// recorded session, data/replays/g9paths.qvil, made by `demoplan gallery
// OUT --act=G9PATHS` (tools/demoplan/galleryroute.h): a new campaign goes
// through the story's menus to the level select, nine Ups round from the
// first row, and into the act, where Bolt runs north into the low
// platform's side, jumps up onto it, steps down off its south edge, runs
// east under the high platform and jumps there, then walks south and
// jumps onto the moving platform while it waits at its first waypoint,
// rides it to its second, where its clip's tag switches its collision off
// and he drops through it onto the floor; he walks west from under it,
// and once a tag its script added has switched its collision on again he
// jumps back up onto it and rides it north; then he walks to the ledge,
// jumps straight up before its east face, catches its top, hangs from it
// and jumps up onto it (galleryroute.cpp), and stays there while the
// platform's script makes its clip go round three times as fast, then
// plays it once more, after which it rests; meanwhile a walker goes round
// its walkway east of the platform's path, until at that rest the
// platform's script stops it and turns it to face and aim at Bolt. At the
// ledge, from his jump up at its face, the view is the ledge's own camera
// zone's, which sees him from aside and a little above (gallery_paths.h).
// The log is traced once for all the cases here, with its pictures.
// What the checks expect comes from the level's geometry (levelworld.h and
// gallery_paths.h: the low platform's top 1.5 up over x 4..8, y 2..6, its
// wall slab the 0.2 units above its underside at 1.0; the high one's top
// 3.0 and underside 2.5 up over x 8..12, y -5..-1) and from Bolt's data:
// his position rides his hover height (0.5) above what he stands on, his
// body's sphere (radius 1, BOLT.BDF) is centred 0.25 above his position
// (Bolt.DDF), a sweep stops a skin (0.01, the collision view's) short of
// what it meets, along the contact's normal, his jump clip lifts him 3.5
// units and his idle clip bobs him up and down by at most 0.05
// (animpack.cpp). The moving platform's path, speed and waits are
// gallery_paths.h's, and so are the loop its script speeds the clip up at,
// the time scale it sets, the walkway's corners, the distance from a
// corner that counts as reaching it and the walker's speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/level/gallery_paths.h"

// Named: the unity build compiles the replay tests together.
namespace galleryPaths
{
const char* const LOG = "g9paths.qvil";

// The pictures, each looked at:
// - 1300, from the start's camera behind him: Bolt (blue, red hat) from
//   behind, standing on the grass against the low platform's grey slab,
//   which he ran into; the high platform large at the right, a corner of
//   the orange moving platform at the bottom right, the third one
//   far at the left under the goal's turquoise post, the brick wall beyond;
//   the HUD's bars top left and the radar's dark square middle left, the
//   walker a red dot on it;
// - 1330, the same camera: Bolt before the low platform as his jump up
//   onto it begins, the rest as before;
// - 1590, the field camera, from the south-west: Bolt under the high
//   platform, his head against its underside, the low platform at the
//   left, the walls beyond, the HUD faded;
// - 1860, the field camera: Bolt standing on the orange moving platform
//   at its first waypoint, the high platform beyond at the left, the
//   east wall at the right, the green walker beyond the platform at the
//   right, walking;
// - 1980, the field camera: Bolt still standing on the platform half way
//   along its glide south, the high platform further off at the top left,
//   the walker further off at the right by the east wall;
// - 2070, the field camera: Bolt a few frames after the platform let go of
//   him, standing on the floor at its second waypoint, the orange slab
//   round his waist (only his chest and red hat above it), the walker
//   far off at the top left;
// - 2280, the field camera: Bolt back on the platform's top as it glides
//   north, the green walker beyond it at the right, the high platform's
//   corner at the top left.
struct tShot
{
    std::uint64_t frame;
    std::uint64_t hash;
};
const tShot SHOTS[] = {
    {1300, 0x51f29e4fdf46dcb7ull}, {1330, 0x930af9c62abc2dbcull}, {1590, 0x58b54bef0b87f877ull},
    {1860, 0x97e5971b5f9a2f25ull}, {1980, 0x1d7b16463a6cf228ull}, {2070, 0x22c7a6d298191996ull},
    {2280, 0xcde41d355d6433c1ull},
};
// The state when the log ends, Bolt standing on the ledge's top and the
// moving platform at rest, the walker stopped facing him.
constexpr std::uint64_t EXIT_STATE = 0x4221b6b741ff85abull;

constexpr float HOVER = 0.5f, SPHERE_RADIUS = 1.0f, SPHERE_RISE = 0.25f, SKIN = 0.01f, JUMP = 3.5f,
                IDLE_BOB = 0.05f;
constexpr float LOW_TOP = 1.5f, LOW_SOUTH_EDGE = 2.0f,
                LOW_UNDERSIDE = LOW_TOP - gallerypaths::PLATFORM_THICKNESS;
constexpr float HIGH_UNDERSIDE = 2.5f, HIGH_WEST = 8.0f, HIGH_EAST = 12.0f, HIGH_SOUTH = -5.0f,
                HIGH_NORTH = -1.0f;
constexpr float FRAMES_A_SECOND = 60.0f;

// The moving platform's clip in time: where its first cycle began (a wait
// before its first glide), where the script's faster loops began and where
// its last play, once through, began (frames); a phase the trace does not
// show starts at infinity.
struct tSchedule
{
    float cycleStart = 0.0f;
    float fastStart = INFINITY;
    float onceStart = INFINITY;
};

class GalleryPathsSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<kTestTempFolder>("quorvel_gallery_paths");
        std::vector<std::uint64_t> frames;
        for (const tShot& shot : SHOTS)
            frames.push_back(shot.frame);
        s_trace = std::make_unique<Trace>(
            trace(LOG, *s_folder, "trace", shotArgs(frames, s_folder->path(), "paths-")));
    }
    static void TearDownTestSuite()
    {
        s_trace.reset();
        s_folder.reset();
    }
    void SetUp() override { ASSERT_EQ(s_trace->status, 0) << s_trace->errors; }

    // One jump: where it began (his state machine entering its jump state),
    // whether he fell in his fall clip, and its landing (the highest he
    // got and where he stands again).
    struct tJump
    {
        Event start;
        bool fellInTheFallClip = false;
        Event landed;
    };
    static std::vector<tJump> jumps()
    {
        std::vector<tJump> out;
        std::string state;
        for (const Event& e : s_trace->events)
        {
            if (e.what == "paths-state")
            {
                if (e.values.at(0) == "Jump" && state != "Jump")
                    out.push_back({e, false, Event()});
                if (!out.empty() && e.values.at(0) == "Fall" && e.values.at(1) == "fall")
                    out.back().fellInTheFallClip = true;
                state = e.values.at(0);
            }
            else if (e.what == "paths-landed" && !out.empty())
                out.back().landed = e;
        }
        return out;
    }

    // The first glide's start (a frame): the platform's clip runs from the
    // level's load, so it is read from the first place traced off its first
    // waypoint, at its speed; -1 when none is traced.
    static float firstGlideStart()
    {
        using namespace gallerypaths;
        for (const Event& e : s_trace->all("paths-mover"))
            if (e.number(1) < MOVER_FROM.y - 1e-3f)
                return static_cast<float>(e.frame) -
                       (MOVER_FROM.y - e.number(1)) / (MOVER_SPEED / FRAMES_A_SECOND);
        return -1.0f;
    }

    // The faster phases' starts are read from the traced clip: the frames
    // its time scale, and then the platform's own play of it, were first
    // seen.
    static tSchedule schedule()
    {
        tSchedule out;
        out.cycleStart = firstGlideStart() - gallerypaths::MOVER_WAIT * FRAMES_A_SECOND;
        for (const Event& e : s_trace->all("paths-clip"))
        {
            if (out.fastStart == INFINITY && e.number(0) != 1.0f)
                out.fastStart = static_cast<float>(e.frame);
            if (out.onceStart == INFINITY && e.values.at(3) == "1")
                out.onceStart = static_cast<float>(e.frame);
        }
        return out;
    }

    static std::unique_ptr<kTestTempFolder> s_folder;
    static std::unique_ptr<Trace> s_trace;
};
std::unique_ptr<kTestTempFolder> GalleryPathsSession::s_folder;
std::unique_ptr<Trace> GalleryPathsSession::s_trace;

TEST_F(GalleryPathsSession, TheLevelSelectLeadsToTheActAndBoltStartsAtItsStart)
{
    const Trace& t = *s_trace;
    const std::vector<Event> act = t.all("act");
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0].values.at(0), "G9PATHS");
    const std::vector<Event> level = t.all("level");
    ASSERT_EQ(level.size(), 1u);
    EXPECT_NEAR(level[0].number(0), gallerypaths::START.x, 1e-3f);
    EXPECT_NEAR(level[0].number(1), gallerypaths::START.y, 1e-3f);
    EXPECT_NEAR(level[0].number(2), gallerypaths::START.z + HOVER, 1e-3f);
}

// The jumps, in order: the first from where the low platform's side
// stopped him, up onto its top; the second under the high platform, whose
// underside stops his rise. Each ends in the falling state, playing the
// fall clip, and he stands again where he came down.
TEST_F(GalleryPathsSession, ThePlatformsStopHimAtTheirSideAndUndersideAndHeFallsInHisFallClip)
{
    const std::vector<tJump> seen = jumps();
    ASSERT_EQ(seen.size(), 6u);
    for (const tJump& j : {seen[0], seen[1]})
    {
        EXPECT_TRUE(j.fellInTheFallClip) << "the jump of frame " << j.start.frame;
        ASSERT_EQ(j.landed.values.size(), 4u) << "the jump of frame " << j.start.frame << " landed";
    }

    // Run north into the low platform's side: his sphere's centre (0.75
    // up, bobbing by 0.05) is below the wall slab, so it meets the slab's
    // lower south edge, 0.2 to 0.3 higher, and stops there; he jumps from
    // there, on the floor.
    const tJump& up = seen[0];
    EXPECT_NEAR(up.start.number(2), gallerypaths::START.x, 0.02f);
    // Across from the edge, and back off it by the skin along the
    // contact's normal: between the stops of the sphere at its lowest and
    // at its highest.
    auto stopWith = [](float below)
    {
        const float across = std::sqrt(SPHERE_RADIUS * SPHERE_RADIUS - below * below);
        return LOW_SOUTH_EDGE - across * (1.0f + SKIN / SPHERE_RADIUS);
    };
    const float below = LOW_UNDERSIDE - (HOVER + SPHERE_RISE);
    EXPECT_GE(up.start.number(3), stopWith(below - IDLE_BOB) - 1e-3f);
    EXPECT_LE(up.start.number(3), stopWith(below + IDLE_BOB) + 1e-3f);
    EXPECT_NEAR(up.start.number(4), HOVER, IDLE_BOB);
    // The clip takes him up nearly its whole 3.5 units (its slowing top is
    // too small a move to sweep) and he comes down onto the platform's top.
    EXPECT_GT(up.landed.number(0), HOVER + JUMP - 0.25f);
    EXPECT_LE(up.landed.number(0), HOVER + JUMP + IDLE_BOB);
    EXPECT_GT(up.landed.number(2), LOW_SOUTH_EDGE);
    EXPECT_NEAR(up.landed.number(3), LOW_TOP + HOVER, 1e-3f);

    // Under the high platform the sphere's top (1.25 above him) meets the
    // underside when he is 1.25 up, less the skin; he comes back down onto
    // the floor under it.
    const tJump& under = seen[1];
    for (const Event* e : {&under.start, &under.landed})
    {
        const std::size_t x = e == &under.start ? 2 : 1;
        EXPECT_GT(e->number(x), HIGH_WEST);
        EXPECT_LT(e->number(x), HIGH_EAST);
        EXPECT_GT(e->number(x + 1), HIGH_SOUTH);
        EXPECT_LT(e->number(x + 1), HIGH_NORTH);
    }
    EXPECT_NEAR(under.start.number(4), HOVER, IDLE_BOB);
    EXPECT_NEAR(under.landed.number(0), HIGH_UNDERSIDE - SPHERE_RISE - SPHERE_RADIUS - SKIN, 1e-3f);
    EXPECT_NEAR(under.landed.number(3), HOVER, 1e-3f);
}

// Between the jumps he stepped down off the low platform's south edge onto
// the floor: every place traced then is on the platform's top or on the
// floor, and both are seen.
TEST_F(GalleryPathsSession, HeStepsDownOffTheLowPlatformOntoTheFloor)
{
    const std::vector<tJump> seen = jumps();
    ASSERT_EQ(seen.size(), 6u);
    int onTop = 0, onFloor = 0;
    for (const Event& e : s_trace->all("paths-bolt"))
    {
        if (e.frame <= seen[0].landed.frame || e.frame >= seen[1].start.frame)
            continue;
        if (e.number(1) > LOW_SOUTH_EDGE)
        {
            ++onTop;
            EXPECT_NEAR(e.number(2), LOW_TOP + HOVER, 1e-3f) << "frame " << e.frame;
        }
        else if (e.number(1) < LOW_SOUTH_EDGE - SPHERE_RADIUS)
        {
            ++onFloor;
            EXPECT_NEAR(e.number(2), HOVER, 1e-3f) << "frame " << e.frame;
        }
    }
    EXPECT_GE(onTop, 1);
    EXPECT_GE(onFloor, 1);
}

// The moving platform's clip: a wait at its first waypoint, a glide to its
// second, a wait there and a glide back, this long (seconds).
float moverCycle()
{
    return 2.0f * (gallerypaths::MOVER_WAIT + gallerypaths::moverGlideTime());
}

// Where the moving platform's clip is at a frame (seconds into it): at its
// own pace from the first cycle's start, three times as fast from the
// faster loops' start, and once through at that pace from its last play's
// start, at the end of which it stays.
float moverClipTime(float frame, const tSchedule& at)
{
    const float cycle = moverCycle();
    float t = 0.0f;
    if (frame < at.fastStart)
        t = std::fmod((frame - at.cycleStart) / FRAMES_A_SECOND, cycle);
    else if (frame < at.onceStart)
        t = std::fmod((frame - at.fastStart) * gallerypaths::MOVER_FAST_SCALE / FRAMES_A_SECOND, cycle);
    else
        return std::min((frame - at.onceStart) * gallerypaths::MOVER_FAST_SCALE / FRAMES_A_SECOND, cycle);
    return t < 0.0f ? t + cycle : t;
}

// Where the moving platform's path puts its centre at a frame.
gallerypaths::tSpot moverAt(float frame, const tSchedule& at)
{
    using namespace gallerypaths;
    const float glide = moverGlideTime(), wait = MOVER_WAIT;
    const float t = moverClipTime(frame, at);
    // Waiting at the first waypoint, gliding out, waiting at the second,
    // gliding back (and at the first again at the clip's end).
    float share = 0.0f;
    if (t < wait)
        share = 0.0f;
    else if (t < wait + glide)
        share = (t - wait) / glide;
    else if (t < 2.0f * wait + glide)
        share = 1.0f;
    else if (t < 2.0f * (wait + glide))
        share = 1.0f - (t - 2.0f * wait - glide) / glide;
    return {MOVER_FROM.x + share * (MOVER_TO.x - MOVER_FROM.x),
            MOVER_FROM.y + share * (MOVER_TO.y - MOVER_FROM.y), MOVER_CENTRE_HEIGHT};
}

// The moving platform goes along its path: it waits 3 s at each waypoint
// and glides between them at 3 units a second, there and back. Its clip
// runs from the level's load, so the first glide's start is read from the
// first place traced off its first waypoint (at 3 units a second); every
// other place, before and after, follows from the path, three times as
// fast in the script's faster loops (whose starts, traced on the frames
// they are seen, may lie up to a frame after the clip's own: there a
// place may be out by a frame's glide at that pace).
TEST_F(GalleryPathsSession, TheMovingPlatformGoesAlongItsPath)
{
    using namespace gallerypaths;
    const std::vector<Event> mover = s_trace->all("paths-mover");
    ASSERT_GE(mover.size(), 20u);
    const float perFrame = MOVER_SPEED / FRAMES_A_SECOND;
    float glideStart = -1.0f;
    for (const Event& e : mover)
        if (e.number(1) < MOVER_FROM.y - 1e-3f)
        {
            glideStart = static_cast<float>(e.frame) - (MOVER_FROM.y - e.number(1)) / perFrame;
            break;
        }
    ASSERT_GE(glideStart, 0.0f);
    const tSchedule at = schedule();
    ASSERT_NEAR(at.cycleStart, glideStart - MOVER_WAIT * FRAMES_A_SECOND, 1e-3f);
    int atFirst = 0, atSecond = 0, between = 0;
    for (const Event& e : mover)
    {
        const tSpot expected = moverAt(static_cast<float>(e.frame), at);
        // The clip's positions are stored in steps of 1/255 of the path.
        const float slack = static_cast<float>(e.frame) < at.fastStart ? 0.0f : perFrame * MOVER_FAST_SCALE;
        EXPECT_NEAR(e.number(0), expected.x, 1e-3f) << "frame " << e.frame;
        EXPECT_NEAR(e.number(1), expected.y, 0.03f + slack) << "frame " << e.frame;
        EXPECT_NEAR(e.number(2), expected.z, 1e-3f) << "frame " << e.frame;
        if (expected.y == MOVER_FROM.y)
            ++atFirst;
        else if (expected.y == MOVER_TO.y)
            ++atSecond;
        else
            ++between;
    }
    EXPECT_GE(atFirst, 3);
    EXPECT_GE(atSecond, 3);
    EXPECT_GE(between, 4);
}

// The third jump, from the floor north of the platform's path while it
// waits at its first waypoint, lands on its top: his sphere rests on its
// box (a solid to it, unlike the fixed platforms' floors, which only the
// ground probe meets), so he stands the sphere's reach below its centre
// (radius less rise) and a skin above the top. From then on he rides it
// (is attached to it) and stays where he landed while it waits.
TEST_F(GalleryPathsSession, BoltJumpsOntoTheMovingPlatformAndRidesItWhileItWaits)
{
    using namespace gallerypaths;
    const std::vector<tJump> seen = jumps();
    ASSERT_EQ(seen.size(), 6u);
    const tJump& on = seen[2];
    ASSERT_EQ(on.landed.values.size(), 4u);
    EXPECT_NEAR(on.start.number(4), HOVER, IDLE_BOB);
    EXPECT_LT(on.start.number(3), HIGH_SOUTH);
    EXPECT_GT(on.start.number(3), MOVER_FROM.y + MOVER_HALF);
    const float top = MOVER_TOP + SPHERE_RADIUS - SPHERE_RISE + SKIN;
    EXPECT_NEAR(on.landed.number(3), top, 1e-3f);
    EXPECT_LT(std::fabs(on.landed.number(1) - MOVER_FROM.x), MOVER_HALF);
    EXPECT_LT(std::fabs(on.landed.number(2) - MOVER_FROM.y), MOVER_HALF);

    std::vector<Event> riding;
    for (const Event& e : s_trace->all("paths-mover"))
        if (e.frame > on.landed.frame && e.frame < seen[3].start.frame && e.number(1) == MOVER_FROM.y)
        {
            EXPECT_EQ(e.values.at(3), "1") << "frame " << e.frame;
            for (const Event& b : s_trace->all("paths-bolt"))
                if (b.frame == e.frame)
                    riding.push_back(b);
        }
    ASSERT_GE(riding.size(), 3u);
    for (const Event& b : riding)
    {
        EXPECT_NEAR(b.number(0), riding[0].number(0), 1e-3f) << "frame " << b.frame;
        EXPECT_NEAR(b.number(1), riding[0].number(1), 1e-3f) << "frame " << b.frame;
        EXPECT_NEAR(b.number(2), top, 1e-3f) << "frame " << b.frame;
    }
}

// Riding, he goes with it: while it glides to its second waypoint and
// waits there he keeps the place on its top where he landed, so he is
// where the path puts the platform plus that offset, standing the sphere's
// reach above its top, until its clip's tag lets go of him there.
TEST_F(GalleryPathsSession, TheMovingPlatformCarriesBoltAlongItsPathToItsSecondWaypoint)
{
    using namespace gallerypaths;
    const std::vector<tJump> seen = jumps();
    ASSERT_EQ(seen.size(), 6u);
    const Event& landed = seen[2].landed;
    ASSERT_EQ(landed.values.size(), 4u);
    const float offX = landed.number(1) - MOVER_FROM.x, offY = landed.number(2) - MOVER_FROM.y;
    const float top = MOVER_TOP + SPHERE_RADIUS - SPHERE_RISE + SKIN;
    const float glideStart = firstGlideStart();
    ASSERT_GE(glideStart, 0.0f);
    const tSchedule sched = schedule();
    // The clip's time is 0 a wait before the glide starts; it lets go of
    // him at its tag's time in the cycle after his landing.
    const float period = 2.0f * (MOVER_WAIT + moverGlideTime()) * FRAMES_A_SECOND;
    const float cycleStart = glideStart - MOVER_WAIT * FRAMES_A_SECOND;
    const float loose = cycleStart + period * std::ceil((landed.frame - cycleStart) / period - 1.0f) +
                        MOVER_LOOSE_TIME * FRAMES_A_SECOND;
    ASSERT_GT(loose, static_cast<float>(landed.frame));

    int gliding = 0, atSecond = 0;
    for (const Event& m : s_trace->all("paths-mover"))
    {
        if (m.frame <= landed.frame || static_cast<float>(m.frame) >= loose)
            continue;
        EXPECT_EQ(m.values.at(3), "1") << "frame " << m.frame;
        const tSpot at = moverAt(static_cast<float>(m.frame), sched);
        if (at.y == MOVER_TO.y)
            ++atSecond;
        else if (at.y != MOVER_FROM.y)
            ++gliding;
        for (const Event& b : s_trace->all("paths-bolt"))
            if (b.frame == m.frame)
            {
                // The clip's steps of 1/255 of the path again.
                EXPECT_NEAR(b.number(0), at.x + offX, 1e-3f) << "frame " << b.frame;
                EXPECT_NEAR(b.number(1), at.y + offY, 0.03f) << "frame " << b.frame;
                EXPECT_NEAR(b.number(2), top, 1e-3f) << "frame " << b.frame;
            }
    }
    // Traced every half second, the half second it waits there with him
    // before letting go shows once.
    EXPECT_GE(gliding, 3);
    EXPECT_GE(atSecond, 1);
}

// The platform's tags: its clip's LOOSE at 5.5 s switches its box's
// collision off and the FIRM its script adds at 6.75 s switches it on
// again, once a cycle each, on the first frame whose clip time has passed
// the tag's (within a frame and a half of the tag's time, the glide's
// start being read from traced places), in each of the clip's three
// cycles at its own pace, its faster loop and its last play: five times
// each, and the log ends with it firm. Off, the box lets Bolt, who rode
// it to its second waypoint, drop through it onto the floor: a few frames
// later he stands at his hover height above the ground where he stood on
// it, inside its outline, and rides it no more. He walks west out from
// under it, clear of it (his sphere beyond its west side) when it is
// firm again; then his fourth jump, east, lands him on its top again (a
// solid once more), he rides it again and it carries him north.
TEST_F(GalleryPathsSession, ItsTagsLetBoltDropThroughItAndThenCarryHimAgain)
{
    using namespace gallerypaths;
    const float glideStart = firstGlideStart();
    ASSERT_GE(glideStart, 0.0f);
    const float period = 2.0f * (MOVER_WAIT + moverGlideTime()) * FRAMES_A_SECOND;
    float cycleStart = glideStart - MOVER_WAIT * FRAMES_A_SECOND;
    const std::vector<Event> solid = s_trace->all("paths-solid");
    ASSERT_GE(solid.size(), 5u);
    EXPECT_EQ(solid[0].values.at(0), "1");
    while (cycleStart + MOVER_LOOSE_TIME * FRAMES_A_SECOND > static_cast<float>(solid[1].frame) + 2.0f)
        cycleStart -= period;
    // Off and on again in each cycle the log reaches, and nothing else;
    // the faster cycles' tags come at the scaled times from the starts the
    // clip's trace shows.
    const tSchedule sched = schedule();
    ASSERT_EQ(solid.size(), 1u + 2u * (MOVER_FAST_LOOP + 2));
    for (std::size_t k = 1; k + 1 < solid.size(); k += 2)
    {
        const int c = static_cast<int>((k - 1) / 2);
        float at = cycleStart + period * static_cast<float>(c), pace = 1.0f;
        if (c >= MOVER_FAST_LOOP)
        {
            at = c == MOVER_FAST_LOOP ? sched.fastStart : sched.onceStart;
            pace = MOVER_FAST_SCALE;
        }
        EXPECT_EQ(solid[k].values.at(0), "0");
        EXPECT_NEAR(static_cast<float>(solid[k].frame), at + MOVER_LOOSE_TIME * FRAMES_A_SECOND / pace, 1.5f)
            << "cycle " << c;
        EXPECT_EQ(solid[k + 1].values.at(0), "1");
        EXPECT_NEAR(static_cast<float>(solid[k + 1].frame), at + MOVER_FIRM_TIME * FRAMES_A_SECOND / pace,
                    1.5f)
            << "cycle " << c;
    }

    // The letting go that drops Bolt: the one after his landing on it.
    const std::vector<tJump> seen = jumps();
    ASSERT_EQ(seen.size(), 6u);
    const Event& rode = seen[2].landed;
    ASSERT_EQ(rode.values.size(), 4u);
    const Event* loose = nullptr;
    const Event* firm = nullptr;
    for (std::size_t k = 1; k + 1 < solid.size(); k += 2)
        if (solid[k].frame > rode.frame && !loose)
        {
            loose = &solid[k];
            firm = &solid[k + 1];
        }
    ASSERT_TRUE(loose && firm);
    // Riding, at the second waypoint: inside its outline.
    const float offX = rode.number(1) - MOVER_FROM.x, offY = rode.number(2) - MOVER_FROM.y;
    EXPECT_NEAR(loose->number(1), MOVER_TO.x + offX, 1e-3f);
    EXPECT_NEAR(loose->number(2), MOVER_TO.y + offY, 0.03f);
    const std::vector<Event> bolt = s_trace->all("paths-bolt");
    const Event* dropped = nullptr;
    for (const Event& b : bolt)
        if (b.frame > loose->frame && !dropped)
            dropped = &b;
    ASSERT_TRUE(dropped);
    EXPECT_LE(dropped->frame, loose->frame + 10);
    EXPECT_NEAR(dropped->number(2), HOVER, 1e-3f);
    EXPECT_LT(std::fabs(dropped->number(0) - MOVER_TO.x), MOVER_HALF);
    EXPECT_LT(std::fabs(dropped->number(1) - MOVER_TO.y), MOVER_HALF);
    // Clear of it when it is firm again: west of its west side by his
    // sphere's radius.
    EXPECT_LT(firm->number(1), MOVER_TO.x - MOVER_HALF - SPHERE_RADIUS);
    EXPECT_NEAR(firm->number(3), HOVER, 1e-3f);

    const tJump& back = seen[3];
    ASSERT_EQ(back.landed.values.size(), 4u);
    EXPECT_GT(back.start.frame, firm->frame);
    EXPECT_NEAR(back.start.number(4), HOVER, IDLE_BOB);
    const float top = MOVER_TOP + SPHERE_RADIUS - SPHERE_RISE + SKIN;
    EXPECT_NEAR(back.landed.number(3), top, 1e-3f);
    // Riding it again until he walks off it at its first waypoint.
    int afterwards = 0;
    const Event* lastRide = nullptr;
    const std::vector<Event> mover = s_trace->all("paths-mover");
    for (const Event& m : mover)
    {
        if (m.frame > loose->frame && m.frame < back.start.frame)
        {
            EXPECT_EQ(m.values.at(3), "0") << "frame " << m.frame;
        }
        if (m.frame <= back.landed.frame)
            continue;
        if (m.values.at(3) != "1")
            break;
        ++afterwards;
        lastRide = &m;
        EXPECT_LT(std::fabs(m.number(0) - moverAt(static_cast<float>(m.frame), schedule()).x), 1e-3f);
        for (const Event& b : s_trace->all("paths-bolt"))
            if (b.frame == m.frame)
            {
                EXPECT_LT(std::fabs(b.number(0) - m.number(0)), MOVER_HALF) << "frame " << b.frame;
                EXPECT_LT(std::fabs(b.number(1) - m.number(1)), MOVER_HALF) << "frame " << b.frame;
                EXPECT_NEAR(b.number(2), top, 1e-3f) << "frame " << b.frame;
            }
    }
    EXPECT_GE(afterwards, 3);
    // It carries him north, back to its first waypoint.
    ASSERT_TRUE(lastRide);
    EXPECT_NEAR(lastRide->number(1), MOVER_FROM.y, 1e-3f);
    for (const Event& b : bolt)
    {
        if (b.frame == lastRide->frame)
        {
            EXPECT_GT(b.number(1), back.landed.number(2) + 3.0f);
        }
    }
}

// The ledge: from the floor before its east face Bolt jumps straight up;
// falling, he finds its top ahead of him (his ledge search starts 1.5
// ahead of him and 2 up and looks 3 down, Bolt.DDF) and catches it: his
// state machine hangs him ("Hang", in his fall clip), turned to the wall
// and put flush against it: his radius (1) and 0.15 out from its face,
// and his hanging offset (2) below its top. Gravity off, he stays there.
// A jump from there lifts him his jump clip's 3.5 units, his sphere clears
// the top and, steered west, he comes down standing on it: his sphere on
// its solid top, as on the moving platform, inside its outline.
TEST_F(GalleryPathsSession, BoltCatchesTheLedgeFallingHangsFromItAndClimbsOntoIt)
{
    using namespace gallerypaths;
    constexpr float HANG_BELOW = 2.0f, HANG_OUT = SPHERE_RADIUS + 0.15f;
    const float face = LEDGE_CENTRE.x + LEDGE_HALF;
    const std::vector<tJump> seen = jumps();
    ASSERT_EQ(seen.size(), 6u);
    const tJump& at = seen[4];
    const tJump& climb = seen[5];
    EXPECT_NEAR(at.start.number(4), HOVER, IDLE_BOB);
    EXPECT_GT(at.start.number(2), face);
    // The states from the jump at it to the climb's: Jump, Fall, Hang, and
    // from the hang straight into the climb's jump.
    std::vector<Event> states;
    for (const Event& e : s_trace->all("paths-state"))
        if (e.frame >= at.start.frame && e.frame < climb.start.frame &&
            (states.empty() || states.back().values.at(0) != e.values.at(0)))
            states.push_back(e);
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0].values.at(0), "Jump");
    EXPECT_EQ(states[1].values.at(0), "Fall");
    ASSERT_EQ(states[2].values.at(0), "Hang");
    EXPECT_EQ(states[2].values.at(1), "fall");
    const Event& hang = states[2];
    EXPECT_NEAR(hang.number(2), face + HANG_OUT, 1e-3f);
    EXPECT_NEAR(hang.number(4), LEDGE_TOP - HANG_BELOW, 1e-3f);
    EXPECT_LT(std::fabs(hang.number(3) - LEDGE_CENTRE.y), LEDGE_HALF);
    int hanging = 0;
    for (const Event& b : s_trace->all("paths-bolt"))
        if (b.frame > hang.frame && b.frame < climb.start.frame)
        {
            ++hanging;
            EXPECT_NEAR(b.number(0), hang.number(2), 1e-3f) << "frame " << b.frame;
            EXPECT_NEAR(b.number(1), hang.number(3), 1e-3f) << "frame " << b.frame;
            EXPECT_NEAR(b.number(2), hang.number(4), 1e-3f) << "frame " << b.frame;
        }
    EXPECT_GE(hanging, 1);

    ASSERT_EQ(climb.landed.values.size(), 4u);
    EXPECT_NEAR(climb.start.number(4), LEDGE_TOP - HANG_BELOW, 0.2f);
    EXPECT_GT(climb.landed.number(0), LEDGE_TOP - HANG_BELOW + JUMP - 0.25f);
    EXPECT_LE(climb.landed.number(0), LEDGE_TOP - HANG_BELOW + JUMP + IDLE_BOB);
    EXPECT_NEAR(climb.landed.number(3), LEDGE_TOP + SPHERE_RADIUS - SPHERE_RISE + SKIN, 1e-3f);
    EXPECT_LT(std::fabs(climb.landed.number(1) - LEDGE_CENTRE.x), LEDGE_HALF);
    EXPECT_LT(std::fabs(climb.landed.number(2) - LEDGE_CENTRE.y), LEDGE_HALF);
    EXPECT_NEAR(s_trace->all("paths-bolt").back().number(2), LEDGE_TOP + SPHERE_RADIUS - SPHERE_RISE + SKIN,
                1e-3f);
}

// The platform's script counts its clip's loops: at the third it sets the
// clip's time scale to 3 (the platform keeps remembering no play of its
// own), at the fourth, 10 s at that pace later, it plays the clip itself,
// once, not looping, at the same scale, and 10 s at that pace later the
// clip ends (each within a frame and a half of the change before it, the
// loop being seen on the first frame whose clip time has passed the
// clip's end). The clip's end
// is its first waypoint, and the platform stays there from then on.
TEST_F(GalleryPathsSession, ItsScriptSpeedsItsClipUpThenPlaysItOnceAndItComesToRest)
{
    using namespace gallerypaths;
    const std::vector<Event> clip = s_trace->all("paths-clip");
    ASSERT_EQ(clip.size(), 4u);
    // SCALE PLAYING LOOP SET: the level's own looping play of the clip,
    // the faster loops, the script's play, its end.
    const char* const expected[][4] = {
        {"1", "1", "0", "0"}, {"3", "1", "0", "0"}, {"3", "1", "0", "1"}, {"3", "0", "0", "1"}};
    for (std::size_t k = 0; k < clip.size(); ++k)
    {
        EXPECT_NEAR(clip[k].number(0), std::stof(expected[k][0]), 1e-3f) << "change " << k;
        for (std::size_t v = 1; v < 4; ++v)
            EXPECT_EQ(clip[k].values.at(v), expected[k][v]) << "change " << k << ", value " << v;
    }
    const float glideStart = firstGlideStart();
    ASSERT_GE(glideStart, 0.0f);
    const float cycleStart = glideStart - MOVER_WAIT * FRAMES_A_SECOND;
    const float cycle = moverCycle() * FRAMES_A_SECOND;
    const float fast = cycleStart + cycle * MOVER_FAST_LOOP;
    EXPECT_NEAR(static_cast<float>(clip[1].frame), fast, 1.5f);
    // Each from the frame the one before was seen: a play starts on the
    // frame it is given.
    EXPECT_NEAR(static_cast<float>(clip[2].frame),
                static_cast<float>(clip[1].frame) + cycle / MOVER_FAST_SCALE, 1.5f);
    EXPECT_NEAR(static_cast<float>(clip[3].frame),
                static_cast<float>(clip[2].frame) + cycle / MOVER_FAST_SCALE, 1.5f);

    int resting = 0;
    for (const Event& m : s_trace->all("paths-mover"))
        if (m.frame > clip[3].frame)
        {
            ++resting;
            EXPECT_NEAR(m.number(0), MOVER_FROM.x, 1e-3f) << "frame " << m.frame;
            EXPECT_NEAR(m.number(1), MOVER_FROM.y, 1e-3f) << "frame " << m.frame;
            EXPECT_NEAR(m.number(2), MOVER_CENTRE_HEIGHT, 1e-3f) << "frame " << m.frame;
        }
    EXPECT_GE(resting, 2);
}

// The walker goes round its walkway: each time its next waypoint moves on,
// it has come within the walkway's tolerance of the corner before, and the
// corners follow each other round the walkway (after the last, the first)
// for more than two laps. It keeps to the walkway (its corners, grown by
// the tolerance it turns early by), at its hover height, and no faster
// than its drift speed; along a side it reaches that speed.
TEST_F(GalleryPathsSession, TheWalkerGoesRoundItsWalkwayTurningAtEachCorner)
{
    using namespace gallerypaths;
    constexpr int CORNERS = 4;
    auto corner = [](int i) {
        return tSpot{WALKWAY.x + WALKWAY_CORNERS[i].x, WALKWAY.y + WALKWAY_CORNERS[i].y, 0.0f};
    };
    // The first line is the trace's first sight of it, walking since the
    // level's load.
    const std::vector<Event> turns = s_trace->all("paths-waypoint");
    ASSERT_GE(turns.size(), 2u * CORNERS + 2u);
    for (std::size_t k = 1; k < turns.size(); ++k)
    {
        const int next = std::stoi(turns[k].values.at(0));
        const int reached = (next + CORNERS - 1) % CORNERS;
        EXPECT_EQ(std::stoi(turns[k - 1].values.at(0)), reached) << "frame " << turns[k].frame;
        EXPECT_LT(std::fabs(turns[k].number(1) - corner(reached).x), WALKWAY_TOLERANCE)
            << "frame " << turns[k].frame;
        EXPECT_LT(std::fabs(turns[k].number(2) - corner(reached).y), WALKWAY_TOLERANCE)
            << "frame " << turns[k].frame;
    }

    const std::vector<Event> walker = s_trace->all("paths-walker");
    ASSERT_GE(walker.size(), 20u);
    const float step = WALKER_SPEED * 30.0f / FRAMES_A_SECOND;
    float fastest = 0.0f;
    for (std::size_t k = 0; k < walker.size(); ++k)
    {
        const Event& e = walker[k];
        EXPECT_GT(e.number(0), corner(0).x - WALKWAY_TOLERANCE) << "frame " << e.frame;
        EXPECT_LT(e.number(0), corner(2).x + WALKWAY_TOLERANCE) << "frame " << e.frame;
        EXPECT_GT(e.number(1), corner(0).y - WALKWAY_TOLERANCE) << "frame " << e.frame;
        EXPECT_LT(e.number(1), corner(2).y + WALKWAY_TOLERANCE) << "frame " << e.frame;
        EXPECT_NEAR(e.number(2), WALKER_HOVER, 1e-3f) << "frame " << e.frame;
        if (k == 0)
            continue;
        const float dx = e.number(0) - walker[k - 1].number(0), dy = e.number(1) - walker[k - 1].number(1);
        const float moved = std::sqrt(dx * dx + dy * dy);
        EXPECT_LE(moved, step + 1e-3f) << "frame " << e.frame;
        fastest = std::max(fastest, moved);
    }
    EXPECT_GT(fastest, step * 0.98f);
}

// At the clip's end the platform's script stops the walker on its walkway,
// turns its aim on and snaps it round to face the player: from the first
// trace after that it stands where it stopped, on its walkway, its front
// pointing at Bolt (on the ledge's top, still) and its aim's target where
// he is; before, it aimed at nothing. The script also asks it for a style
// of animation its records do not list ("Look"), so its temporary
// animation becomes its deactivated one, "idle" (LVLAVATAR.DDF); before,
// it had none.
TEST_F(GalleryPathsSession, AtTheClipsEndTheScriptStopsTheWalkerAndItFacesAndAimsAtBolt)
{
    const std::vector<Event> clip = s_trace->all("paths-clip");
    ASSERT_EQ(clip.size(), 4u);
    const Event& end = clip[3];
    std::vector<Event> after;
    for (const Event& w : s_trace->all("paths-walker"))
    {
        ASSERT_GE(w.values.size(), 6u) << "frame " << w.frame;
        if (w.frame <= end.frame)
        {
            EXPECT_EQ(w.values.at(4), "-") << "frame " << w.frame;
            EXPECT_EQ(w.values.at(5), "0") << "frame " << w.frame;
            continue;
        }
        after.push_back(w);
    }
    ASSERT_GE(after.size(), 2u);
    const std::vector<Event> bolts = s_trace->all("paths-bolt");
    for (const Event& w : after)
    {
        EXPECT_NEAR(w.number(0), after[0].number(0), 1e-3f) << "frame " << w.frame;
        EXPECT_NEAR(w.number(1), after[0].number(1), 1e-3f) << "frame " << w.frame;
        EXPECT_NEAR(w.number(2), gallerypaths::WALKER_HOVER, 1e-3f) << "frame " << w.frame;
        const Event* bolt = nullptr;
        for (const Event& b : bolts)
            if (b.frame == w.frame)
                bolt = &b;
        ASSERT_TRUE(bolt) << "frame " << w.frame;
        const float towards =
            std::atan2(bolt->number(1) - w.number(1), bolt->number(0) - w.number(0)) * 180.0f / 3.14159265f;
        EXPECT_NEAR(w.number(3), towards, 0.5f) << "frame " << w.frame;
        EXPECT_EQ(w.values.at(4), "idle") << "frame " << w.frame;
        ASSERT_EQ(w.values.size(), 9u) << "frame " << w.frame;
        EXPECT_EQ(w.values.at(5), "1");
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(w.number(6 + k), bolt->number(k), 1e-3f) << "frame " << w.frame;
    }
}

// His figure inside the picture with a twentieth of it to spare at every
// edge.
void expectInsideWithRoom(const tOnScreen& box, const std::string& where)
{
    EXPECT_TRUE(box.seen) << where;
    EXPECT_GT(box.left, 0.05f) << where;
    EXPECT_LT(box.right, 0.95f) << where;
    EXPECT_GT(box.top, 0.05f) << where;
    EXPECT_LT(box.bottom, 0.95f) << where;
}

// Hanging from the ledge, climbing it and up on its top, the view is the
// ledge's own zone's: its camera stands where its record puts it,
// south-west of the ledge and above the south wall's top, and looks at him
// across the ledge a little from above, his whole figure inside the
// picture; not the demo ground's start camera, whose place lies two to four
// units from him and which would look down on his hat. The zone takes over
// as he jumps up at the ledge's face, off the ground and with no stick
// held: the walk west to the face is steered by the view he had.
TEST_F(GalleryPathsSession, AtTheLedgeHisOwnZonesCameraSeesHimFromAsideNotFromAbove)
{
    using namespace gallerypaths;
    const std::vector<Event> cams = s_trace->all("paths-cam");
    ASSERT_FALSE(cams.empty());
    // His last landing, on the ledge's top (at his hover height over it).
    const std::vector<Event> landed = s_trace->all("paths-landed");
    ASSERT_FALSE(landed.empty());
    const Event& up = landed.back();
    ASSERT_NEAR(up.number(3), LEDGE_TOP + HOVER + SPHERE_RISE + SKIN, 0.05f) << "frame " << up.frame;
    int watched = 0;
    for (const Event& c : cams)
    {
        // Once a change of the view's source at his landing has blended in
        // (0.8 s).
        if (c.frame < up.frame + 48)
            continue;
        const std::string where = "frame " + std::to_string(c.frame);
        const float eye[3] = {c.number(1), c.number(2), c.number(3)};
        const float lookAt[3] = {c.number(4), c.number(5), c.number(6)};
        const float bolt[3] = {c.number(10), c.number(11), c.number(12)};
        // Seen from aside: the eye some metres off across the ground and
        // little above him, the view's angle down at him far from straight
        // down.
        const float across = std::hypot(bolt[0] - eye[0], bolt[1] - eye[1]);
        const float down = std::atan2(eye[2] - bolt[2], across) * 180.0f / 3.14159265f;
        EXPECT_GT(across, 6.0f) << where;
        EXPECT_LT(down, 30.0f) << where;
        // CAMZONE.DDF's field of view.
        const tOnScreen box = boltOnScreen(eye, lookAt, 50.0f, bolt);
        expectInsideWithRoom(box, where);
        // The ledge's zone's camera, where its record puts it, looking at
        // the camera target.
        ASSERT_EQ(c.values.at(0), LEDGE_CAMERA_NAME) << where;
        EXPECT_NEAR(eye[0], LEDGE_CAMERA_AT.x, 1e-3f) << where;
        EXPECT_NEAR(eye[1], LEDGE_CAMERA_AT.y, 1e-3f) << where;
        EXPECT_NEAR(eye[2], LEDGE_CAMERA_AT.z, 1e-3f) << where;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(lookAt[k], c.number(7 + k), 1e-3f) << where << ": looks at the camera target";
        ++watched;
    }
    // He stands there to the log's end: the moving platform's last rounds.
    EXPECT_GT(watched, 600);

    // The zone takes over as he jumps up at the ledge's east face: off the
    // ground, beside the face, before he catches its top.
    const std::vector<tJump> seen = jumps();
    ASSERT_EQ(seen.size(), 6u);
    const tJump& at = seen[4];
    const Event* first = nullptr;
    for (const Event& c : cams)
        if (!first && c.values.at(0) == LEDGE_CAMERA_NAME)
            first = &c;
    ASSERT_TRUE(first);
    EXPECT_GE(first->frame, at.start.frame);
    EXPECT_GT(first->number(12), HOVER + 0.1f) << "frame " << first->frame;
    EXPECT_GT(first->number(10), LEDGE_CENTRE.x + LEDGE_HALF) << "frame " << first->frame;
    const Event* hang = nullptr;
    for (const Event& e : s_trace->all("paths-state"))
        if (!hang && e.frame > at.start.frame && e.values.at(0) == "Hang")
            hang = &e;
    ASSERT_TRUE(hang);
    EXPECT_LT(first->frame, hang->frame);
    // Hanging and climbing, once the change of view has blended in, until
    // the frames checked above: seen from aside, well under the start
    // cameras' 45 to 76 degrees down at him.
    int climbing = 0;
    for (const Event& c : cams)
    {
        if (c.frame < first->frame + 48 || c.frame >= up.frame + 48)
            continue;
        const std::string where = "frame " + std::to_string(c.frame);
        const float eye[3] = {c.number(1), c.number(2), c.number(3)};
        const float lookAt[3] = {c.number(4), c.number(5), c.number(6)};
        const float bolt[3] = {c.number(10), c.number(11), c.number(12)};
        EXPECT_EQ(c.values.at(0), LEDGE_CAMERA_NAME) << where;
        const float across = std::hypot(bolt[0] - eye[0], bolt[1] - eye[1]);
        EXPECT_GT(across, 6.0f) << where;
        EXPECT_LT(std::atan2(eye[2] - bolt[2], across) * 180.0f / 3.14159265f, 35.0f) << where;
        const tOnScreen box = boltOnScreen(eye, lookAt, 50.0f, bolt);
        expectInsideWithRoom(box, where);
        ++climbing;
    }
    EXPECT_GT(climbing, 60) << "frames hanging and climbing";
}

// The pictures and the state at exit are checked here, where the traced
// run reaches them, so that the sanitizer build replays none of this log.
TEST_F(GalleryPathsSession, PicturesAndStateAtExitAreTheStoredOnes)
{
    for (const tShot& shot : SHOTS)
        EXPECT_EQ(hashText(pictureHash(shotPath(s_folder->path(), "paths-", shot.frame))),
                  hashText(shot.hash))
            << "frame " << shot.frame << ": look at the picture (--replay-input data/replays/" << LOG
            << " --screenshot-at N:FILE) before storing a new value";
    EXPECT_EQ(hashText(s_trace->state), hashText(EXIT_STATE));
}
} // namespace galleryPaths
