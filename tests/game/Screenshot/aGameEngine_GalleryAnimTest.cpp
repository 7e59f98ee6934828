// The animation gallery (act G3ANIM, tools/level/gallery_g3anim.h) in its
// recorded session, data/replays/gallery-anim.qvil, made by `demoplan
// gallery OUT --act=G3ANIM` (tools/demoplan/galleryroute.h): a new campaign
// goes through the story's menus to the level select, where the gallery,
// an extras act that waits for no act, is open beside the training act,
// and plays it; Bolt stands at the start in front of the three dancers for
// five seconds. The log alone reaches the act: it is replayed once by
// `demoplan trace` for all the cases here, and once by the game itself:
// - the events: the screens in order, the choices made on them, then in
//   the level Bolt
//   at the hero start and the three dancers where the level's records put
//   them, each playing the sway with the wave blended over it at half
//   weight (what DANCER.SEL asks for) from the level's first frame, then
//   the bow alone whenever the sway's tag comes, and the two blended again
//   once the bow has ended, at the times the clips' lengths and the tag's
//   place give;
// - the world file's own lantern, statue and grunt, active from the
//   level's first frame where the world puts them: the lantern's default
//   clip looping on the world's animation clock, the two actors playing
//   nothing;
// - golden pictures of the gallery (looked at) and the state at exit, the
//   same in the game's own replay;
// - the dancers' hats and cards against colours worked out from the data
//   alone, not from the renderer: the dancer's archetype gives it a white
//   light of its own (DANCER.DDF's defaultColour), which saturates the lit
//   colour, so each textured face shows its texels unchanged: the hat's
//   one colour, (0.1, 0.7, 0.2), in bytes (26, 179, 51), and the card's
//   white and magenta stripes, above the hat, for each dancer. The picture
//   passes through the console's 4:2:2 YCbCr frame buffer, whose rounding
//   moves a channel by a step or two (BT.601), so a colour matches within 3;
//   a pair of pixels that shares its chroma across a stripe's edge matches
//   neither colour, so the stripes are only counted, not measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/anim/galleryanims.h"
#include "tools/level/gallery_g3anim.h"

