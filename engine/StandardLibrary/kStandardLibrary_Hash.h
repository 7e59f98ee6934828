#pragma once
// The string hash behind every token: an s-box hash over the bytes of a
// NUL-terminated text. Hash values only place items in hash chains; nothing
// stores them, so the table's values are arbitrary (well mixed, pairwise
// different).
#include <cstddef>
#include <cstdint>
#include <cstring>

extern const std::uint32_t g_sboxTable[256];

namespace kHash
{
// h = (h ^ g_sboxTable[c]) * 3 (mod 2^32) over each byte c up to the NUL;
// length receives the number of bytes hashed. Inline: interning a name is
// this hash and one chain walk.
//
// Each step needs the one before (XOR and the multiply do not distribute
// over each other), so the chain itself cannot be split; what can go is the
// work beside it. The length comes first from the library's word-wide scan,
// and the steps then run four a round on a known count, with no test of
// each byte for the NUL: fewer instructions a name, so consecutive names
// overlap in the processor instead of queueing behind each other.
inline std::uint32_t sboxString(const char* text, std::uint32_t& length)
{
    std::uint32_t h = 0;
    if (!text)
    {
        length = 0;
        return h;
    }
    const std::size_t n = std::strlen(text);
    const unsigned char* c = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = c + n;
    for (; end - c >= 4; c += 4)
    {
        h = (h ^ g_sboxTable[c[0]]) * 3u;
        h = (h ^ g_sboxTable[c[1]]) * 3u;
        h = (h ^ g_sboxTable[c[2]]) * 3u;
        h = (h ^ g_sboxTable[c[3]]) * 3u;
    }
    for (; c != end; ++c)
        h = (h ^ g_sboxTable[*c]) * 3u;
    length = static_cast<std::uint32_t>(n);
    return h;
}
} // namespace kHash
