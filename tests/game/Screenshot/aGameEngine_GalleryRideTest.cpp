// The ride gallery (act G10RIDE, tools/level/gallery_ride.h) in its recorded
// session, data/replays/g10ride.qvil, made by `demoplan gallery OUT
// --act=G10RIDE` (tools/demoplan/galleryroute.cpp): a new campaign goes
// through the story's menus to the level select, ten Ups round from the
// first row; the act's players are the scooter and the speeder
// (LEVELS.XML). On the scooter Bolt holds the throttle north over a boost,
// a time pickup and a lump of Veltrium, steers right, jumps, boosts into
// the north wall and turns under the handbrake; he changes
// to the speeder, which speeds up west, leans left and right, flies south,
// lifts its nose, brakes and fires; and he changes back to the scooter and
// shoots. On the first stretch north the start's camera zone frames him;
// from there over the jump, along the north wall and on to the scooter's
// run south after the swap back the north wall's zone and the climb's,
// each handing him to the next; the vehicle camera has him for the last
// run into the checkpoint.
// The log is traced once for all the cases here. Every expected value is
// worked out from the vehicles' types (Scooter.DDF, Speeder.DDF), the
// controllers' and vehicles' rules, the walk's frames and the demo level's
// ground, walls and hero start.
// The log's pictures and state at exit are checked here, not in the golden
// table: a golden row would make the sanitizer build replay this long
// session's first two thousand frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/anim/actorlooks.h"
#include "tools/level/gallery_ride.h"

// Named: the unity build compiles the replay tests together.
namespace galleryRide
{
const char* const LOG = "g10ride.qvil";
constexpr float DT = 1.0f / 60.0f;
constexpr float PI = 3.14159265f;

// Scooter.DDF: 8 units a second at full throttle; its controller's turn
// rate at full throttle, 2.5 degrees, times its steering scale of 30; the
// throttle's rate while it is held (the controller's 0.8 a second).
constexpr float VELOCITY = 8.0f, HIGH_SPEED_TURN = 2.5f * PI / 180.0f, STEER_SCALE = 30.0f,
                THROTTLE_RATE = 0.8f;
// Speeder.DDF: acceleration 10, at most 12, drag 3, 0.03 radians a frame at
// full lean, its nose turned one radian a second; its tilts move 6 and its
// bank 4 radians a second.
constexpr float SPEEDER_ACCELERATION = 10.0f, SPEEDER_MAXIMUM = 12.0f, SPEEDER_DRAG = 3.0f, SPEEDER_TURN = 0.03f,
                TILT_RATE = 6.0f, ROLL_RATE = 4.0f;
// Both ride on Bolt's body (HEROES/BOLT.BDF), a sphere of radius 1; the
// scooter hovers half a unit above the ground (its hover height), the
// hero start's first spawn point is half a unit above the start.
constexpr float BODY_RADIUS = 1.0f, HOVER = 0.5f, SPEEDER_HOVER = 1.0f, SPHERE_OFFSET = 0.25f;
// The pickups' radius (COIN.DDF); the boost's fuel (RIDEBOOST.DDF) and the
// scooter's boost factor.
constexpr float PICKUP_RADIUS = 0.75f, BOOST_FUEL = 0.5f, BOOST_FACTOR = 1.5f;
// The demo actor's "DamageNode", where the scooter's shots leave: half a
// unit ahead of its origin and 0.7 above.
constexpr float MUZZLE_AHEAD = 0.5f, MUZZLE_UP = 0.7f;
// The demo level: the north wall's inner face at y = 20, the south wall's
// at y = -20; a wall hit leaves the body 0.01 off the wall.
constexpr float NORTH_FACE = 20.0f, SOUTH_FACE = -20.0f, SKIN = 0.01f;
// The vehicle camera's rig: 25 behind, 15 above, looking 50 ahead; a wall
// behind nearer than 25 (but further than 3) puts it one unit off the wall.
// Its vertical field of view, the start zone's too (RIDESTART.DDF): 45
// degrees.
constexpr float BACK = 25.0f, HEIGHT = 15.0f, AHEAD = 50.0f, WALL_CORRECTION = 1.0f, FOV = 45.0f;
// The start zone's camera (RIDESTART.DDF): (8, -10, 4.5) from the zone's
// centre, which stands at galleryride::START_ZONE.
constexpr float START_CAMERA[3] = {8.0f, -10.0f, 4.5f};
// A change of player comes in 1.5 behind and 3 above the one it replaces.
constexpr float SWAP_BEHIND = 1.5f, SWAP_ABOVE = 3.0f;

// The walk (galleryroute.cpp), in frames after the one that first shows the
// scooter: the step that starts at offset o acts on frame level + 1 + o.
constexpr int THROTTLE = 60, STEER = 210, JUMP = 270, WALL_RUN = 340, HANDBRAKE = 410, LET_GO = 470, SWAP = 510,
              SPEED_UP = 550, LEAN_LEFT = 610, LEAN_RIGHT = 670, SOUTH = 685, CLIMB = 735, BRAKE = 765,
              FIRE = 805, SWAP_BACK = 835, SHOOT = 925, TO_CHECKPOINT = 985, REST = 1080;
constexpr float STEER_STICK = 0.6f;

// The pictures the session is checked against, each looked at: what they
// show.
struct tPicture
{
    int offset; // after the level's first frame
    std::uint64_t hash;
    const char* shows;
};
const tPicture PICTURES[] = {
    {1, 0x3170a7049bb2f523ull,
     "the act's first picture, from the start zone's camera behind Bolt, east of him and above: Bolt (blue, "
     "red hat) on the scooter at the start, facing north; right of him the gold boost and time pickups on "
     "the way, left the checkpoint's red flag on its brown pole, the west wall along the top, the HUD's bars "
     "top left"},
    {279, 0x40a0cf2447ed8ce9ull,
     "Bolt on the scooter in mid-jump, from the north wall zone's camera behind him and above: he stands "
     "right of the picture's middle and above it, a grey platform up and left of him, another below and right "
     "of him and a third's corner at the bottom right edge, the north wall across the top with the finish "
     "gate's posts and its chequered line top left, no sky, the HUD's bars top left"},
    {505, 0xad1530c99388f763ull,
     "Bolt on the scooter at the north wall after the handbrake turn, just before the swap, from the north "
     "wall zone's camera far south of him and above: he stands small in the picture's middle, the brick wall "
     "across the picture behind him, the east wall's end at the right, the ground beyond the walls up to a "
     "thin dark band at the top edge and no sky, a grey platform's edge at the bottom, the HUD's bars top "
     "left"},
    {889, 0x1d147109527e6f69ull,
     "Bolt back on the scooter, on the ground where he fell after the swap back, from the climb zone's "
     "camera east of him and high above: he stands small in the middle of the grass, the checkpoint's red "
     "flag on its pole up and left of him, the south wall along the left edge and the west wall's bricks "
     "along the top edge, the swap's stars a yellow spark in the air at the top, no sky"},
};
// Pictures measured for what a rider sees (offsets after the level's first
// frame, of the picture shown): on the scooter at the north wall, the speeder
// flying west along the north wall and round to the south, on its way south,
// climbing with its nose up and braking, the scooter on the ground after the
// swap back and at rest by the checkpoint.
const int MEASURED[] = {384, 530, 584, 700, 796, 814, 830, 870, 1084};
// The act's opening: the load screen gives way to the act's one-second fade
// (its state named "_FadeState") 60 frames before the level's first frame,
// and what the game draws is shown three frames later. The pictures of the
// frames the opening wipe (the iris, a black box that shrinks from the
// whole picture) takes to leave the picture's edges.
constexpr int FADE_FRAMES = 60, SHOWN_AFTER = 3, OPENING[] = {0, 1, 2, 3};
// And every picture through the two stretches where the rider was lost:
// the speeder's climb and brake over the start zone (the zone took the
// camera from it, its blends in and out losing him, until the zone let
// only the scooter in), and the scooter's fall to the ground after the
// swap back, both now inside the climb's zone.
// Left out, offsets 840 and 841, the swap's own pictures: Bolt is missing
// (840) and drawn black (841), as the engine orders a swap (README); the
// black sky is measured on them too, with every picture of the fall.
struct tWindow
{
    int first, last;
};
const tWindow MEASURED_WINDOWS[] = {{740, 790}, {836, 839}, {842, 870}};
// The pictures from just before the swap back to the scooter's landing and
// his wait on the ground, each measured for black sky.
constexpr tWindow AFTER_SWAP_BACK = {836, 870};

// Every measured offset, in order.
std::vector<int> measuredOffsets()
{
    std::vector<int> offsets(std::begin(MEASURED), std::end(MEASURED));
    for (const tWindow& w : MEASURED_WINDOWS)
        for (int offset = w.first; offset <= w.last; ++offset)
            offsets.push_back(offset);
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    return offsets;
}
constexpr std::uint64_t STATE_AT_EXIT = 0xb5e8280f83405220ull;

// Frames are counted from the level's first frame in the walk's terms.
class GalleryRideSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<kTestTempFolder>("quorvel_gallery_ride");
        // The pictures' frames are fixed: the level shows on the same frame
        // in every replay of the log.
        std::vector<std::uint64_t> frames;
        for (const tPicture& p : PICTURES)
            frames.push_back(LEVEL_FRAME + static_cast<std::uint64_t>(p.offset));
        for (int offset : measuredOffsets())
            frames.push_back(LEVEL_FRAME + static_cast<std::uint64_t>(offset));
        for (int offset = AFTER_SWAP_BACK.first; offset <= AFTER_SWAP_BACK.last; ++offset)
            frames.push_back(LEVEL_FRAME + static_cast<std::uint64_t>(offset));
        for (int o : OPENING)
            frames.push_back(openingFrame(o));
        s_trace = std::make_unique<Trace>(trace(LOG, *s_folder, "trace", shotArgs(frames, s_folder->path(), "ride-")));
    }
    static void TearDownTestSuite()
    {
        s_trace.reset();
        s_folder.reset();
    }
    void SetUp() override
    {
        ASSERT_EQ(s_trace->status, 0) << s_trace->errors;
        const std::vector<Event> level = s_trace->all("level");
        ASSERT_EQ(level.size(), 1u);
        ASSERT_EQ(level[0].frame, LEVEL_FRAME) << "the log reaches the act on another frame";
    }
    // The event named what on frame (null when there is none).
    static const Event* at(const std::string& what, int frame)
    {
        for (const Event& e : s_trace->events)
            if (e.frame == frame && e.what == what)
                return &e;
        return nullptr;
    }
    // The scooter's or the speeder's line on the frame the walk's offset acts on, plus more frames.
    static const Event& ride(const char* what, int offset, int more = 0)
    {
        const Event* e = at(what, LEVEL_FRAME + 1 + offset + more);
        static const Event none;
        EXPECT_NE(e, nullptr) << what << " at offset " << offset << " + " << more;
        return e ? *e : none;
    }

    // The picture showing the act's o-th drawn frame.
    static std::uint64_t openingFrame(int o)
    {
        return static_cast<std::uint64_t>(LEVEL_FRAME - FADE_FRAMES + SHOWN_AFTER + o);
    }

    static constexpr int LEVEL_FRAME = 1216;
    static std::unique_ptr<kTestTempFolder> s_folder;
    static std::unique_ptr<Trace> s_trace;
};
std::unique_ptr<kTestTempFolder> GalleryRideSession::s_folder;
std::unique_ptr<Trace> GalleryRideSession::s_trace;

