#pragma once
// Colour values as the graphics processor takes them: a float channel
// (nominally 0 to 1) times 255, truncated and saturated to a byte (NaN
// gives 0), and an NiColorA packed as RGBA8 with red in the high byte.
#include <cstdint>

#include "platform/Graphics/plGraphics_State.h"
#include "scenegraph/main/NiMain_Color.h"

inline std::uint8_t NiNGCScaledByte(float value)
{
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<std::uint8_t>(scaled);
}

inline std::uint32_t NiNGCPackRGBA8(const NiColorA& c)
{
    return (std::uint32_t(NiNGCScaledByte(c.r)) << 24) | (std::uint32_t(NiNGCScaledByte(c.g)) << 16) |
           (std::uint32_t(NiNGCScaledByte(c.b)) << 8) | std::uint32_t(NiNGCScaledByte(c.a));
}

inline pl::GxColor NiNGCColor(const NiColor& c, std::uint8_t alpha)
{
    return pl::GxColor{NiNGCScaledByte(c.r), NiNGCScaledByte(c.g), NiNGCScaledByte(c.b), alpha};
}
