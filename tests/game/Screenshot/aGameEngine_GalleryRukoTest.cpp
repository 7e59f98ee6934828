// The Grix and Ruko gallery (act G15RUKO, tools/level/gallery_ruko.h) in its
// recorded session, data/replays/g15ruko.qvil, made by `demoplan gallery
// OUT --act=G15RUKO` (tools/demoplan/galleryroute.cpp): a new campaign goes
// through the story's menus (Easy chosen) to the level select, fifteen Ups
// round from the first row. The act's one player has two characters
// (LEVELS.XML): Grix plays first, Ruko waits. Grix walks north, the swap
// button (-) brings Ruko in; Ruko walks east and the swap button brings
// Grix back. Grix then charges, leaps and slams down, jumps and jumps again
// from the top and lands hard; Ruko comes in once more, charges and lets go
// too soon, then charges, leaps and slams (HEROES/GRIX.SEL, their state
// machine). The log is traced once for all the cases here. Every expected
// value is worked out from the heroes' types (ZHEROES/Grix.DDF, Ruko.DDF on
// HEROES/Bolt.DDF), their state machine, the clips' lengths, the swap's
// rules and the walk's frames.
// The log's pictures and state at exit are checked here, not in the golden
// table, which the sanitizer build would replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "aGameEngine_ActSession.h"
#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/anim/actorlooks.h"