// Scooter lines: X Y Z HEADING THROTTLE SPEEDFACTOR DRIVE STATE ENGINE BRAKE SCRAPE FUEL BOOSTING VELTRIUM.
enum
{
    X,
    Y,
    Z,
    HEADING,
    THROTTLE_VALUE,
    SPEED_FACTOR,
    DRIVE,
    STATE,
    ENGINE,
    BRAKE_LOOP,
    SCRAPE_LOOP,
    FUEL,
    BOOSTING,
    VELTRIUM_COUNT
};
// Speeder lines: X Y Z HEADING SPEED PITCH ROLL LEFTTILT RIGHTTILT STATE.
enum
{
    SX,
    SY,
    SZ,
    SHEADING,
    SPEED,
    PITCH,
    ROLL,
    LEFT_TILT,
    RIGHT_TILT
};

TEST_F(GalleryRideSession, TheLevelSelectReachesTheRideAndTheScooterStartsAtTheHeroStart)
{
    const Trace& t = *s_trace;
    const std::vector<std::string> focus = t.firstValues("focus");
    ASSERT_EQ(focus.size(), 11u) << "the proposed act and ten Ups";
    EXPECT_EQ(focus.front(), "TRAINING");
    EXPECT_EQ(focus.back(), "G10RIDE");
    ASSERT_EQ(t.all("act").size(), 1u);
    EXPECT_EQ(t.all("act")[0].values.at(0), "G10RIDE");
    // The act's first player rides from the start, the second waits; each
    // change of vehicle brings the other in.
    const std::vector<Event> riders = t.all("ride-rider");
    ASSERT_EQ(riders.size(), 3u);
    const char* names[][2] = {{"Scooter1", "aScooter"}, {"Speeder2", "aSpeeder"}, {"Scooter1", "aScooter"}};
    for (std::size_t i = 0; i < riders.size(); ++i)
    {
        EXPECT_EQ(riders[i].values.at(0), names[i][0]) << i;
        EXPECT_EQ(riders[i].values.at(1), names[i][1]) << i;
    }
    EXPECT_EQ(riders[0].frame, LEVEL_FRAME);
    EXPECT_NEAR(riders[0].number(2), galleryride::START.x, 1e-4f);
    EXPECT_NEAR(riders[0].number(3), galleryride::START.y, 1e-4f);
    EXPECT_NEAR(riders[0].number(4), galleryride::START.z + HOVER, 1e-4f);
}

