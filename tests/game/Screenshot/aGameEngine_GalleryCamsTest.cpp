// The camera gallery (act G12CAMS, tools/level/gallery_cams.h) in its
// recorded session, data/replays/g12cams.qvil, made by `demoplan gallery OUT
// --act=G12CAMS` (tools/demoplan/galleryroute.h): a new campaign goes
// through the story's menus to the level select, twelve Ups round from its
// first row; in the act Bolt stands at the start, walks north into the rail
// zone, stands halfway along it, and walks on north out of it into the open,
// where he stands while his follow camera settles, then holds Z (strafing),
// lets it go, and turns the camera with the D-pad without moving: right and
// left orbit it, up zooms it out and up, down brings it down and in; then
// he walks east and jumps into the drop's kill zone, which kills him by
// "Falling"; once the act has started again, what a player met there: W
// held 5 s takes him north to the north wall, D-pad left held 1 s orbits
// the camera round over the north-west corner's walls, and S walks him west
// toward it; then D-pad down held 3 s, D-pad right and down, D-pad up a
// moment, a walk east along the north wall under the drop's kill zone; and
// last he walks back south to the start and west into the plain zone.
// The log is traced once for all the cases here, with its pictures:
// - the view's source: the fixed zone, then the rail zone, then Bolt's own
//   follow camera, each once and in that order;
// - in the fixed zone the camera stands where CAMS_FIXED.DDF puts it and
//   looks at the camera target;
// - in the rail zone, once the change of source has blended in (0.8 s), the
//   camera is the point of the bent rail (CAMS_RAIL.DDF) at the share of its
//   length the target has gone along the guide line, and looks at the
//   target; before that it starts from the fixed zone's view;
// - in the open the orbital camera, with the default parameter table (Bolt's
//   data rewrites none of it): its field of view, its eye behind and above
//   Bolt no nearer than the table's minimum radius and no further than its
//   ideal one, inside the field's walls, looking at a point above him; come
//   in from the rail's end, nearer than the minimum, it settles at the
//   minimum radius;
// - walking at the orbital camera when the north wall's top cuts its view
//   of him (it orbited over the corner) sends it to a free place its scan
//   finds, at its ideal radius where nothing nearer is in the way, here far
//   past the west wall: there Bolt is small over half a picture of black
//   sky. Walking does not bring it in (dragged, it keeps the weak minimum
//   radius or the radius it had, whichever is less); the zoom in (D-pad
//   down) stops where its ray toward the eye would meet the west wall
//   below its top.
//   Orbited round south-east of him, over the field, the zoom brings it in
//   to the minimum radius within a second; there, low on the grass, it
//   looks up at a point eight units above him, four times his height, and
//   a moment of D-pad up takes it out over the field, most of the way to
//   its ideal radius:
//   walked at from there, it keeps him in the picture, looking down on him;
// - walking, he passes beneath the drop's kill zone unharmed;
// - strafing (Z held) keeps the orbital camera behind the way Bolt faces:
//   the eye, which had settled off his back, swings round to it;
// - the D-pad (the input map's camera axes with the Nunchuk) orbits the
//   camera round him at the table's orbit speed for as long as it is held,
//   zooms it out to the ideal radius and then up to the smallest polar
//   angle, and back down to the polar limit and in to the minimum radius,
//   where the camera's sphere rests on the grass; the look-at point rises
//   above him by the table's offset scaled by the eye's distance; he does
//   not move;
// - the fall: killed early in his jump he does not yet count as in the
//   air, so he dies held by the ground and, dead, turns no more; his death
//   hands the view to his falling-death camera
//   (Bolt.DDF, BoltFallingDeathCamera.DDF), which starts from the view he
//   had, glides toward where he was killed, in the air, by 2.5 of the way a
//   second, and turns to look at his body; it keeps the view until the play
//   state leaves, three seconds on, and the act starts again at its start
//   with his health whole;
// - the walk back south meets the rail zone and the fixed zone again, whose
//   views blend in from the one before;
// - the plain zone puts the camera at the camera target and looks at its
//   fixed point; the two zones whose records are wrong are not made, and
//   the log says which item of which record is at fault;
// - pictures (looked at) and the state at exit. They are checked here in the
//   traced run and not in the golden table, whose replays under the
//   sanitizers would pay for the whole walk through the menus.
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
#include "tools/level/gallery_cams.h"

