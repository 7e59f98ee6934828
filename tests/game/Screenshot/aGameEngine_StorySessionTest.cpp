// The story path in play, from the recorded sessions made by
// `demoplan story-ask` and `demoplan story` (tools/demoplan/storyroute.cpp)
// and traced event by event:
//
// data/replays/story-ask.qvil, on a new campaign in the first file: the
// main menu's "Story" (its second entry) while the training act has not
// been played asks whether to play it first; OK starts it (for one player,
// on easy), where every entry of the in-game menu is used once before the
// act is quit; "Story" again, Cancel this time, leads to the difficulty
// screen (showing easy, the difficulty the training act was started on),
// "Normal", and the level select, which on a new campaign offers the
// training act alone (the campaign's unlock walk stops at the first tier
// that is not complete, the training act's tier 0); B goes back.
//
// data/replays/story.qvil, after demo.qvil has played the training act
// through and saved the campaign in the first file: the load screen loads
// it; "Story" goes straight to the difficulty screen (the training act is
// complete: no question), which shows normal (the menu options' own
// difficulty in a game just started), "Easy"; the level select offers the
// training act and chapter 1's first act, proposing the latter (the next
// act of the story), with the training act's best results from the demo
// (2 coins in 0:31); chapter 1's first act, a story act, opens the character
// join, where a second Remote (port 1) joins, leaves and joins again, and
// player 1's + starts the act for two, Bolt and Sprocket (the chapter's
// players). The story act has the HUD: Bolt runs north over the coin into
// the grunt's reach and stands there until its blows have killed him;
// Sprocket, left standing at the start, lives on, so the act goes on
// without a restart, Bolt's view closed, waiting for the next checkpoint.
// Quit from the in-game menu, the act does not count as completed, so its results and
// save screens pass at once and the level select proposes the same act
// again; the training act (not a story act) starts from there at once, for
// one player, and is quit the same way; B goes back to the main menu.
//
// The pictures at the new screens were looked at when their values were
// stored; what each shows is written beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_PromptLayout.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"