// The throttle held from rest: the speed factor climbs 0.8 a second to 1,
// the drive is the velocity times its square, and at full speed the scooter
// runs north 8/60 of a unit a frame. Steering 0.6 at full throttle turns the
// heading by 0.6 squared times the scale times the turn rate a second.
TEST_F(GalleryRideSession, TheScooterDrivesAndSteersAsItsThrottleAndStickSay)
{
    EXPECT_FLOAT_EQ(ride("ride-scooter", THROTTLE, -1).number(THROTTLE_VALUE), 0.0f);
    for (int k = 0; k < 100; k += 9)
    {
        SCOPED_TRACE(k);
        const Event& e = ride("ride-scooter", THROTTLE, k);
        const float s = std::min(1.0f, THROTTLE_RATE * DT * static_cast<float>(k + 1));
        EXPECT_FLOAT_EQ(e.number(THROTTLE_VALUE), 1.0f);
        EXPECT_NEAR(e.number(SPEED_FACTOR), s, 1e-4f);
        EXPECT_NEAR(e.number(DRIVE), VELOCITY * s * s, 1e-3f);
        EXPECT_NEAR(e.number(HEADING), PI / 2.0f, 1e-4f);
    }
    const Event& a = ride("ride-scooter", STEER, -20);
    const Event& b = ride("ride-scooter", STEER, -1);
    EXPECT_NEAR(b.number(Y) - a.number(Y), 19.0f * VELOCITY * DT, 1e-3f);
    EXPECT_NEAR(b.number(X), 0.0f, 1e-4f);
    const float perFrame = STEER_STICK * STEER_STICK * STEER_SCALE * HIGH_SPEED_TURN * DT;
    for (int k : {0, 30, 59})
        EXPECT_NEAR(ride("ride-scooter", STEER, k).number(HEADING), PI / 2.0f - perFrame * static_cast<float>(k + 1),
                    1e-3f)
            << k;
    // Along the new heading at full speed.
    const Event& c = ride("ride-scooter", JUMP, -2);
    const Event& d = ride("ride-scooter", JUMP, -1);
    const float h = d.number(HEADING);
    EXPECT_NEAR(d.number(X) - c.number(X), std::cos(h) * VELOCITY * DT, 2e-3f);
    EXPECT_NEAR(d.number(Y) - c.number(Y), std::sin(h) * VELOCITY * DT, 2e-3f);
}

// A: the jump clip lifts the scooter three and a half units while its drive
// carries it on; it falls and lands on the ground at its hover height. The
// engine idles from the jump and drives again on landing, the throttle still
// held; the handbrake plays its loop for as long as it is held.
TEST_F(GalleryRideSession, TheJumpAndTheHandbrakeRunTheirStatesAndSounds)
{
    EXPECT_EQ(ride("ride-scooter", THROTTLE, -1).values.at(ENGINE), "idle");
    EXPECT_EQ(ride("ride-scooter", THROTTLE).values.at(ENGINE), "driving");
    EXPECT_EQ(ride("ride-scooter", JUMP, -1).values.at(STATE), "Drive");
    EXPECT_EQ(ride("ride-scooter", JUMP).values.at(STATE), "Jump");
    EXPECT_EQ(ride("ride-scooter", JUMP).values.at(ENGINE), "idle");
    float peak = 0.0f;
    int landed = -1;
    std::vector<std::string> states;
    for (int k = 0; k < WALL_RUN - JUMP; ++k)
    {
        const Event& e = ride("ride-scooter", JUMP, k);
        peak = std::max(peak, e.number(Z));
        if (states.empty() || states.back() != e.values.at(STATE))
            states.push_back(e.values.at(STATE));
        if (landed < 0 && e.values.at(STATE) == "Drive")
            landed = k;
        // The drive carries it on at full speed all the while.
        EXPECT_NEAR(e.number(DRIVE), VELOCITY, 1e-3f) << k;
    }
    EXPECT_EQ(states, (std::vector<std::string>{"Jump", "Fall", "Drive"}));
    EXPECT_NEAR(peak, HOVER + 3.5f, 0.1f);
    ASSERT_GT(landed, 0);
    EXPECT_NEAR(ride("ride-scooter", JUMP, landed).number(Z), HOVER, 1e-3f);
    EXPECT_EQ(ride("ride-scooter", JUMP, landed).values.at(ENGINE), "driving");

    for (int k = 0; k < LET_GO - HANDBRAKE; k += 10)
    {
        const Event& e = ride("ride-scooter", HANDBRAKE, k);
        EXPECT_EQ(e.values.at(STATE), "Handbrake") << k;
        EXPECT_EQ(e.values.at(BRAKE_LOOP), "1") << k;
        // B is let go: the throttle is 0 and the engine idles.
        EXPECT_EQ(e.values.at(ENGINE), "idle") << k;
    }
    const Event& after = ride("ride-scooter", LET_GO, 1);
    EXPECT_EQ(after.values.at(STATE), "Drive");
    EXPECT_EQ(after.values.at(BRAKE_LOOP), "0");
}

// The boost, the time pickup and the Veltrium lie on the way north and are
// taken as the scooter's body (radius 1) meets a pickup's (0.75): the boost
// gives half a second of fuel, the Veltrium one towards the next shot type.
// C burns the fuel a second a second, the drive half as fast again; when
// it is gone the engine drives on at the throttle's speed, and the boost
// stays in use until C is let go.
TEST_F(GalleryRideSession, ThePickupsOnTheWayAndTheBoost)
{
    const std::vector<Event> taken = s_trace->all("ride-taken");
    ASSERT_EQ(taken.size(), 3u);
    const galleryride::tSpot spots[] = {galleryride::BOOST, galleryride::TIME, galleryride::VELTRIUM};
    const char* names[] = {"RideBoost", "RideTime", "RideVeltrium"};
    for (std::size_t i = 0; i < taken.size(); ++i)
    {
        EXPECT_EQ(taken[i].values.at(0), names[i]);
        // Collected the frame before it leaves the level, within the two
        // frames after the bodies met (the level reports a touch a frame on).
        const Event* e = at("ride-scooter", taken[i].frame - 1);
        const Event* before = at("ride-scooter", taken[i].frame - 2);
        ASSERT_TRUE(e && before) << i;
        EXPECT_LE(spots[i].y - e->number(Y), BODY_RADIUS + PICKUP_RADIUS) << i;
        EXPECT_GT(spots[i].y - e->number(Y), BODY_RADIUS + PICKUP_RADIUS - 2.0f * VELOCITY * DT) << i;
        if (i == 0)
        {
            EXPECT_FLOAT_EQ(before->number(FUEL), 0.0f);
            EXPECT_FLOAT_EQ(e->number(FUEL), BOOST_FUEL);
        }
    }
    EXPECT_EQ(ride("ride-scooter", STEER).values.at(VELTRIUM_COUNT), "1");

    const Event& off = ride("ride-scooter", WALL_RUN, -1);
    EXPECT_EQ(off.values.at(BOOSTING), "0");
    EXPECT_NEAR(off.number(DRIVE), VELOCITY, 1e-3f);
    for (int k = 0; k < 30; k += 7)
    {
        const Event& e = ride("ride-scooter", WALL_RUN, k);
        EXPECT_EQ(e.values.at(BOOSTING), "1") << k;
        EXPECT_EQ(e.values.at(ENGINE), "boost") << k;
        EXPECT_NEAR(e.number(FUEL), BOOST_FUEL - DT * static_cast<float>(k + 1), 1e-4f) << k;
        EXPECT_NEAR(e.number(DRIVE), VELOCITY * BOOST_FACTOR, 1e-3f) << k;
    }
    const Event& out = ride("ride-scooter", WALL_RUN, 29);
    EXPECT_NEAR(out.number(FUEL), 0.0f, 1e-4f);
    EXPECT_EQ(out.values.at(ENGINE), "driving");
    EXPECT_EQ(ride("ride-scooter", HANDBRAKE, -1).values.at(BOOSTING), "1");
    EXPECT_EQ(ride("ride-scooter", HANDBRAKE).values.at(BOOSTING), "0");
}