namespace
{
const char* const LOG = "gallery-anim.qvil";

// The pictures of the gallery that were looked at, and the state at exit.
struct GalleryGolden
{
    int frame;
    std::uint64_t hash;
    const char* shows;
    // The fewest pixels of each hat's texel colour: its top and the faces
    // the camera sees, all of one colour under the dancer's own white light
    // (the scene's lights alone light only the top fully, about 40 pixels);
    // fewer while the heads are shrunk (the sway's scale keys) and turned.
    int hatPixels;
};
const GalleryGolden PICTURES[] = {
    {1000, 0x68156efec657537aull,
     "the gallery from the start camera: the demo level's grass, brick wall, platforms and goal; Bolt "
     "(blue, red hat) in front, and beyond him the three orange dancers dancing, half faded with the "
     "grass through their bodies, small heads under their green hats, each with a white-and-magenta "
     "striped card above its head turned toward the camera, its stripes tilted; nearer on the left "
     "the statue, an opaque orange dancer standing still with its arms down, left of it the dark green "
     "grunt standing still, and on the right the lantern's small yellow star, every face of it full yellow, "
     "on the far side of its "
     "circle",
     10},
    {1068, 0x90983af3cec12957ull,
     "the same view in the middle of the dancers' bow: their upper bodies leaning toward the camera, "
     "opaque, heads lowered with the green hats' tops seen, the cards above them, stripes upright; "
     "the statue and the grunt unchanged, the star lower and further right, on the near side of its "
     "circle",
     60},
    {1125, 0xd901d93e745bba8full,
     "the same view after the bow: the dancers dancing again, half faded, their heads and green hats "
     "large, the cards' stripes tilted; the statue and the grunt unchanged, the star at the right of "
     "its circle, "
     "under the right platform's front edge",
     60},
};
// The gallery holds the dialog zone of its north-west corner (its record, and
// the random numbers its debug colour drew) and the bell it rings, which no
// step of the session reaches.
constexpr std::uint64_t STATE_AT_EXIT = 0xd5d1ac5aedbda757ull;

struct Rgb
{
    int r, g, b;
};
constexpr Rgb HAT = {26, 179, 51};
constexpr Rgb WHITE = {255, 255, 255};
constexpr Rgb MAGENTA = {255, 0, 255};
constexpr int FRAME_BUFFER_ROUNDING = 3;

bool near(const std::uint8_t* p, const Rgb& c)
{
    return std::abs(p[0] - c.r) <= FRAME_BUFFER_ROUNDING && std::abs(p[1] - c.g) <= FRAME_BUFFER_ROUNDING &&
           std::abs(p[2] - c.b) <= FRAME_BUFFER_ROUNDING;
}

const std::uint8_t* pixel(const std::vector<std::uint8_t>& rgb, int x, int y)
{
    return &rgb[(static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3];
}

// The pixels of one colour in columns left to right, and the box round them.
struct Patch
{
    int count = 0;
    int left = 640, top = 480, right = -1, bottom = -1;
};

Patch find(const std::vector<std::uint8_t>& rgb, const Rgb& c, int left, int right)
{
    Patch p;
    for (int y = 0; y < 480; ++y)
        for (int x = left; x < right; ++x)
            if (near(pixel(rgb, x, y), c))
            {
                ++p.count;
                p.left = std::min(p.left, x);
                p.right = std::max(p.right, x);
                p.top = std::min(p.top, y);
                p.bottom = std::max(p.bottom, y);
            }
    return p;
}

// The session traced once, with its pictures.
class GallerySession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<kTestTempFolder>("quorvel_gallery_anim");
        // The game's own replay, in a save area of its own, beside the trace.
        std::future<int> game =
            std::async(std::launch::async,
                       []
                       {
                           return runProgram({kTestPath("QUORVEL_GAME_PROGRAM"), "--data",
                                              kTestPath("QUORVEL_BUILT_DISC"), "--headless", "--replay-input",
                                              kTestPath("QUORVEL_REPLAYS") + "/" + LOG, "--state-hash"},
                                             *s_folder / "game.txt", *s_folder / "game.err",
                                             {"QUORVEL_SAVE_DIR=" + *s_folder / "game-nand"});
                       });
        std::vector<std::string> extra;
        for (const GalleryGolden& g : PICTURES)
            extra.insert(extra.end(),
                         {"--screenshot-at",
                          std::to_string(g.frame) + ":" + *s_folder / (std::to_string(g.frame) + ".png")});
        s_trace = std::make_unique<Trace>(trace(LOG, *s_folder, "trace", extra));
        s_gameStatus = game.get();
        const std::string out = readText(*s_folder / "game.txt"), tag = "quorvel: state hash ";
        if (out.find(tag) != std::string::npos)
            s_gameState = std::stoull(out.substr(out.find(tag) + tag.size(), 16), nullptr, 16);
        for (const GalleryGolden& g : PICTURES)
        {
            unsigned width = 0, height = 0;
            std::vector<std::uint8_t> rgb =
                readRgb(*s_folder / (std::to_string(g.frame) + ".png"), width, height);
            if (width == 640 && height == 480)
                s_pictures[g.frame] = std::move(rgb);
        }
    }
    static void TearDownTestSuite()
    {
        s_pictures.clear();
        s_trace.reset();
        s_folder.reset();
    }
    void SetUp() override { ASSERT_EQ(s_trace->status, 0) << s_trace->errors; }

    static std::unique_ptr<kTestTempFolder> s_folder;
    static std::unique_ptr<Trace> s_trace;
    static std::map<int, std::vector<std::uint8_t>> s_pictures;
    static int s_gameStatus;
    static std::uint64_t s_gameState;
};
std::unique_ptr<kTestTempFolder> GallerySession::s_folder;
std::unique_ptr<Trace> GallerySession::s_trace;
std::map<int, std::vector<std::uint8_t>> GallerySession::s_pictures;
int GallerySession::s_gameStatus = -1;
std::uint64_t GallerySession::s_gameState = 0;