// Named: the unity build compiles the replay tests together.
namespace galleryCams
{
const char* const LOG = "g12cams.qvil";

struct tPoint
{
    float x, y, z;
};

// CAMS_FIXED.DDF: the camera's place from the zone's centre.
constexpr tPoint FIXED_CAMERA{0.0f, -8.0f, 4.5f};
// CAMS_RAIL.DDF, from the zone's centre: the guide line's ends and the
// rail's points.
constexpr tPoint GUIDE[2] = {{0.0f, -6.0f, -1.0f}, {0.0f, 6.0f, -1.0f}};
constexpr tPoint RAIL[3] = {{-2.0f, -12.0f, 4.5f}, {0.0f, -4.0f, 6.5f}, {2.0f, 0.0f, 4.5f}};
// Both zones' vertical field of view.
constexpr float ZONE_FOV = 50.0f;
// A change of the view's source blends over 0.8 s, 48 frames.
constexpr int BLEND_FRAMES = 48;
// The orbital camera's default table: its field of view, its minimum and
// ideal radii.
constexpr float ORBITAL_FOV = 45.0f, MINIMUM_RADIUS = 25.0f, IDEAL_RADIUS = 65.25f;
// Z is held from this many frames after the act's first on (the walk's
// last step, galleryroute.cpp: 120 + 100 + 60 + 80 + 90 frames before it).
constexpr int STRAFE_AFTER = 450;
// The falling-death camera glides 2.5 of the way a second; the play state
// leaves three seconds (180 frames) after a death, counted from the death's
// own frame.
constexpr float GLIDE_RATE = 2.5f;
constexpr int DEATH_FRAMES = 180;
// Bolt.DDF's switch-to-falling time, 0.25 s: off the ground that long, he
// counts as in the air.
constexpr int SWITCH_TO_FALLING_FRAMES = 15;
// Bolt.DDF's maximum health, at the easy difficulty the menus choose.
constexpr float HEALTH_AT_START = 100.0f * 0.5f;
// CAMS_PLAIN.DDF: the fixed point the plain zone looks at, from its centre.
constexpr tPoint PLAIN_LOOK_AT{0.0f, 8.0f, 0.0f};
// The field's walls stand 20 units from its centre.
constexpr float FIELD_HALF = 20.0f;
// The rest of the walk (galleryroute.cpp), from the act's first frame: Z is
// let go after 120 frames of strafing and the camera left to settle for 30;
// then the D-pad, each press followed by frames standing still.
constexpr int ORBIT_RIGHT_AT = STRAFE_AFTER + 150, ORBIT_RIGHT_FRAMES = 20;
constexpr int ORBIT_LEFT_AT = ORBIT_RIGHT_AT + 60, ORBIT_LEFT_FRAMES = 25;
constexpr int ZOOM_OUT_AT = ORBIT_LEFT_AT + 65; // held 40 frames
constexpr int DOWN_AT = ZOOM_OUT_AT + 100, DOWN_FRAMES = 12;
constexpr int DOWN_AGAIN_AT = DOWN_AT + 52; // held 60 frames
constexpr int WALK_END = DOWN_AGAIN_AT + 120;
// The rest of the orbital camera's default table: its orbit speed (radians
// a second at full deflection), polar zoom speed (degrees a second),
// the polar angles the zoom stops at (degrees), the look-at point's height
// and the share of it kept at distance 0, the share of the ideal radius at
// and below which the polar limit is 90 degrees, and the camera's sphere.
constexpr float ORBIT_SPEED = 2.6f, ZOOM_PHI_SPEED = 160.0f;
constexpr float WEAK_MIN_ANGLE = 25.0f, IDEAL_ANGLE = 70.0f;
constexpr float LOOK_AT_OFFSET = 16.4f, LOOK_AT_OFFSET_SCALE = 0.16f, PHI_SCALE = 0.3f;
constexpr float CAMERA_RADIUS = 3.01f;
// The table's weak minimum radius: dragged, the eye keeps its radius up to
// this.
constexpr float WEAK_MIN_RADIUS = 50.0f;
// The scan: twelve azimuths 30 degrees apart and five polar angles from
// the table's smallest angle (25 degrees) plus 0.1 radians, in fifths of
// the way to the ideal angle.
constexpr float SCAN_AZIMUTH_STEP = 30.0f;
// The walls' top (levelworld.cpp: 4 high on the grass).
constexpr float WALL_TOP = 4.0f;
// After the fall (galleryroute.cpp): 35 frames east, 60 for the jump, and
// the 320 heartbeats of his death and the act's start again; then from the
// start again W for 300 frames, D-pad left 60, S 60, standing 20, D-pad down
// 180, D-pad right 48, D-pad down 90, standing 30, D-pad up 16 and D east
// 150.
constexpr int AGAIN_AFTER = 35 + 60 + 320;
constexpr int NORTH_FRAMES = 300, AROUND_AT = NORTH_FRAMES, AROUND_FRAMES = 60;
constexpr int AT_IT_AT = AROUND_AT + AROUND_FRAMES, AT_IT_FRAMES = 60;
constexpr int IN_AT = AT_IT_AT + AT_IT_FRAMES + 20, IN_FRAMES = 180;
constexpr int ROUND_AT = IN_AT + IN_FRAMES, ROUND_FRAMES = 48;
constexpr int BACK_AT = ROUND_AT + ROUND_FRAMES, BACK_FRAMES = 90;
constexpr int BACK_END = BACK_AT + BACK_FRAMES + 30, LIFT_FRAMES = 16, UNDER_FRAMES = 150;
constexpr int UNDER_AT = BACK_END + LIFT_FRAMES, SOUTH_AT = UNDER_AT + UNDER_FRAMES;
constexpr float FRAME = 1.0f / 60.0f;

// Pictures looked at before their values were stored, and the state at exit.
struct tShot
{
    std::uint64_t frame;
    std::uint64_t hash;
    const char* shows;
};
const tShot SHOTS[] = {
    {1390, 0xef769c8a4f98870aull,
     "the fixed zone's view from behind and above the start: Bolt (blue, red hat) in the middle of the "
     "grass, two grey platforms ahead left and right, the brick wall across the top, the goal's "
     "turquoise banner at the top left corner; the HUD's bars top left and the radar middle left"},
    {1551, 0x3dcbb3bf83e0238bull,
     "the rail zone's view from high up south-west of Bolt, who stands halfway along it: Bolt in the "
     "middle seen from above, the grass tilted, a grey platform's edge at the left, the wall's corner "
     "at the top left; the HUD as before"},
    {1716, 0x5a56c5f958f55386ull,
     "the follow camera behind Bolt in the open north of the field: Bolt small at the bottom middle "
     "before the brick wall, which crosses the picture, the goal's turquoise gate and checkered banner "
     "and its finish line at the left, black sky above; the HUD dimmed (idle)"},
    {1835, 0x22d031bc10302b87ull,
     "strafing: the same view swung a little round to Bolt's back, the gate's post nearer the middle "
     "and the wall lower at the right; the HUD's bars dimmed top left, no radar"},
    {1925, 0x3aafc0410f67be67ull,
     "orbited toward the east: Bolt at the bottom middle seen from the south-east, the north wall running "
     "from him up to the goal's turquoise gate and on to the west wall, a grey platform at the left"},
    {2090, 0xd2b5e8faacaf981dull,
     "zoomed out and up: the whole field from high above its south end, Bolt small by the north wall, "
     "the gate at the top left, two grey platforms in the middle"},
    {2262, 0xed4d83df9c2e8056ull,
     "zoomed down and in: from low on the grass behind him, Bolt before the north wall, the gate's post "
     "and banner at the left, the edges of two platforms at the sides"},
    {2322, 0x938f9d5dad1f8efcull,
     "the first picture of his death, where a wholly black one was before the iris's panel was posed: the "
     "falling-death camera's view as the follow camera left it, the HUD gone, no iris yet: Bolt (blue, red "
     "hat) on the grass before the north wall, a grey platform at the bottom right, the east wall's corner "
     "at the right"},
    {2323, 0x421c8aa4f4e744bbull,
     "the falling-death camera's view, the HUD gone, just before the iris closes over it: Bolt (blue, red "
     "hat) fallen onto the grass before the north wall, a grey platform at the bottom right, the east "
     "wall's corner at the right"},
    {3114, 0x4095152b208c2a8bull,
     "walked at the camera over the wall's top, from its ideal radius far past the west wall and high, "
     "looking east: the west wall across the bottom of the picture, the north wall seen along its length "
     "running up the middle, the field right of it with its three grey platforms and the east and south "
     "walls, Bolt small (about 20 pixels) at the north wall by the goal's turquoise post, black sky over the "
     "top half and the left; the HUD's bars top left and the radar middle left"},
    {3314, 0xac89b9fcfe768643ull,
     "after three seconds of D-pad down: lower but as far out, past the west wall, which crosses the bottom "
     "of the picture; Bolt small at the field's north-west corner by the goal's post, the platforms and the "
     "north and east walls beyond, black sky over the top two thirds"},
    {3482, 0xec4e328e60f36830ull,
     "turned round south-east of him over the field and zoomed down and in: from low on the grass, Bolt "
     "(blue, "
     "red hat) before the north wall beside the goal's turquoise gate, a grey platform at the bottom left, "
     "black sky over the top half"},
    {4047, 0x36226a51841e37baull,
     "the plain zone's view from Bolt's place, low over the grass, north: the goal's turquoise gate in the "
     "north wall at the left, a grey platform's underside at the right; the HUD's bars top left"},
};
constexpr std::uint64_t STATE_AT_EXIT = 0xbf4bc657faf026feull;

struct tCam
{
    int frame;
    std::string source;
    tPoint eye, lookAt;
    float fov;
    tPoint target, bolt;
    float facing; // degrees
};

float distance(const tPoint& a, const tPoint& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

tPoint plus(const tPoint& a, const gallerycams::tAt& at)
{
    return {a.x + at.x, a.y + at.y, a.z + at.z};
}

// The rail's point at share u of its length, as the rail zone measures it:
// by length along its straight pieces.
tPoint railPoint(float u)
{
    tPoint p[3];
    float length[2];
    for (int i = 0; i < 3; ++i)
        p[i] = plus(RAIL[i], gallerycams::RAIL_AT);
    for (int i = 0; i < 2; ++i)
        length[i] = distance(p[i], p[i + 1]);
    float d = std::clamp(u, 0.0f, 1.0f) * (length[0] + length[1]);
    const int piece = d <= length[0] ? 0 : 1;
    if (piece == 1)
        d -= length[0];
    const float f = d / length[piece];
    return {p[piece].x + (p[piece + 1].x - p[piece].x) * f, p[piece].y + (p[piece + 1].y - p[piece].y) * f,
            p[piece].z + (p[piece + 1].z - p[piece].z) * f};
}

// How far along the guide line a point is, 0 at its start, 1 at its end.
float alongGuide(const tPoint& t)
{
    const tPoint a = plus(GUIDE[0], gallerycams::RAIL_AT), b = plus(GUIDE[1], gallerycams::RAIL_AT);
    const tPoint g{b.x - a.x, b.y - a.y, b.z - a.z};
    return ((t.x - a.x) * g.x + (t.y - a.y) * g.y + (t.z - a.z) * g.z) / (g.x * g.x + g.y * g.y + g.z * g.z);
}

#define EXPECT_NEAR_POINT(a, b, tolerance, where)                                                            \
    do                                                                                                       \
    {                                                                                                        \
        EXPECT_NEAR((a).x, (b).x, tolerance) << (where);                                                     \
        EXPECT_NEAR((a).y, (b).y, tolerance) << (where);                                                     \
        EXPECT_NEAR((a).z, (b).z, tolerance) << (where);                                                     \
    } while (0)

class GalleryCamsSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<kTestTempFolder>("quorvel_gallery_cams");
        std::vector<std::uint64_t> frames;
        for (const tShot& shot : SHOTS)
            frames.push_back(shot.frame);
        s_trace = std::make_unique<Trace>(
            trace(LOG, *s_folder, "trace", shotArgs(frames, s_folder->path(), "cams-")));
        for (const Event& e : s_trace->all("cam"))
        {
            auto at = [&](int i) { return tPoint{e.number(i), e.number(i + 1), e.number(i + 2)}; };
            s_cams.push_back(
                {e.frame, e.values.at(0), at(1), at(4), e.number(7), at(8), at(11), e.number(14)});
        }
    }
    static void TearDownTestSuite()
    {
        s_trace.reset();
        s_folder.reset();
        s_cams.clear();
    }
    void SetUp() override { ASSERT_EQ(s_trace->status, 0) << s_trace->errors; }