namespace
{

struct StoryPicture
{
    int frame;
    std::uint64_t hash;
    const char* shows;
};

const StoryPicture ASK_PICTURES[] = {
    {600, 0x609cad15bc9c70daull,
     "the story question over the main menu: Training on the prompt's title bar, You have not "
     "played the training act yet. Play it now? Cancel goes on to the story. in three lines, the g of "
     "Training whole inside the title bar, OK on "
     "the lighter highlight and Cancel beside it; below the panel the menu's Options, Extras, Quit"},
    {835, 0x08988869528a1de9ull,
     "the in-game menu over the paused training act (the level and its HUD's bars at the top left "
     "washed light blue): Paused, the arrow at Resume (white), Options, Level information and Quit in "
     "dark blue"},
    {1640, 0xce4331ed8ec7fb57ull,
     "the in-game menu's quit question: Unsaved progress is lost. Quit the act?, the arrow at "
     "Quit (white) and Do not quit in dark blue, over the paused act"},
    {1980, 0x6789bd8054ed8d14ull,
     "the difficulty screen: DIFFICULTY in warm yellow above Easy (gold, in gold brackets a space either "
     "side), Normal and Hard (grey-blue)"},
    {2025, 0xa9656976b7f5f1f2ull,
     "the level select of a new campaign: CHOOSE AN ACT above Training (gold) and the first eight rows "
     "of the open gallery, Gallery: Hulvak, Plimm, Ruko, Tutorial, Story, Cameras, Duel and Ride "
     "(grey-blue), and Best: none yet at the bottom"},
};

// The in-game menu opened over the story act after Bolt's death (open from
// frame 2046 to the quit, in the game's frames).
constexpr int PAUSE_PICTURE = 2065;

const StoryPicture STORY_PICTURES[] = {
    {730, 0xeb1cdaed08c3b28eull,
     "the difficulty screen with Normal highlighted (gold, in gold brackets), Easy and Hard grey-blue"},
    {795, 0x602baf0f552ab476ull,
     "the level select: CHOOSE AN ACT above Training (grey-blue), Chapter 1, Act 1 (gold) and the "
     "galleries' first seven rows, Gallery: Hulvak down to Gallery: Duel (grey-blue), Best: none yet "
     "at the bottom"},
    {820, 0xe136f0fba76080caull,
     "the level select with Training highlighted (gold), Chapter 1, Act 1 and the galleries' first "
     "seven rows grey-blue, and Best: 2 coins, 0:31 at the bottom"},
    {910, 0x55b3c54b0799ce5aull,
     "the character join: WHO PLAYS above Player 1: Bolt and Player 2: Sprocket, both gold, and + to "
     "start, B to leave"},
    {935, 0xa93112a08342992full,
     "the character join after player 2 left: Player 1: Bolt in gold, Player 2: press A to join in "
     "grey-blue"},
    // The story act in two views, each from its hero's camera row looking due north: Bolt's (left)
    // and Sprocket's (right).
    {1300, 0x0c1656dde1c42a15ull,
     "the story act, both views alike, from the middle row's camera: Sprocket (Bolt's body in yellow, "
     "a blue hat) close before the camera at the start, Bolt further on running north past the coin between "
     "the crates, the platforms either side, the grunt and its flag at the brick wall beyond; top left of "
     "each view the red heart mark and the green health bar whole on its dark back, below it the yellow "
     "power mark and the power bar's dark back empty; the radar's dark square at the middle left"},
    {1500, 0xcd72e8d1fc2ea67aull,
     "left: Bolt at the grunt after three blows, close before his camera, the grunt and the checkpoint's "
     "flag beyond him at the brick wall, a platform and a crate at the left edge; the green health bar "
     "three fifths of its back, thinner than whole (the bar's clip scales it every way), the power "
     "bar's back empty, below them the coin counter's white 1000 and the coin's yellow square at the "
     "view's right (the view too narrow for them beside the bars); right: Sprocket (yellow) still at the "
     "start, Bolt small at the grunt, Sprocket's bar whole"},
    {1700, 0x23469c1ffeba483bull,
     "Bolt some twenty frames before his death (pictures count the display's frames, about 15 ahead "
     "of the traced ones), standing at the grunt, his HUD dimmed: the health bar a thin green stub a "
     "fifth of its back, the power bar's back empty, the counter 1000 and the coin's square below them; "
     "right: "
     "Sprocket at the start, Bolt small at the grunt, his HUD dimmed too, his bar whole"},
    {1900, 0x909004d5017f2ad5ull,
     "Bolt dead, the act going on: his (left) view closed black with Wait for the next checkpoint in "
     "white; the right view Sprocket's yellow back at the start, Bolt lying between the crates, the grunt "
     "and "
     "its flag beyond at the brick wall, Sprocket's health bar whole (dimmed) top left of his view"},
    {PAUSE_PICTURE, 0xd7e8d4fff0271754ull,
     "the in-game menu over the act after Bolt's death: the panel over both views, Bolt's closed (left) view "
     "steel blue under it, Sprocket's (right) washed light blue; Paused in white, the arrow at Resume "
     "(white), "
     "Options, Level information and Quit in dark blue, the rows smaller than over one view so that Level "
     "information ends before the right-hand view; Wait for the next checkpoint dimmed to a pale blue under "
     "the panel, behind Resume and Options"},
};

// Pictures of the iris closing over Bolt's view at his death, while its
// clip plays: its drawing shows from picture 1720 on.
const std::vector<std::uint64_t> IRIS_PICTURES = {1720, 1722, 1724};

// The story act's opening: its intro state, "Act Intro" (LEVELS.XML: a
// one-second fade that does not tick the act beneath it), then the act's
// own fade, which does. A picture shows what was drawn three frames
// before. Pictures early, midway and at the end of the intro, and one
// after the act's first frames, when the opening iris has begun to open.
constexpr int SHOWN_AFTER = 3, INTRO_FRAMES = 60;
const std::vector<std::uint64_t> INTRO_PICTURES = {1096, 1124, 1154};
constexpr std::uint64_t OPENED_PICTURE = 1160;

std::vector<std::string> shots(const StoryPicture* pictures, std::size_t count, kTestTempFolder& folder,
                               const char* tag)
{
    std::vector<std::uint64_t> frames;
    for (std::size_t i = 0; i < count; ++i)
        frames.push_back(pictures[i].frame);
    return shotArgs(frames, folder.path(), tag);
}

struct StoryRuns
{
    kTestTempFolder askFolder{"quorvel_story_ask"}, storyFolder{"quorvel_story"};
    Trace ask, demo, story;
};

// The three replays once for all the cases: the question on a new
// campaign; then the demo, whose save the story session loads.
StoryRuns& runs()
{
    static StoryRuns r;
    static const bool ran = [](StoryRuns& made)
    {
        std::vector<std::string> askArgs =
            shots(ASK_PICTURES, std::size(ASK_PICTURES), made.askFolder, "ask");
        const std::vector<std::string> golden = goldenPictureArgs("story-ask.qvil", made.askFolder);
        askArgs.insert(askArgs.end(), golden.begin(), golden.end());
        made.ask = trace("story-ask.qvil", made.askFolder, "ask", askArgs);
        made.demo = trace("demo.qvil", made.storyFolder, "demo");
        std::vector<std::string> storyArgs =
            shots(STORY_PICTURES, std::size(STORY_PICTURES), made.storyFolder, "story");
        const std::vector<std::string> iris = shotArgs(IRIS_PICTURES, made.storyFolder.path(), "story");
        storyArgs.insert(storyArgs.end(), iris.begin(), iris.end());
        std::vector<std::uint64_t> opening = INTRO_PICTURES;
        opening.push_back(OPENED_PICTURE);
        const std::vector<std::string> intro = shotArgs(opening, made.storyFolder.path(), "story");
        storyArgs.insert(storyArgs.end(), intro.begin(), intro.end());
        made.story = trace("story.qvil", made.storyFolder, "story", storyArgs);
        return true;
    }(r);
    (void)ran;
    return r;
}

// The screens that came on top, without the boot, splash, fade and load
// states between them.
std::vector<std::string> screens(const Trace& t)
{
    std::vector<std::string> out;
    for (const std::string& top : t.tops())
        if (top != "aBootState" && top != "aSplashState" && top != "aFadeState" && top != "aLevelLoadState")
            out.push_back(top);
    return out;
}

// The values of the events named `what`, each joined by spaces.
std::vector<std::string> values(const Trace& t, const std::string& what)
{
    std::vector<std::string> out;
    for (const Event& e : t.all(what))
    {
        std::string joined;
        for (const std::string& v : e.values)
            joined += (joined.empty() ? "" : " ") + v;
        out.push_back(joined);
    }
    return out;
}

// The values of the "menu" events of one screen.
std::vector<std::string> menu(const Trace& t, const std::string& screen)
{
    std::vector<std::string> out;
    for (const std::string& v : values(t, "menu"))
        if (v.rfind(screen + " ", 0) == 0)
            out.push_back(v.substr(screen.size() + 1));
    return out;
}

void checkPictures(const StoryPicture* pictures, std::size_t count, kTestTempFolder& folder, const char* tag)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb =
            readRgb(shotPath(folder.path(), tag, pictures[i].frame), width, height);
        ASSERT_EQ(rgb.size(), 640u * 480u * 3u) << tag << " frame " << pictures[i].frame;
        EXPECT_EQ(hashText(fnv1a(rgb)), hashText(pictures[i].hash))
            << tag << " frame " << pictures[i].frame << ", seen to show " << pictures[i].shows
            << ": look at the picture before storing a new value";
    }
}

