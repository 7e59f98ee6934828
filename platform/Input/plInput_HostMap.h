#pragma once
// How the host's keyboard and game pads play a Wii Remote with a Nunchuk.
// A pure mapping from the keys and buttons held to the status record the
// Remote would send; the host backend feeds it what SDL reports.
//
//   Remote / Nunchuk   keyboard            game pad (SDL game controller)
//   D-pad              arrow keys          D-pad
//   A                  Z                   A (south)
//   B                  X                   B (east)
//   1                  1                   X (west)
//   2                  2                   Y (north)
//   +                  Enter               Start
//   -                  Backspace           Back
//   HOME               H, Escape           Guide
//   Nunchuk stick      W A S D             left stick
//   Nunchuk C          C                   left shoulder
//   Nunchuk Z          Shift               right shoulder, right trigger
//
// The Remote and Nunchuk lie still (gravity along -y): there is no motion
// to play yet.
#include <cstdint>

#include "platform/Input/plInput_Wpad.h"

namespace pl
{

// Keys of the keyboard the mapping reads, as bits.
enum HostKey : std::uint32_t
{
    HOST_KEY_LEFT = 1u << 0,
    HOST_KEY_RIGHT = 1u << 1,
    HOST_KEY_UP = 1u << 2,
    HOST_KEY_DOWN = 1u << 3,
    HOST_KEY_Z = 1u << 4,
    HOST_KEY_X = 1u << 5,
    HOST_KEY_ENTER = 1u << 6,
    HOST_KEY_BACKSPACE = 1u << 7,
    HOST_KEY_H = 1u << 8,
    HOST_KEY_ESCAPE = 1u << 9,
    HOST_KEY_1 = 1u << 10,
    HOST_KEY_2 = 1u << 11,
    HOST_KEY_W = 1u << 12,
    HOST_KEY_A = 1u << 13,
    HOST_KEY_S = 1u << 14,
    HOST_KEY_D = 1u << 15,
    HOST_KEY_C = 1u << 16,
    HOST_KEY_SHIFT = 1u << 17,
};

// Buttons of a game pad, as bits.
enum HostPadButton : std::uint32_t
{
    HOST_PAD_A = 1u << 0,
    HOST_PAD_B = 1u << 1,
    HOST_PAD_X = 1u << 2,
    HOST_PAD_Y = 1u << 3,
    HOST_PAD_START = 1u << 4,
    HOST_PAD_BACK = 1u << 5,
    HOST_PAD_GUIDE = 1u << 6,
    HOST_PAD_UP = 1u << 7,
    HOST_PAD_DOWN = 1u << 8,
    HOST_PAD_LEFT = 1u << 9,
    HOST_PAD_RIGHT = 1u << 10,
    HOST_PAD_LEFT_SHOULDER = 1u << 11,
    HOST_PAD_RIGHT_SHOULDER = 1u << 12,
    HOST_PAD_RIGHT_TRIGGER = 1u << 13,
};

// A game pad's state: buttons held and the left stick, each axis -1..1
// with up and right positive.
struct HostPad
{
    std::uint32_t buttons = 0;
    float stickX = 0.0f;
    float stickY = 0.0f;
};

// Stick deflections below this are taken as the stick at rest.
constexpr float HOST_STICK_DEAD_ZONE = 0.2f;

// The record the keys and the pad (either may be zero) make together. The
// stick is the keys' direction when any WASD key is held, else the pad's.
PadStatus padMapHostInput(std::uint32_t keys, const HostPad& pad);

} // namespace pl
