// The developer disc's tools in one recorded session (data/replays/
// devtools.qvil, written by `demoplan press`), followed by their traced
// events, the profiler's results file and golden pictures:
//
//   the boot menu: DOWN seven times onto its last sequence, "Actor
//   Previewer", A at 140; the previewer's actor list, DOWN every ten frames
//   from 170 to 270 onto the twelfth actor, A at 290 shows it; DOWN at 340 and A at 360
//   play its second clip; B at 440 goes back to the list; HOME at 480, RIGHT
//   at 520 and A at 550 choose the HOME menu's "Reset": the boot menu again;
//   DOWN six times onto "Level Hub", A at 690; the hub's cursor moves DOWN
//   at 760 and 780, UP at 800, 820 and 840, LEFT at 860, RIGHT at 880 and
//   900, LEFT at 920; Minus held with A at 960 profiles the chosen act; when
//   the profile is done, 1 and 2 together at 1160 (the developer-menu
//   button) end the act and the hub comes back.
//
// It was written with:
//   demoplan press devtools.qvil 1300 60:DOWN 70:DOWN 80:DOWN 90:DOWN 100:DOWN 110:DOWN 120:DOWN 140:A
//       170:DOWN 180:DOWN 190:DOWN 200:DOWN 210:DOWN 220:DOWN 230:DOWN 240:DOWN 250:DOWN 260:DOWN
//       270:DOWN 290:A 340:DOWN 360:A 440:B 480:HOME 520:RIGHT 550:A 620:DOWN 630:DOWN
//       640:DOWN 650:DOWN 660:DOWN 670:DOWN 690:A 760:DOWN 780:DOWN 800:UP 820:UP 840:UP 860:LEFT
//       880:RIGHT 900:RIGHT 920:LEFT 960:MINUS+A 1160:1+2
//
// The pictures are written by the traced run itself (one run of the log);
// their values were stored after they were looked at. None is taken while
// the profiler measures: its status line shows the memory free, which
// moves with what the disc reader's thread holds at that moment; what it
// saw is checked in its results file instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/game/PlayStates/aPlayStates_ProfileTestBytes.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tools/level/devprofile.h"