    // The frames whose view came from source, in order.
    static std::vector<tCam> from(const std::string& source)
    {
        std::vector<tCam> picked;
        for (const tCam& c : s_cams)
            if (c.source == source)
                picked.push_back(c);
        return picked;
    }

    // The same once each change of the view's source into it has blended
    // in; an act's start (no line the frame before) shows it at once.
    static std::vector<tCam> settled(const std::string& source)
    {
        std::vector<tCam> picked;
        int blended = 0;
        for (std::size_t i = 0; i < s_cams.size(); ++i)
        {
            const tCam& c = s_cams[i];
            if (i > 0 && s_cams[i - 1].frame + 1 == c.frame && s_cams[i - 1].source != c.source)
                blended = c.frame + BLEND_FRAMES;
            if (c.source == source && c.frame >= blended)
                picked.push_back(c);
        }
        return picked;
    }

public:
    static const std::vector<tCam>& cams() { return s_cams; }

protected:
    static std::unique_ptr<kTestTempFolder> s_folder;
    static std::unique_ptr<Trace> s_trace;
    static std::vector<tCam> s_cams;
};
std::unique_ptr<kTestTempFolder> GalleryCamsSession::s_folder;
std::unique_ptr<Trace> GalleryCamsSession::s_trace;
std::vector<tCam> GalleryCamsSession::s_cams;

TEST_F(GalleryCamsSession, TheWalkMeetsTheFixedZoneTheRailZoneAndTheFollowCameraInTurn)
{
    // The act, and the act again after Bolt's fall.
    const std::vector<Event> act = s_trace->all("act");
    ASSERT_EQ(act.size(), 2u);
    EXPECT_EQ(act[0].values.at(0), "G12CAMS");
    EXPECT_EQ(act[1].values.at(0), "G12CAMS");
    ASSERT_FALSE(s_cams.empty());
    // Bolt at the hero start, 0.5 above the grass, from the act's first frame.
    EXPECT_NEAR_POINT(s_cams.front().bolt, (tPoint{0.0f, 0.0f, 0.5f}), 1e-4f, "the act's first frame");
    std::vector<std::string> sources;
    for (const tCam& c : s_cams)
        if (sources.empty() || sources.back() != c.source)
            sources.push_back(c.source);
    // The act again: north through the rail zone into the open, then back
    // south through it to the start, and west.
    EXPECT_EQ(sources, (std::vector<std::string>{gallerycams::FIXED_NAME, gallerycams::RAIL_NAME, "follow",
                                                 gallerycams::FIXED_NAME, gallerycams::RAIL_NAME, "follow",
                                                 gallerycams::RAIL_NAME, gallerycams::FIXED_NAME,
                                                 gallerycams::PLAIN_NAME}));
    // One line a frame while the act is shown, in each of its two runs.
    for (std::size_t i = 1; i < s_cams.size(); ++i)
        if (s_cams[i].frame != act[1].frame)
        {
            EXPECT_EQ(s_cams[i].frame, s_cams[i - 1].frame + 1) << "frame " << s_cams[i].frame;
        }
}