// Named: the unity build compiles the replay tests together.
namespace galleryRuko
{
const char* const LOG = "g15ruko.qvil";

// The act is played on Easy, where a hero's health is its type's maximum
// health times Bolt.DDF's easyHealthMultiplier, 0.5: Grix's 150 (Grix.DDF)
// and Ruko's 120 (Ruko.DDF).
constexpr float EASY = 0.5f, GRIX_HEALTH = 150.0f * EASY, RUKO_HEALTH = 120.0f * EASY;
// A swapped-in hero comes 1.5 behind and 3 above the one it replaces, in
// that one's frame; a swap waits two seconds (120 frames) after the last.
constexpr float SWAP_BEHIND = 1.5f, SWAP_ABOVE = 3.0f;
constexpr int COOLDOWN_FRAMES = 120;
// The walk (galleryroute.cpp), in frames after the level's first: the
// presses of the swap button.
constexpr int RUKO_IN = 150, GRIX_BACK = 340;
// Then the presses of the charges, jumps and swap that follow (each
// step's first frame): C held from GRIX_CHARGE to GRIX_LET_GO, A at GRIX_JUMP and
// again at GRIX_HOP, the swap button at RUKO_BACK, C for one frame at
// RUKO_TAP and held from RUKO_CHARGE to RUKO_LET_GO.
constexpr int GRIX_CHARGE = 470, GRIX_LET_GO = 540, GRIX_JUMP = 660, GRIX_HOP = 706, RUKO_BACK = 836,
              RUKO_TAP = 966, RUKO_CHARGE = 1036, RUKO_LET_GO = 1106;
// Then Ruko walks onto the jump pad west of the start (tools/level/
// gallery_ruko.h), steering west off it while it throws him up.
constexpr int TO_THE_PAD = 1226;
// A press reaches the hero's state machine on the frame after the log's
// (his controller's event), a frame before a swap comes.
constexpr int HEARD = 1;
// Clips play at Easy's speed, 0.75 (Bolt.DDF's easyAnimSpeedMultiplier):
// the jump clip's 0.5 s rise (a charged leap's and a hop's too) and the
// attack clip's 0.5 s (the slam's landing) take 40 frames, the hit clip's
// 0.4 s (a hard landing) 32. A clip's time, summed frame by frame in
// floats, may fall a hair short of its length on the frame it should end:
// it ends then or a frame later.
constexpr int JUMP_FRAMES = 40, ATTACK_FRAMES = 40, HIT_FRAMES = 32;
void expectClipFrames(int frames, int clip)
{
    EXPECT_GE(frames, clip);
    EXPECT_LE(frames, clip + 1);
}
// How far a body falls in `frames` frames from rest: under 98.2 units/s/s
// less a drag of 0.1 times its speed, stepped each 1/60 s.
float fallen(int frames)
{
    float speed = 0.0f, dropped = 0.0f;
    for (int i = 0; i < frames; ++i)
    {
        dropped += speed / 60.0f;
        speed += (98.2f - 0.1f * speed) / 60.0f;
    }
    return dropped;
}
// The frames a hero falling from `height` above his hover height takes to
// be on the ground: the floor takes him once he is within the dynamics'
// snap tolerance, 2 units, of it, and the avatar takes him as grounded
// 0.1 s (6 frames) later (Bolt.DDF's switchToGroundedChangeTimeThreshold).
// The ground probe may find the floor a frame early or late.
int fallFrames(float height)
{
    int frames = 0;
    while (fallen(frames) < height - 2.0f)
        ++frames;
    return frames + 6;
}
// A leap and a hop rise by the jump clip's 3.5 units: a leap's slam falls
// that far, a hop from a jump's top twice that.
constexpr float JUMP_HEIGHT = 3.5f;
// Every fall takes 20 health from the one who lands hard, and power points
// by Bolt.DDF's rules: ceil(20 x 0.5) = 10, at most the 3 of one hit and
// at most what he carries.
constexpr float FALLING_DAMAGE = 20.0f;
// Grix's spin (Grix.DDF): the wind-up, the loop on channel 0 faded in and
// out over 0.25 s (its volume moving 4 a second), the wind-down.
const char* const SPIN_UP = "PICKUP";
const char* const SPIN_LOOP = "GENERATOR";
const char* const SPIN_DOWN = "ENEMY_DEATH";
constexpr float SPIN_FADE = 0.25f;
// The slam's shockwave at every power level (both records).
const char* const SHOCKWAVE = "SLAMDUST";
// Objects are named after their character with the count of players made
// so far in the run: Grix first, then Ruko; Grix comes back as himself.
const char* const GRIX = "Grix1";
const char* const RUKO = "Ruko2";

struct tPicture
{
    int offset; // after the level's first frame
    std::uint64_t hash;
    const char* shows;
};
const tPicture PICTURES[] = {
    {289, 0x87f65c4b023188a2ull,
     "Ruko (Bolt's body in orange, a dark hat) standing on the chequered grass in the middle, the grey "
     "platforms left and right of him, the goal's turquoise gate top left before the brick wall; top left "
     "the HUD's health bar whole, left the radar's dark disc"},
    {346, 0x92271b3a4ccceaebull,
     "Grix (Bolt's body in violet, a yellow hat) a quarter second after coming back, seen from the "
     "south-west before the brick "
     "wall, the goal's gate at the left, the wall's east end and its corner at the right, the health bar "
     "whole"},
    // Where the goal's ground stripe meets the left edge, the floor and the
    // stripe lie at one depth and whichever is drawn first shows: a picture
    // that must not change between runs.
    {406, 0x0329ee68673b1e7full,
     "Grix (violet) just over a second after coming back, in the middle on the chequered grass "
     "before the brick wall, the grey platforms left, middle and right, the goal's turquoise gate top left "
     "and its stripe on the ground running out at the left edge, the health bar whole, the radar's dark "
     "disc at the left"},
    // The shockwave's mesh is read from the disc as the first one is made
    // and shows some twenty frames later.
    {611, 0xd2740c2e5a09c13dull,
     "Grix (violet) 0.4 s after his slam landed, standing in the sand-coloured block of its dust, which "
     "hides his "
     "legs, the brick wall behind, the grey platforms and the goal's gate top left, the health bar whole"},
    {734, 0x508519c22d14dd9bull,
     "Grix (violet) at the top of his second jump, high above the brick wall against the black sky, the "
     "camera "
     "left below him, the grey platforms on the grass, the health bar whole"},
};
constexpr std::uint64_t STATE_AT_EXIT = 0x5023a38223051c6cull;

// The pictures after the act's first swap, which brings Ruko in for the
// first time: from the second picture that shows the swap's frame (a
// picture shows the frame drawn three before it; on the first Grix is gone
// and Ruko is drawn, but black, unlit: a silhouette for that one frame,
// which these pictures do not yet hold against) through the next ten.
constexpr int FIRST_SWAP_PICTURE = RUKO_IN + 2 + 3 + 1;
const int AFTER_FIRST_SWAP[] = {FIRST_SWAP_PICTURE,     FIRST_SWAP_PICTURE + 1, FIRST_SWAP_PICTURE + 2,
                                FIRST_SWAP_PICTURE + 3, FIRST_SWAP_PICTURE + 4, FIRST_SWAP_PICTURE + 6,
                                FIRST_SWAP_PICTURE + 8, FIRST_SWAP_PICTURE + 10};

class GalleryRukoSession : public tActSession<GalleryRukoSession>
{
public:
    static constexpr int LEVEL_FRAME = 1353;
    static constexpr const char* FOLDER = "quorvel_gallery_ruko";
    static constexpr const char* PREFIX = "ruko-";
    static const char* log() { return LOG; }
    static const auto& pictures() { return PICTURES; }
    static const auto& measured() { return AFTER_FIRST_SWAP; }
};

using namespace actSession;

// Ruko, who waits from the act's start, is drawn from the picture after
// the swap on, lit in his own orange and inside the picture (he comes in
// 1.5 behind and 3 above Grix, in the field camera's view). Seen whole he
// covers over a thousand pixels of his hue; the brick walls' lit edges
// give a few hundred of it.
TEST_F(GalleryRukoSession, AfterTheFirstSwapRukoIsDrawnInViewAtOnce)
{
    const actorlooks::tLook* const ruko = actorlooks::find("RUKO");
    ASSERT_TRUE(ruko);
    expectHeroDrawnInView(std::vector<int>(std::begin(AFTER_FIRST_SWAP), std::end(AFTER_FIRST_SWAP)), ruko->colour.r,
                          ruko->colour.g, ruko->colour.b, 800, "Ruko");
}

// Each press of the swap button brings in the waiting hero as his own
// class with his own health, the one he replaces waiting with his; the
// newcomer stands 1.5 behind and 3 above where the other last stood, the
// offset turned by that one's rotation.
TEST_F(GalleryRukoSession, TheSwapButtonBringsInTheWaitingHeroAsHisClassBehindAndAbove)
{
    const std::vector<Event> in = s_trace->all("hero-in");
    const std::vector<Event> waiting = s_trace->all("hero-waiting");
    ASSERT_EQ(in.size(), 4u);
    ASSERT_EQ(waiting.size(), 4u);
    const struct
    {
        int frame; // 0: before the act's first frame
        const char* name;
        const char* type;
        float health;
        const char* out;
        const char* waiter;
        float waiterHealth;
    } EXPECTED[] = {
        {0, GRIX, "aGrix", GRIX_HEALTH, "-", RUKO, RUKO_HEALTH},
        {swapFrame(RUKO_IN), RUKO, "aRuko", RUKO_HEALTH, GRIX, GRIX, GRIX_HEALTH},
        {swapFrame(GRIX_BACK), GRIX, "aGrix", GRIX_HEALTH, RUKO, RUKO, RUKO_HEALTH},
        // Grix waits with what his hard landing left him.
        {swapFrame(RUKO_BACK), RUKO, "aRuko", RUKO_HEALTH, GRIX, GRIX, GRIX_HEALTH - FALLING_DAMAGE}};
    EXPECT_GE(GRIX_BACK - RUKO_IN, COOLDOWN_FRAMES);
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Event& e = in[i];
        if (EXPECTED[i].frame)
            EXPECT_EQ(e.frame, EXPECTED[i].frame);
        else
            EXPECT_LE(e.frame, LEVEL_FRAME);
        EXPECT_EQ(e.values.at(NAME), EXPECTED[i].name);
        EXPECT_EQ(e.values.at(TYPE), EXPECTED[i].type);
        EXPECT_EQ(e.values.at(OUT), EXPECTED[i].out);
        EXPECT_FLOAT_EQ(e.number(HEALTH), EXPECTED[i].health);
        EXPECT_FLOAT_EQ(e.number(MAX), EXPECTED[i].health);
        EXPECT_EQ(waiting[i].frame, e.frame);
        ASSERT_EQ(waiting[i].values.size(), 3u);
        EXPECT_EQ(waiting[i].values[0], EXPECTED[i].waiter);
        EXPECT_FLOAT_EQ(waiting[i].number(1), EXPECTED[i].waiterHealth);
        EXPECT_FLOAT_EQ(waiting[i].number(2),
                        std::string(EXPECTED[i].waiter) == GRIX ? GRIX_HEALTH : RUKO_HEALTH);
        if (i == 0)
            continue;
        // v' = v + 2w(q x v) + 2 q x (q x v), q = (x, y, z), v = the offset.
        const float qx = e.number(QX), qy = e.number(QY), qz = e.number(QZ), qw = e.number(QW);
        const float vx = 0.0f, vy = SWAP_BEHIND, vz = SWAP_ABOVE;
        const float tx = 2.0f * (qy * vz - qz * vy), ty = 2.0f * (qz * vx - qx * vz),
                    tz = 2.0f * (qx * vy - qy * vx);
        const float rx = vx + qw * tx + (qy * tz - qz * ty), ry = vy + qw * ty + (qz * tx - qx * tz),
                    rz = vz + qw * tz + (qx * ty - qy * tx);
        EXPECT_NEAR(e.number(X), e.number(OX) + rx, 2e-3f);
        EXPECT_NEAR(e.number(Y), e.number(OY) + ry, 2e-3f);
        EXPECT_NEAR(e.number(Z), e.number(OZ) + rz, 2e-3f);
    }
    // Grix starts facing north and walks north: Ruko comes in south of
    // where he stood, which is north of the start; Ruko walks east, so
    // Grix comes back east of the start.
    EXPECT_GT(in[1].number(OY), 0.0f);
    EXPECT_NEAR(in[1].number(Y), in[1].number(OY) - SWAP_BEHIND, 2e-3f);
    EXPECT_GT(in[2].number(OX), 0.0f);
}