// The north wall ahead and to the left: a front hit. The scooter stops a
// body's radius (and the skin) short of the wall's face and throws a spark
// at each side; boosting with fuel left it keeps its speed and slides along
// the wall by its drive's share along it, and once the fuel is gone the
// next hit halves its speed factor and it stays.
TEST_F(GalleryRideSession, TheNorthWallStopsTheScooterWithSparks)
{
    int hit = -1;
    for (int k = 0; k < HANDBRAKE - WALL_RUN && hit < 0; ++k)
        if (ride("ride-scooter", WALL_RUN, k).number(Y) >= NORTH_FACE - BODY_RADIUS - SKIN - 1e-3f)
            hit = k;
    ASSERT_GE(hit, 0) << "the scooter reaches the north wall";
    ASSERT_LT(hit, 29) << "with boost fuel left";
    const Event& at = ride("ride-scooter", WALL_RUN, hit);
    EXPECT_NEAR(at.number(Y), NORTH_FACE - BODY_RADIUS - SKIN, 1e-3f);
    EXPECT_NEAR(at.number(SPEED_FACTOR), 1.0f, 1e-4f);
    // Two sparks (the left and the right one) where the body's sphere, a
    // quarter unit above the scooter's origin, met the wall.
    int sparks = 0;
    for (const Event& e : s_trace->all("ride-spark"))
        if (e.frame == LEVEL_FRAME + 1 + WALL_RUN + hit)
        {
            ++sparks;
            EXPECT_NEAR(e.number(1), NORTH_FACE - BODY_RADIUS - SKIN, 1e-3f);
            EXPECT_NEAR(e.number(2), HOVER + SPHERE_OFFSET, 1e-3f);
        }
    EXPECT_EQ(sparks, 2);
    const float along = VELOCITY * BOOST_FACTOR * DT * std::cos(at.number(HEADING));
    for (int k = hit + 2; k < 29; k += 5)
        EXPECT_NEAR(ride("ride-scooter", WALL_RUN, k).number(X) - ride("ride-scooter", WALL_RUN, k - 1).number(X),
                    along, 1e-3f)
            << k;
    // The fuel's last frame: the hit halves the speed factor.
    EXPECT_NEAR(ride("ride-scooter", WALL_RUN, 29).number(SPEED_FACTOR), 0.5f, 1e-4f);
    for (int k = 30; k < HANDBRAKE - WALL_RUN; ++k)
    {
        EXPECT_NEAR(ride("ride-scooter", WALL_RUN, k).number(Y), NORTH_FACE - BODY_RADIUS - SKIN, 1e-3f) << k;
        EXPECT_LT(ride("ride-scooter", WALL_RUN, k).number(SPEED_FACTOR), 0.5f) << k;
    }
}

// The swap button (-) brings the waiting vehicle in 1.5 behind and 3 above
// the one it replaces, in its frame (the speeder's nose is up half a radian
// when the scooter comes back, so the offset is turned with it); the
// speeder faces as it always starts (its heading -pi/2), and the scooter
// falls to the ground.
TEST_F(GalleryRideSession, ChangingVehicleBringsTheOtherInBehindAndAbove)
{
    const std::vector<Event> riders = s_trace->all("ride-rider");
    ASSERT_EQ(riders.size(), 3u);
    for (int i : {1, 2})
    {
        const int offset = i == 1 ? SWAP : SWAP_BACK;
        const int swapFrame = riders[static_cast<std::size_t>(i)].frame;
        EXPECT_GE(swapFrame, LEVEL_FRAME + 1 + offset) << i;
        EXPECT_LE(swapFrame, LEVEL_FRAME + 3 + offset) << i;
        const Event* last = at(i == 1 ? "ride-scooter" : "ride-speeder", swapFrame - 1);
        ASSERT_NE(last, nullptr) << i;
        // The offset (0, 1.5, 3) turned by the replaced vehicle's rotation:
        // the scooter's turns (0, -1, 0) onto its controller's heading h,
        // (cos h, sin h, 0); the speeder's is its pitch about X, then its
        // heading about Z.
        float ox = 0.0f, oy = SWAP_BEHIND, oz = SWAP_ABOVE;
        if (i == 1)
        {
            const float h = last->number(HEADING) + PI / 2.0f;
            ox = -oy * std::sin(h);
            oy = oy * std::cos(h);
        }
        else
        {
            const float p = last->number(PITCH), h = last->number(SHEADING);
            const float y = oy * std::cos(p) - oz * std::sin(p);
            oz = oy * std::sin(p) + oz * std::cos(p);
            ox = -y * std::sin(h);
            oy = y * std::cos(h);
        }
        const Event& in = riders[static_cast<std::size_t>(i)];
        EXPECT_NEAR(in.number(2), last->number(0) + ox, 2e-3f) << i;
        EXPECT_NEAR(in.number(3), last->number(1) + oy, 2e-3f) << i;
        EXPECT_NEAR(in.number(4), last->number(2) + oz, 2e-3f) << i;
    }
    EXPECT_NEAR(ride("ride-speeder", SWAP, 2).number(SHEADING), -PI / 2.0f, 1e-4f);
    // Each comes in with its swap-in sparks between its feet, its hover
    // height below it.
    for (int i : {1, 2})
    {
        const Event& in = riders[static_cast<std::size_t>(i)];
        const std::vector<Event> sparks = s_trace->all("ride-spark");
        const Event* spark = nullptr;
        for (const Event& e : sparks)
            if (e.frame >= in.frame - 1 && e.frame <= in.frame)
                spark = &e;
        ASSERT_NE(spark, nullptr) << i;
        EXPECT_NEAR(spark->number(0), in.number(2), 1e-3f) << i;
        EXPECT_NEAR(spark->number(1), in.number(3), 1e-3f) << i;
        EXPECT_NEAR(spark->number(2), in.number(4) - (i == 1 ? SPEEDER_HOVER : HOVER), 1e-3f) << i;
    }
    const std::vector<Event> scooter = s_trace->all("ride-scooter");
    ASSERT_FALSE(scooter.empty());
    EXPECT_NEAR(scooter.back().number(Z), HOVER, 1e-3f);
}

