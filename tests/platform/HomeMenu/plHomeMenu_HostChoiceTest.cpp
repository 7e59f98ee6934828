/*
 * Plays short sequences of held buttons through homeMenuHostChoose and checks the answer of each
 * step. The HomeMenuHostChoice object carries the memory from step to step: the buttons seen last,
 * so that only a change from up to down counts as a press, and the highlighted button. Step number
 * 1 marks an opening, at which buttons already down are taken as old and the highlight is cleared.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/HomeMenu/plHomeMenu_HostChoice.h"

namespace
{

// One step of the menu: what each channel holds (-1: no controller).
struct Step
{
    // 64 bits wide, so that -1 stays apart from every 32-bit button mask.
    std::int64_t held[pl::PAD_PORT_COUNT];
    std::int32_t expected;
};

void play(const std::vector<Step>& steps, const char* what)
{
    pl::HomeMenuHostChoice choice;
    pl::KPADStatus samples[pl::PAD_PORT_COUNT];
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        // Made anew each step, so a channel at -1 does not keep the pointer set in the step
        // before.
        pl::HBMControllerData data;
        for (std::int32_t c = 0; c < pl::PAD_PORT_COUNT; ++c)
        {
            if (steps[i].held[c] < 0)
                continue;
            samples[c].remote.held = static_cast<std::uint32_t>(steps[i].held[c]);
            data.wiiCon[c].kpad = &samples[c];
        }
        EXPECT_EQ(pl::homeMenuHostChoose(choice, data, static_cast<std::uint32_t>(i + 1)), steps[i].expected)
            << what << ", step " << i + 1;
    }
}

TEST(HomeMenuHostChoice, HomeOrBPressedWhileOpenGoesBackToTheGame)
{
    constexpr std::int32_t OPEN = pl::HOME_MENU_SELECT_NULL;
    constexpr std::int32_t BACK = pl::HOME_MENU_SELECT_HOME_BUTTON;
    const std::int64_t HOME = pl::PAD_BUTTON_HOME;
    const std::int64_t B = pl::PAD_BUTTON_B;
    const std::int64_t A = pl::PAD_BUTTON_A;
    play({{{HOME, -1, -1, -1}, OPEN}, {{HOME, -1, -1, -1}, OPEN}, {{0, -1, -1, -1}, OPEN}, {{HOME, -1, -1, -1}, BACK}},
         "the press that opened the menu, held, then a new press");
    play({{{0, -1, -1, -1}, OPEN}, {{B, -1, -1, -1}, BACK}}, "B");
    play({{{0, -1, -1, -1}, OPEN}, {{A, -1, -1, -1}, OPEN}, {{A | pl::PAD_BUTTON_UP, -1, -1, -1}, OPEN}},
         "other buttons");
    // Channel 3 has no controller in step 1, so HOME in its first sample counts as a new press.
    play({{{-1, 0, -1, -1}, OPEN}, {{-1, 0, -1, HOME}, BACK}}, "any channel");
    // B in step 1 is old and ignored; the step without a controller forgets it, so the same B in
    // step 3 is a press again.
    play({{{B, -1, -1, -1}, OPEN}, {{-1, -1, -1, -1}, OPEN}, {{B, -1, -1, -1}, BACK}},
         "a controller gone and back");
    play({{{-1, -1, -1, -1}, OPEN}, {{-1, -1, -1, -1}, OPEN}}, "no controllers");
}


// LEFT highlights "Wii Menu" (button 1), RIGHT "Reset" (button 2); A
// chooses what is highlighted, and does nothing while nothing is; going
// back wins in a step that also presses A; each opening starts with nothing
// highlighted.
TEST(HomeMenuHostChoice, TheDPadHighlightsAButtonAndAChoosesIt)
{
    constexpr std::int32_t OPEN = pl::HOME_MENU_SELECT_NULL;
    constexpr std::int32_t BACK = pl::HOME_MENU_SELECT_HOME_BUTTON;
    constexpr std::int32_t WII_MENU = pl::HOME_MENU_SELECT_BUTTON1;
    constexpr std::int32_t RESET = pl::HOME_MENU_SELECT_BUTTON2;
    const std::int64_t A = pl::PAD_BUTTON_A, B = pl::PAD_BUTTON_B;
    const std::int64_t LEFT = pl::PAD_BUTTON_LEFT, RIGHT = pl::PAD_BUTTON_RIGHT;
    play({{{0, -1, -1, -1}, OPEN}, {{LEFT, -1, -1, -1}, OPEN}, {{0, -1, -1, -1}, OPEN}, {{A, -1, -1, -1}, WII_MENU}},
         "LEFT, then A");
    play({{{0, -1, -1, -1}, OPEN}, {{RIGHT, -1, -1, -1}, OPEN}, {{RIGHT | A, -1, -1, -1}, RESET}},
         "RIGHT, then A pressed while RIGHT is held");
    // The highlight belongs to the menu, not to a channel: channel 0 sets it and is gone when
    // channel 2 presses A.
    play({{{0, -1, -1, -1}, OPEN},
          {{LEFT, -1, -1, -1}, OPEN},
          {{0, -1, -1, -1}, OPEN},
          {{RIGHT, -1, -1, -1}, OPEN},
          {{0, -1, -1, -1}, OPEN},
          {{-1, -1, A, -1}, RESET}},
         "the last direction counts, and A on any channel");
    // LEFT and RIGHT pressed in one step highlight neither, so the A of step 5 still finds nothing
    // to choose.
    play({{{0, -1, -1, -1}, OPEN}, {{A, -1, -1, -1}, OPEN}, {{LEFT | RIGHT, -1, -1, -1}, OPEN}, {{0, -1, -1, -1}, OPEN},
          {{A, -1, -1, -1}, OPEN}},
         "A with nothing highlighted, LEFT and RIGHT together");
    play({{{0, -1, -1, -1}, OPEN}, {{LEFT, -1, -1, -1}, OPEN}, {{A | B, -1, -1, -1}, BACK}}, "B beside A");
    play({{{LEFT, -1, -1, -1}, OPEN}, {{LEFT | A, -1, -1, -1}, OPEN}},
         "LEFT held from before the menu opened highlights nothing");

    // A second opening (its step 1) forgets the last highlight.
    pl::HomeMenuHostChoice choice;
    pl::KPADStatus sample;
    pl::HBMControllerData data;
    data.wiiCon[0].kpad = &sample;
    sample.remote.held = 0;
    EXPECT_EQ(pl::homeMenuHostChoose(choice, data, 1), OPEN);
    sample.remote.held = pl::PAD_BUTTON_LEFT;
    EXPECT_EQ(pl::homeMenuHostChoose(choice, data, 2), OPEN);
    EXPECT_EQ(choice.highlighted, WII_MENU);
    sample.remote.held = 0;
    EXPECT_EQ(pl::homeMenuHostChoose(choice, data, 1), OPEN);
    EXPECT_EQ(choice.highlighted, OPEN);
    sample.remote.held = pl::PAD_BUTTON_A;
    // A is a new press here, so a highlight left over from the first opening would give WII_MENU.
    EXPECT_EQ(pl::homeMenuHostChoose(choice, data, 2), OPEN);
}

} // namespace