using Strings = std::vector<std::string>;

// A 640 x 480 picture's pixels, as the bars' and fades' checks read them.
struct Picture
{
    std::vector<std::uint8_t> rgb;
    const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * 640 + x) * 3]; }
};

// The HUD's colours (tools/anim/objectmeshes), whatever the elements' fade
// does to their brightness: the health bar's green (0.2 0.85 0.25: green
// over four times red, where the grass's greens are twice their red), the
// power bar's blue and the bars' dark blue-grey back.
bool isGreen(const std::uint8_t* p)
{
    return p[1] > 60 && p[1] > 3 * p[0] && p[1] > 2 * p[2];
}
bool isBlue(const std::uint8_t* p)
{
    return p[2] > 60 && p[2] > 2 * p[0] && p[2] > p[1] + 40;
}
bool isBack(const std::uint8_t* p)
{
    return p[2] >= 10 && p[2] < 90 && p[2] > p[0] && p[2] > p[1];
}

// The fades' panels: black.
bool isBlack(const std::uint8_t* p)
{
    return p[0] < 8 && p[1] < 8 && p[2] < 8;
}

// The longest unbroken run [first, last] of pixels of a colour on a row
// of the region x < width, y < height.
std::pair<int, int> longestRun(const Picture& p, int y, int width, bool (*is)(const std::uint8_t*))
{
    std::pair<int, int> best{0, -1};
    int start = -1;
    for (int x = 0; x <= width; ++x)
    {
        const bool in = x < width && is(p.at(x, y));
        if (in && start < 0)
            start = x;
        if (!in && start >= 0)
        {
            if (x - 1 - start > best.second - best.first)
                best = {start, x - 1};
            start = -1;
        }
    }
    return best;
}

} // namespace

TEST(StorySession, TheStoryQuestionAnsweredBothWays)
{
    const Trace& t = runs().ask;
    ASSERT_EQ(t.status, 0) << t.errors;
    expectGoldenRows("story-ask.qvil", runs().askFolder, t);
    // After the act was quit its results and save screens pass in a frame
    // each: the act did not count as completed.
    EXPECT_EQ(screens(t), (Strings{"aTitleState", "aLoadState", "aMainMenuState", "aPromptStateText",
                                   "aMainMenuState", "aStoryPlayState", "aPostGameState", "aSaveState",
                                   "aMainMenuState", "aPromptStateText", "aMainMenuState", "aDifficultyState",
                                   "aLevelSelectState", "aMainMenuState"}));
    const std::vector<Event> tops = t.all("top");
    for (std::size_t i = 0; i + 1 < tops.size(); ++i)
    {
        if (tops[i].values.at(0) == "aPostGameState" || tops[i].values.at(0) == "aSaveState")
        {
            EXPECT_EQ(tops[i + 1].frame - tops[i].frame, 1) << tops[i].values.at(0) << " stayed";
        }
    }
    // "Story" is the main menu's second entry (selection 1), both times.
    const Strings mainMenu = menu(t, "aMainMenuState");
    EXPECT_EQ(mainMenu, (Strings{"0", "1", "1", "0", "1", "1", "0"}));
    // OK: the training act for one player, on easy, in story mode.
    EXPECT_EQ(values(t, "act"), (Strings{"TRAINING 1"}));
    // The options: story mode (0), normal (1) as a new game has them, one
    // player; easy for the training act; normal chosen on the difficulty
    // screen.
    EXPECT_EQ(values(t, "options"), (Strings{"0 1 1", "0 0 1", "0 1 1"}));
    // Cancel: the difficulty screen shows easy (entry 0), then normal.
    EXPECT_EQ(menu(t, "aDifficultyState"), (Strings{"0", "1"}));
    // The level select of a new campaign: the training act alone.
    EXPECT_EQ(values(t, "focus"), (Strings{"TRAINING"}));
    checkPictures(ASK_PICTURES, std::size(ASK_PICTURES), runs().askFolder, "ask");
}