// The speeder: B adds the acceleration and the drag takes its share every
// frame, up to its maximum (less a frame's drag); leaning turns it 0.03 a
// frame at full lean, tilting its thrusters opposite ways towards a quarter
// turn at 6 a second and banking it towards the lean at 4 a second; forward
// on the stick pitches its nose up a radian a second, to -0.5 after half a
// second, so that it climbs; Z brakes by the acceleration with the drag.
TEST_F(GalleryRideSession, TheSpeederSpeedsUpLeansClimbsAndBrakes)
{
    const float gain = (SPEEDER_ACCELERATION - SPEEDER_DRAG) * DT;
    EXPECT_FLOAT_EQ(ride("ride-speeder", SPEED_UP, -1).number(SPEED), 0.0f);
    for (int k : {0, 9, 50})
        EXPECT_NEAR(ride("ride-speeder", SPEED_UP, k).number(SPEED), gain * static_cast<float>(k + 1), 1e-3f) << k;
    EXPECT_NEAR(ride("ride-speeder", SOUTH, 10).number(SPEED), SPEEDER_MAXIMUM - SPEEDER_DRAG * DT, 1e-3f);

    const float before = ride("ride-speeder", LEAN_LEFT, -1).number(SHEADING);
    for (int k : {0, 29, 59})
        EXPECT_NEAR(ride("ride-speeder", LEAN_LEFT, k).number(SHEADING),
                    before + SPEEDER_TURN * static_cast<float>(k + 1), 1e-3f)
            << k;
    // Lean -1: the left thruster towards +pi/2, the right towards -pi/2, the
    // bank towards -1. The speeder turns its thrusters and banks before its
    // player's part hands it the frame's lean, so they follow a frame late:
    // after five frames of lean, four steps.
    EXPECT_FLOAT_EQ(ride("ride-speeder", LEAN_LEFT, 0).number(LEFT_TILT), 0.0f);
    const Event& tilting = ride("ride-speeder", LEAN_LEFT, 4);
    EXPECT_NEAR(tilting.number(LEFT_TILT), 4.0f * TILT_RATE * DT, 1e-3f);
    EXPECT_NEAR(tilting.number(RIGHT_TILT), -4.0f * TILT_RATE * DT, 1e-3f);
    EXPECT_NEAR(tilting.number(ROLL), -4.0f * ROLL_RATE * DT, 1e-3f);
    const Event& leant = ride("ride-speeder", LEAN_RIGHT, -1);
    EXPECT_NEAR(leant.number(LEFT_TILT), PI / 2.0f, TILT_RATE * DT);
    EXPECT_NEAR(leant.number(RIGHT_TILT), -PI / 2.0f, TILT_RATE * DT);
    EXPECT_NEAR(leant.number(ROLL), -1.0f, 1e-3f);

    EXPECT_NEAR(ride("ride-speeder", CLIMB, 0).number(PITCH), -DT, 1e-4f);
    EXPECT_NEAR(ride("ride-speeder", CLIMB, 29).number(PITCH), -0.5f, 1e-3f);
    EXPECT_GT(ride("ride-speeder", BRAKE, -1).number(SZ), ride("ride-speeder", CLIMB, 0).number(SZ) + 1.0f);
    const float top = ride("ride-speeder", BRAKE, -1).number(SPEED);
    for (int k : {0, 10})
        EXPECT_NEAR(ride("ride-speeder", BRAKE, k).number(SPEED),
                    top - (SPEEDER_ACCELERATION + SPEEDER_DRAG) * DT * static_cast<float>(k + 1), 1e-3f)
            << k;
}

// 2: the speeder's state machine plays its shot and sends it the message
// that fires its turret, which has no projectile to fire; held on the
// scooter, its one shot type fires at once and again after its cooldown of
// half a second (30 frames cooling, the frame that ends it, and the next),
// each shot a spark from Bolt's chest.
TEST_F(GalleryRideSession, BothVehiclesShootAsTheirDataSays)
{
    EXPECT_EQ(ride("ride-speeder", FIRE, -1).values.at(9), "Fly");
    EXPECT_EQ(ride("ride-speeder", FIRE, 1).values.at(9), "Shoot");
    std::vector<Event> shots;
    for (const Event& e : s_trace->all("ride-spark"))
    {
        EXPECT_FALSE(e.frame > LEVEL_FRAME + 1 + FIRE && e.frame < LEVEL_FRAME + SWAP_BACK) << "a speeder shot";
        if (e.frame > LEVEL_FRAME + SHOOT)
            shots.push_back(e);
    }
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].frame, LEVEL_FRAME + 2 + SHOOT);
    EXPECT_GE(shots[1].frame - shots[0].frame, 31);
    EXPECT_LE(shots[1].frame - shots[0].frame, 32);
    const Event* scooter = at("ride-scooter", shots[0].frame);
    ASSERT_NE(scooter, nullptr);
    const float h = scooter->number(HEADING);
    for (const Event& shot : shots)
    {
        EXPECT_NEAR(shot.number(0), scooter->number(X) + std::cos(h) * MUZZLE_AHEAD, 2e-3f);
        EXPECT_NEAR(shot.number(1), scooter->number(Y) + std::sin(h) * MUZZLE_AHEAD, 2e-3f);
        EXPECT_NEAR(shot.number(2), scooter->number(Z) + MUZZLE_UP, 2e-3f);
    }
}

// The checkpoint in the south-west corner (the town's, CHECKPOINT.DDF: its
// flag and a box 4 either side east to west, 1 north and south) is off the
// course until the scooter drives south into it; the act's checkpoints are
// numbered as they are made, the hero start 0 and this one 1. The scooter's
// body (a sphere of radius 1) first overlaps the box on one frame and the
// zone reports it on that frame's collisions, at the latest on the next.
// The act then keeps what it would give the scooter back there: a vehicle
// has no super power (its points and level answer 0, where a hero's level
// is at least 1), and the course has no coin to bank.
TEST_F(GalleryRideSession, TheCheckpointKeepsNoSuperPowerForTheScooter)
{
    const std::vector<Event> checkpoint = s_trace->all("checkpoint");
    const std::vector<Event> kept = s_trace->all("checkpoint-kept");
    ASSERT_EQ(checkpoint.size(), 1u);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(checkpoint[0].values.at(0), "1");
    EXPECT_EQ(kept[0].frame, checkpoint[0].frame);
    EXPECT_EQ(kept[0].values, (std::vector<std::string>{"power", "0", "0", "banked", "0"}));

    const float boxNorth = galleryride::CHECK.y + 1.0f;
    int touching = -1;
    for (const Event& e : s_trace->all("ride-scooter"))
        if (e.frame > LEVEL_FRAME + TO_CHECKPOINT && e.number(Y) - BODY_RADIUS < boxNorth)
        {
            touching = e.frame;
            break;
        }
    ASSERT_GT(touching, 0) << "the scooter never reached the box";
    EXPECT_GE(checkpoint[0].frame, touching);
    EXPECT_LE(checkpoint[0].frame, touching + 1);
    const Event* rest = at("ride-scooter", LEVEL_FRAME + REST + 149);
    ASSERT_NE(rest, nullptr);
    EXPECT_GT(rest->number(Y), SOUTH_FACE + BODY_RADIUS) << "at rest short of the south wall";
}