// A namespace of its own: the session tests are compiled together.
namespace devtoolstest
{
using profiletest::be16;
using profiletest::be32;

struct Golden
{
    int frame;
    std::uint64_t hash;
    const char* shows;
};

const Golden PICTURES[] = {
    {420, 0xb18944d42ce5f74aull,
     "the previewer: DANCER in red above sway and bow in white and wave in blue; on the grey floor square "
     "under a black sky the orange dancer with its green hat and striped card, waving, a little above "
     "the floor"},
    {790, 0x43ba07278f93e802ull,
     "the hub: Demo (yellow) with TRAINING, Gallery (green) with G1TEX, G2LIGHT (blue) and G3ANIM, "
     "Developer (yellow) with PROFILE, the acts white but the chosen one; near the bottom three orange "
     "help lines, each centred inside the screen: the stick's, then the second text over two lines broken "
     "after its first sentence"},
    {1140, 0xfcbb6326327f5aa3ull,
     "the profile done: black, Profile completed in 1.85 sec. Please press Start+B to return to... at the "
     "top left"},
    {1290, 0x378ab077bc769415ull,
     "the hub back after the profile: as before, with Demo green and TRAINING blue, the others white and "
     "yellow, the three help lines back"},
};
// The state hash at the log's end, the hub on top.
constexpr std::uint64_t EXIT_STATE = 0x57a38e89690529c1ull;

struct Session
{
    kTestTempFolder folder{"quorvel_devtools"};
    Trace t;
    std::vector<unsigned char> results;
};

// One traced run for every case. The profiler writes its results beside
// the game, in the folder it runs in: the test's own.
const Session& run()
{
    static Session* made = []
    {
        auto* s = new Session();
        std::vector<std::string> args;
        for (const Golden& g : PICTURES)
            args.insert(args.end(), {"--screenshot-at", std::to_string(g.frame) + ":" +
                                                            s->folder / (std::to_string(g.frame) + ".png")});
        const std::filesystem::path here = std::filesystem::current_path();
        std::filesystem::current_path(s->folder.path());
        s->t = trace("devtools.qvil", s->folder, "devtools", args, "QUORVEL_DEV_DISC");
        std::filesystem::current_path(here);
        std::ifstream in(s->folder / "PROFILE.TPF", std::ios::binary);
        s->results.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return s;
    }();
    return *made;
}

float beFloat(const std::vector<unsigned char>& b, std::size_t at)
{
    const std::uint32_t bits = be32(b, at);
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::vector<std::string> joined(const std::vector<Event>& events)
{
    std::vector<std::string> out;
    for (const Event& e : events)
    {
        std::string line;
        for (const std::string& v : e.values)
            line += (line.empty() ? "" : " ") + v;
        out.push_back(line);
    }
    return out;
}

// The level's design (tools/level/devprofile.h): the platform, the post
// and the camera zone, whose box (CAMZONE.DDF: half sizes 8, 8, 3) counts
// as a collision object of the radius of its corner.
struct Extent
{
    float min[3], max[3];
};

Extent designExtent()
{
    using namespace devprofile;
    const float zone = std::sqrt(8.0f * 8.0f + 8.0f * 8.0f + 3.0f * 3.0f);
    const float platform = std::sqrt(PLATFORM_HALF[0] * PLATFORM_HALF[0] + PLATFORM_HALF[1] * PLATFORM_HALF[1] +
                                     PLATFORM_HALF[2] * PLATFORM_HALF[2]);
    const float post =
        std::sqrt(POST_HALF[0] * POST_HALF[0] + POST_HALF[1] * POST_HALF[1] + POST_HALF[2] * POST_HALF[2]);
    Extent e{};
    for (int a = 0; a < 3; ++a)
    {
        e.min[a] = std::min({PLATFORM_CENTRE[a] - platform, POST_CENTRE[a] - post, CAMERA_ZONE[a] - zone});
        e.max[a] = std::max({PLATFORM_CENTRE[a] + platform, POST_CENTRE[a] + post, CAMERA_ZONE[a] + zone});
    }
    return e;
}

// The cells (column, row) whose grid point lies on the platform's top, in
// the profiler's serpentine order: even rows upward, odd rows downward.
std::vector<std::pair<int, int>> designCells(const Extent& e)
{
    using namespace devprofile;
    const auto at = [&e](int axis, int i) { return e.min[axis] + (i / 63.0f) * (e.max[axis] - e.min[axis]); };
    const auto onPlatform = [&](int axis, int i)
    { return std::fabs(at(axis, i) - PLATFORM_CENTRE[axis]) <= PLATFORM_HALF[axis]; };
    std::vector<std::pair<int, int>> cells;
    for (int row = 0; row < 64; ++row)
        for (int k = 0; k < 64; ++k)
        {
            const int column = row % 2 == 0 ? k : 63 - k;
            if (onPlatform(0, column) && onPlatform(1, row))
                cells.emplace_back(column, row);
        }
    return cells;
}

TEST(DevToolsSession, TheBootMenuOpensThePreviewerThenAfterAResetTheHubWhichProfilesAnAct)
{
    const Trace& t = run().t;
    ASSERT_EQ(t.status, 0) << t.errors;
    const std::vector<std::string> tops = {"aBootState",      "aPreviewerState", "aBootState",
                                           "aHubState",       "aFadeState",      "aLevelLoadState",
                                           "aFadeState",      "aProfilePlayState", "aFadeState",
                                           "aHubState"};
    EXPECT_EQ(t.tops(), tops) << "the HOME menu's Reset takes the previewer away; the profiled act's level "
                                 "state loads, profiles, fades out and gives the hub back";
    EXPECT_EQ(t.firstValues("exit").front(), "restart");
    EXPECT_EQ(t.state, EXIT_STATE);
}

// Every data-definition record naming an actor, in the list's order (the
// heroes' folder first, then the objects' by name); six DOWNs choose the
// dancer, whose template (ACTORS/DANCER.XML) has the clips sway, wave and
// bow and the radius 2: it is shown at 10 / 2 = 5 times its size, hovering
// LVLAVATAR.DDF's 0.5 times that above the floor.
TEST(DevToolsSession, ThePreviewerShowsTheChosenActorWithItsClipsAtItsScaleAndHover)
{
    const Trace& t = run().t;
    const char* const ACTORS[] = {
        "BOLT",        "DEATHMATCHBOLT", "DEATHMATCHGRIX",     "DEATHMATCHKESTRUM", "DEATHMATCHPLIMM",
        "DEATHMATCHRUKO", "DEATHMATCHSPROCKET", "DEATHMATCHVORLAN", "SCOOTER", "SPEEDER",    "BULL",
        "DANCER",      "FOES_BIG",       "FOES_BOMB",          "FOES_CHASER",  "FOES_COP",   "FOES_ERRATIC",
        "FOES_FLYER",  "FOES_GUNNER",    "FOES_HYBRID",        "FOES_RANGED",  "FOES_STOOGE", "FOES_TUTOR", "GALAXIGAN",
        "GLAXIGANDRONE", "GRUNT",        "LANKY",              "LOGNESS",      "PROPS_GUARD", "ROBOT"};
    // The menu shows 20 lines at a time, the dancer within the first 20.
    std::string actors;
    for (std::size_t i = 0; i < std::size(ACTORS) && i < 20; ++i)
        actors += (actors.empty() ? "" : ",") + std::string(ACTORS[i]);
    // The cursor passes each actor down to the dancer.
    std::vector<std::string> expected;
    for (const char* a : ACTORS)
    {
        expected.push_back("1 " + std::string(a) + " Actors " + actors);
        if (std::string(a) == "DANCER")
            break;
    }
    ASSERT_EQ(expected.size(), 12u) << "the dancer is eleven DOWNs from the top";
    for (const std::string& line : {std::string("2 - Actors -"), std::string("3 sway DANCER sway,wave,bow"),
                                    std::string("3 wave DANCER sway,wave,bow"), "1 DANCER Actors " + actors})
        expected.push_back(line);
    EXPECT_EQ(joined(t.all("previewer")), expected);
    const std::vector<Event> actor = t.all("previewer-actor");
    ASSERT_EQ(actor.size(), 1u);
    EXPECT_EQ(actor[0].values, (std::vector<std::string>{"0.00", "0.00", "2.50", "5.00"}));
    // B came 80 frames after the A that played the second clip.
    const std::vector<Event> shown = t.all("previewer");
    ASSERT_EQ(shown.size(), expected.size());
    EXPECT_EQ(shown[shown.size() - 1].frame - shown[shown.size() - 2].frame, 440 - 340);
}

// The cursor follows the hub's menu rules over its three chapters (Demo:
// TRAINING; Gallery: G1TEX, G2LIGHT, G3ANIM; Developer: PROFILE): down to
// the next act and on into the next chapter, up back into the previous
// chapter's last act and round from the first to the last, left to the
// previous chapter's last act, right to the next chapter's first and round;
// after the profiled act the hub's focus moves it on by one, round to the
// first.
TEST(DevToolsSession, TheHubsCursorMovesByTheMenuRulesAndStepsOnAfterTheAct)
{
    const Trace& t = run().t;
    const std::vector<std::string> expected = {
        "1 1 TRAINING", // the first focus
        "2 1 G1TEX",    // DOWN: past Demo's one act
        "2 2 G2LIGHT",  // DOWN
        "2 1 G1TEX",    // UP
        "1 1 TRAINING", // UP: the previous chapter's last act
        "3 1 PROFILE",  // UP: round to the last chapter
        "2 3 G3ANIM",   // LEFT: the previous chapter's last act
        "3 1 PROFILE",  // RIGHT: the next chapter's first act
        "1 1 TRAINING", // RIGHT: round to the first
        "3 1 PROFILE",  // LEFT: round to the last
        "1 1 TRAINING", // back from the act: the next one
    };
    EXPECT_EQ(joined(t.all("hub")), expected);
    const std::vector<Event> moves = t.all("hub");
    ASSERT_EQ(moves.size(), expected.size());
    for (std::size_t i = 2; i < 10; ++i)
        EXPECT_EQ(moves[i].frame - moves[i - 1].frame, 20) << "the presses came 20 frames apart: " << i;
}

// The hub's two help texts stay on the screen as the font draws them: each
// line centred, between the screen's edges, the texts' words all there and
// in order (a text too wide for one line goes on over the next), shown
// with the hub and again when it comes back.
TEST(DevToolsSession, TheHubsHelpLinesStayInsideTheScreen)
{
    const Trace& t = run().t;
    const std::vector<Event>& lines = t.all("hub-help");
    ASSERT_FALSE(lines.empty());
    std::string first;
    std::string text;
    for (const Event& line : lines)
    {
        SCOPED_TRACE(line.values.at(2));
        if (line.frame != lines[0].frame)
            break;
        EXPECT_GE(line.number(0), 0.0f) << "the left edge";
        EXPECT_LE(line.number(1), 1.0f) << "the right edge";
        EXPECT_NEAR(line.number(0), 1.0f - line.number(1), 0.002f) << "centred";
        std::string words = line.values.at(2);
        std::replace(words.begin(), words.end(), '_', ' ');
        text += (text.empty() ? "" : " ") + words;
    }
    EXPECT_EQ(text, "Use the left stick of the controller to navigate the menu. "
                    "A to play the selected level. Select/Back+A to profile the selected level.");
    const std::size_t shown = static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const Event& e) { return e.frame == lines[0].frame; }));
    EXPECT_EQ(lines.size(), 2 * shown) << "shown with the hub, and again when it came back after the act";
}

