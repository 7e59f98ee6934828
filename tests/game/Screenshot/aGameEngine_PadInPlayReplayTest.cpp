// The Remote lost in the level and found again: data/replays/padplay.qvil
// (made by `demoplan padplay`: the menus as in menu.qvil, then in the level
// the route of tools/demoplan/padplan.h) takes the Remote away twice. The
// level checks its players' pads every frame and, while one is gone, shows
// the controller prompt ("Controller", the pad's message, "OK" and "Quit",
// OK chosen); the prompt waits through the pad's return for its answer. OK
// goes back to the act; Quit asks "Are you sure you want to quit? All
// unsaved progress will be lost." with "Quit" and "Do not quit", and Do not
// quit goes back to the act; the third time Quit is answered Quit, and the
// act is left for its results, the save screen and the main menu (the
// states beneath the level, as the in-game menu's Quit leaves it: no state
// of the disc is named "MainMenu", the name the question's Quit looks for
// first). The prompts are drawn over the level on their
// panel (dark blue title bar, blue body, the chosen button's lighter
// highlight), as the same prompt is over the menus.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_PromptLayout.h"
#include "aGameEngine_Trace.h"
#include "tests/support/kTestSupport_TempFolder.h"

// A namespace of its own: the program is built in batches of sources.
namespace padinplay
{

// The route's steps after the level first shows (padplan.h), in frames.
constexpr int GONE_AFTER = 60, BACK_AFTER = 60, ANSWER_AFTER = 40, PRESS = 6, SETTLE = 20, TO_QUESTION = 30,
              RESUMED = 60;
// The frames pictures are taken at: the controller prompt with OK chosen,
// then with Quit chosen; the question with Quit chosen, then Do not quit.
constexpr int OK_CHOSEN = 880, QUIT_CHOSEN = 1105, QUESTION_QUIT = 1135, QUESTION_STAY = 1168;

struct Session
{
    kTestTempFolder folder{"quorvel_padplay"};
    Trace t;
};

std::string picture(const Session& s, int frame)
{
    return shotPath(s.folder.path(), "padplay", frame);
}

const Session& session()
{
    static Session s;
    static const bool ran = [](Session& made)
    {
        const std::vector<std::string> extra =
            shotArgs({OK_CHOSEN, QUIT_CHOSEN, QUESTION_QUIT, QUESTION_STAY}, made.folder.path(), "padplay");
        made.t = trace("padplay.qvil", made.folder, "padplay", extra);
        return true;
    }(s);
    (void)ran;
    return s;
}

// "prompt WHICH CHOSEN" and "prompt-closed WHICH", in order.
std::vector<std::string> promptEvents(const Trace& t, std::vector<int>& frames)
{
    std::vector<std::string> shown;
    for (const Event& e : t.events)
        if (e.what == "prompt" || e.what == "prompt-closed")
        {
            std::string text = e.what;
            for (const std::string& v : e.values)
                text += " " + v;
            shown.push_back(text);
            frames.push_back(e.frame);
        }
    return shown;
}

TEST(PadInPlay, TheControllerPromptIsAnsweredOkAndQuitAndTheQuestionBothWays)
{
    const Session& s = session();
    ASSERT_EQ(s.t.status, 0) << s.t.errors;
    std::vector<int> frames;
    const std::vector<std::string> shown = promptEvents(s.t, frames);
    ASSERT_EQ(shown, (std::vector<std::string>{
                         "prompt controller 1",      // the pad gone: OK chosen
                         "prompt-closed controller", // A: OK
                         "prompt controller 1",      // gone again
                         "prompt controller 0",      // Right: Quit chosen
                         "prompt-closed controller", // A: Quit ...
                         "prompt quit 1",            // ... asks, Quit chosen
                         "prompt quit 0",            // Right: Do not quit
                         "prompt-closed quit",       // A: back to the act
                         "prompt controller 1",      // gone a third time
                         "prompt controller 0",      // Right: Quit chosen
                         "prompt-closed controller", // A: Quit ...
                         "prompt quit 1",            // ... asks, Quit chosen
                         "prompt-closed quit",       // A: Quit
                     }));
    // The route counts the game's heartbeats: only the spans are compared,
    // less the frames the game waited through without one (the last Quit
    // leaves the act within its frame). The pad is read once a frame and
    // the level reacts in the same frame.
    const auto beats = [&](std::size_t from, std::size_t to) { return s.t.beats(frames[from], frames[to]); };
    EXPECT_EQ(beats(0, 1), BACK_AFTER + ANSWER_AFTER) << "the pad's return alone does not close it";
    EXPECT_EQ(beats(1, 2), PRESS + RESUMED);
    EXPECT_EQ(beats(2, 3), BACK_AFTER + ANSWER_AFTER);
    EXPECT_EQ(beats(3, 4), PRESS + SETTLE);
    EXPECT_EQ(frames[5], frames[4]) << "Quit asks at once";
    EXPECT_EQ(beats(5, 6), PRESS + TO_QUESTION);
    EXPECT_EQ(beats(6, 7), PRESS + SETTLE);
    EXPECT_EQ(beats(7, 8), PRESS + RESUMED);
    EXPECT_EQ(beats(8, 9), BACK_AFTER + ANSWER_AFTER);
    EXPECT_EQ(beats(9, 10), PRESS + SETTLE);
    EXPECT_EQ(frames[11], frames[10]);
    EXPECT_EQ(beats(11, 12), PRESS + TO_QUESTION);
    // The level stays on top through the first two losses; the last Quit
    // leaves it in the same frame for the act's results, then the save
    // screen and the main menu.
    const std::vector<Event> tops = s.t.all("top");
    std::size_t level = 0;
    while (level < tops.size() && tops[level].values.at(0) != "aStoryPlayState")
        ++level;
    ASSERT_EQ(tops.size(), level + 4) << ::testing::PrintToString(s.t.tops());
    // The route starts when the planner sees Bolt, which is a frame or
    // two after the level comes on top.
    EXPECT_GE(frames[0] - tops[level].frame, GONE_AFTER);
    EXPECT_LE(frames[0] - tops[level].frame, GONE_AFTER + 2);
    EXPECT_EQ(tops[level + 1].values.at(0), "aPostGameState");
    EXPECT_EQ(tops[level + 1].frame, frames[12]) << "the Quit answered leaves the act";
    EXPECT_EQ(tops[level + 2].values.at(0), "aSaveState");
    EXPECT_EQ(tops[level + 3].values.at(0), "aMainMenuState");
}

// The panel under the texts, in the prompt's colours (0-255): the title
// bar, the body, and the highlight of the chosen button (OK and Quit lie on
// the left, Quit and Do not quit on the right). Each picture was looked at
// before its hash was stored.
TEST(PadInPlay, ThePromptsAreDrawnOnTheirPanelOverTheLevel)
{
    const Session& s = session();
    ASSERT_EQ(s.t.status, 0) << s.t.errors;
    struct Colour
    {
        int r, g, b;
    };
    const Colour TITLE_BAR{3, 47, 76}, BODY{9, 105, 179}, HIGHLIGHT{36, 126, 198};
    const struct
    {
        int frame;
        bool leftChosen;
        std::uint64_t hash;
        const char* shows;
    } pictures[] = {
        // The training level's steady camera looks due north from south
        // of Bolt, who stands behind the panel.
        {OK_CHOSEN, true, 0xeaa5e341f2eb0432ull,
         "the level seen northwards (the brick wall, the goal at the top left, the grunt under the flag, "
         "the coin, two crates and the grey platforms, Bolt behind the panel with his red head above its "
         "top edge; the HUD's health and power bars at the top left, its radar's dark square at the middle "
         "left) with the prompt's panel in the middle: Controller on its dark blue title bar, "
         "Communications with the Wii Remote / have been interrupted. on the blue body, OK on the "
         "lighter highlight at the lower left, Quit in dark blue at the lower right, the red border"},
        {QUIT_CHOSEN, false, 0x8f0f722c7abedb47ull,
         "the same prompt with Quit on the highlight at the lower right and OK in dark blue"},
        {QUESTION_QUIT, true, 0x91252a5c2a669420ull,
         "the question on the same panel: Quit on the title bar, Are you sure you want to quit? All / "
         "unsaved progress will be lost., Quit on the highlight at the lower left, Do not quit in dark blue"},
        {QUESTION_STAY, false, 0x52ccea595261d080ull,
         "the question with Do not quit on the highlight at the lower right and Quit in dark blue"},
    };
    for (const auto& p : pictures)
    {
        SCOPED_TRACE(p.shows);
        unsigned width = 0, height = 0;
        const std::vector<std::uint8_t> rgb = readRgb(picture(s, p.frame), width, height);
        ASSERT_EQ(rgb.size(), 640u * 480u * 3u) << "no picture at frame " << p.frame;
        const auto near = [&](int x, int y, const Colour& c)
        {
            const std::uint8_t* px = &rgb[(static_cast<std::size_t>(y) * 640 + x) * 3];
            return std::abs(px[0] - c.r) <= 2 && std::abs(px[1] - c.g) <= 2 && std::abs(px[2] - c.b) <= 2;
        };
        EXPECT_TRUE(near(400, 168, TITLE_BAR)) << "the title bar";
        EXPECT_TRUE(near(450, 250, BODY)) << "the body";
        EXPECT_TRUE(near(250, 296, p.leftChosen ? HIGHLIGHT : BODY)) << "the left button";
        EXPECT_TRUE(near(480, 296, p.leftChosen ? BODY : HIGHLIGHT)) << "the right button";
        EXPECT_EQ(hashText(pictureHash(picture(s, p.frame))), hashText(p.hash))
            << "frame " << p.frame << ": look at the picture before storing a new value";
    }
}

// The prompts as a player reads them: each title inside its bar with its
// descenders, the body clear of the bar, and the chosen button's word
// inside its highlight (Do not quit short of the highlight's right end,
// and of the border beyond it).
TEST(PadInPlay, ThePromptsTextsStandInsideTheirBarAndHighlights)
{
    const Session& s = session();
    ASSERT_EQ(s.t.status, 0) << s.t.errors;
    const struct
    {
        int frame;
        bool leftChosen;
    } pictures[] = {{OK_CHOSEN, true}, {QUIT_CHOSEN, false}, {QUESTION_QUIT, true}, {QUESTION_STAY, false}};
    for (const auto& p : pictures)
    {
        unsigned width = 0, height = 0;
        EXPECT_EQ(promptlayout::promptProblems(readRgb(picture(s, p.frame), width, height), p.leftChosen), "")
            << "frame " << p.frame;
    }
}

} // namespace padinplay
