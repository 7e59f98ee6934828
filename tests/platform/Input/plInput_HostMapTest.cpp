/*
 * Checks how keyboard keys and a game pad become the state of a remote with a nunchuk. Each test
 * passes a key mask and a HostPad to pl::padMapHostInput and looks at one part of the PadStatus it
 * returns: the held buttons, the accelerations or the stick. The tests share no state, and each
 * call is judged by its arguments alone.
 */
#include <gtest/gtest.h>

#include "platform/Input/plInput_HostMap.h"

namespace
{

struct Case
{
    std::uint32_t keys;
    std::uint32_t padButtons;
    // The complete mask expected, compared for equality, so a button that is held by mistake fails
    // the case as surely as one that is lost.
    std::uint32_t held;
};

// Each key and each pad button on its own, then some held together.
TEST(HostMap, KeysAndPadButtonsPlayTheirRemoteButtons)
{
    // Several inputs may play one button: H and Escape both give HOME, and the right shoulder and
    // right trigger both give Z. Keys and pad add up, so Z and Up on the keyboard with B on the
    // pad hold A, Up and B together.
    const Case cases[] = {
        {pl::HOST_KEY_LEFT, 0, pl::PAD_BUTTON_LEFT},
        {pl::HOST_KEY_RIGHT, 0, pl::PAD_BUTTON_RIGHT},
        {pl::HOST_KEY_UP, 0, pl::PAD_BUTTON_UP},
        {pl::HOST_KEY_DOWN, 0, pl::PAD_BUTTON_DOWN},
        {pl::HOST_KEY_Z, 0, pl::PAD_BUTTON_A},
        {pl::HOST_KEY_X, 0, pl::PAD_BUTTON_B},
        {pl::HOST_KEY_ENTER, 0, pl::PAD_BUTTON_PLUS},
        {pl::HOST_KEY_BACKSPACE, 0, pl::PAD_BUTTON_MINUS},
        {pl::HOST_KEY_H, 0, pl::PAD_BUTTON_HOME},
        {pl::HOST_KEY_ESCAPE, 0, pl::PAD_BUTTON_HOME},
        {pl::HOST_KEY_1, 0, pl::PAD_BUTTON_1},
        {pl::HOST_KEY_2, 0, pl::PAD_BUTTON_2},
        {pl::HOST_KEY_C, 0, pl::PAD_BUTTON_C},
        {pl::HOST_KEY_SHIFT, 0, pl::PAD_BUTTON_Z},
        {0, pl::HOST_PAD_A, pl::PAD_BUTTON_A},
        {0, pl::HOST_PAD_B, pl::PAD_BUTTON_B},
        {0, pl::HOST_PAD_X, pl::PAD_BUTTON_1},
        {0, pl::HOST_PAD_Y, pl::PAD_BUTTON_2},
        {0, pl::HOST_PAD_START, pl::PAD_BUTTON_PLUS},
        {0, pl::HOST_PAD_BACK, pl::PAD_BUTTON_MINUS},
        {0, pl::HOST_PAD_GUIDE, pl::PAD_BUTTON_HOME},
        {0, pl::HOST_PAD_UP, pl::PAD_BUTTON_UP},
        {0, pl::HOST_PAD_DOWN, pl::PAD_BUTTON_DOWN},
        {0, pl::HOST_PAD_LEFT, pl::PAD_BUTTON_LEFT},
        {0, pl::HOST_PAD_RIGHT, pl::PAD_BUTTON_RIGHT},
        {0, pl::HOST_PAD_LEFT_SHOULDER, pl::PAD_BUTTON_C},
        {0, pl::HOST_PAD_RIGHT_SHOULDER, pl::PAD_BUTTON_Z},
        {0, pl::HOST_PAD_RIGHT_TRIGGER, pl::PAD_BUTTON_Z},
        {pl::HOST_KEY_Z | pl::HOST_KEY_UP, pl::HOST_PAD_B, pl::PAD_BUTTON_A | pl::PAD_BUTTON_UP | pl::PAD_BUTTON_B},
        {pl::HOST_KEY_W | pl::HOST_KEY_D, 0, 0}, // the stick is no button
        {0, 0, 0},
    };
    for (const Case& c : cases)
    {
        pl::HostPad pad;
        pad.buttons = c.padButtons;
        const pl::PadStatus status = pl::padMapHostInput(c.keys, pad);
        EXPECT_EQ(status.held, c.held) << "keys " << std::hex << c.keys << " pad " << c.padButtons;
    }
}

TEST(HostMap, TheRemoteAndNunchukLieStill)
{
    // A key is held to show that pressing a button does not disturb the rest position: an
    // acceleration of -1 along y, of length 1, with no change in it.
    const pl::PadStatus status = pl::padMapHostInput(pl::HOST_KEY_Z, pl::HostPad());
    EXPECT_FLOAT_EQ(status.acc.y, -1.0f);
    EXPECT_FLOAT_EQ(status.accValue, 1.0f);
    EXPECT_FLOAT_EQ(status.nunchukAcc.y, -1.0f);
    EXPECT_FLOAT_EQ(status.accSpeed, 0.0f);
}

TEST(HostMap, StickFromWasdOrThePadsLeftStick)
{
    struct StickCase
    {
        std::uint32_t keys;
        float padX, padY;
        float x, y;
    };
    // 1 / sqrt(2): W and D together point to (1, 1), which is scaled back to length 1. The pad's
    // stick is clamped on each axis instead, so (3, -3) becomes (1, -1). Outside the dead zone its
    // values pass unchanged, as 0.5 and -0.75 do.
    const float d = 0.70710678f;
    const StickCase cases[] = {
        {pl::HOST_KEY_W, 0, 0, 0, 1},
        {pl::HOST_KEY_S, 0, 0, 0, -1},
        {pl::HOST_KEY_A, 0, 0, -1, 0},
        {pl::HOST_KEY_D, 0, 0, 1, 0},
        {pl::HOST_KEY_W | pl::HOST_KEY_D, 0, 0, d, d},    // diagonal on the rim
        {pl::HOST_KEY_A | pl::HOST_KEY_D, 0, 0, 0, 0},    // opposite keys cancel
        {pl::HOST_KEY_S, 0.9f, 0.9f, 0, -1},              // keys win over the pad
        {0, 0.5f, -0.75f, 0.5f, -0.75f},                  // the pad's stick
        {0, 0.1f, 0.1f, 0, 0},                            // inside the dead zone
        {0, 3.0f, -3.0f, 1, -1},                          // out of range, clamped
    };
    for (const StickCase& c : cases)
    {
        pl::HostPad pad;
        pad.stickX = c.padX;
        pad.stickY = c.padY;
        const pl::PadStatus status = pl::padMapHostInput(c.keys, pad);
        EXPECT_NEAR(status.stickX, c.x, 1e-5f) << "keys " << std::hex << c.keys;
        EXPECT_NEAR(status.stickY, c.y, 1e-5f) << "keys " << std::hex << c.keys;
    }
}

} // namespace
