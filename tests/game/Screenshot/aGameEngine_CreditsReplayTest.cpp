// The credits session, made by `demoplan credits`
// (tools/demoplan/creditsroute.h) and followed here through the events
// `demoplan trace` prints:
//
// data/replays/credits.qvil: the title left alone until it plays the attract
// movie (ATTRACT.THP beside MAIN.PAK, the menu file's "AttractFMV") through;
// then, in a new campaign, the main menu's "Extras", the
// cheat screen, where the developers' code (DEVELOPER_LEVEL_UNLOCK in
// GAMEDATA/MENUS/CHEATS.XML: DOWN LEFT UP RIGHT - -) opens every act of
// the campaign; B back to the extras screen, Up round past its last entry,
// "Back", to "Credits", whose A plays the credits movie (CREDITS.THP beside MAIN.PAK,
// the menu file's "CreditFMV"), skipped with A after a second; B back to
// the main menu, "Story", the difficulty screen, Down to "Hard", A, the
// level select; A on the act it proposes, C1A1, whose character join opens
// (Right, Left, Down, Right, Up on player 1's Remote, then B); B back to the
// main menu; "Story" again, Up to "Normal", A, the level select, B; Up round
// to the main menu's "Quit", A.
//
// The pictures at the screens are golden rows of aGameEngine_ReplayTest.cpp,
// checked in this file's one run of the log with its state at exit, which
// ties these events to the run they show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"

