// A pad lost on the main menu and found again: data/replays/padlost.qvil
// (made from menu.qvil's first 624 frames, which reach the main menu, and
// then written by hand) takes the Remote away at frame 660, brings it back
// at 720 and presses A (Z) at 750. The main menu, which checks its players'
// pads every frame, opens the controller prompt over itself while the pad
// is gone; the prompt waits through the pad's return for the A that
// answers it, and the main menu is on top again.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "aGameEngine_Trace.h"

namespace
{

// The log's frames; the trace numbers the game's own frames, which start a
// few retraces into the run, so only the spans between events are compared.
constexpr int GONE_FRAME = 660, BACK_FRAME = 720, A_FRAME = 750;

TEST(PadLostSession, TheControllerPromptOpensAndTheReturnedPadAnswersIt)
{
    kTestTempFolder folder("quorvel_padlost");
    ASSERT_TRUE(folder.made());
    const Trace t = trace("padlost.qvil", folder, "padlost", goldenPictureArgs("padlost.qvil", folder));
    ASSERT_EQ(t.status, 0) << t.errors;
    expectGoldenRows("padlost.qvil", folder, t);
    const std::vector<Event> tops = t.all("top");
    std::size_t menu = 0;
    while (menu < tops.size() && tops[menu].values.at(0) != "aMainMenuState")
        ++menu;
    ASSERT_EQ(tops.size(), menu + 3) << "the main menu, the prompt, the main menu again";
    EXPECT_EQ(tops[menu + 1].values.at(0), "aPromptStateText");
    EXPECT_EQ(tops[menu + 2].values.at(0), "aMainMenuState");
    // The pad is read once a frame and the stack runs in the same frame:
    // the prompt is up from the frame the pad goes to the frame A is
    // pressed, through the pad's return.
    const int open = tops[menu + 1].frame, closed = tops[menu + 2].frame;
    EXPECT_EQ(closed - open, A_FRAME - GONE_FRAME);
    EXPECT_GT(closed - open, BACK_FRAME - GONE_FRAME) << "the pad's return alone does not close it";
}

} // namespace