TEST_F(GallerySession, TheDancersAppearWhereTheLevelPutsThemDancingAndBowAtTheirClipsTag)
{
    const Trace& t = *s_trace;
    // The boot's splashes, the title, the load screen, the main menu; Story
    // asks about the training act (a prompt over the main menu) and, told
    // Cancel, goes on to the difficulty screen, which gives way to the
    // level select; the gallery, not a story act, loads at once.
    const std::vector<std::string> expectedTops = {
        "aBootState",       "aFadeState",        "aSplashState",   "aFadeState",       "aSplashState",
        "aFadeState",       "aSplashState",      "aFadeState",     "aSplashState",     "aFadeState",
        "aTitleState",      "aLoadState",        "aMainMenuState", "aPromptStateText", "aMainMenuState",
        "aDifficultyState", "aLevelSelectState", "aFadeState",     "aLevelLoadState",  "aFadeState",
        "aStoryPlayState"};
    EXPECT_EQ(t.tops(), expectedTops);

    // The choices: Story (the main menu's second entry, after Play); Easy,
    // one Up from Normal, which the difficulty screen highlights (its
    // contract starts on the first entry) as a new campaign's options
    // hold; the level select proposes the training act and one Up, round
    // from the first row to the last, puts the last open act, the gallery,
    // in focus.
    std::vector<std::string> menus, levelRows, focus, options;
    for (const Event& e : t.all("menu"))
    {
        if (e.values.at(0) == "aLevelSelectState")
            levelRows.push_back(e.values.at(1));
        else
            menus.push_back(e.values.at(0) + " " + e.values.at(1));
    }
    for (const Event& e : t.all("focus"))
        focus.push_back(e.values.at(0));
    for (const Event& e : t.all("options"))
        options.push_back(e.values.at(0) + " " + e.values.at(1) + " " + e.values.at(2));
    const std::vector<std::string> expectedMenus = {
        "aTitleState 0",      "aMainMenuState 0",   "aMainMenuState 1",  "aMainMenuState 1",
        "aDifficultyState 0", "aDifficultyState 1", "aDifficultyState 0"};
    EXPECT_EQ(menus, expectedMenus);
    // The level select's rows: the first, then the last (its number is the
    // count of the galleries on the disc, whose rows come before it).
    ASSERT_EQ(levelRows.size(), 2u);
    EXPECT_EQ(levelRows[0], "0");
    EXPECT_NE(levelRows[1], "0");
    EXPECT_EQ(focus, (std::vector<std::string>{"TRAINING", "G3ANIM"}));
    // A new campaign's options (story, normal, one player), then the story
    // on easy.
    EXPECT_EQ(options, (std::vector<std::string>{"0 1 1", "0 0 1"}));

    const std::vector<Event> act = t.all("act");
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0].values.at(0), "G3ANIM");
    EXPECT_EQ(act[0].values.at(1), "1");
    // The pictures are taken in the act.
    EXPECT_LT(act[0].frame, PICTURES[0].frame);

    const std::vector<Event> level = t.all("level");
    ASSERT_EQ(level.size(), 1u);
    // Bolt at the hero start (the origin), riding his hover height above
    // the ground's top.
    EXPECT_FLOAT_EQ(level[0].number(0), 0.0f);
    EXPECT_FLOAT_EQ(level[0].number(1), 0.0f);
    EXPECT_FLOAT_EQ(level[0].number(2), 0.5f);

    // Each dancer starts the sway with the wave blended over it at half
    // weight on the level's first frame; the sway's tag, 1 5/6 s into it,
    // takes it to the bow alone, and the bow's end (1 s of the clip later)
    // back to the two blended, the sway going on from the bow's length, so
    // the tag comes again 5/6 s of the clip later; and so on to the
    // session's end.
    // The clips run at the avatars' speed on easy, the difficulty the
    // session chose (LVLAVATAR.DDF's easyAnimSpeedMultiplier).
    constexpr double EASY_SPEED = 0.75;
    const double tagSeconds = galleryanims::BOW_TAG_TIME / 65535.0 * galleryanims::SWAY_SECONDS;
    constexpr double FRAMES_A_SECOND = 60.0;
    // The clock's ticks and the state machine's reply to a tag or an end
    // come a frame or two either side of the clips' own times.
    constexpr double FRAME_SLACK = 2.0;
    const std::vector<Event> dancers = t.all("dancer");
    const char* const names[] = {"DancerLeft", "DancerMiddle", "DancerRight"};
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(names[i]);
        std::vector<Event> mine;
        for (const Event& e : dancers)
            if (e.values.at(0) == names[i])
                mine.push_back(e);
        ASSERT_GE(mine.size(), 4u) << "the dance, a bow, the dance again and another bow";
        const Event& first = mine[0];
        EXPECT_EQ(first.frame, level[0].frame);
        ASSERT_EQ(first.values.size(), 7u);
        EXPECT_FLOAT_EQ(first.number(1), galleryg3anim::DANCERS[i].x);
        EXPECT_FLOAT_EQ(first.number(2), galleryg3anim::DANCERS[i].y);
        EXPECT_FLOAT_EQ(first.number(3), galleryg3anim::DANCERS[i].z);
        for (std::size_t k = 0; k < mine.size(); ++k)
        {
            SCOPED_TRACE("change " + std::to_string(k));
            const Event& e = mine[k];
            const bool bowing = k % 2 == 1;
            EXPECT_EQ(e.values.at(4), bowing ? "bow" : "sway");
            EXPECT_EQ(e.values.at(5), bowing ? "-" : "wave");
            EXPECT_FLOAT_EQ(e.number(6), bowing ? 0.0f : 0.5f);
            if (k == 0)
                continue;
            // The sway goes on from where the dancer's first clip had got
            // to when the dance began, so the first tag comes within one
            // tag's time; after a bow it goes on from the bow's length.
            const double gap = (e.frame - mine[k - 1].frame) * EASY_SPEED / FRAMES_A_SECOND;
            const double slack = FRAME_SLACK * EASY_SPEED / FRAMES_A_SECOND;
            if (k == 1)
                EXPECT_LE(gap, tagSeconds + slack);
            else
                EXPECT_NEAR(gap, bowing ? tagSeconds - galleryanims::BOW_SECONDS : galleryanims::BOW_SECONDS,
                            slack);
        }
    }
}

