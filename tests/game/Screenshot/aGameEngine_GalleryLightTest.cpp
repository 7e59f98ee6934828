// The light gallery (the act "G2LIGHT", tools/level/gallery_light.h) in its
// recorded session, data/replays/gallery-light.qvil, made by `demoplan
// gallery OUT --act=G2LIGHT` (tools/demoplan/galleryroute.h): a new
// campaign goes through the story's menus to the level select, where the
// gallery, an extras act that waits for no act, is open, and plays it;
// then Bolt walks west past a tracked light, to the totem in its ring of
// six point lights (more than one instance may take), east towards the
// obelisk under its two spot lights, and south towards the sun. The
// pictures at the stops were looked at before their hashes were stored;
// the check pad's lit colour is worked out by hand from the gallery's
// design, apart from the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/level/gallery_light.h"

// A namespace of its own: the program is built as one unity source.
namespace gallerylighttest
{

const char* const LOG = "gallery-light.qvil";

// The frame the gallery's play state first showed Bolt, when the log was made.
constexpr int LEVEL_FRAME = 967;

struct Picture
{
    int frame;
    std::uint64_t hash; // FNV-1a of the RGB rows
    const char* shows;
};

const Picture PICTURES[] = {
    {974, 0x0a1cd262c986daacull,
     "the gallery from the start: Bolt in front of the check pad, lit in one flat orange by its lamp; at "
     "the left the totem, its visible faces magenta, over a ring of coloured pools on the dark floor; at "
     "the right the white plinth, the obelisk with the spots' white pools at its foot, a pink pool of the "
     "tracked light beside Bolt and a faint blue one at the left; the sun's two tiles bright at the lower "
     "right; the brick walls tinted pink by the nearer lights"},
    {1414, 0x0e7ce29cb713198eull,
     "Bolt at the totem: its faces magenta and violet, the floor round it in green, yellow, red, blue and "
     "magenta pools where the ring's lights reach it; the west and north walls lit pale violet and pink, "
     "the check pad's corner at the lower right"},
    {1564, 0x5cd2da76281efdedull,
     "Bolt at the north wall, east of the totem: the spots' cool white pool spreading over the floor at "
     "the right, the rest of the floor dark grey, the wall pink"},
    {1814, 0x77794e2ce6362a4dull,
     "Bolt back near the start, seen from the south-west: the check pad in orange at the left, the white "
     "plinth, the obelisk behind it in the spots' white pool against the east wall's bluish corner, the "
     "pink tracked light's pool under Bolt, and the sun's tiles bright in the foreground"},
};
// The state hash at exit, Bolt still in the sun's corner.
constexpr std::uint64_t STATE_AT_EXIT = 0xb7e7dec76cd30360ull;

// Where the check pad's top is seen in the start's picture, clear of Bolt.
struct Spot
{
    unsigned x, y;
};
const Spot PAD_SPOTS[] = {{300, 172}, {345, 180}, {285, 188}};

// One traced run with a picture at each stop, for all the cases.
struct Session
{
    kTestTempFolder folder{"quorvel_gallery_light"};
    Trace trace;
    std::vector<std::vector<std::uint8_t>> pictures;
};

const Session& session()
{
    static Session s;
    static const bool ran = [](Session& made)
    {
        std::vector<std::string> extra;
        for (const Picture& p : PICTURES)
            extra.insert(extra.end(),
                         {"--screenshot-at",
                          std::to_string(p.frame) + ":" + made.folder / (std::to_string(p.frame) + ".png")});
        made.trace = trace(LOG, made.folder, "light", extra);
        for (const Picture& p : PICTURES)
        {
            unsigned width = 0, height = 0;
            std::vector<std::uint8_t> rgb =
                readRgb(made.folder / (std::to_string(p.frame) + ".png"), width, height);
            if (width != 640 || height != 480)
                rgb.clear();
            made.pictures.push_back(rgb);
        }
        return true;
    }(s);
    (void)ran;
    return s;
}

TEST(GalleryLightSession, ReplaysToItsEnd)
{
    const Session& s = session();
    EXPECT_EQ(s.trace.status, 0) << s.trace.errors;
    EXPECT_EQ(hashText(s.trace.state), hashText(STATE_AT_EXIT)) << "the state at exit, in the gallery";
}

// The story's menus and the level select lead into the gallery, two Ups
// from the proposed training act, round past the animation gallery; Bolt
// appears at its hero start, at his hover height half a unit above the
// floor's top, with his health whole (100 x 0.5 on easy).
TEST(GalleryLightSession, TheMenusLeadIntoTheGallery)
{
    const Trace& t = session().trace;
    const std::vector<std::string> expected = {"aTitleState",       "aMainMenuState",  "aDifficultyState",
                                               "aLevelSelectState", "aLevelLoadState", "aStoryPlayState"};
    const std::vector<std::string> tops = t.tops();
    std::size_t next = 0;
    for (const std::string& top : tops)
        if (next < expected.size() && top == expected[next])
            ++next;
    EXPECT_EQ(next, expected.size()) << "the states on top: " << ::testing::PrintToString(tops);
    ASSERT_FALSE(tops.empty());
    EXPECT_EQ(tops.back(), "aStoryPlayState") << "the session ends in the gallery";
    std::vector<std::string> focus;
    for (const Event& e : t.all("focus"))
        focus.push_back(e.values.at(0));
    EXPECT_EQ(focus, (std::vector<std::string>{"TRAINING", "G3ANIM", "G2LIGHT"}));
    const std::vector<Event> act = t.all("act");
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0].values.at(0), "G2LIGHT");
    const std::vector<Event> level = t.all("level");
    ASSERT_EQ(level.size(), 1u);
    EXPECT_EQ(level[0].frame, LEVEL_FRAME);
    ASSERT_GE(level[0].values.size(), 6u);
    EXPECT_NEAR(level[0].number(0), 0.0f, 1e-3f);
    EXPECT_NEAR(level[0].number(1), 0.0f, 1e-3f);
    EXPECT_NEAR(level[0].number(2), 0.5f, 1e-3f);
    EXPECT_EQ(level[0].values[4], "50");
    EXPECT_EQ(level[0].values[5], "50");
    EXPECT_TRUE(t.all("bolt-dead").empty());
}