// The grid spans the extent of the level's collision objects; only the
// grid points on the platform find a floor, each giving one camera
// position 15 above its top; the six cells are measured in serpentine
// order and written once, 64 bytes of header and 76 a cell. Looking along
// +x each sees the post, a box (six faces of four vertices and two
// triangles) drawn as one object; along the other axes nothing is drawn.
TEST(DevToolsSession, TheProfilerMeasuresThePlatformsCellsAndWritesTheirFigures)
{
    const Session& s = run();
    const Trace& t = s.t;
    const Extent e = designExtent();
    const std::vector<Event> extent = t.all("profile-extent");
    ASSERT_EQ(extent.size(), 1u);
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_NEAR(extent[0].number(a), e.min[a], 0.01f) << a;
        EXPECT_NEAR(extent[0].number(3 + a), e.max[a], 0.01f) << a;
    }
    const std::vector<std::pair<int, int>> cells = designCells(e);
    ASSERT_EQ(cells.size(), 6u) << "two columns by three rows of the grid lie on the platform";
    const std::vector<Event> measured = t.all("profile-cell");
    ASSERT_EQ(measured.size(), cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(measured[i].number(0), cells[i].first);
        EXPECT_EQ(measured[i].number(1), cells[i].second);
        EXPECT_EQ(measured[i].number(2), 1.0f) << "one floor";
        EXPECT_NEAR(measured[i].number(3), e.min[0] + cells[i].first / 63.0f * (e.max[0] - e.min[0]), 0.01f);
        EXPECT_NEAR(measured[i].number(4), e.min[1] + cells[i].second / 63.0f * (e.max[1] - e.min[1]), 0.01f);
        EXPECT_EQ(measured[i].values.at(5), "15.00");
    }
    EXPECT_EQ(joined(t.all("profile")), (std::vector<std::string>{"0 0", "3 1", "5 6"}));

    const std::vector<unsigned char>& b = s.results;
    ASSERT_EQ(b.size(), 64u + 76u * cells.size());
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "QVPD");
    EXPECT_EQ(be32(b, 4), 1u);
    EXPECT_EQ(be32(b, 8), 64u);
    EXPECT_EQ(be32(b, 12), cells.size());
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_NEAR(beFloat(b, 16 + 4 * a), e.min[a], 0.001f) << a;
        EXPECT_NEAR(beFloat(b, 32 + 4 * a), e.max[a], 0.001f) << a;
    }
    EXPECT_EQ(be32(b, 56), 3u);
    EXPECT_EQ(be32(b, 60), 0u);
    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        SCOPED_TRACE(i);
        const std::size_t r = 64 + 76 * i;
        EXPECT_EQ(be16(b, r), cells[i].first);
        EXPECT_EQ(be16(b, r + 2), cells[i].second);
        for (int d = 0; d < 4; ++d)
        {
            const std::size_t v = r + 4 + 16 * std::size_t(d);
            EXPECT_EQ(be32(b, v), d == 0 ? 24u : 0u) << "vertices, direction " << d;
            EXPECT_EQ(be32(b, v + 4), d == 0 ? 12u : 0u) << "triangles, direction " << d;
            EXPECT_EQ(be16(b, v + 12), d == 0 ? 1u : 0u) << "objects, direction " << d;
            EXPECT_EQ(be16(b, v + 14), 0u);
        }
        // The level is loaded already: each cell primes in its first frame
        // of a sixtieth of a second, 16 ms when truncated.
        EXPECT_EQ(be32(b, r + 68), 16u);
        EXPECT_GT(be32(b, r + 72), 0u) << "memory in use";
    }
}

