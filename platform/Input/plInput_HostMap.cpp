/*
 * Turns one snapshot of held keys and pad state into a Remote record, keeping no state between
 * calls. Buttons go through two tables and are merged, while the stick comes from either the keys
 * or the pad, never a mix.
 */
#include "platform/Input/plInput_HostMap.h"

#include <cmath>

#include "platform/Input/plInput_Source.h"

namespace pl
{

namespace
{
struct Binding
{
    std::uint32_t from;
    std::uint32_t to;
};

const Binding KEYS[] = {
    {HOST_KEY_LEFT, PAD_BUTTON_LEFT},   {HOST_KEY_RIGHT, PAD_BUTTON_RIGHT},   {HOST_KEY_UP, PAD_BUTTON_UP},
    {HOST_KEY_DOWN, PAD_BUTTON_DOWN},   {HOST_KEY_Z, PAD_BUTTON_A},           {HOST_KEY_X, PAD_BUTTON_B},
    {HOST_KEY_ENTER, PAD_BUTTON_PLUS},  {HOST_KEY_BACKSPACE, PAD_BUTTON_MINUS}, {HOST_KEY_H, PAD_BUTTON_HOME},
    {HOST_KEY_ESCAPE, PAD_BUTTON_HOME}, {HOST_KEY_1, PAD_BUTTON_1},           {HOST_KEY_2, PAD_BUTTON_2},
    {HOST_KEY_C, PAD_BUTTON_C},         {HOST_KEY_SHIFT, PAD_BUTTON_Z},
};

const Binding PAD[] = {
    {HOST_PAD_A, PAD_BUTTON_A},
    {HOST_PAD_B, PAD_BUTTON_B},
    {HOST_PAD_X, PAD_BUTTON_1},
    {HOST_PAD_Y, PAD_BUTTON_2},
    {HOST_PAD_START, PAD_BUTTON_PLUS},
    {HOST_PAD_BACK, PAD_BUTTON_MINUS},
    {HOST_PAD_GUIDE, PAD_BUTTON_HOME},
    {HOST_PAD_UP, PAD_BUTTON_UP},
    {HOST_PAD_DOWN, PAD_BUTTON_DOWN},
    {HOST_PAD_LEFT, PAD_BUTTON_LEFT},
    {HOST_PAD_RIGHT, PAD_BUTTON_RIGHT},
    {HOST_PAD_LEFT_SHOULDER, PAD_BUTTON_C},
    {HOST_PAD_RIGHT_SHOULDER, PAD_BUTTON_Z},
    {HOST_PAD_RIGHT_TRIGGER, PAD_BUTTON_Z},
};

// Results are ORed, so several sources may share one target: with H and Escape both held,
// releasing one leaves HOME held.
std::uint32_t mapBits(std::uint32_t held, const Binding* table, std::size_t count)
{
    std::uint32_t out = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (held & table[i].from)
            out |= table[i].to;
    return out;
}

float clampAxis(float v)
{
    // A NaN fails both comparisons below and would pass through unclamped.
    if (!(v == v)) // NaN
        return 0.0f;
    return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v;
}
} // namespace

PadStatus padMapHostInput(std::uint32_t keys, const HostPad& pad)
{
    PadStatus status = padRestingRecord(mapBits(keys, KEYS, sizeof KEYS / sizeof KEYS[0]) |
                                        mapBits(pad.buttons, PAD, sizeof PAD / sizeof PAD[0]));
    const std::uint32_t wasd = HOST_KEY_W | HOST_KEY_A | HOST_KEY_S | HOST_KEY_D;
    // Any of these keys takes over the whole stick: A and D together cancel to 0, and the pad's
    // stick is still ignored.
    if (keys & wasd)
    {
        float x = ((keys & HOST_KEY_D) ? 1.0f : 0.0f) - ((keys & HOST_KEY_A) ? 1.0f : 0.0f);
        float y = ((keys & HOST_KEY_W) ? 1.0f : 0.0f) - ((keys & HOST_KEY_S) ? 1.0f : 0.0f);
        if (x != 0.0f && y != 0.0f)
        {
            // A diagonal reaches the stick's round rim, not the square's corner.
            x *= 0.70710678f;
            y *= 0.70710678f;
        }
        status.stickX = x;
        status.stickY = y;
    }
    else
    {
        const float x = clampAxis(pad.stickX);
        const float y = clampAxis(pad.stickY);
        // The dead zone is round, tested on the length: 0.15 on both axes gives about 0.21 and
        // counts, though neither axis reaches 0.2 alone. Below it the resting record's stick
        // values stay.
        if (std::sqrt(x * x + y * y) >= HOST_STICK_DEAD_ZONE)
        {
            status.stickX = x;
            status.stickY = y;
        }
    }
    return status;
}

} // namespace pl
