#include "scenegraph/system/NiSystem_Time.h"

#include <cstdint>

#include "platform/Time/plTime_Clock.h"

float NiGetCurrentTimeInSec()
{
    // The 64-bit tick difference is converted in two 32-bit halves, each
    // scaled in single precision, as the console did.
    static const std::uint64_t s_base = pl::getTimeBase();
    static const float s_ticksPerSecond = static_cast<float>(pl::getBusClock() / 4u);
    static const float s_high = 4294967296.0f / s_ticksPerSecond;
    static const float s_low = 1.0f / s_ticksPerSecond;
    const std::uint64_t d = pl::getTimeBase() - s_base;
    const auto hi = static_cast<std::uint32_t>(d >> 32);
    const auto lo = static_cast<std::uint32_t>(d);
    return static_cast<float>(hi) * s_high + static_cast<float>(lo) * s_low;
}