// The hero's states as the trace names them ("hero-state STATE ..."), from
// frame `from` on, with their frames.
std::vector<std::pair<int, std::string>> statesFrom(const Trace& t, int from)
{
    std::vector<std::pair<int, std::string>> states;
    for (const Event& e : t.all("hero-state"))
        if (e.frame >= from && !e.values.empty())
            states.emplace_back(e.frame, e.values[0]);
    return states;
}
int at(int offset)
{
    return GalleryRukoSession::LEVEL_FRAME + offset;
}

// A full charge let go leaps (the jump clip's rise), slams down and makes
// the shockwave where the hero lands, with him as its creator; a charge let
// go too soon leaps nowhere. Grix's spin is heard: the wind-up as he
// starts, the loop faded in on channel 0 over the record's crossfade, the
// wind-down as he lets go with the loop faded out over the same time and
// then gone. Ruko's charge (the hero base's) makes no sound.
TEST_F(GalleryRukoSession, AChargeLetGoLeapsAndSlamsWithTheShockwaveAndGrixSpinsAsHeCharges)
{
    const struct
    {
        const char* hero;
        int charge, letGo;
    } SLAMS[] = {{GRIX, GRIX_CHARGE, GRIX_LET_GO}, {RUKO, RUKO_CHARGE, RUKO_LET_GO}};
    std::vector<Event> effects = s_trace->all("hero-effect");
    ASSERT_EQ(effects.size(), 2u) << "one shockwave a slam";
    for (std::size_t i = 0; i < std::size(SLAMS); ++i)
    {
        SCOPED_TRACE(SLAMS[i].hero);
        const auto states = statesFrom(*s_trace, at(SLAMS[i].charge));
        ASSERT_GE(states.size(), 5u);
        const int charge = at(SLAMS[i].charge + HEARD), spring = at(SLAMS[i].letGo + HEARD);
        EXPECT_EQ(states[0], std::make_pair(charge, std::string("Charge")));
        EXPECT_EQ(states[1], std::make_pair(spring, std::string("Spring")));
        EXPECT_EQ(states[2].second, "Slam");
        expectClipFrames(states[2].first - spring, JUMP_FRAMES);
        EXPECT_EQ(states[3].second, "Smash");
        EXPECT_NEAR(states[3].first - states[2].first, fallFrames(JUMP_HEIGHT), 1);
        EXPECT_EQ(states[4].second, "Ground");
        expectClipFrames(states[4].first - states[3].first, ATTACK_FRAMES);
        // The shockwave: made as the slam lands, where the hero stands.
        const Event& e = effects[i];
        ASSERT_EQ(e.values.size(), 9u);
        EXPECT_EQ(e.frame, states[3].first);
        EXPECT_EQ(e.values[1], SHOCKWAVE);
        EXPECT_EQ(e.values[5], SLAMS[i].hero);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(e.number(2 + k), e.number(6 + k));
    }
    // Ruko's tap: in and out of the charge at once, back on the ground.
    const auto tap = statesFrom(*s_trace, at(RUKO_TAP));
    ASSERT_GE(tap.size(), 2u);
    EXPECT_EQ(tap[0], std::make_pair(at(RUKO_TAP + HEARD), std::string("Charge")));
    EXPECT_EQ(tap[1], std::make_pair(at(RUKO_TAP + HEARD + 1), std::string("Ground")));

    // Grix's spin, heard while he charges and leaps, and no sound of
    // Ruko's as he charges.
    std::vector<std::pair<int, std::string>> cues, loops;
    for (const Event& e : s_trace->all("hero-cue"))
        if (e.frame >= at(RUKO_TAP))
            ADD_FAILURE() << "Ruko's charge has no spin, yet " << e.values.at(0) << " sounds "
                          << e.values.at(1);
        else if (e.frame >= at(GRIX_CHARGE) && e.frame < at(GRIX_JUMP))
            cues.emplace_back(e.frame, e.values.at(1));
    for (const std::string& text : s_trace->texts("hero-loop"))
        loops.emplace_back(0, text);
    const std::vector<Event> loopEvents = s_trace->all("hero-loop");
    for (std::size_t k = 0; k < loops.size(); ++k)
        loops[k].first = loopEvents[k].frame;
    const int charge = at(GRIX_CHARGE + HEARD), letGo = at(GRIX_LET_GO + HEARD);
    const int fadeFrames = static_cast<int>(SPIN_FADE * 60.0f + 0.5f);
    char in[32], out[32];
    std::snprintf(in, sizeof in, "%s %g", GRIX, 1.0f / SPIN_FADE);
    std::snprintf(out, sizeof out, "%s - %g", GRIX, -1.0f / SPIN_FADE);
    const std::vector<std::pair<int, std::string>> CUES = {
        {charge, SPIN_UP}, {charge, SPIN_LOOP}, {letGo, SPIN_DOWN}};
    EXPECT_EQ(cues, CUES);
    ASSERT_EQ(loops.size(), 3u);
    EXPECT_EQ(loops[0], std::make_pair(charge, std::string(in)));
    EXPECT_EQ(loops[1], std::make_pair(letGo, std::string(out)));
    EXPECT_EQ(loops[2].second, std::string(GRIX) + " -");
    EXPECT_NEAR(loops[2].first - letGo, fadeFrames, 1) << "the loop fades out over the crossfade";
}