// The vehicle camera: at the start the south wall is 6 behind the scooter,
// where its rig would stand a unit off the wall, 15 above, with the rider
// below its view; the start zone holds it at the zone's camera, which looks
// at the scooter. At the end, the scooter at rest with open ground behind
// it, the eye has eased onto the rig: 25 behind along its heading and 15
// above.
TEST_F(GalleryRideSession, TheVehicleCameraSitsBehindAndAboveTheVehicle)
{
    const Event* start = at("ride-camera", LEVEL_FRAME);
    ASSERT_NE(start, nullptr);
    const float sz = galleryride::START.z + HOVER;
    EXPECT_NEAR(start->number(0), galleryride::START_ZONE.x + START_CAMERA[0], 1e-3f);
    EXPECT_NEAR(start->number(1), galleryride::START_ZONE.y + START_CAMERA[1], 1e-3f);
    EXPECT_NEAR(start->number(2), galleryride::START_ZONE.z + START_CAMERA[2], 1e-3f);
    EXPECT_NEAR(start->number(3), galleryride::START.x, 1e-3f);
    EXPECT_NEAR(start->number(4), galleryride::START.y, 1e-3f);
    EXPECT_NEAR(start->number(5), sz, 1e-3f);

    const std::vector<Event> cameras = s_trace->all("ride-camera");
    ASSERT_FALSE(cameras.empty());
    const Event& eye = cameras.back();
    const Event* scooter = at("ride-scooter", eye.frame);
    ASSERT_NE(scooter, nullptr);
    const float h = scooter->number(HEADING), fx = std::cos(h), fy = std::sin(h);
    const float px = scooter->number(X), py = scooter->number(Y), pz = scooter->number(Z);
    ASSERT_LT(py - fy * BACK, NORTH_FACE) << "open ground behind";
    EXPECT_NEAR(eye.number(0), px - fx * BACK, 0.01f);
    EXPECT_NEAR(eye.number(1), py - fy * BACK, 0.01f);
    EXPECT_NEAR(eye.number(2), pz + HEIGHT, 0.01f);
    EXPECT_NEAR(eye.number(3), px + fx * AHEAD, 0.01f);
    EXPECT_NEAR(eye.number(4), py + fy * AHEAD, 0.01f);
    EXPECT_NEAR(eye.number(5), pz, 0.01f);
}

// The angle, in degrees, between the camera's line of sight and the line
// from its eye to a point.
float degreesOffSight(const Event& camera, const float point[3])
{
    float to[3], sight[3];
    for (int i = 0; i < 3; ++i)
    {
        to[i] = point[i] - camera.number(i);
        sight[i] = camera.number(3 + i) - camera.number(i);
    }
    const float dot = to[0] * sight[0] + to[1] * sight[1] + to[2] * sight[2];
    const float lengths =
        std::sqrt((to[0] * to[0] + to[1] * to[1] + to[2] * to[2]) * (sight[0] * sight[0] + sight[1] * sight[1] +
                                                                      sight[2] * sight[2]));
    EXPECT_GT(lengths, 0.0f) << camera.frame;
    return lengths > 0.0f ? std::acos(std::clamp(dot / lengths, -1.0f, 1.0f)) * 180.0f / PI : 180.0f;
}

// The rider is in the picture from the act's first frame on, through the
// start zone and the hand-over to the north wall's, until the scooter has
// run into the north wall: the middle of his body's sphere lies within half
// the vertical field of view of the camera's line of sight, every frame.
TEST_F(GalleryRideSession, TheRiderIsInViewFromTheStartToTheNorthWall)
{
    for (int frame = LEVEL_FRAME; frame <= LEVEL_FRAME + 1 + HANDBRAKE; ++frame)
    {
        const Event* camera = at("ride-camera", frame);
        const Event* scooter = at("ride-scooter", frame);
        ASSERT_TRUE(camera && scooter) << frame;
        const float rider[3] = {scooter->number(X), scooter->number(Y), scooter->number(Z) + SPHERE_OFFSET};
        EXPECT_LE(degreesOffSight(*camera, rider), FOV / 2.0f) << "the rider out of view at frame " << frame;
    }
}

// Where a point stands in the camera's picture (a 4:3 view, no roll, +Z
// up): its sideways and upward offsets from the middle over its depth,
// as shares of the half picture's width and height. Both within 1 is in
// the picture.
void pictureShares(const Event& camera, const float point[3], float& across, float& up)
{
    float to[3], sight[3];
    for (int i = 0; i < 3; ++i)
    {
        to[i] = point[i] - camera.number(i);
        sight[i] = camera.number(3 + i) - camera.number(i);
    }
    const float sightLength = std::sqrt(sight[0] * sight[0] + sight[1] * sight[1] + sight[2] * sight[2]);
    const float f[3] = {sight[0] / sightLength, sight[1] / sightLength, sight[2] / sightLength};
    // right = f x Z, upright = right x f.
    const float rightLength = std::hypot(f[1], f[0]);
    const float r[3] = {f[1] / rightLength, -f[0] / rightLength, 0.0f};
    const float u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
    const float depth = to[0] * f[0] + to[1] * f[1] + to[2] * f[2];
    const float halfHeight = std::tan(FOV / 2.0f * PI / 180.0f);
    across = depth > 0.0f ? (to[0] * r[0] + to[1] * r[1] + to[2] * r[2]) / (depth * halfHeight * 4.0f / 3.0f) : 9.0f;
    up = depth > 0.0f ? (to[0] * u[0] + to[1] * u[1] + to[2] * u[2]) / (depth * halfHeight) : 9.0f;
}