// The story question as a player reads it (frame 600, OK chosen): the
// title Training with its g's descender whole inside the title bar, the
// body clear of the bar, OK inside its highlight.
TEST(StorySession, TheStoryQuestionsTextsStandOnTheirPanel)
{
    ASSERT_EQ(runs().ask.status, 0) << runs().ask.errors;
    unsigned width = 0, height = 0;
    const std::vector<std::uint8_t> rgb =
        readRgb(shotPath(runs().askFolder.path(), "ask", 600), width, height);
    EXPECT_EQ(promptlayout::promptProblems(rgb, true), "");
}

// Screens (7: closed) and rows of the in-game menu: Resume closes it;
// Options (row 1) opens its screen 2 with Sound (screen 3: three levels and
// Back on row 3), the two-player screen (4: the split on row 0, Back on row
// 3) and Controls (5: the two inversions on rows 0 and 1; down from row 1
// skips the vibration row to Back on row 3), its Back on row 3 returning to
// the menu at Resume; Level information (screen 1, row 2) opens on its Back
// (row 3); Quit (row 3) asks on screen 6 with Yes on row 0 and No on row 1;
// B closes the menu; Quit, Yes leaves the act.
TEST(StorySession, EveryEntryOfTheInGameMenuIsUsedOnce)
{
    const Trace& t = runs().ask;
    ASSERT_EQ(t.status, 0) << t.errors;
    EXPECT_EQ(values(t, "ingame"),
              (Strings{"7 4", "0 0", "7 0",                      // open, Resume
                       "0 0", "0 1", "2 0",                      // open, down, Options
                       "3 0", "3 1", "3 2", "3 3", "2 0",        // Sound (music up), down to Back
                       "2 1", "4 0", "4 3", "2 0",               // the split toggled, Back
                       "2 1", "2 2", "5 0", "5 1", "5 3", "2 0", // both inversions toggled, Back
                       "2 3", "0 0",                             // Options' Back
                       "0 1", "0 2", "1 3", "0 0",               // Level information and its Back
                       "0 3", "6 0", "6 1", "0 0", "7 0",        // Quit, No; B
                       "0 0", "0 3", "6 0"}));                   // Quit, Yes
    // Every page's lines inside the picture, the quit page's question too.
    EXPECT_EQ(expectPauseMenuLinesInside(t).count("1"), 1u) << "the quit page's question was never shown";
}

TEST(StorySession, TheLevelSelectLeadsThroughTheCharacterJoinToTwoActs)
{
    StoryRuns& r = runs();
    ASSERT_EQ(r.demo.status, 0) << r.demo.errors;
    const Trace& t = r.story;
    ASSERT_EQ(t.status, 0) << t.errors;
    // The story act once: Bolt's death leaves Sprocket playing, so it does
    // not start again.
    EXPECT_EQ(screens(t), (Strings{"aTitleState", "aLoadState", "aMainMenuState", "aDifficultyState",
                                   "aLevelSelectState", "aStoryCharJoinState", "aStoryPlayState",
                                   "aPostGameState", "aSaveState", "aLevelSelectState",
                                   "aStoryPlayState", "aPostGameState", "aSaveState", "aLevelSelectState",
                                   "aMainMenuState"}));
    // Normal shown (the options' own), easy chosen.
    EXPECT_EQ(menu(t, "aDifficultyState"), (Strings{"0", "1", "0"}));
    // Proposed: chapter 1's first act; up to the training act and back;
    // after the quit act, that act again; then the training act.
    EXPECT_EQ(values(t, "focus"), (Strings{"C1A1", "TRAINING", "C1A1", "C1A1", "TRAINING", "TRAINING"}));
    // Player 1 alone, player 2 joined, left, joined again.
    EXPECT_EQ(values(t, "joined"), (Strings{"1 0", "1 1", "1 0", "1 1"}));
    // C1A1 is not complete yet: nobody chooses and nothing may change; the
    // markers stay on the chapter's players, Bolt and Sprocket.
    EXPECT_EQ(values(t, "pick"), (Strings{"- 0 Bolt Sprocket"}));
    EXPECT_EQ(values(t, "act"), (Strings{"C1A1 2", "TRAINING 1"}));
    // Easy story play; two players for the story act, one for the training
    // act started from the level select.
    EXPECT_EQ(values(t, "options"), (Strings{"0 1 1", "0 0 1", "0 0 2", "0 0 1"}));
    checkPictures(STORY_PICTURES, std::size(STORY_PICTURES), r.storyFolder, "story");
}

