// The story gallery (act G13STORY, tools/level/gallery_story.h) in its
// recorded session, data/replays/g13story.qvil, made by `demoplan gallery
// OUT --act=G13STORY` (tools/demoplan/galleryroute.cpp): a new campaign
// goes through the story's menus (Easy chosen) to the level select,
// thirteen Ups round from the first row. The act's one player has two
// characters (LEVELS.XML): the ogre plays first, Vorlan waits. The swap
// button (-) brings Vorlan in; pressed again within two seconds it does
// nothing; Vorlan walks up to the grunt and takes a blow, walks away, and
// the ogre is swapped back in, then Vorlan again, hurt as he left.
// The log is traced once for all the cases here. Every expected value is
// worked out from the heroes' types (HEROES/Ogre.DDF, Vorlan.DDF on
// Bolt.DDF), Bolt's state machine (BOLT.SEL), the grunt's attack
// (GRUNT.ADF), the swap's rules and the walk's frames.
// The log's pictures and state at exit are checked here, not in the golden
// table, which the sanitizer build would replay.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"

// Named: the unity build compiles the replay tests together.
namespace galleryStory
{
const char* const LOG = "g13story.qvil";

// The act is played on Easy, where a hero's health is its type's maximum
// health times Bolt.DDF's easyHealthMultiplier, 0.5: the ogre's 200
// (Ogre.DDF) and Vorlan's 120 (Vorlan.DDF).
constexpr float EASY = 0.5f, OGRE_HEALTH = 200.0f * EASY, VORLAN_HEALTH = 120.0f * EASY;
// A grunt's blow (GRUNT.ADF).
constexpr float GRUNT_BLOW = 10.0f;
// A swapped-in hero comes 1.5 behind and 3 above the one it replaces, in
// that one's frame; a swap waits two seconds (120 frames) after the last.
constexpr float SWAP_BEHIND = 1.5f, SWAP_ABOVE = 3.0f;
constexpr int COOLDOWN_FRAMES = 120;
// The walk (galleryroute.cpp), in frames after the level's first: the
// presses of the swap button.
constexpr int SWAP_IN_VORLAN = 90, TOO_SOON = 150, OGRE_BACK = 590, VORLAN_BACK = 730;
// Objects are named after their character with the count of players made
// so far in the run: the ogre first, then Vorlan.
const char* const OGRE = "Ogre1";
const char* const VORLAN = "Vorlan2";

struct tPicture
{
    int offset; // after the level's first frame
    std::uint64_t hash;
    const char* shows;
};
const tPicture PICTURES[] = {
    {408, 0x4d7aabfb780dfaaaull,
     "Vorlan (Bolt's body) standing before the grunt's green body at the field's middle, the goal's gate and "
     "the brick wall behind; top left the HUD's health bar five sixths green (50 of 60)"},
    {668, 0xec555fdf2a312b37ull,
     "the ogre (Bolt's body) close before the camera on the chequered grass, back in; top left the health "
     "bar whole (100 of 100)"},
};
constexpr std::uint64_t STATE_AT_EXIT = 0xa9dd2e334683a285ull;

class GalleryStorySession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<kTestTempFolder>("quorvel_gallery_story");
        std::vector<std::uint64_t> frames;
        for (const tPicture& p : PICTURES)
            frames.push_back(LEVEL_FRAME + static_cast<std::uint64_t>(p.offset));
        s_trace =
            std::make_unique<Trace>(trace(LOG, *s_folder, "trace", shotArgs(frames, s_folder->path(), "story-")));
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
    // The heroes come in on the second frame after the press (the input's
    // frame, then the play state's tick).
    static int swapFrame(int offset) { return LEVEL_FRAME + 2 + offset; }

    static constexpr int LEVEL_FRAME = 1292;
    static std::unique_ptr<kTestTempFolder> s_folder;
    static std::unique_ptr<Trace> s_trace;
};
std::unique_ptr<kTestTempFolder> GalleryStorySession::s_folder;
std::unique_ptr<Trace> GalleryStorySession::s_trace;

