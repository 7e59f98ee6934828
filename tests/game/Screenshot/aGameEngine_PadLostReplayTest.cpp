// A pad lost on the main menu and found again: data/replays/padlost.qvil
// (made from menu.qvil's first 624 frames, which reach the main menu, and
// then written by hand) takes the Remote away at frame 660, brings it back
// at 720 and presses A (Z) at 750. The main menu, which checks its players'
// pads every frame, opens the controller prompt over itself while the pad
// is gone; the prompt waits through the pad's return for the A that
// answers it, and the main menu is on top again. The trace numbers its
// events by the frames the log and the pictures count, so the prompt is on
// top from the very frame the pad goes, and the pictures show it three
// frames on, as they show whatever the game does.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "aGameEngine_GameRun.h"
#include "aGameEngine_Trace.h"

namespace
{

// The log's frames.
constexpr int GONE_FRAME = 660, BACK_FRAME = 720, A_FRAME = 750;
// What the game draws in frame n is shown from frame n + 3, the frames the
// renderer queues on their way to the television.
constexpr int SHOWN_AFTER = 3;
// The golden pictures of the log's two screens (aGameEngine_ReplayTest.cpp).
constexpr std::uint64_t MAIN_MENU = 0x943ab0d3a1e661b6ull, PROMPT = 0x3acab0f21527913eull;

TEST(PadLostSession, TheControllerPromptOpensAndTheReturnedPadAnswersIt)
{
    kTestTempFolder folder("quorvel_padlost");
    ASSERT_TRUE(folder.made());
    // The frames around the prompt's opening and closing, as the pictures
    // count them.
    const std::vector<std::uint64_t> shots = {GONE_FRAME + SHOWN_AFTER - 1, GONE_FRAME + SHOWN_AFTER,
                                              A_FRAME + SHOWN_AFTER - 1, A_FRAME + SHOWN_AFTER};
    std::vector<std::string> args = goldenPictureArgs("padlost.qvil", folder);
    const std::vector<std::string> more = shotArgs(shots, folder.path(), "around-");
    args.insert(args.end(), more.begin(), more.end());
    const Trace t = trace("padlost.qvil", folder, "padlost", args);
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
    EXPECT_EQ(open, GONE_FRAME);
    EXPECT_EQ(closed, A_FRAME);
    EXPECT_GT(closed, BACK_FRAME) << "the pad's return alone does not close it";
    const std::uint64_t expected[] = {MAIN_MENU, PROMPT, PROMPT, MAIN_MENU};
    for (std::size_t i = 0; i < shots.size(); ++i)
        EXPECT_EQ(hashText(pictureHash(shotPath(folder.path(), "around-", shots[i]))), hashText(expected[i]))
            << "the picture of frame " << shots[i];
}

} // namespace
