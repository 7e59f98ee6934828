#pragma once
// What several play-state test programs share.
#include <cstdint>

namespace playtest
{
// The seed after which kSystem::rand() answers draw (0..32767) first. The
// sequence is state = state * 1103515245 + 12345 (mod 2^32) with the answer
// in bits 16 to 30, so the seed is the step run backwards from a state that
// holds the draw in those bits.
inline std::uint32_t seedForNextRand(std::int32_t draw)
{
    const std::uint32_t a = 1103515245u;
    std::uint32_t inverse = a; // Newton's iteration for 1/a mod 2^32
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - a * inverse;
    const std::uint32_t state = static_cast<std::uint32_t>(draw) << 16;
    return (state - 12345u) * inverse;
}
} // namespace playtest