// The HUD of the story act, from the data's design. The act names the HUD
// world (LEVELS.XML), so each of its starts loads it, as the training act's
// start does. On easy Bolt has 100 x 0.5 health and each of the grunt's blows
// takes 10 (GRUNT.ADF): the health bar shows his share of it after each
// blow, at the frame it lands (whole shows 0.999: a bar stops short of its
// end), down to nothing at his death. The coin he runs over is banked and
// shown as coins times a thousand. His death closes the iris over his
// viewport, a quarter second's clip (the HUD models' fades), which stays
// closed, and as the act has a second player the text asks to wait for the
// next checkpoint. That player is Sprocket, Bolt under another name
// (ZHEROES/Sprocket.DDF): Bolt's health, his own viewport with his name and
// a whole health bar. Left at the start, out of the grunt's way, he lives
// on, so the act does not start again: one start, one HUD world, until the
// act is quit. Its start opened the iris over each of the two viewports,
// and the opened iris was removed.
TEST(StorySession, TheStoryActsHudFollowsBoltsHealthAndIrisesOnHisDeath)
{
    const Trace& t = runs().story;
    ASSERT_EQ(t.status, 0) << t.errors;
    constexpr float BOLT_HEALTH = 50.0f, BLOW = 10.0f;
    constexpr int IRIS_FRAMES = 15;
    const std::vector<Event> acts = t.all("act");
    ASSERT_EQ(acts.size(), 2u) << "the story act, not started again, and the training act";
    const int training = acts[1].frame;

    const std::vector<Event> worlds = t.all("hud-world");
    ASSERT_EQ(worlds.size(), 2u) << "the story act's start and the training act's";
    EXPECT_LT(worlds[0].frame, acts[0].frame);
    EXPECT_GT(worlds[1].frame, acts[0].frame);
    EXPECT_LT(worlds[1].frame, training);

    // The second player: Sprocket, with Bolt's health on easy, whole; no
    // blow reaches him, and the training act (one player) has none.
    const std::vector<Event> partners = t.all("partner");
    ASSERT_EQ(partners.size(), 1u);
    EXPECT_EQ(partners[0].frame, acts[0].frame);
    EXPECT_EQ(partners[0].values.at(0), "Sprocket");
    // At the start's second spawn place (HEROSTART.DDF: (2, 0, 0.5); Bolt,
    // the first player, stands at its first, the level's origin).
    const Event& boltStart = t.all("level").at(0);
    EXPECT_EQ(boltStart.number(0), 0.0f);
    EXPECT_EQ(boltStart.number(1), 0.0f);
    EXPECT_EQ(boltStart.number(2), 0.5f);
    EXPECT_EQ(partners[0].number(1), 2.0f);
    EXPECT_EQ(partners[0].number(2), 0.0f);
    EXPECT_EQ(partners[0].number(3), 0.5f);
    EXPECT_EQ(partners[0].number(5), BOLT_HEALTH);
    EXPECT_EQ(partners[0].number(6), BOLT_HEALTH);
    EXPECT_TRUE(t.all("partner-health").empty());

    // The health bar of a viewport (Bolt's, 0, unless named) at each frame
    // Bolt's health changed.
    const auto shownAt = [&](int frame, const std::string& key, const std::string& viewport = "0")
    {
        std::string shown;
        for (const Event& e : t.all("hud"))
            if (e.frame <= frame && e.values.at(0) == viewport)
            {
                shown = "-";
                for (std::size_t i = 1; i + 1 < e.values.size(); ++i)
                    if (e.values[i] == key)
                        shown = e.values[i + 1];
            }
        return shown;
    };
    EXPECT_EQ(shownAt(acts[0].frame, "health"), "0.999") << "whole at the start";
    // Sprocket's viewport names him and shows his bar whole from the start
    // to the quit.
    std::string partnerName;
    for (const Event& e : t.all("hud"))
        if (e.values.at(0) == "1" && e.values.size() > 1 && e.values[1] != "-")
            partnerName = e.values[1];
    EXPECT_EQ(partnerName.rfind("Sprocket", 0), 0u) << partnerName;
    EXPECT_EQ(shownAt(acts[0].frame, "health", "1"), "0.999");
    EXPECT_EQ(shownAt(training - 1, "health", "1"), "0.999");

    // The bars as drawn, in the stored pictures of the act: the health bar's
    // green reaches from its start a share of its full length equal to the
    // traced amount, and the power bar (power 0) shows no blue. The ruler is
    // the HUD world's design: a bar's front is 0.2 long and starts 0.004 in
    // from its back's left end, the back 0.208 long (tools/anim/objectmeshes),
    // and the power bar's back, its front empty, shows whole. The bars lie
    // in the same place in the three pictures (one viewport, one layout),
    // so the back's longest run in any of them so far is the ruler: dimmed
    // over the brick wall, as at 1700, the power bar's back takes the
    // wall's red.
    constexpr int HUD_WIDTH = 200, HUD_HEIGHT = 80;
    std::pair<int, int> back{0, -1};
    for (const int frame : {1300, 1500, 1700})
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const float amount = std::stof(shownAt(frame, "health"));
        EXPECT_EQ(shownAt(frame, "power"), "0.000");
        Picture p;
        unsigned width = 0, height = 0;
        p.rgb = readRgb(shotPath(runs().storyFolder.path(), "story", static_cast<std::uint64_t>(frame)), width,
                        height);
        ASSERT_EQ(p.rgb.size(), 640u * 480u * 3u);
        int greenRow = -1, greenCount = 0, blue = 0;
        for (int y = 0; y < HUD_HEIGHT; ++y)
        {
            const std::pair<int, int> run = longestRun(p, y, HUD_WIDTH, isBack);
            if (run.second - run.first > back.second - back.first)
                back = run;
            int green = 0;
            for (int x = 0; x < HUD_WIDTH; ++x)
            {
                green += isGreen(p.at(x, y)) ? 1 : 0;
                blue += isBlue(p.at(x, y)) ? 1 : 0;
            }
            if (green > greenCount)
            {
                greenCount = green;
                greenRow = y;
            }
        }
        EXPECT_EQ(blue, 0) << "the power bar drawn at power 0";
        ASSERT_GE(greenRow, 0) << "no health bar";
        const float backLength = static_cast<float>(back.second - back.first + 1);
        ASSERT_GT(backLength, 50.0f) << "no bar back";
        const float start = static_cast<float>(back.first) + backLength * 0.004f / 0.208f;
        const float full = backLength * 0.2f / 0.208f;
        int first = -1, last = -1;
        for (int x = 0; x < HUD_WIDTH; ++x)
            if (isGreen(p.at(x, greenRow)))
            {
                first = first < 0 ? x : first;
                last = x;
            }
        // The green may pass under the counter's digits; its ends show.
        EXPECT_NEAR(static_cast<float>(first), start, 2.0f);
        EXPECT_NEAR(static_cast<float>(last + 1), start + amount * full, 2.0f) << "health " << amount;
    }
    const std::vector<Event> blows = t.all("bolt-health");
    ASSERT_EQ(blows.size(), 5u);
    for (std::size_t i = 0; i < blows.size(); ++i)
    {
        const float left = BOLT_HEALTH - BLOW * static_cast<float>(i + 1);
        EXPECT_EQ(blows[i].number(0), left);
        char share[16];
        std::snprintf(share, sizeof share, "%.3f", static_cast<double>(left / BOLT_HEALTH));
        EXPECT_EQ(shownAt(blows[i].frame, "health"), share) << "blow " << i + 1;
        EXPECT_EQ(shownAt(blows[i].frame - 1, "health"),
                  i == 0 ? std::string("0.999") : shownAt(blows[i - 1].frame, "health"))
            << "the bar moves at the blow, not before";
    }

    const std::vector<Event> coins = t.all("coins");
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_LT(coins[0].frame, blows[0].frame);
    // Until then no counter: setting the viewport's player retired the
    // purse's icon shown at the load.
    EXPECT_EQ(shownAt(coins[0].frame - 1, "coin"), "-");
    EXPECT_EQ(shownAt(coins[0].frame, "coin"), "1000");

    const std::vector<Event> deaths = t.all("bolt-dead");
    ASSERT_EQ(deaths.size(), 1u);
    const int death = deaths[0].frame;
    EXPECT_EQ(death, blows.back().frame);
    EXPECT_EQ(shownAt(death, "text"), "Wait_for_the_next_checkpoint");
    EXPECT_LT(death, training);

    // What covers each viewport at each change from the death to the
    // training act's load, as "VIEWPORT COVER", and the frames of the changes. A
    // fade's clip runs a quarter second from the HUD tick of the frame it
    // starts in, which may come before or after the fade is asked for.
    std::vector<std::string> over;
    std::vector<int> frames;
    for (const Event& e : t.all("hud-over"))
        if (e.frame >= death && e.frame < worlds[1].frame)
        {
            std::string line;
            for (const std::string& v : e.values)
                line += (line.empty() ? "" : " ") + v;
            over.push_back(line);
            frames.push_back(e.frame);
        }
    // Closed over Bolt's view at his death, and staying closed to the quit:
    // Sprocket's view stays open.
    EXPECT_EQ(over, (Strings{"0 fade iris in playing", "0 fade iris in done"}));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], death);
    EXPECT_GE(frames[1] - frames[0], IRIS_FRAMES - 1);
    EXPECT_LE(frames[1] - frames[0], IRIS_FRAMES);
    // The act's start opened the iris over both viewports, a quarter
    // second's clip each, and removed it once open.
    std::vector<std::string> opened;
    std::vector<int> openFrames;
    for (const Event& e : t.all("hud-over"))
        if (e.frame < death)
        {
            std::string line;
            for (const std::string& v : e.values)
                line += (line.empty() ? "" : " ") + v;
            opened.push_back(line);
            openFrames.push_back(e.frame);
        }
    EXPECT_EQ(opened, (Strings{"0 fade iris out playing", "1 fade iris out playing", "0 fade iris out done",
                               "1 fade iris out done", "0", "1"}));
    ASSERT_EQ(openFrames.size(), 6u);
    EXPECT_EQ(openFrames[0], openFrames[1]);
    EXPECT_LT(openFrames[1], acts[0].frame);
    EXPECT_GE(openFrames[2] - openFrames[0], IRIS_FRAMES - 1);
    EXPECT_LE(openFrames[2] - openFrames[0], IRIS_FRAMES);
    EXPECT_EQ(openFrames[3], openFrames[2]);
    EXPECT_EQ(openFrames[4], openFrames[2] + 1);
    EXPECT_EQ(openFrames[5], openFrames[2] + 1);

    // While its clip plays the iris is drawn part grown: a black square
    // centred on Bolt's (left, 320-pixel) view, as wide as the clip's share
    // played of twice the view's width (its panel is the viewport's width,
    // drawn at twice the viewport's size to cover its height; the clip
    // grows it evenly from nothing over a quarter second, 15 frames). A
    // row below the text and above the crates shows its width.
    constexpr int VIEW_WIDTH = 320, IRIS_ROW = 300;
    constexpr float GROWTH_PER_FRAME = 2.0f * VIEW_WIDTH / static_cast<float>(IRIS_FRAMES);
    float firstWidth = 0.0f;
    for (const std::uint64_t frame : IRIS_PICTURES)
    {
        SCOPED_TRACE("picture " + std::to_string(frame));
        Picture p;
        unsigned width = 0, height = 0;
        p.rgb = readRgb(shotPath(runs().storyFolder.path(), "story", frame), width, height);
        ASSERT_EQ(p.rgb.size(), 640u * 480u * 3u);
        const std::pair<int, int> run = longestRun(p, IRIS_ROW, VIEW_WIDTH, isBlack);
        const float drawn = static_cast<float>(run.second - run.first + 1);
        EXPECT_GT(drawn, 0.0f) << "no iris drawn while its clip plays";
        EXPECT_LT(drawn, static_cast<float>(VIEW_WIDTH)) << "the iris whole before its clip ended";
        EXPECT_NEAR(static_cast<float>(run.first + run.second + 1) / 2.0f, VIEW_WIDTH / 2.0f, 2.0f);
        if (frame == IRIS_PICTURES.front())
            firstWidth = drawn;
        else
            EXPECT_NEAR(drawn - firstWidth,
                        GROWTH_PER_FRAME * static_cast<float>(frame - IRIS_PICTURES.front()), 6.0f);
    }

    // The training act has its HUD world too: its start opens the iris
    // over its one viewport and removes it once open, and the HUD shows
    // Bolt's health bar whole.
    std::vector<std::string> trainingOver;
    for (const Event& e : t.all("hud-over"))
        if (e.frame > worlds[1].frame)
        {
            std::string line;
            for (const std::string& v : e.values)
                line += (line.empty() ? "" : " ") + v;
            trainingOver.push_back(line);
        }
    EXPECT_EQ(trainingOver, (Strings{"0 fade iris out playing", "0 fade iris out done", "0"}));
    EXPECT_EQ(shownAt(t.all("level").back().frame, "health"), "0.999");
}