// A jump lands softly; the jump button falling from its top jumps him again
// (the jump clip once more) and from that height he lands hard: the hit
// clip and 20 health less. He carries no power points, so the fall costs
// none (and drops no Veltrium).
TEST_F(GalleryRukoSession, ASecondJumpFromTheTopLandsHardAndCostsTheFallingDamage)
{
    const auto states = statesFrom(*s_trace, at(GRIX_JUMP));
    ASSERT_GE(states.size(), 5u);
    const int jump = at(GRIX_JUMP + HEARD), hop = at(GRIX_HOP + HEARD);
    EXPECT_EQ(states[0], std::make_pair(jump, std::string("Jump")));
    EXPECT_EQ(states[1].second, "Fall");
    expectClipFrames(states[1].first - jump, JUMP_FRAMES);
    EXPECT_LT(states[1].first, hop) << "the second press comes while he falls";
    EXPECT_EQ(states[2], std::make_pair(hop, std::string("Hop")));
    EXPECT_EQ(states[3].second, "Plunge");
    expectClipFrames(states[3].first - hop, JUMP_FRAMES);
    EXPECT_EQ(states[4].second, "LandHard");
    // The hop rose a jump's height from where he had fallen to from the
    // first jump's top.
    const float top = 2.0f * JUMP_HEIGHT - fallen(states[2].first - states[1].first);
    EXPECT_NEAR(states[4].first - states[3].first, fallFrames(top), 1);
    ASSERT_GE(states.size(), 6u);
    EXPECT_EQ(states[5].second, "Ground");
    expectClipFrames(states[5].first - states[4].first, HIT_FRAMES);

    // Grix's health as the HUD holds it: whole until the hard landing, 20
    // less from then on, through the slam's and the first jump's landings.
    std::vector<std::pair<int, float>> health;
    for (const Event& e : s_trace->all("hud-player"))
        if (e.values.at(0) == GRIX && e.frame >= at(GRIX_CHARGE))
            health.emplace_back(e.frame, e.number(1));
    const std::vector<std::pair<int, float>> HEALTH = {{states[4].first, GRIX_HEALTH - FALLING_DAMAGE}};
    EXPECT_EQ(health, HEALTH);
    // Power: none carried in a new campaign's gallery without Veltrium as
    // Grix comes back, and none from then on until Ruko comes in.
    int points = -1;
    for (const Event& e : s_trace->all("hero-power"))
        if (e.frame == swapFrame(GRIX_BACK))
            points = static_cast<int>(e.number(1));
        else if (e.frame > swapFrame(GRIX_BACK) && e.frame < swapFrame(RUKO_BACK))
            ADD_FAILURE() << "power changed at " << e.frame << ": " << e.values.at(0) << " "
                          << e.values.at(1);
    EXPECT_EQ(points, 0);
}