TEST_F(GallerySession, TheWorldFilesLanternPlaysItsDefaultClipOnTheWorldsClockAndItsActorsStandStill)
{
    const Trace& t = *s_trace;
    const std::vector<Event> level = t.all("level");
    ASSERT_EQ(level.size(), 1u);
    // The lantern's default clip, OBJECTS/ORBIT.TAF, takes the star round
    // its circle in 4 s (tools/anim/objectanims).
    constexpr double ORBIT_SECONDS = 4.0;
    std::vector<Event> lantern, statue, grunt;
    for (const Event& e : t.all("worldanim"))
    {
        ASSERT_EQ(e.values.size(), 10u);
        if (e.values.at(0) == "prop" && e.values.at(1) == galleryg3anim::LANTERN_TEMPLATE)
            lantern.push_back(e);
        else if (e.values.at(0) == "actor" && e.values.at(1) == "-")
            statue.push_back(e);
        else if (e.values.at(0) == "actor" && e.values.at(1) == galleryg3anim::GRUNT_TEMPLATE)
            grunt.push_back(e);
    }
    // Each comes with the world and is active, where it put it, from the
    // level's first frame.
    const struct
    {
        const char* name;
        const std::vector<Event>& seen;
        galleryg3anim::tStand at;
        const char* clip;
    } things[] = {{"lantern", lantern, galleryg3anim::LANTERN, galleryg3anim::LANTERN_CLIP},
                  {"statue", statue, galleryg3anim::STATUE, "-"},
                  {"grunt", grunt, galleryg3anim::GRUNT, "-"}};
    for (const auto& thing : things)
    {
        SCOPED_TRACE(thing.name);
        ASSERT_FALSE(thing.seen.empty());
        EXPECT_EQ(thing.seen[0].frame, level[0].frame);
        for (const Event& e : thing.seen)
        {
            EXPECT_FLOAT_EQ(e.number(2), thing.at.x);
            EXPECT_FLOAT_EQ(e.number(3), thing.at.y);
            EXPECT_FLOAT_EQ(e.number(4), thing.at.z);
            EXPECT_EQ(e.values.at(5), thing.clip);
            EXPECT_EQ(e.values.at(6), "1");
        }
    }
    // Nothing asks the statue or the grunt to play: each is seen once and
    // never changes.
    EXPECT_EQ(statue.size(), 1u);
    EXPECT_EQ(grunt.size(), 1u);
    // The lantern's clip loops from the world's clock 0 (the lantern is
    // active from the world's first tick): its place in the clip is the
    // clock's phase, once a second to the session's end, which sees it
    // wrap round rather than stop at the clip's end.
    ASSERT_GE(lantern.size(), 4u);
    bool wrapped = false;
    for (const Event& e : lantern)
    {
        SCOPED_TRACE("frame " + std::to_string(e.frame));
        const double clock = e.number(7), place = e.number(8);
        EXPECT_FLOAT_EQ(e.number(9), ORBIT_SECONDS);
        // Round the circle: a place just past the loop's end is its start.
        const double off = std::fabs(place - std::fmod(clock, ORBIT_SECONDS));
        EXPECT_LT(std::min(off, ORBIT_SECONDS - off), 1e-3);
        wrapped = wrapped || clock >= ORBIT_SECONDS;
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(GallerySession, ShowsItsGoldenPicturesAndEndsInItsGoldenState)
{
    for (const GalleryGolden& g : PICTURES)
    {
        const std::string where = "frame " + std::to_string(g.frame) + ", seen to show " + g.shows;
        ASSERT_EQ(s_pictures.count(g.frame), 1u) << where << ": no picture";
        EXPECT_EQ(hashText(fnv1a(s_pictures.at(g.frame))), hashText(g.hash))
            << where << ": look at the picture (demoplan trace data/replays/" << LOG
            << " --screenshot-at N:FILE) before storing a new value";
    }
    EXPECT_EQ(hashText(s_trace->state), hashText(STATE_AT_EXIT));
    ASSERT_EQ(s_gameStatus, 0) << readText(*s_folder / "game.err");
    EXPECT_EQ(hashText(s_gameState), hashText(STATE_AT_EXIT)) << "the game's own replay of the log";
}

TEST_F(GallerySession, TheDancersHatsAndCardsShowTheirTexelsUnderTheirOwnWhiteLight)
{
    for (const GalleryGolden& g : PICTURES)
    {
        SCOPED_TRACE("frame " + std::to_string(g.frame));
        ASSERT_EQ(s_pictures.count(g.frame), 1u);
        const std::vector<std::uint8_t>& rgb = s_pictures.at(g.frame);
        // Each dancer in its own column band of the screen: left of Bolt,
        // above him and right of him.
        const int bands[3][2] = {{200, 290}, {290, 350}, {350, 440}};
        for (const auto& band : bands)
        {
            SCOPED_TRACE("columns " + std::to_string(band[0]) + " to " + std::to_string(band[1]));
            const Patch hat = find(rgb, HAT, band[0], band[1]);
            EXPECT_GE(hat.count, g.hatPixels) << "the hat's texel colour";
            const Patch magenta = find(rgb, MAGENTA, band[0], band[1]);
            ASSERT_GE(magenta.count, 8) << "the card's magenta stripes";
            // The card stands above the hat.
            EXPECT_LT(magenta.top, hat.top);
            // The white stripes: nothing else in the band above the hat is
            // white (the goal's white is 240).
            int white = 0;
            for (int y = 0; y < hat.top; ++y)
                for (int x = band[0]; x < band[1]; ++x)
                    white += near(pixel(rgb, x, y), WHITE);
            EXPECT_GE(white, 8) << "the card's white stripes";
        }
    }
}
} // namespace