TEST(DevToolsSession, ThePicturesShowTheToolsAsTheyWereSeen)
{
    const Session& s = run();
    ASSERT_EQ(s.t.status, 0) << s.t.errors;
    for (const Golden& g : PICTURES)
    {
        char hex[19], stored[19];
        std::snprintf(hex, sizeof hex, "0x%016" PRIx64, pictureHash(s.folder / (std::to_string(g.frame) + ".png")));
        std::snprintf(stored, sizeof stored, "0x%016" PRIx64, g.hash);
        EXPECT_STREQ(hex, stored) << "devtools.qvil frame " << g.frame << ", seen to show " << g.shows
                                  << ": look at the picture before storing a new value";
    }
}

// What the README says the developer disc's Level Hub lists is what its
// hub file (data/dev/HUB.XML) lists: each act of the file is named in the
// README's words on the hub, between "its Level Hub" and the sentence on
// what A does there.
TEST(DevToolsReadme, TheReadmeNamesEveryActOfTheHub)
{
    const std::string data = kTestPath("QUORVEL_DATA");
    const std::string hub = readText(data + "/dev/HUB.XML");
    const std::string readme = readText(data + "/../README.md");
    const std::size_t from = readme.find("its Level Hub");
    ASSERT_NE(from, std::string::npos) << "the README's words on the hub";
    const std::size_t to = readme.find("A plays the chosen act", from);
    ASSERT_NE(to, std::string::npos);
    const std::string words = readme.substr(from, to - from);
    std::vector<std::string> acts;
    for (std::size_t at = hub.find("<Act name=\""); at != std::string::npos;
         at = hub.find("<Act name=\"", at + 1))
    {
        const std::size_t start = at + std::strlen("<Act name=\"");
        acts.push_back(hub.substr(start, hub.find('"', start) - start));
    }
    ASSERT_GE(acts.size(), 1u);
    for (const std::string& act : acts)
        EXPECT_NE(words.find(act), std::string::npos) << act << " is not in: " << words;
}

} // namespace devtoolstest