// The jump pad throws Ruko once, as high as his jump ("Launch", the jump
// clip; he steers off the pad meanwhile, so it does not throw him again),
// and from the launch his camera keeps his height until he is down on the
// ground and no longer jumping.
TEST_F(GalleryRukoSession, TheJumpPadThrowsRukoAndHisCameraKeepsHisHeightUntilHeIsDown)
{
    auto states = statesFrom(*s_trace, at(TO_THE_PAD));
    const auto launch =
        std::find_if(states.begin(), states.end(), [](const auto& s) { return s.second == "Launch"; });
    ASSERT_NE(launch, states.end());
    ASSERT_GE(states.end() - launch, 3);
    EXPECT_EQ(launch[1].second, "Fall");
    expectClipFrames(launch[1].first - launch[0].first, JUMP_FRAMES);
    EXPECT_EQ(launch[2].second, "Ground");
    EXPECT_NEAR(launch[2].first - launch[1].first, fallFrames(JUMP_HEIGHT), 1);
    EXPECT_EQ(std::count_if(states.begin(), states.end(), [](const auto& s) { return s.second == "Launch"; }),
              1);
    std::vector<std::pair<int, std::string>> camera;
    for (const Event& e : s_trace->all("hero-jump-camera"))
        camera.emplace_back(e.frame, e.values.at(0) + " " + e.values.at(1));
    const std::vector<std::pair<int, std::string>> CAMERA = {{launch[0].first, std::string(RUKO) + " 1"},
                                                             {launch[2].first, std::string(RUKO) + " 0"}};
    EXPECT_EQ(camera, CAMERA);
}

TEST_F(GalleryRukoSession, PicturesAndStateAtExitAreTheLookedAtOnes)
{
    for (const tPicture& p : PICTURES)
    {
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb =
            readRgb(shotPath(s_folder->path(), "ruko-", LEVEL_FRAME + static_cast<std::uint64_t>(p.offset)),
                    width, height);
        ASSERT_TRUE(width == 640 && height == 480 && rgb.size() == 640u * 480u * 3u)
            << p.shows << ": no picture";
        EXPECT_EQ(hashText(fnv1a(rgb)), hashText(p.hash))
            << p.shows << ": look at the picture (--replay-input data/replays/" << LOG
            << " --screenshot-at N:FILE) before storing a new value";
    }
    EXPECT_EQ(hashText(s_trace->state), hashText(STATE_AT_EXIT));
}
} // namespace galleryRuko