// After the swap the speeder, which comes in with the north-east corner's
// wall close behind it and later climbs with its nose up, is framed by the
// north wall's zone and the climb's (the vehicle camera kept matching their
// cameras, and blending between them): on every frame until the swap back
// it lies inside the picture of the vehicle camera's eye and aim (the
// vertical field of view over the 4:3 view's height) at a distance the rig
// would allow too: no nearer than its least distance behind (3), no further
// than its eye from the vehicle (25 behind, 15 above) and the eye's easing
// lag (at 12 units a second, eased at 7 a second: about a unit and a half).
TEST_F(GalleryRideSession, TheSpeederStaysInViewUntilTheSwapBack)
{
    constexpr float NEAREST = 3.0f, LAG = 2.0f;
    const std::vector<Event> riders = s_trace->all("ride-rider");
    ASSERT_EQ(riders.size(), 3u);
    int frames = 0;
    // The camera takes the next vehicle a frame before the trace names it.
    for (int frame = riders[1].frame; frame < riders[2].frame - 1; ++frame)
    {
        const Event* camera = at("ride-camera", frame);
        const Event* speeder = at("ride-speeder", frame);
        ASSERT_TRUE(camera && speeder) << frame;
        const float p[3] = {speeder->number(SX), speeder->number(SY), speeder->number(SZ)};
        float across = 0.0f, up = 0.0f;
        pictureShares(*camera, p, across, up);
        EXPECT_LE(std::fabs(across), 1.0f) << "the speeder off the picture's side at frame " << frame;
        EXPECT_LE(std::fabs(up), 1.0f) << "the speeder off the picture's top or bottom at frame " << frame;
        const float distance = std::hypot(p[0] - camera->number(0), p[1] - camera->number(1),
                                          p[2] - camera->number(2));
        EXPECT_GE(distance, NEAREST) << frame;
        EXPECT_LE(distance, std::hypot(BACK, HEIGHT) + LAG) << frame;
        ++frames;
    }
    EXPECT_GT(frames, SWAP_BACK - SWAP - 5);
}

// What the rider sees. The field is the demo level's, 40 units square
// inside its walls, and the ride gallery's ground goes on past the walls to
// the picture's far end, so that a vehicle camera looking 50 units ahead
// (as its rig always does) over a wall sees ground up to its horizon, not
// black: the rig looks 11.3 degrees down (15 above, 75 away), which puts
// the horizon 0.48 of the half picture above its middle; the ground's far
// end, short of the horizon, lies lower still. So at most about two fifths
// of any picture is the black sky above it (the act had three fifths to
// five sixths there). And the rider, Bolt's blue body, stands inside the
// picture with room round him: his rectangle at least a twentieth of the
// picture's height off its top edge and as far off its sides, and off the
// bottom edge by six pixels at least (the rig holds the vehicle's origin,
// his feet, 0.862 of the half picture below the middle, 33 pixels above
// the bottom edge, and his figure's lowest point, half a unit lower, 0.90;
// where the rig would take that point past 0.95 of the half picture, 12
// pixels above the edge, the camera holds it there, and his blue reaches
// a few pixels lower in the speeder's pitched and banked views).
TEST_F(GalleryRideSession, TheRiderStandsInsideThePictureOverGroundNotSky)
{
    constexpr double MOST_SKY = 0.42;
    constexpr int ROOM = 24, ROOM_BELOW = 6;
    // Bolt seen whole covers some hundreds of pixels at the rig's distance.
    constexpr std::size_t SEEN = 150;
    // The HUD's bars, top left, share Bolt's blue: rows below them only.
    constexpr unsigned BELOW_HUD = 64;
    const actorlooks::tColour bolt = actorlooks::BOLT;
    for (int offset : measuredOffsets())
    {
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb = readRgb(
            shotPath(s_folder->path(), "ride-", LEVEL_FRAME + static_cast<std::uint64_t>(offset)), width, height);
        ASSERT_TRUE(width == 640 && height == 480 && rgb.size() == 640u * 480u * 3u) << offset << ": no picture";
        std::size_t black = 0;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
            black += rgb[i] == 0 && rgb[i + 1] == 0 && rgb[i + 2] == 0;
        EXPECT_LE(static_cast<double>(black) / (640.0 * 480.0), MOST_SKY) << "black sky at offset " << offset;
        const tHueBox rider = boxOfHue(rgb, width, bolt.r, bolt.g, bolt.b, 8.0f, BELOW_HUD);
        EXPECT_GE(rider.count, SEEN) << "the rider not seen at offset " << offset;
        EXPECT_GE(rider.top, ROOM) << offset;
        EXPECT_LE(rider.bottom, 480 - ROOM_BELOW) << "the rider on the bottom edge at offset " << offset;
        EXPECT_GE(rider.left, ROOM) << offset;
        EXPECT_LE(rider.right, 640 - ROOM) << offset;
    }
}

// Where a point stands in the picture drawn with the engine camera of a
// "ride-view" line (its place, view direction and vertical field of view;
// no roll, +Z up, the 640 by 480 picture at 4:3), in pixels from the top
// left; false when it lies behind the eye.
bool pixelOf(const Event& view, const float point[3], float& x, float& y)
{
    float to[3], d[3];
    for (int i = 0; i < 3; ++i)
    {
        to[i] = point[i] - view.number(i);
        d[i] = view.number(3 + i);
    }
    const float rightLength = std::hypot(d[0], d[1]);
    if (rightLength <= 0.0f)
        return false;
    const float r[3] = {d[1] / rightLength, -d[0] / rightLength, 0.0f};
    const float u[3] = {r[1] * d[2] - r[2] * d[1], r[2] * d[0] - r[0] * d[2], r[0] * d[1] - r[1] * d[0]};
    const float depth = to[0] * d[0] + to[1] * d[1] + to[2] * d[2];
    if (depth <= 0.0f)
        return false;
    const float halfHeight = std::tan(view.number(6) / 2.0f * PI / 180.0f) * depth;
    x = 320.0f + 320.0f * (to[0] * r[0] + to[1] * r[1] + to[2] * r[2]) / (halfHeight * 4.0f / 3.0f);
    y = 240.0f - 240.0f * (to[0] * u[0] + to[1] * u[1] + to[2] * u[2]) / halfHeight;
    return true;
}

