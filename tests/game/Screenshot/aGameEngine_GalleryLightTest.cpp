// The light gallery (the act "G2LIGHT", tools/level/gallery_light.h) played
// in the game. Its act stands in the story's Gallery tier, which a new
// campaign's level select opens only once the tiers before it and the
// chapter's first act are complete, so the run here plays the gallery as
// the tutorial act of a copy of the built disc whose tutorial act names
// the gallery's world (its LEVELS.XML changed, the disc packed again by
// pakpack): the main menu's Play starts it. The route is demoplan's
// "gallery-light" (tools/demoplan/lightroute.cpp): Bolt walks west past a
// tracked light, to the totem in its ring of six point lights (more than
// one instance may take), east towards the obelisk under its two spot
// lights, and south towards the sun. The pictures at the stops were looked
// at before their hashes were stored; the check pad's lit colour is worked
// out by hand from the gallery's design, apart from the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/level/gallery_light.h"

// A namespace of its own: the program is built as one unity source.
namespace gallerylighttest
{

// The frame the gallery's play state first showed Bolt, when the log was made.
constexpr int LEVEL_FRAME = 753;

struct Picture
{
    int frame;
    std::uint64_t hash; // FNV-1a of the RGB rows
    const char* shows;
};

const Picture PICTURES[] = {
    {760, 0x0a1cd262c986daacull,
     "the gallery from the start: Bolt in front of the check pad, lit in one flat orange by its lamp; at "
     "the left the totem, its visible faces magenta, over a ring of coloured pools on the dark floor; at "
     "the right the white plinth, the obelisk with the spots' white pools at its foot, a pink pool of the "
     "tracked light beside Bolt and a faint blue one at the left; the sun's two tiles bright at the lower "
     "right; the brick walls tinted pink by the nearer lights"},
    {1200, 0xc952566f47d4b8a8ull,
     "Bolt at the totem: its faces magenta and violet, the floor round it in green, yellow, red, blue and "
     "magenta pools where the ring's lights reach it; the west and north walls lit pale violet and pink, "
     "the check pad's corner at the lower right"},
    {1350, 0x7b35109a892b4bf1ull,
     "Bolt at the north wall, east of the totem: the obelisk at the right edge with the spots' cool white "
     "pool spreading over the floor in front of it, the rest of the floor dark grey, the wall pink"},
    {1600, 0xba2a45702cdc898aull,
     "Bolt back near the start, seen from the south-west: the check pad in orange at the left, the white "
     "plinth, the obelisk behind it in the spots' white pool against the east wall's bluish corner, the "
     "pink tracked light's pool under Bolt, and the sun's tiles bright in the foreground"},
};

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
    std::string setUp; // what went wrong before the run, if anything
    int status = -1;
    std::string errors;
    std::vector<std::vector<std::uint8_t>> pictures;
    // The trace's lines: the states that came on top, and Bolt's appearance.
    std::vector<std::string> tops;
    std::vector<std::string> level;
    int levelFrame = -1;
};

// The disc copy: the stage the build packed MAIN.PAK from, with the
// tutorial act's world the gallery's, packed again; the music beside it.
std::string makeDisc(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    const fs::path stage = folder / "stage", disc = folder / "disc";
    std::error_code e;
    fs::copy(kTestPath("QUORVEL_DATA_STAGE"), stage, fs::copy_options::recursive, e);
    fs::create_directories(disc, e);
    if (e)
        return "the stage cannot be copied: " + e.message();
    const fs::path levels = stage / "GAMEDATA" / "MENUS" / "LEVELS.XML";
    std::string xml = readText(levels.string());
    const std::string demo = "<World file=\"LEVELS/DEMO.TBW\"/>";
    const std::size_t act = xml.find("ref=\"TRAINING\"");
    const std::size_t world = act == std::string::npos ? act : xml.find(demo, act);
    if (world == std::string::npos)
        return "LEVELS.XML names no world for the tutorial act";
    xml.replace(world, demo.size(), "<World file=\"LEVELS/G2LIGHT.TBW\"/>");
    std::FILE* f = std::fopen(levels.c_str(), "wb");
    const bool written = f && std::fwrite(xml.data(), 1, xml.size(), f) == xml.size();
    if (!f || std::fclose(f) != 0 || !written)
        return "LEVELS.XML cannot be written";
    const std::string errors = (folder / "pak.err").string();
    if (runProgram({kTestPath("QUORVEL_PAKPACK_PROGRAM"), stage.string(), (disc / "MAIN.PAK").string()}, "",
                   errors) != 0)
        return "pakpack: " + readText(errors);
    for (const fs::directory_entry& entry : fs::directory_iterator(kTestPath("QUORVEL_BUILT_DISC")))
        if (entry.path().extension() == ".OGG")
            fs::copy_file(entry.path(), disc / entry.path().filename(), e);
    return e ? "the music cannot be copied: " + e.message() : "";
}