// The act's intro state runs before the act has been ticked, so nothing
// has placed its cameras yet: its second is black, with no view of the
// level from anywhere (the engine camera as made stood at the world's
// origin at floor height, a band of the brick wall and the crates across
// the upper middle). Once the act runs, its first frames show each view
// from its hero's camera row, 10 above the grass looking north and 36
// degrees down (DEMOROW.DDF): round the opening iris the grass reaches the
// picture's bottom edge at both sides of each view.
TEST(StorySession, TheActsIntroShowsNoViewBeforeTheActsCameras)
{
    const Trace& t = runs().story;
    ASSERT_EQ(t.status, 0) << t.errors;
    int intro = -1, fade = -1;
    for (const Event& e : t.all("state"))
    {
        if (e.values.at(0) == "Act" && e.values.size() > 1 && e.values[1] == "Intro" && intro < 0)
            intro = e.frame;
        if (e.values.at(0) == "_FadeState" && fade < 0)
            fade = e.frame;
    }
    ASSERT_GT(intro, 0) << "no intro state traced";
    EXPECT_EQ(fade - intro, INTRO_FRAMES) << "the intro's one second";
    for (const std::uint64_t frame : INTRO_PICTURES)
    {
        SCOPED_TRACE("picture " + std::to_string(frame));
        ASSERT_GE(static_cast<int>(frame), intro + SHOWN_AFTER);
        ASSERT_LT(static_cast<int>(frame), fade + SHOWN_AFTER);
        Picture p;
        unsigned width = 0, height = 0;
        p.rgb = readRgb(shotPath(runs().storyFolder.path(), "story", frame), width, height);
        ASSERT_EQ(p.rgb.size(), 640u * 480u * 3u);
        std::size_t shown = 0;
        for (std::size_t i = 0; i + 2 < p.rgb.size(); i += 3)
            shown += p.rgb[i] + p.rgb[i + 1] + p.rgb[i + 2] > 24 ? 1 : 0;
        EXPECT_EQ(shown, 0u) << "the level drawn before the act's cameras were placed";
    }
    unsigned width = 0, height = 0;
    const std::vector<std::uint8_t> rgb =
        readRgb(shotPath(runs().storyFolder.path(), "story", OPENED_PICTURE), width, height);
    ASSERT_EQ(rgb.size(), 640u * 480u * 3u);
    // The level's grass, a checker of two greens, in strips at the views'
    // outer and inner edges.
    constexpr float GRASS[3] = {61.0f / 255.0f, 135.0f / 255.0f, 52.0f / 255.0f};
    constexpr int STRIP = 12;
    for (const int from : {0, 320 - STRIP, 320, 640 - STRIP})
    {
        std::vector<std::uint8_t> strip;
        for (unsigned y = 0; y < height; ++y)
            for (int x = from; x < from + STRIP; ++x)
            {
                const std::size_t at = (y * width + static_cast<unsigned>(x)) * 3;
                strip.insert(strip.end(), rgb.begin() + at, rgb.begin() + at + 3);
            }
        const tHueBox grass = boxOfHue(strip, STRIP, GRASS[0], GRASS[1], GRASS[2], 15.0f);
        EXPECT_GT(grass.count, 0u) << "strip at " << from;
        EXPECT_EQ(grass.bottom, 479) << "strip at " << from << ": not the hero's camera row";
    }
}