// The vehicle itself, not only its rider, stands in the picture with room
// round it: the box round its body's sphere (HEROES/BOLT.BDF: radius 1, its
// middle a quarter unit above the vehicle's origin, where the rider's feet
// are; the ground half a unit below the scooter's), projected through the
// engine camera the picture is drawn with, at least a twentieth of the
// picture's height off every edge. A picture shows the game's drawing of
// three frames before, with the camera of the frame before that, and the
// vehicle where it stood on one of the frames since: the rectangle spans
// its sphere on all of them. Every picture from the first drawn with a
// traced camera to the walk's rest by the checkpoint: the run north, the
// steer right, the jump and its landing, the north wall, the handbrake
// turn, the speeder's start west along the wall and its flight south, its
// climb and brake, the swap back, the scooter's fall and wait and its run
// south. There the vehicle camera's rig (25 behind, 15 above, looking 50 ahead,
// which the vehicles do not change) would hold the vehicle's origin 0.862
// of the half picture below the middle, 33 pixels above the bottom edge,
// the sphere's point straight below its middle 19 pixels above it and the
// box's nearer lower corners 4 pixels above it, and a wall close
// behind, the speeder's pitch or its eye easing down after the jump would
// take it lower (below the edge on the landing); so the level gives those
// stretches camera zones of their own (RIDESTART.DDF, RIDEWALL.DDF,
// RIDECLIMB.DDF), whose cameras look at the rider, each zone handing him
// to the next (a blend from the vehicle camera's aim, 50 ahead, to a
// zone's would sweep the picture past him).
// And after the swap back the picture is not the empty sky: the climb's
// camera stands 17 above the grass and 14 across from where the scooter
// comes in and falls, never higher than 10 (3 above the speeder), so it
// looks down on him by 27 degrees and more; the picture's top edge, 22.5
// degrees above its middle, passes the ground's far end to the west (189
// units off) a unit and a half above it: at most a sliver of black along
// the top (the rig, eased up from the speeder's eye, looked level over the
// field: half the picture and more black).
TEST_F(GalleryRideSession, TheVehicleStandsInsideThePictureWithRoomRoundIt)
{
    constexpr float ROOM = 24.0f;
    for (int offset = SHOWN_AFTER + 1; offset <= REST; ++offset)
    {
        const int shown = LEVEL_FRAME + offset;
        const Event* view = at("ride-view", shown - SHOWN_AFTER - 1);
        ASSERT_NE(view, nullptr) << offset;
        float left = 640.0f, top = 480.0f, right = 0.0f, bottom = 0.0f;
        int seen = 0;
        for (int frame = shown - 3; frame <= shown; ++frame)
        {
            const Event* vehicle = at("ride-scooter", frame);
            if (!vehicle)
                vehicle = at("ride-speeder", frame);
            if (!vehicle)
                continue;
            ++seen;
            const float middle[3] = {vehicle->number(0), vehicle->number(1),
                                     vehicle->number(2) + SPHERE_OFFSET};
            for (int corner = 0; corner < 8; ++corner)
            {
                const float p[3] = {middle[0] + (corner & 1 ? BODY_RADIUS : -BODY_RADIUS),
                                    middle[1] + (corner & 2 ? BODY_RADIUS : -BODY_RADIUS),
                                    middle[2] + (corner & 4 ? BODY_RADIUS : -BODY_RADIUS)};
                float x = 0.0f, y = 0.0f;
                ASSERT_TRUE(pixelOf(*view, p, x, y)) << "the vehicle behind the eye at offset " << offset;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        ASSERT_GT(seen, 0) << offset;
        EXPECT_GE(left, ROOM) << "the vehicle at the left edge at offset " << offset;
        EXPECT_LE(right, 640.0f - ROOM) << "the vehicle at the right edge at offset " << offset;
        EXPECT_GE(top, ROOM) << "the vehicle at the top edge at offset " << offset;
        EXPECT_LE(bottom, 480.0f - ROOM)
            << "the vehicle at the bottom edge at offset " << offset << " (" << bottom << ")";
    }

    constexpr double SLIVER = 0.02;
    for (int offset = AFTER_SWAP_BACK.first; offset <= AFTER_SWAP_BACK.last; ++offset)
    {
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb =
            readRgb(shotPath(s_folder->path(), "ride-", LEVEL_FRAME + static_cast<std::uint64_t>(offset)),
                    width, height);
        ASSERT_TRUE(width == 640 && height == 480 && rgb.size() == 640u * 480u * 3u)
            << offset << ": no picture";
        std::size_t black = 0;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
            black += rgb[i] == 0 && rgb[i + 1] == 0 && rgb[i + 2] == 0;
        EXPECT_LE(static_cast<double>(black) / (640.0 * 480.0), SLIVER)
            << "black sky after the swap back at offset " << offset;
    }
}

// What the act's first frames show round the opening wipe is the level from
// the start zone's camera, 4.5 above the ground looking down at the scooter,
// so its grass reaches the picture's bottom edge at both sides; the engine
// camera's place as it is made, the world's origin at floor height looking
// north, would show the grass only up to its horizon, in the top half, with
// black below it. The first picture is the wipe's whole box (all black).
TEST_F(GalleryRideSession, TheActOpensOnTheStartCameraRoundTheWipe)
{
    const Trace& t = *s_trace;
    bool fade = false;
    for (const Event& e : t.all("state"))
        if (e.values.at(0) == "_FadeState")
        {
            EXPECT_EQ(e.frame, LEVEL_FRAME - FADE_FRAMES) << "the act's fade begins on another frame";
            fade = true;
        }
    ASSERT_TRUE(fade) << "no act fade traced";
    // The level's grass (a checker of two greens), seen in the strips
    // either side of the wipe's box.
    constexpr float GRASS[3] = {61.0f / 255.0f, 135.0f / 255.0f, 52.0f / 255.0f};
    constexpr int STRIP = 12;
    for (int o : OPENING)
    {
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb =
            readRgb(shotPath(s_folder->path(), "ride-", openingFrame(o)), width, height);
        ASSERT_TRUE(width == 640 && height == 480 && rgb.size() == 640u * 480u * 3u) << o << ": no picture";
        std::size_t shown = 0;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
            shown += rgb[i] + rgb[i + 1] + rgb[i + 2] > 24;
        if (o == 0)
        {
            EXPECT_EQ(shown, 0u) << "the act's first frame is not covered by the wipe";
            continue;
        }
        ASSERT_GT(shown, 0u) << "the wipe still covers frame " << o;
        for (int side = 0; side < 2; ++side)
        {
            std::vector<std::uint8_t> strip;
            for (unsigned y = 0; y < height; ++y)
                for (int x = 0; x < STRIP; ++x)
                {
                    const std::size_t at = (y * width + (side ? width - 1 - x : x)) * 3;
                    strip.insert(strip.end(), rgb.begin() + at, rgb.begin() + at + 3);
                }
            const tHueBox grass = boxOfHue(strip, STRIP, GRASS[0], GRASS[1], GRASS[2], 15.0f);
            EXPECT_GT(grass.count, 0u) << "frame " << o << " side " << side;
            EXPECT_EQ(grass.bottom, 479) << "frame " << o << (side ? " right" : " left")
                                         << ": the level seen from another camera than the start zone's";
        }
    }
}

TEST_F(GalleryRideSession, PicturesAndStateAtExitAreTheLookedAtOnes)
{
    for (const tPicture& p : PICTURES)
    {
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb = readRgb(
            shotPath(s_folder->path(), "ride-", LEVEL_FRAME + static_cast<std::uint64_t>(p.offset)), width, height);
        ASSERT_TRUE(width == 640 && height == 480 && rgb.size() == 640u * 480u * 3u) << p.shows << ": no picture";
        EXPECT_EQ(hashText(fnv1a(rgb)), hashText(p.hash))
            << p.shows << ": look at the picture (--replay-input data/replays/" << LOG
            << " --screenshot-at N:FILE) before storing a new value";
    }
    EXPECT_EQ(hashText(s_trace->state), hashText(STATE_AT_EXIT));
}
} // namespace galleryRide