TEST_F(GalleryCamsSession, TheFixedZoneHoldsItsCameraStillAndFollowsTheTargetWithItsEyes)
{
    const std::vector<tCam> fixed = from(gallerycams::FIXED_NAME);
    ASSERT_GT(fixed.size(), 120u);
    const tPoint camera = plus(FIXED_CAMERA, gallerycams::FIXED_AT);
    // Bolt walks in it too, north in the first run and west in the second:
    // the eye stays, the look-at goes with him; come back into it from the
    // rail zone, its view blends in from the rail's.
    EXPECT_GT(std::max_element(fixed.begin(), fixed.end(),
                               [](const tCam& a, const tCam& b) { return a.target.y < b.target.y; })
                  ->target.y,
              3.0f);
    const std::vector<tCam> still = settled(gallerycams::FIXED_NAME);
    EXPECT_GT(still.size(), fixed.size() - BLEND_FRAMES - 1) << "one blend in";
    for (const tCam& c : still)
    {
        const std::string where = "frame " + std::to_string(c.frame);
        EXPECT_NEAR_POINT(c.eye, camera, 1e-4f, where);
        EXPECT_NEAR_POINT(c.lookAt, c.target, 1e-4f, where);
        EXPECT_FLOAT_EQ(c.fov, ZONE_FOV) << where;
    }
}

TEST_F(GalleryCamsSession, TheRailZoneRidesItsRailAsFarAsTheTargetIsAlongTheGuideLine)
{
    const std::vector<tCam> rail = from(gallerycams::RAIL_NAME);
    ASSERT_GT(rail.size(), static_cast<std::size_t>(BLEND_FRAMES) + 60u);
    // The blend starts from the fixed zone's view.
    EXPECT_LT(distance(rail.front().eye, plus(FIXED_CAMERA, gallerycams::FIXED_AT)), 0.1f);
    bool halfway = false, end = false;
    // Three times in: from the fixed zone north in each run, and from the
    // follow camera on the way back south.
    const std::vector<tCam> settledRail = settled(gallerycams::RAIL_NAME);
    EXPECT_EQ(settledRail.size(), rail.size() - 3 * BLEND_FRAMES);
    for (const tCam& c : settledRail)
    {
        const std::string where = "frame " + std::to_string(c.frame);
        const float u = alongGuide(c.target);
        EXPECT_NEAR_POINT(c.eye, railPoint(u), 1e-3f, where);
        EXPECT_NEAR_POINT(c.lookAt, c.target, 1e-4f, where);
        EXPECT_FLOAT_EQ(c.fov, ZONE_FOV) << where;
        // Standing halfway, the camera sits on the rail's first, climbing
        // piece; past the guide line's end, at the rail's end.
        halfway = halfway || (u > 0.4f && u < 0.6f);
        if (u >= 1.0f)
        {
            end = true;
            EXPECT_NEAR_POINT(c.eye, plus(RAIL[2], gallerycams::RAIL_AT), 1e-4f, where);
        }
    }
    EXPECT_TRUE(halfway);
    EXPECT_TRUE(end);
}

TEST_F(GalleryCamsSession, InTheOpenTheOrbitalCameraFollowsFromBehindAndAbove)
{
    const std::vector<tCam> follow = from("follow");
    ASSERT_GT(follow.size(), static_cast<std::size_t>(BLEND_FRAMES) + 10u);
    for (const tCam& c : follow)
    {
        if (c.frame < follow.front().frame + BLEND_FRAMES)
            continue;
        // The D-pad takes it elsewhere (below).
        if (c.frame >= s_cams.front().frame + ORBIT_RIGHT_AT)
            break;
        const std::string where = "frame " + std::to_string(c.frame);
        EXPECT_FLOAT_EQ(c.fov, ORBITAL_FOV) << where;
        // Bolt walked north: the eye is south of him and above him.
        EXPECT_LT(c.eye.y, c.bolt.y - 1.0f) << where;
        EXPECT_GT(c.eye.z, c.bolt.z + 1.0f) << where;
        // The eye eases in a straight line toward its goal on the sphere, so
        // a swing round him cuts in a little (a few hundredths here).
        const float r = distance(c.eye, c.bolt);
        EXPECT_GE(r, MINIMUM_RADIUS - 0.05f) << where;
        EXPECT_LE(r, IDEAL_RADIUS + 1e-3f) << where;
        EXPECT_LT(std::fabs(c.eye.x), FIELD_HALF) << where;
        EXPECT_LT(std::fabs(c.eye.y), FIELD_HALF) << where;
        // Its eyes on a point above him, near him across the ground.
        EXPECT_GT(c.lookAt.z, c.bolt.z) << where;
        EXPECT_LT(std::hypot(c.lookAt.x - c.bolt.x, c.lookAt.y - c.bolt.y), 3.0f) << where;
    }
    // Standing still, the eye has settled where the drag left it: at the
    // minimum radius, the rail's end having been nearer.
    const tCam& settled = s_cams.at(STRAFE_AFTER - 1);
    EXPECT_NEAR(distance(settled.eye, settled.bolt), MINIMUM_RADIUS, 0.01f);
}

float azimuthFrom(const tPoint& from, const tPoint& to)
{
    return std::atan2(to.y - from.y, to.x - from.x) * 180.0f / 3.14159265f;
}

// The angle from a to b in degrees, in (-180, 180].
float turn(float a, float b)
{
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    if (d <= -180.0f)
        d += 360.0f;
    return d;
}

TEST_F(GalleryCamsSession, StrafingSwingsTheOrbitalCameraRoundToBoltsBack)
{
    const std::vector<tCam> follow = from("follow");
    ASSERT_GT(follow.size(), 0u);
    const int strafeFrom = s_cams.front().frame + STRAFE_AFTER;
    ASSERT_GT(follow.back().frame, strafeFrom + 90);
    auto offBack = [](const tCam& c) { return turn(c.facing + 180.0f, azimuthFrom(c.bolt, c.eye)); };
    const tCam& before = s_cams.at(STRAFE_AFTER - 1);
    // Seeking behind his movement left the eye some degrees off his back.
    EXPECT_GT(std::fabs(offBack(before)), 3.0f);
    // Letting go of Z leaves it there until the D-pad moves it.
    for (const tCam& c : follow)
        if (c.frame >= strafeFrom + 60 && c.frame < s_cams.front().frame + ORBIT_RIGHT_AT)
        {
            const std::string where = "frame " + std::to_string(c.frame);
            EXPECT_NEAR(offBack(c), 0.0f, 0.1f) << where;
            EXPECT_NEAR(distance(c.eye, c.bolt), MINIMUM_RADIUS, 0.01f) << where;
        }
}