TEST(GalleryLightSession, GoldenPictures)
{
    const Session& s = session();
    for (std::size_t i = 0; i < std::size(PICTURES); ++i)
    {
        const Picture& p = PICTURES[i];
        ASSERT_FALSE(s.pictures[i].empty()) << "no picture at frame " << p.frame;
        EXPECT_EQ(hashText(fnv1a(s.pictures[i])), hashText(p.hash))
            << "frame " << p.frame << ", seen to show " << p.shows
            << ": look at the picture (demoplan trace data/replays/" << LOG
            << " --screenshot-at N:FILE) before storing a new value";
    }
}

// The check pad's top is lit by the fill and its lamp alone, and only at
// its four corners (one quad): the lamp stands PAD_LAMP_HEIGHT straight
// above the pad's centre, so every corner is d = sqrt(2 s^2 + h^2) from it
// and sees it at cos = h / d to the pad's normal. The pad's material takes
// all of the ambient light and its texture is white, so each channel of
// every pixel of the top is
//   255 x min(1, fill + cos / (constant + quadratic x d^2) x lamp).
TEST(GalleryLightSession, TheCheckPadShowsItsLampWorkedOutByHand)
{
    using namespace gallerylight;
    const float d2 = 2.0f * PAD_HALF_SIDE * PAD_HALF_SIDE + PAD_LAMP_HEIGHT * PAD_LAMP_HEIGHT; // 17
    const float reach = PAD_LAMP_HEIGHT / std::sqrt(d2) / (PAD_CONSTANT + PAD_QUADRATIC * d2); // 0.3933
    float expected[3];
    for (int k = 0; k < 3; ++k)
        expected[k] = 255.0f * std::min(1.0f, PAD_FILL + reach * PAD_LAMP[k]); // 151.3 111.2 71.1
    const Session& s = session();
    ASSERT_FALSE(s.pictures[0].empty());
    const std::vector<std::uint8_t>& rgb = s.pictures[0];
    for (const Spot& at : PAD_SPOTS)
        for (unsigned y = at.y - 2; y <= at.y + 2; ++y)
            for (unsigned x = at.x - 2; x <= at.x + 2; ++x)
                for (int k = 0; k < 3; ++k)
                    // The colours reach the hardware as bytes: within 1.5.
                    EXPECT_NEAR(rgb[(y * 640 + x) * 3 + k], expected[k], 1.5f)
                        << "pixel (" << x << ", " << y << ") channel " << k;
}

} // namespace gallerylighttest
