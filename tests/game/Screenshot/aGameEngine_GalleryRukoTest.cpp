// The Grix and Ruko gallery (act G15RUKO, tools/level/gallery_ruko.h) in its
// recorded session, data/replays/g15ruko.qvil, made by `demoplan gallery
// OUT --act=G15RUKO` (tools/demoplan/galleryroute.cpp): a new campaign goes
// through the story's menus (Easy chosen) to the level select, fifteen Ups
// round from the first row. The act's one player has two characters
// (LEVELS.XML): Grix plays first, Ruko waits. Grix walks north, the swap
// button (-) brings Ruko in; Ruko walks east and the swap button brings
// Grix back. The log is traced once for all the cases here. Every expected
// value is worked out from the heroes' types (ZHEROES/Grix.DDF, Ruko.DDF on
// HEROES/Bolt.DDF), the swap's rules and the walk's frames.
// The log's pictures and state at exit are checked here, not in the golden
// table, which the sanitizer build would replay.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "aGameEngine_ActSession.h"
#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"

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
    {300, 0x23ee95ae2cb56160ull,
     "Ruko (Bolt's body: blue, red hat) standing on the chequered grass in the middle, the grey "
     "platforms left and right of him, the goal's turquoise gate top left before the brick wall; top left "
     "the HUD's health bar whole, left the radar's dark disc"},
    {357, 0xc1e96bd1cba04983ull,
     "Grix (Bolt's body) a quarter second after coming back, seen from the south-west before the brick "
     "wall, the goal's gate at the left, the wall's east end and its corner at the right, the health bar "
     "whole"},
    // Where the goal's ground stripe meets the left edge, the floor and the
    // stripe lie at one depth and whichever is drawn first shows: a picture
    // that must not change between runs.
    {417, 0xc8ad4b7ad7e36d57ull,
     "Grix (Bolt's body) just over a second after coming back, in the middle on the chequered grass "
     "before the brick wall, the grey platforms left, middle and right, the goal's turquoise gate top left "
     "and its stripe on the ground running out at the left edge, the health bar whole, the radar's dark "
     "disc at the left"},
};
constexpr std::uint64_t STATE_AT_EXIT = 0xc00c2eb02d3e57d8ull;

class GalleryRukoSession : public tActSession<GalleryRukoSession>
{
public:
    static constexpr int LEVEL_FRAME = 1343;
    static constexpr const char* FOLDER = "quorvel_gallery_ruko";
    static constexpr const char* PREFIX = "ruko-";
    static const char* log() { return LOG; }
    static const auto& pictures() { return PICTURES; }
};

using namespace actSession;

// Each press of the swap button brings in the waiting hero as his own
// class with his own health, the one he replaces waiting with his; the
// newcomer stands 1.5 behind and 3 above where the other last stood, the
// offset turned by that one's rotation.
TEST_F(GalleryRukoSession, TheSwapButtonBringsInTheWaitingHeroAsHisClassBehindAndAbove)
{
    const std::vector<Event> in = s_trace->all("hero-in");
    const std::vector<Event> waiting = s_trace->all("hero-waiting");
    ASSERT_EQ(in.size(), 3u);
    ASSERT_EQ(waiting.size(), 3u);
    const struct
    {
        int frame; // 0: before the act's first frame
        const char* name;
        const char* type;
        float health;
        const char* out;
        const char* waiter;
        float waiterHealth;
    } EXPECTED[] = {{0, GRIX, "aGrix", GRIX_HEALTH, "-", RUKO, RUKO_HEALTH},
                    {swapFrame(RUKO_IN), RUKO, "aRuko", RUKO_HEALTH, GRIX, GRIX, GRIX_HEALTH},
                    {swapFrame(GRIX_BACK), GRIX, "aGrix", GRIX_HEALTH, RUKO, RUKO, RUKO_HEALTH}};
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
        EXPECT_FLOAT_EQ(waiting[i].number(2), EXPECTED[i].waiterHealth);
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