// hero-in: NAME TYPE X Y Z HEALTH MAX OUT OX OY OZ QX QY QZ QW.
enum
{
    NAME,
    TYPE,
    X,
    Y,
    Z,
    HEALTH,
    MAX,
    OUT,
    OX,
    OY,
    OZ,
    QX,
    QY,
    QZ,
    QW
};

// Each press of the swap button outside the cooldown brings in the waiting
// hero, as its class; the press 60 frames after a swap brings nobody.
TEST_F(GalleryStorySession, TheSwapButtonChangesHeroesButNotWithinTwoSeconds)
{
    const std::vector<Event> in = s_trace->all("hero-in");
    ASSERT_EQ(in.size(), 4u);
    struct tExpected
    {
        int frame; // 0: before the act's first frame
        const char* name;
        const char* type;
        const char* out;
    };
    const tExpected EXPECTED[] = {{0, OGRE, "aOgreHero", "-"},
                                  {swapFrame(SWAP_IN_VORLAN), VORLAN, "aVorlan", OGRE},
                                  {swapFrame(OGRE_BACK), OGRE, "aOgreHero", VORLAN},
                                  {swapFrame(VORLAN_BACK), VORLAN, "aVorlan", OGRE}};
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        SCOPED_TRACE(i);
        if (EXPECTED[i].frame)
            EXPECT_EQ(in[i].frame, EXPECTED[i].frame);
        else
            EXPECT_LE(in[i].frame, LEVEL_FRAME);
        EXPECT_EQ(in[i].values.at(NAME), EXPECTED[i].name);
        EXPECT_EQ(in[i].values.at(TYPE), EXPECTED[i].type);
        EXPECT_EQ(in[i].values.at(OUT), EXPECTED[i].out);
    }
    // The press too soon fell within the cooldown of the first swap.
    EXPECT_LT(TOO_SOON - SWAP_IN_VORLAN, COOLDOWN_FRAMES);
    EXPECT_GE(OGRE_BACK - SWAP_IN_VORLAN, COOLDOWN_FRAMES);
    EXPECT_GE(VORLAN_BACK - OGRE_BACK, COOLDOWN_FRAMES);
}

// The newcomer stands 1.5 behind and 3 above where the hero he replaces
// last stood, the offset (0, 1.5, 3) turned by that hero's rotation: the
// ogre starts turned half round (facing north), so Vorlan first comes in
// south of him; later swaps face south, and come in north.
TEST_F(GalleryStorySession, TheNewcomerComesInBehindAndAbove)
{
    const std::vector<Event> in = s_trace->all("hero-in");
    ASSERT_EQ(in.size(), 4u);
    for (std::size_t i = 1; i < in.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Event& e = in[i];
        // v' = v + 2w(q x v) + 2 q x (q x v), q = (x, y, z), v = the offset.
        const float qx = e.number(QX), qy = e.number(QY), qz = e.number(QZ), qw = e.number(QW);
        const float vx = 0.0f, vy = SWAP_BEHIND, vz = SWAP_ABOVE;
        const float tx = 2.0f * (qy * vz - qz * vy), ty = 2.0f * (qz * vx - qx * vz), tz = 2.0f * (qx * vy - qy * vx);
        const float rx = vx + qw * tx + (qy * tz - qz * ty), ry = vy + qw * ty + (qz * tx - qx * tz),
                    rz = vz + qw * tz + (qx * ty - qy * tx);
        EXPECT_NEAR(e.number(X), e.number(OX) + rx, 2e-3f);
        EXPECT_NEAR(e.number(Y), e.number(OY) + ry, 2e-3f);
        EXPECT_NEAR(e.number(Z), e.number(OZ) + rz, 2e-3f);
    }
    // The ogre's start faces north: the first newcomer comes in south of him.
    EXPECT_NEAR(in[1].number(Y), in[1].number(OY) - SWAP_BEHIND, 2e-3f);
    EXPECT_NEAR(in[1].number(Z), in[1].number(OZ) + SWAP_ABOVE, 2e-3f);
}