const Session& session()
{
    static Session s;
    static const bool ran = [](Session& made)
    {
        made.setUp = makeDisc(made.folder.path());
        const std::string log = made.folder / "gallery-light.qvil";
        if (made.setUp.empty() && runProgram({kTestPath("QUORVEL_DEMOPLAN_PROGRAM"), "gallery-light", log},
                                             "", made.folder / "route.err") != 0)
            made.setUp = "demoplan gallery-light: " + readText(made.folder / "route.err");
        if (!made.setUp.empty())
            return false;
        std::vector<std::string> args = {kTestPath("QUORVEL_DEMOPLAN_PROGRAM"), "trace", log, "--data",
                                         made.folder / "disc"};
        for (const Picture& p : PICTURES)
            args.insert(args.end(),
                        {"--screenshot-at",
                         std::to_string(p.frame) + ":" + made.folder / (std::to_string(p.frame) + ".png")});
        made.status = runProgram(args, made.folder / "out.txt", made.folder / "errors.txt",
                                 {"QUORVEL_SAVE_DIR=" + std::string(made.folder / "nand")});
        made.errors = readText(made.folder / "errors.txt");
        for (const Picture& p : PICTURES)
        {
            unsigned width = 0, height = 0;
            std::vector<std::uint8_t> rgb =
                readRgb(made.folder / (std::to_string(p.frame) + ".png"), width, height);
            if (width != 640 || height != 480)
                rgb.clear();
            made.pictures.push_back(rgb);
        }
        std::istringstream lines(readText(made.folder / "out.txt"));
        for (std::string line; std::getline(lines, line);)
        {
            std::istringstream words(line);
            int frame = -1;
            std::string what, value;
            if (!(words >> frame >> what))
                continue;
            if (what == "top" && words >> value)
                made.tops.push_back(value);
            if (what == "level" && made.levelFrame < 0)
            {
                made.levelFrame = frame;
                for (std::string v; words >> v;)
                    made.level.push_back(v);
            }
        }
        return true;
    }(s);
    (void)ran;
    return s;
}

TEST(GalleryLightSession, ReplaysToItsEnd)
{
    const Session& s = session();
    ASSERT_EQ(s.setUp, "");
    EXPECT_EQ(s.status, 0) << s.errors;
}

// The menus lead into the gallery; Bolt appears at its hero start, at his
// hover height half a unit above the floor's top, with his health whole
// (100 x 0.5 on the tutorial's difficulty).
TEST(GalleryLightSession, TheMenusLeadIntoTheGallery)
{
    const Session& s = session();
    const std::vector<std::string> expected = {"aTitleState", "aMainMenuState", "aLevelLoadState",
                                               "aStoryPlayState"};
    std::size_t next = 0;
    for (const std::string& t : s.tops)
        if (next < expected.size() && t == expected[next])
            ++next;
    EXPECT_EQ(next, expected.size()) << "the states on top: " << ::testing::PrintToString(s.tops);
    EXPECT_EQ(s.levelFrame, LEVEL_FRAME);
    ASSERT_GE(s.level.size(), 6u);
    EXPECT_NEAR(std::stof(s.level[0]), 0.0f, 1e-3f);
    EXPECT_NEAR(std::stof(s.level[1]), 0.0f, 1e-3f);
    EXPECT_NEAR(std::stof(s.level[2]), 0.5f, 1e-3f);
    EXPECT_EQ(s.level[4], "50");
    EXPECT_EQ(s.level[5], "50");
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
            << ": look at the picture (demoplan trace with --screenshot-at N:FILE on the disc copy) before "
               "storing a new value";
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