// Split screen, the two views side by side, each as narrow as half the
// screen while the HUD's elements keep their size on the screen: the coin
// counter (white digits, its coin's square) stands below the top-left
// bars, not across them, and inside its own (left) view. In the pictures
// after the coin: the bars' pixels (the health bar's green and the bars'
// dark back) and the counter's white lie in separate rows.
TEST(StorySession, TheSplitScreensCoinCounterStandsClearOfTheBars)
{
    const Trace& t = runs().story;
    ASSERT_EQ(t.status, 0) << t.errors;
    for (const int frame : {1500, 1700})
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        Picture p;
        unsigned width = 0, height = 0;
        p.rgb = readRgb(shotPath(runs().storyFolder.path(), "story", static_cast<std::uint64_t>(frame)), width,
                        height);
        ASSERT_EQ(p.rgb.size(), 640u * 480u * 3u);
        int barsBottom = -1, whiteTop = 480, whiteCount = 0, whiteRight = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 640; ++x)
            {
                const std::uint8_t* q = p.at(x, y);
                if (x < 320 && (isGreen(q) || isBack(q)) && y < 120)
                    barsBottom = std::max(barsBottom, y);
                if (q[0] > 200 && q[1] > 200 && q[2] > 200 && x < 320)
                {
                    ++whiteCount;
                    whiteTop = std::min(whiteTop, y);
                    whiteRight = std::max(whiteRight, x);
                }
            }
        ASSERT_GE(barsBottom, 0) << "no bars";
        ASSERT_GT(whiteCount, 100) << "no counter";
        EXPECT_GT(whiteTop, barsBottom) << "the counter across the bars";
        EXPECT_LT(whiteRight, 300) << "the counter cut at its view's edge";
    }
}