// Each hero has his own health (his type's times Easy's multiplier); the
// waiting one keeps his in his snapshot (read through its HUD queries),
// and comes back with it: Vorlan, struck once by the grunt, waits and
// returns with 50 of his 60.
TEST_F(GalleryStorySession, AWaitingHeroKeepsTheHealthHeLeftWith)
{
    const std::vector<Event> in = s_trace->all("hero-in");
    const std::vector<Event> waiting = s_trace->all("hero-waiting");
    ASSERT_EQ(in.size(), 4u);
    ASSERT_EQ(waiting.size(), 4u);
    const float hurt = VORLAN_HEALTH - GRUNT_BLOW;
    const struct
    {
        float health, maximum;
        const char* waiter;
        float waiterHealth, waiterMaximum;
    } EXPECTED[] = {{OGRE_HEALTH, OGRE_HEALTH, VORLAN, VORLAN_HEALTH, VORLAN_HEALTH},
                    {VORLAN_HEALTH, VORLAN_HEALTH, OGRE, OGRE_HEALTH, OGRE_HEALTH},
                    {OGRE_HEALTH, OGRE_HEALTH, VORLAN, hurt, VORLAN_HEALTH},
                    {hurt, VORLAN_HEALTH, OGRE, OGRE_HEALTH, OGRE_HEALTH}};
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(in[i].number(HEALTH), EXPECTED[i].health);
        EXPECT_FLOAT_EQ(in[i].number(MAX), EXPECTED[i].maximum);
        EXPECT_EQ(waiting[i].frame, in[i].frame);
        ASSERT_EQ(waiting[i].values.size(), 3u);
        EXPECT_EQ(waiting[i].values[0], EXPECTED[i].waiter);
        EXPECT_FLOAT_EQ(waiting[i].number(1), EXPECTED[i].waiterHealth);
        EXPECT_FLOAT_EQ(waiting[i].number(2), EXPECTED[i].waiterMaximum);
    }
    // The one blow he took, between his coming in and leaving.
    int blows = 0;
    for (const Event& e : s_trace->all("bolt-health"))
        if (e.frame > in[1].frame && e.frame < swapFrame(OGRE_BACK) - 1)
        {
            ++blows;
            EXPECT_FLOAT_EQ(e.number(0), hurt);
        }
    EXPECT_EQ(blows, 1);
}

// The ogre never double jumps: his state machine's "canDoubleJump" (true in
// BOLT.SEL) is false whenever he plays, Vorlan's true.
TEST_F(GalleryStorySession, OnlyTheOgreCannotDoubleJump)
{
    const std::vector<Event> in = s_trace->all("hero-in");
    ASSERT_EQ(in.size(), 4u);
    auto flagAt = [](int frame)
    {
        int flag = -1;
        for (const Event& e : s_trace->all("hero-double-jump"))
            if (e.frame <= frame)
                flag = static_cast<int>(e.number(0));
        return flag;
    };
    EXPECT_EQ(flagAt(LEVEL_FRAME), 0);
    for (std::size_t i = 1; i < in.size(); ++i)
        EXPECT_EQ(flagAt(in[i].frame), in[i].values.at(TYPE) == "aOgreHero" ? 0 : 1) << i;
}

TEST_F(GalleryStorySession, PicturesAndStateAtExitAreTheLookedAtOnes)
{
    for (const tPicture& p : PICTURES)
    {
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb = readRgb(
            shotPath(s_folder->path(), "story-", LEVEL_FRAME + static_cast<std::uint64_t>(p.offset)), width, height);
        ASSERT_TRUE(width == 640 && height == 480 && rgb.size() == 640u * 480u * 3u) << p.shows << ": no picture";
        EXPECT_EQ(hashText(fnv1a(rgb)), hashText(p.hash))
            << p.shows << ": look at the picture (--replay-input data/replays/" << LOG
            << " --screenshot-at N:FILE) before storing a new value";
    }
    EXPECT_EQ(hashText(s_trace->state), hashText(STATE_AT_EXIT));
}
} // namespace galleryStory