// The eye about Bolt: its distance, azimuth and polar angle from +Z
// (degrees).
struct tAbout
{
    float r, theta, phi;
};
tAbout about(const tCam& c)
{
    const tPoint d{c.eye.x - c.bolt.x, c.eye.y - c.bolt.y, c.eye.z - c.bolt.z};
    const float r = distance(c.eye, c.bolt);
    return {r, std::atan2(d.y, d.x) * 180.0f / 3.14159265f, std::acos(d.z / r) * 180.0f / 3.14159265f};
}

// The polar limit at radius r (degrees): 90 at and below the share
// PHI_SCALE of the ideal radius, the ideal angle at the ideal radius.
float phiMax(float r)
{
    const float u = std::clamp((r / IDEAL_RADIUS - PHI_SCALE) / (1.0f - PHI_SCALE), 0.0f, 1.0f);
    return IDEAL_ANGLE * u + 90.0f * (1.0f - u);
}

TEST_F(GalleryCamsSession, TheDpadOrbitsAndZoomsTheOrbitalCameraRoundBoltStandingStill)
{
    ASSERT_GE(s_cams.size(), static_cast<std::size_t>(WALK_END));
    // The D-pad is the camera's alone: Bolt stays where the walk left him.
    for (int i = STRAFE_AFTER; i < WALK_END; ++i)
    {
        ASSERT_EQ(s_cams[i].source, "follow") << "act frame " << i;
        EXPECT_NEAR_POINT(s_cams[i].bolt, s_cams[STRAFE_AFTER].bolt, 1e-4f, "act frame " + std::to_string(i));
    }
    const tAbout start = about(s_cams[ORBIT_RIGHT_AT - 1]);
    ASSERT_NEAR(start.r, MINIMUM_RADIUS, 0.01f);
    const float orbitDegrees = ORBIT_SPEED * FRAME * 180.0f / 3.14159265f;
    const float right = start.theta + ORBIT_RIGHT_FRAMES * orbitDegrees;
    const float left = right - ORBIT_LEFT_FRAMES * orbitDegrees;
    const float down = WEAK_MIN_ANGLE + DOWN_FRAMES * ZOOM_PHI_SPEED * FRAME;
    ASSERT_LT(down, IDEAL_ANGLE) << "the first press down ends before the polar limit";
    // Where the eye has settled in the last frame standing after each press.
    struct tSettled
    {
        int frame;
        const char* after;
        float r, theta, phi;
    };
    const tSettled settled[] = {
        {ORBIT_LEFT_AT - 1, "right held: orbited toward the east", MINIMUM_RADIUS, right, start.phi},
        {ZOOM_OUT_AT - 1, "left held: orbited back past his back", MINIMUM_RADIUS, left, start.phi},
        {DOWN_AT - 1, "up held: out to the ideal radius, then up to the smallest angle", IDEAL_RADIUS, left,
         WEAK_MIN_ANGLE},
        {DOWN_AGAIN_AT - 1, "down held briefly: lower, as far out", IDEAL_RADIUS, left, down},
    };
    for (const tSettled& e : settled)
    {
        const tCam& c = s_cams.at(e.frame);
        const tAbout a = about(c);
        const std::string where = std::string("act frame ") + std::to_string(e.frame) + ", " + e.after;
        EXPECT_NEAR(a.r, e.r, 0.01f) << where;
        EXPECT_NEAR(turn(e.theta, a.theta), 0.0f, 0.05f) << where;
        EXPECT_NEAR(a.phi, e.phi, 0.05f) << where;
        // Looking at a point above him, higher the further out the eye is.
        const float lift =
            std::clamp(LOOK_AT_OFFSET_SCALE + (1.0f - LOOK_AT_OFFSET_SCALE) * a.r / IDEAL_RADIUS, 0.0f,
                       1.0f) *
            LOOK_AT_OFFSET;
        EXPECT_NEAR(c.lookAt.z - c.bolt.z, lift, 0.01f) << where;
        EXPECT_LT(std::hypot(c.lookAt.x - c.bolt.x, c.lookAt.y - c.bolt.y), 0.2f) << where;
    }
    // Down held long: down to the polar limit and in to the minimum radius,
    // which would put the eye 1.04 above him, 1.54 above the grass; the
    // camera's sphere comes to rest on the grass instead, over that place.
    const tCam& low = s_cams.at(WALK_END - 1);
    const float phi = phiMax(MINIMUM_RADIUS) * 3.14159265f / 180.0f;
    EXPECT_NEAR(std::hypot(low.eye.x - low.bolt.x, low.eye.y - low.bolt.y), MINIMUM_RADIUS * std::sin(phi),
                0.01f);
    EXPECT_NEAR(turn(left, about(low).theta), 0.0f, 0.05f);
    EXPECT_NEAR(low.eye.z, CAMERA_RADIUS, 0.02f) << "resting on the grass (z = 0)";
}

tPoint unit(const tPoint& v)
{
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / n, v.y / n, v.z / n};
}