// With Bolt dead his view holds Wait for the next checkpoint; the in-game
// menu, opened over it, is read on its own: the GUI's other texts are drawn
// under its panel, dimmed, and not again over it (none of the message's
// white at full brightness between its rows Resume and Options, where the
// message's lower lines stand, but the message's dimmed pale blue there),
// and its texts stay in the left view (none of its white or dark blue in
// the right-hand one).
TEST(StorySession, ThePauseMenuIsReadOnItsOwnOverTheSplitScreen)
{
    const Trace& t = runs().story;
    ASSERT_EQ(t.status, 0) << t.errors;
    const std::vector<Event> deaths = t.all("bolt-dead");
    ASSERT_EQ(deaths.size(), 1u);
    int opened = -1;
    for (const Event& e : t.all("ingame"))
        if (e.frame > deaths[0].frame && e.values.at(0) == "0" && opened < 0)
            opened = e.frame;
    ASSERT_GT(opened, 0) << "the menu never opened after the death";
    EXPECT_LT(opened, PAUSE_PICTURE);
    Picture p;
    unsigned width = 0, height = 0;
    p.rgb = readRgb(shotPath(runs().storyFolder.path(), "story", static_cast<std::uint64_t>(PAUSE_PICTURE)), width,
                    height);
    ASSERT_EQ(p.rgb.size(), 640u * 480u * 3u);
    int light = 0, dimmed = 0, rightText = 0, leftText = 0;
    for (int y = 232; y < 250; ++y)
        for (int x = 20; x < 300; ++x)
        {
            const std::uint8_t* q = p.at(x, y);
            const int least = std::min({q[0], q[1], q[2]});
            light += least > 215 ? 1 : 0;
            dimmed += least > 130 && least <= 215 ? 1 : 0;
        }
    for (int y = 140; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
        {
            const std::uint8_t* q = p.at(x, y);
            const bool text = (q[0] < 40 && q[1] < 90 && q[2] > 60) || std::min({q[0], q[1], q[2]}) > 215;
            (x < 320 ? leftText : rightText) += text ? 1 : 0;
        }
    EXPECT_EQ(light, 0) << "the message drawn over the menu's panel";
    EXPECT_GT(dimmed, 50) << "the message not drawn under the menu's panel";
    EXPECT_GT(leftText, 500) << "no menu";
    EXPECT_EQ(rightText, 0) << "the menu's texts run into the right-hand view";
}