// Named: the unity build compiles the replay tests together.
namespace creditsReplay
{

// Every act of GAMEDATA/MENUS/LEVELS.XML, in its order.
const std::string EVERY_ACT =
    "TRAINING,C1A1,C1A2,C2A1,X1A1,G1TEX,G2LIGHT,G3ANIM,G4TOWN,G5ARMS,G6PROPS,G7FOES,"
    "G8BOSS,G9PATHS,G10RIDE,G11DUEL,G12CAMS,G13STORY,G14TUTOR,G15RUKO,G16PLIMM,G17HULVK,DM1";
// Both movies: thppack --frames 60 --rate 30, two seconds at the game's 60
// frames a second. The title plays the attract movie after 900 frames
// (UI/TITLE.xml's count of "onUpdate") left alone.
constexpr int MOVIE_FRAMES = 60, MOVIE_RETRACES = 120, ATTRACT_FRAMES = 900;

struct CreditsRun
{
    kTestTempFolder folder{"quorvel_credits"};
    Trace credits;
};

const CreditsRun& run()
{
    static CreditsRun r;
    static const bool traced = [](CreditsRun& made)
    {
        made.credits =
            trace("credits.qvil", made.folder, "credits", goldenPictureArgs("credits.qvil", made.folder));
        return true;
    }(r);
    (void)traced;
    return r;
}

// The frame of the first event named `what` with the first value given, or -1.
int frameOf(const Trace& t, const std::string& what, const std::string& value)
{
    for (const Event& e : t.all(what))
        if (!e.values.empty() && e.values[0] == value)
            return e.frame;
    return -1;
}

TEST(CreditsSession, TheScreensFollowInOrderWithoutAReminderOrTheTutorialQuestion)
{
    const Trace& t = run().credits;
    ASSERT_EQ(t.status, 0) << t.errors;
    expectGoldenRows("credits.qvil", run().folder, t);
    // The developers' cheat is never active, so leaving the cheat screen
    // shows no reminder; with the tutorial complete, "Story" opens the
    // difficulty screen at once, with no question.
    const std::vector<std::string> tops = t.tops();
    const auto load = std::find(tops.begin(), tops.end(), "aLoadState");
    ASSERT_NE(load, tops.end());
    const std::vector<std::string> expected = {
        "aMainMenuState",    "aCheatState",         "aMainMenuState",    "aFMVState",      "aMainMenuState",
        "aDifficultyState",  "aLevelSelectState",   "aStoryCharJoinState", "aLevelSelectState",
        "aMainMenuState",    "aDifficultyState",    "aLevelSelectState", "aMainMenuState"};
    EXPECT_EQ(std::vector<std::string>(load + 1, tops.end()), expected) << "after the load screen";
    const std::vector<std::string> title = {"aTitleState", "aFMVState", "aTitleState"};
    ASSERT_GE(load - tops.begin(), 3);
    EXPECT_EQ(std::vector<std::string>(load - 3, load), title) << "before the load screen";
    const std::vector<std::string> screens = t.firstValues("screen");
    const std::vector<std::string> expectedScreens = {
        "UI/TITLE.BNI",  "UI/TITLE.BNI",      "UI/LOAD.BNI",          "UI/MENU.BNI",   "UI/EXTRAS.BNI",
        "UI/CHEATS.BNI", "UI/EXTRAS.BNI",     "UI/EXTRAS.BNI",        "UI/MENU.BNI",   "UI/DIFFICULTY.BNI",
        "UI/HUB.BNI",    "UI/STORYCHARJOIN.BNI", "UI/HUB.BNI",        "UI/MENU.BNI",   "UI/DIFFICULTY.BNI",
        "UI/HUB.BNI",    "UI/MENU.BNI"};
    EXPECT_EQ(screens, expectedScreens);
    // Up from "Cheats" goes round to the last entry, "Back", and on to
    // "Credits" above it.
    const std::vector<Event> movies = t.all("movie");
    ASSERT_EQ(movies.size(), 4u);
    const int movie = movies[2].frame;
    int selected = -1;
    for (const Event& e : t.all("menu"))
        if (e.frame < movie && e.values.size() == 2 && e.values[0] == "aMainMenuState")
            selected = std::stoi(e.values[1]);
    EXPECT_EQ(selected, 3) << "the extras screen's highlight when the movie started";
}

TEST(CreditsSession, TheDevelopersCodeCompletesEveryActWithoutActivatingACheat)
{
    const Trace& t = run().credits;
    ASSERT_EQ(t.status, 0) << t.errors;
    const std::vector<Event> complete = t.all("complete");
    ASSERT_EQ(complete.size(), 2u);
    EXPECT_EQ(complete[0].values.at(0), "-") << "a new campaign";
    EXPECT_EQ(complete[1].values.at(0), EVERY_ACT);
    const int cheats = frameOf(t, "top", "aCheatState");
    EXPECT_GT(complete[1].frame, cheats);
    EXPECT_LT(complete[1].frame, t.all("movie").at(2).frame) << "on the cheat screen";
    EXPECT_EQ(t.firstValues("cheats"), std::vector<std::string>{"-"}) << "no cheat was ever active";
    // The campaign's saved state changed with it.
    const std::vector<Event> campaign = t.all("campaign");
    ASSERT_FALSE(campaign.empty());
    EXPECT_EQ(campaign.back().frame, complete[1].frame);
}

// The movie opened and closed by the trace's movie events `first` and
// `first` + 1: a movie of MOVIE_FRAMES, after which the screen named comes
// back on top within two frames, its presentation loaded again. The frames
// it opened and closed at.
void expectMovieThenScreen(const Trace& t, std::size_t first, const std::string& screen, int& opened,
                           int& closed)
{
    const std::vector<Event> movie = t.all("movie");
    ASSERT_EQ(movie.size(), 4u) << "the attract and the credits movies, each opened and closed";
    EXPECT_EQ(movie[first].values.at(0), "open");
    EXPECT_EQ(movie[first].number(1), MOVIE_FRAMES);
    EXPECT_EQ(movie[first + 1].values.at(0), "closed");
    opened = movie[first].frame;
    closed = movie[first + 1].frame;
    std::string next;
    int at = -1;
    for (const Event& e : t.all("screen"))
        if (e.frame >= closed && next.empty())
        {
            next = e.values.at(0);
            at = e.frame;
        }
    EXPECT_EQ(next, screen);
    EXPECT_LE(at - closed, 2);
}

TEST(CreditsSession, TheTitleLeftAlonePlaysTheAttractMovieThroughAndComesBack)
{
    const Trace& t = run().credits;
    ASSERT_EQ(t.status, 0) << t.errors;
    int opened = -1, closed = -1;
    expectMovieThenScreen(t, 0, "UI/TITLE.BNI", opened, closed);
    EXPECT_NEAR(opened - frameOf(t, "top", "aTitleState"), ATTRACT_FRAMES, 2)
        << "the title's count of updates";
    EXPECT_NEAR(closed - opened, MOVIE_RETRACES, 2) << "played to its end";

    // The golden picture taken while it plays shows the card of thppack's
    // design (tools/thp/thpWriter.h) for one frame m of the movie's 60: the
    // 320 x 240 movie in the middle of the 640 x 480 frame, the background
    // (32 + 3m, 64, 192 - 2m), the 24-pixel green (64, 220, 96) square's
    // left 8 + 6m pixels in and its top 48 above the bottom. The movie's
    // clock runs on retraces from its start, so m is no later than the
    // retraces since it opened allow (30 frames in 59.94 retraces).
    unsigned width = 0, height = 0;
    const std::vector<std::uint8_t> rgb =
        readRgb(shotPath(run().folder.path(), "golden-", ATTRACT_MOVIE_SHOT), width, height);
    ASSERT_EQ(rgb.size(), 640u * 480u * 3u);
    auto pixel = [&](int x, int y)
    {
        const std::size_t i = (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3;
        return std::vector<int>{rgb[i], rgb[i + 1], rgb[i + 2]};
    };
    auto near = [](const std::vector<int>& got, const std::vector<int>& want)
    {
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(got[c] - want[c]) > 2)
                return false;
        return true;
    };
    std::vector<int> shown;
    for (int m = 0; m < MOVIE_FRAMES; ++m)
        if (near(pixel(160 + 4, 120 + 4), {32 + 3 * m, 64, 192 - 2 * m}) &&
            near(pixel(160 + 8 + 6 * m + 12, 120 + 240 - 48 + 12), {64, 220, 96}))
            shown.push_back(m);
    ASSERT_EQ(shown.size(), 1u) << "background " << pixel(164, 124)[0] << "," << pixel(164, 124)[1] << ","
                                << pixel(164, 124)[2];
    EXPECT_LE(shown[0], (static_cast<int>(ATTRACT_MOVIE_SHOT) - opened) * 3000 / 5994 + 1);
    EXPECT_GT(shown[0], 0);
}

TEST(CreditsSession, TheCreditsMovieIsOpenedAndSkippedBackToTheExtrasScreen)
{
    const Trace& t = run().credits;
    ASSERT_EQ(t.status, 0) << t.errors;
    int opened = -1, closed = -1;
    expectMovieThenScreen(t, 2, "UI/EXTRAS.BNI", opened, closed);
    EXPECT_GT(opened, frameOf(t, "top", "aCheatState")) << "from the extras screen";
    EXPECT_LT(closed - opened, MOVIE_RETRACES) << "A cut the movie short";
}

TEST(CreditsSession, HardOpensTheLevelSelectListingEveryActAndProposingTheFirstStoryAct)
{
    const Trace& t = run().credits;
    ASSERT_EQ(t.status, 0) << t.errors;
    // The level select opens three times (the second time back from the
    // character join), each time listing every act.
    const std::vector<Event> open = t.all("open");
    ASSERT_EQ(open.size(), 3u);
    for (const Event& e : open)
        EXPECT_EQ(e.values.at(0), EVERY_ACT) << "at frame " << e.frame;
    // With every story tier complete, the proposed act is the default one
    // (the campaign's first act, C1A1), not a random one; back from the
    // join screen it is the act selected there, C1A1, which was not played.
    EXPECT_EQ(t.firstValues("focus"), (std::vector<std::string>{"C1A1", "C1A1", "C1A1"}));
    // Hard, the difficulty screen's third entry, is difficulty 2 in the
    // menu options (mode 0, story, for one player), set as the level
    // select opens; the second time Normal, difficulty 1. Before them,
    // the options a new game starts with: Normal.
    const std::vector<Event> options = t.all("options");
    std::vector<std::string> seen;
    for (const Event& e : options)
        seen.push_back(e.values.at(0) + " " + e.values.at(1) + " " + e.values.at(2));
    EXPECT_EQ(seen, (std::vector<std::string>{"0 1 1", "0 2 1", "0 1 1"}));
    ASSERT_EQ(options.size(), 3u);
    std::vector<int> selects;
    for (const Event& e : t.all("top"))
        if (e.values.at(0) == "aLevelSelectState")
            selects.push_back(e.frame);
    ASSERT_EQ(selects.size(), 3u);
    EXPECT_EQ(options[1].frame, selects[0]);
    EXPECT_EQ(options[2].frame, selects[2]);
}

// C1A1 is a story act, complete after the developers' code: its character
// join lets player 1 choose first ("p1active") and Up or Down pass the
// choice between the players. The characters of the campaign's complete
// story acts are chapter 1's own two, Bolt and Sprocket, and no skin was
// bought, so there is nothing to choose between ("p1canChange" false):
// Right and Left leave each player's marker on his default, the chapter's
// first and second player.
TEST(CreditsSession, ACompleteStoryActPassesTheChoiceButTwoHeroesLeaveNothingToChange)
{
    const Trace& t = run().credits;
    ASSERT_EQ(t.status, 0) << t.errors;
    const std::vector<Event> picks = t.all("pick");
    std::vector<std::string> seen;
    for (const Event& e : picks)
    {
        std::string line;
        for (const std::string& v : e.values)
            line += (line.empty() ? "" : " ") + v;
        seen.push_back(line);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1 0 Bolt Sprocket", "2 0 Bolt Sprocket", "1 0 Bolt Sprocket"}));
    ASSERT_EQ(picks.size(), 3u);
    const int join = frameOf(t, "top", "aStoryCharJoinState");
    EXPECT_LE(picks[0].frame - join, 1) << "as the presentation loads";
    // Nobody joined as player 2, and leaving with B returns to the level
    // select without starting the act.
    const std::vector<Event> joined = t.all("joined");
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].values, (std::vector<std::string>{"1", "0"}));
    EXPECT_TRUE(t.all("act").empty());
}

// Quit on the main menu powers the console off at once: the run ends with
// the way out "power" while the main menu is on top.
TEST(CreditsSession, QuitOnTheMainMenuPowersOff)
{
    const Trace& t = run().credits;
    ASSERT_EQ(t.status, 0) << t.errors;
    const std::vector<Event> exits = t.all("exit");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].values.at(0), "power");
    const std::vector<std::string> tops = t.tops();
    ASSERT_FALSE(tops.empty());
    EXPECT_EQ(tops.back(), "aMainMenuState");
    EXPECT_GT(exits[0].frame, t.all("top").back().frame);
}

// The difficulty screen, the extras screen and the cheat screen run their
// scripts through, as the front end's sessions do theirs.
TEST(CreditsSession, TheMenusScriptsRunWithoutAnError)
{
    EXPECT_EQ(run().credits.scriptErrors(), std::vector<std::string>{});
}

} // namespace creditsReplay