tPoint minus(const tPoint& a, const tPoint& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The angle between two directions, in degrees.
float degreesBetween(const tPoint& a, const tPoint& b)
{
    const tPoint u = unit(a), v = unit(b);
    return std::acos(std::clamp(u.x * v.x + u.y * v.y + u.z * v.z, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
}

// The camera line of a frame.
const tCam* camAt(int frame)
{
    for (const tCam& c : GalleryCamsSession::cams())
        if (c.frame == frame)
            return &c;
    return nullptr;
}

TEST_F(GalleryCamsSession, BoltsFallHandsTheViewToTheFallingDeathCameraWhichGlidesToWhereHeWasKilled)
{
    const std::vector<Event> deaths = s_trace->all("bolt-dead");
    ASSERT_EQ(deaths.size(), 1u);
    const int death = deaths[0].frame;
    bool zeroed = false;
    for (const Event& e : s_trace->all("bolt-health"))
        zeroed = zeroed || (e.frame == death && e.number(0) == 0.0f);
    EXPECT_TRUE(zeroed) << "the kill zone takes all his health at once";
    // Where the zone took him: his place the frame before, in the air (his
    // hover height is 0.5) and within reach of the zone's box; the body
    // lies at hover height from then on.
    const tCam* before = camAt(death - 1);
    const tCam* at = camAt(death);
    ASSERT_TRUE(before && at);
    const tPoint killed = before->bolt;
    EXPECT_GT(killed.z, 1.0f) << "killed in the air";
    EXPECT_LT(std::fabs(killed.y - gallerycams::PIT_AT.y), gallerycams::PIT_HALF.y);
    EXPECT_GT(killed.x, gallerycams::PIT_AT.x - gallerycams::PIT_HALF.x - 1.5f);
    EXPECT_NEAR(at->bolt.z, 0.5f, 1e-4f);

    // His state machine: killed a few frames into his jump, less than
    // Bolt.DDF's switch-to-falling time after he left the ground, he does
    // not yet count as in the air, so he is not flagged to fall dead: he
    // dies where the ground holds him (within its snap, the same that ends
    // each of his jumps) and stays dead until the act starts again.
    std::vector<std::pair<int, std::string>> states;
    for (const Event& e : s_trace->all("cam-bolt"))
        states.emplace_back(e.frame, e.values.at(0));
    int jumped = -1;
    for (const auto& [frame, state] : states)
        if (state == "Jump" && frame < death)
            jumped = frame;
    ASSERT_GE(jumped, 0) << "he jumped into the zone";
    ASSERT_LT(death - jumped, SWITCH_TO_FALLING_FRAMES);
    std::vector<std::string> after;
    for (const auto& [frame, state] : states)
        if (frame >= death)
            after.push_back(state);
    EXPECT_EQ(after, (std::vector<std::string>{"Dying", "Dead", "Ground"}));
    EXPECT_EQ(states.back().first, s_trace->all("level").at(1).frame)
        << "alive again when the act starts again";
    // Dead, he no longer steers: his facing stays as it was when he died,
    // whatever the stick does, until the act starts again.
    for (int f = death; f < s_trace->all("level").at(1).frame; ++f)
        if (const tCam* c = camAt(f))
        {
            EXPECT_NEAR(turn(at->facing, c->facing), 0.0f, 1e-3f) << "frame " << f;
        }

    // The falling-death camera is on top of his view from his death's frame
    // until the play state leaves, three seconds on.
    const std::vector<Event> top = s_trace->all("cam-top");
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front().frame, death);
    int left = -1;
    for (const Event& e : s_trace->all("top"))
        if (e.frame > death && left < 0)
            left = e.frame;
    // Counted in the game's heartbeats: it waits through frames as the play
    // state leaves.
    EXPECT_EQ(s_trace->beats(death, left), DEATH_FRAMES - 1);
    EXPECT_EQ(s_trace->beats(top.back().frame, left), 1) << "on top until the heartbeat before";
    std::vector<std::pair<tPoint, tPoint>> views; // place, view direction
    for (std::size_t i = 0; i < top.size(); ++i)
    {
        EXPECT_EQ(top[i].values.at(0), "FallingDeath0");
        EXPECT_EQ(top[i].frame, death + static_cast<int>(i));
        views.push_back({{top[i].number(1), top[i].number(2), top[i].number(3)},
                         {top[i].number(4), top[i].number(5), top[i].number(6)}});
    }
    // It starts from the view he had: the follow camera's place and view.
    EXPECT_NEAR_POINT(views[0].first, at->eye, 1e-4f, "the falling-death camera's first frame");
    EXPECT_NEAR_POINT(views[0].second, unit(minus(at->lookAt, at->eye)), 1e-3f, "its first view direction");
    // Then each frame 2.5/60 of the rest of the way toward where he was
    // killed.
    const float a = GLIDE_RATE * FRAME;
    for (std::size_t i = 1; i < views.size(); ++i)
    {
        const tPoint& p = views[i - 1].first;
        const tPoint glided{p.x + (killed.x - p.x) * a, p.y + (killed.y - p.y) * a,
                            p.z + (killed.z - p.z) * a};
        EXPECT_NEAR_POINT(views[i].first, glided, 1e-3f,
                          "frame " + std::to_string(death + static_cast<int>(i)));
    }
    // By its last frame it is all but there (what is left of the way
    // shrinks by 1 - 2.5/60 a frame), looking down at his body below it.
    const float left0 = distance(views[0].first, killed);
    EXPECT_NEAR(distance(views.back().first, killed),
                left0 * std::pow(1.0f - a, static_cast<float>(views.size() - 1)), 1e-3f);
    EXPECT_LT(distance(views.back().first, killed), 0.02f);
    EXPECT_LT(degreesBetween(views.back().second, minus(camAt(top.back().frame)->bolt, views.back().first)),
              2.0f);
    EXPECT_LT(views.back().second.z, -0.99f);
}

TEST_F(GalleryCamsSession, AfterTheFallTheActStartsAgainAtItsStartWithHisHealthWhole)
{
    const std::vector<Event> level = s_trace->all("level");
    ASSERT_EQ(level.size(), 2u);
    for (const Event& e : level)
    {
        const std::string where = "frame " + std::to_string(e.frame);
        EXPECT_NEAR_POINT((tPoint{e.number(0), e.number(1), e.number(2)}), (tPoint{0.0f, 0.0f, 0.5f}), 1e-4f,
                          where);
        EXPECT_EQ(e.values.at(3), "health") << where;
        EXPECT_FLOAT_EQ(e.number(4), HEALTH_AT_START) << where;
        EXPECT_FLOAT_EQ(e.number(5), HEALTH_AT_START) << where;
    }
    EXPECT_GT(level[1].frame, s_trace->all("bolt-dead").at(0).frame);
    // The fixed zone's view again, from the first frame.
    const tCam* first = camAt(level[1].frame);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->source, gallerycams::FIXED_NAME);
    EXPECT_NEAR_POINT(first->eye, plus(FIXED_CAMERA, gallerycams::FIXED_AT), 1e-4f, "the act's start again");
}

// The camera line of a frame of the act again, counted from the first frame
// of its walk (AGAIN_AFTER heartbeats after the walk east to the drop began);
// a default line, reported, when there is none.
tCam againAt(const Trace& t, int at)
{
    const int east = GalleryCamsSession::cams().front().frame + 1 + WALK_END;
    int again = -1;
    for (int f = east; f < east + 2 * AGAIN_AFTER && again < 0; ++f)
        if (t.beats(east, f) == AGAIN_AFTER)
            again = f;
    const tCam* c = again < 0 ? nullptr : camAt(again + at);
    EXPECT_TRUE(c) << "no camera line " << at << " frames into the walk from the start again";
    return c ? *c : tCam{};
}

TEST_F(GalleryCamsSession,
       WalkedAtOverTheWallsTopTheOrbitalCameraGoesOutToItsIdealRadiusAndWalkingKeepsItThere)
{
    // W held: north to the north wall, the follow camera behind him.
    const tCam north = againAt(*s_trace, AROUND_AT - 1);
    ASSERT_EQ(north.source, "follow");
    EXPECT_GT(north.bolt.y, FIELD_HALF - 1.5f) << "against the north wall";
    // D-pad left: orbited round him over the north-west corner, outside the
    // field beyond both walls and above their top, at about the minimum
    // radius.
    const tCam around = againAt(*s_trace, AT_IT_AT - 1);
    EXPECT_LT(around.eye.x, -FIELD_HALF);
    EXPECT_GT(around.eye.y, FIELD_HALF);
    EXPECT_GT(around.eye.z, WALL_TOP);
    EXPECT_LT(about(around).r, MINIMUM_RADIUS + 2.0f);
    // S: walked at it, the wall's top cuts its view of him and it goes out
    // within the second, past the weak minimum radius to about the ideal
    // one (less what he walked toward it), along the scan's azimuth nearest
    // its view: far past the west wall, where he is small.
    int out = -1;
    float farthest = 0.0f;
    for (int at = AT_IT_AT; at < IN_AT; ++at)
    {
        const float r = about(againAt(*s_trace, at)).r;
        if (out < 0 && r > WEAK_MIN_RADIUS)
            out = at;
        farthest = std::max(farthest, r);
    }
    ASSERT_GE(out, 0) << "the camera never went out past the weak minimum radius";
    EXPECT_LT(out, AT_IT_AT + 60);
    EXPECT_GT(farthest, IDEAL_RADIUS - 3.0f);
    EXPECT_LE(farthest, IDEAL_RADIUS + 0.05f);
    const tCam far = againAt(*s_trace, IN_AT - 1);
    const float scanAzimuth = std::round(about(around).theta / SCAN_AZIMUTH_STEP) * SCAN_AZIMUTH_STEP;
    EXPECT_NEAR(turn(scanAzimuth, about(far).theta), 0.0f, 1.0f);
    EXPECT_LT(far.eye.x, -FIELD_HALF - 20.0f);
    // Walking on at it does not bring it in: dragged, it keeps the weak
    // minimum radius.
    for (int at = out; at < AT_IT_AT + AT_IT_FRAMES; ++at)
    {
        EXPECT_GE(about(againAt(*s_trace, at)).r, WEAK_MIN_RADIUS - 0.05f) << "act frame " << at;
    }
}

TEST_F(GalleryCamsSession, TheZoomInStopsWhereTheWestWallLeavesItNoRoom)
{
    const tCam before = againAt(*s_trace, IN_AT - 1);
    const tCam stopped = againAt(*s_trace, ROUND_AT - 1);
    // Three seconds of D-pad down: lower and nearer, but stopped far short
    // of the minimum radius, still past the west wall; its last second
    // moves it no more.
    EXPECT_GT(about(stopped).phi, about(before).phi + 10.0f);
    EXPECT_LT(about(stopped).r, about(before).r - 5.0f);
    EXPECT_GT(about(stopped).r, MINIMUM_RADIUS + 20.0f);
    EXPECT_LT(stopped.eye.x, -FIELD_HALF);
    for (int at = ROUND_AT - 60; at < ROUND_AT; ++at)
    {
        EXPECT_LT(distance(againAt(*s_trace, at).eye, stopped.eye), 0.05f) << "act frame " << at;
    }
    // Why, where it stopped: the zoom's next step lays the eye down to the
    // polar limit of its radius before bringing it in, and the ray from Bolt
    // that way meets the west wall's face below its top, nearer than the
    // minimum radius and the camera's sphere, so the step is refused; the ray
    // toward the eye as it is rises over the wall's inner face above its top
    // (were the view cut, it would look for a free place instead).
    const tAbout at = about(stopped);
    const float toRadians = 3.14159265f / 180.0f;
    const float west = std::fabs(std::cos(at.theta * toRadians));
    const float toWall = (stopped.bolt.x + FIELD_HALF) / west;
    const float limit = phiMax(at.r) * toRadians;
    EXPECT_GT(limit - at.phi * toRadians, 0.0f) << "short of the polar limit";
    EXPECT_LT(stopped.bolt.z + toWall / std::tan(limit), WALL_TOP);
    EXPECT_LT(toWall / std::sin(limit), MINIMUM_RADIUS + CAMERA_RADIUS);
    EXPECT_GT(stopped.bolt.z + toWall / std::tan(at.phi * toRadians), WALL_TOP);
}

TEST_F(GalleryCamsSession, TurnedRoundOverTheFieldTheZoomBringsItBackToTheMinimumRadiusWithinASecond)
{
    // D-pad right: orbited at the table's speed round toward the south-east,
    // where the field lies between him and the far walls (and no platform
    // stands in the way); then D-pad down.
    const tAbout from = about(againAt(*s_trace, ROUND_AT - 1));
    const tCam back = againAt(*s_trace, BACK_END - 1);
    const float orbitDegrees = ORBIT_SPEED * FRAME * 180.0f / 3.14159265f;
    EXPECT_NEAR(turn(from.theta + ROUND_FRAMES * orbitDegrees, about(back).theta), 0.0f, orbitDegrees);
    // Down to the minimum radius, its sphere come to rest on the grass (it
    // slides a little along it on the way down), over the field, within a
    // second of the press.
    int in = -1;
    for (int at = BACK_AT; at < BACK_END && in < 0; ++at)
        if (std::fabs(about(againAt(*s_trace, at)).r - MINIMUM_RADIUS) < 0.5f)
            in = at;
    ASSERT_GE(in, 0) << "the camera never came back in";
    EXPECT_LT(in, BACK_AT + 60);
    EXPECT_NEAR(about(back).r, MINIMUM_RADIUS, 0.5f);
    EXPECT_NEAR(back.eye.z, CAMERA_RADIUS, 0.02f) << "resting on the grass (z = 0)";
    EXPECT_LT(std::fabs(back.eye.x), FIELD_HALF);
    EXPECT_LT(std::fabs(back.eye.y), FIELD_HALF);
}

// Low over the grass at the minimum radius, the camera looks up past Bolt
// at the table's look-at point, eight units over him (four times his
// height): walked at from there, his legs and then half of him would leave
// the picture's bottom. A moment of D-pad up takes it out over the field,
// most of the way to its ideal radius, from where, walked at, it stays no
// nearer than its weak minimum radius, and so no lower over him than that
// radius at its polar limit puts it, his whole figure in the picture, all
// the way east under the drop and back south in the open.
TEST_F(GalleryCamsSession, LiftedOverTheFieldTheOrbitalCameraKeepsHimInThePictureWalkingAtIt)
{
    int out = -1;
    for (int at = BACK_END; at < UNDER_AT + 60 && out < 0; ++at)
        if (about(againAt(*s_trace, at)).r > WEAK_MIN_RADIUS)
            out = at;
    EXPECT_GE(out, 0) << "the camera never went out past the weak minimum radius";
    EXPECT_LT(out, UNDER_AT + 10) << "out within a few frames of the press";
    if (out < 0)
        out = UNDER_AT;
    const float lowest = WEAK_MIN_RADIUS * std::cos(phiMax(WEAK_MIN_RADIUS) * 3.14159265f / 180.0f);
    int walkedAt = 0, seen = 0;
    for (int at = out; at < SOUTH_AT + 400; ++at)
    {
        const tCam c = againAt(*s_trace, at);
        // Until the rail zone takes the view again.
        if (c.source != "follow")
            break;
        ++seen;
        const std::string where = "act frame " + std::to_string(at);
        EXPECT_GT(about(c).r, WEAK_MIN_RADIUS - 0.05f) << where;
        EXPECT_GT(c.eye.z - c.bolt.z, lowest - 0.05f) << where << ": the eye's height over him";
        const float eye[3] = {c.eye.x, c.eye.y, c.eye.z}, lookAt[3] = {c.lookAt.x, c.lookAt.y, c.lookAt.z};
        const float bolt[3] = {c.bolt.x, c.bolt.y, c.bolt.z};
        const tOnScreen box = boltOnScreen(eye, lookAt, c.fov, bolt);
        EXPECT_TRUE(box.seen) << where;
        EXPECT_GT(box.left, 0.05f) << where;
        EXPECT_LT(box.right, 0.95f) << where;
        EXPECT_GT(box.top, 0.05f) << where;
        EXPECT_LT(box.bottom, 0.9f) << where << ": his feet a tenth of the picture above its bottom";
        // Frames he walks toward the eye (more than 120 degrees from behind
        // his movement it seeks no place behind him).
        const tCam next = againAt(*s_trace, at + 1);
        if (std::hypot(next.bolt.x - c.bolt.x, next.bolt.y - c.bolt.y) > 0.05f &&
            distance(next.eye, next.bolt) < distance(c.eye, c.bolt) - 0.01f)
            ++walkedAt;
    }
    EXPECT_GT(seen, UNDER_FRAMES + 30) << "frames in the open, east and back south";
    EXPECT_GT(walkedAt, 30) << "frames he walked at the camera";
}

TEST_F(GalleryCamsSession, WalkingHePassesBeneathTheDropsKillZoneUnharmed)
{
    // The drop hangs above his head as he walks: its box's bottom above the
    // top of his body, which a jump lifts into it (the one death, above).
    int beneath = 0;
    for (int at = UNDER_AT; at < SOUTH_AT; ++at)
    {
        const tCam c = againAt(*s_trace, at);
        if (std::fabs(c.bolt.x - gallerycams::PIT_AT.x) < gallerycams::PIT_HALF.x &&
            std::fabs(c.bolt.y - gallerycams::PIT_AT.y) < gallerycams::PIT_HALF.y)
        {
            ++beneath;
            EXPECT_NEAR(c.bolt.z, 0.5f, 1e-3f) << "act frame " << at << ": walking, at his hover height";
        }
    }
    EXPECT_GT(beneath, 15) << "frames beneath the drop";
    EXPECT_EQ(s_trace->all("bolt-dead").size(), 1u) << "only the jump into it kills him";
}

TEST_F(GalleryCamsSession, ThePlainZonePutsTheCameraAtTheTargetLookingAtItsFixedPoint)
{
    const std::vector<tCam> plain = from(gallerycams::PLAIN_NAME);
    ASSERT_GT(plain.size(), static_cast<std::size_t>(BLEND_FRAMES) + 10u);
    const tPoint lookAt = plus(PLAIN_LOOK_AT, gallerycams::PLAIN_AT);
    for (const tCam& c : plain)
    {
        if (c.frame < plain.front().frame + BLEND_FRAMES)
            continue;
        const std::string where = "frame " + std::to_string(c.frame);
        EXPECT_NEAR_POINT(c.eye, c.target, 1e-4f, where);
        EXPECT_NEAR_POINT(c.lookAt, lookAt, 1e-4f, where);
        EXPECT_FLOAT_EQ(c.fov, ZONE_FOV) << where;
    }
}

TEST_F(GalleryCamsSession, ZonesWhoseRecordsAreWrongAreNotMadeAndTheLogSaysWhy)
{
    // Once for each of the act's two loads.
    const std::string lines[] = {
        std::string("Problem with CAMS_NORAIL: ZLEVELS\\G12CAMS.TBW: ") + gallerycams::NO_RAIL_NAME +
            ": Could not get item: guideLine",
        std::string("Problem with CAMS_FIXED: ZLEVELS\\G12CAMS.TBW: ") + gallerycams::ENDLESS_NAME +
            ": unusable value of item: drawDistance",
    };
    for (const std::string& line : lines)
    {
        std::size_t count = 0;
        for (std::size_t at = s_trace->errors.find(line); at != std::string::npos;
             at = s_trace->errors.find(line, at + 1))
            ++count;
        EXPECT_EQ(count, 2u) << line << "\nin:\n" << s_trace->errors;
    }
    // Neither zone ever supplies the view.
    for (const tCam& c : s_cams)
    {
        EXPECT_NE(c.source, gallerycams::NO_RAIL_NAME);
        EXPECT_NE(c.source, gallerycams::ENDLESS_NAME);
    }
}

TEST_F(GalleryCamsSession, PicturesAndStateAtExitAreTheStoredOnes)
{
    for (const tShot& shot : SHOTS)
    {
        const std::string where =
            std::string(LOG) + " frame " + std::to_string(shot.frame) + ", seen to show " + shot.shows;
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb =
            readRgb(shotPath(s_folder->path(), "cams-", shot.frame), width, height);
        ASSERT_TRUE(width == 640 && height == 480 && rgb.size() == 640u * 480u * 3u)
            << where << ": no picture";
        EXPECT_EQ(hashText(fnv1a(rgb)), hashText(shot.hash))
            << where << ": look at the picture (--replay-input data/replays/" << LOG
            << " --screenshot-at N:FILE) before storing a new value";
    }
    EXPECT_EQ(hashText(s_trace->state), hashText(STATE_AT_EXIT)) << LOG << " at exit (state hash)";
}
} // namespace galleryCams
