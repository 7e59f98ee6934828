#include <gtest/gtest.h>

#include <vector>

#include "platform/HomeMenu/plHomeMenu_HostChoice.h"

namespace
{

// One step of the menu: what each channel holds (-1: no controller).
struct Step
{
    std::int64_t held[pl::PAD_PORT_COUNT];
    std::int32_t expected;
};

void play(const std::vector<Step>& steps, const char* what)
{
    pl::HomeMenuHostChoice choice;
    pl::KPADStatus samples[pl::PAD_PORT_COUNT];
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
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
    play({{{-1, 0, -1, -1}, OPEN}, {{-1, 0, -1, HOME}, BACK}}, "any channel");
    play({{{B, -1, -1, -1}, OPEN}, {{-1, -1, -1, -1}, OPEN}, {{B, -1, -1, -1}, BACK}},
         "a controller gone and back");
    play({{{-1, -1, -1, -1}, OPEN}, {{-1, -1, -1, -1}, OPEN}}, "no controllers");
}

} // namespace
