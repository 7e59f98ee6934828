#pragma once
// The string hash behind every token: an s-box hash over the bytes of a
// NUL-terminated text. Hash values only place items in hash chains; nothing
// stores them, so the table's values are arbitrary (well mixed, pairwise
// different).
#include <cstdint>

extern const std::uint32_t g_sboxTable[256];

namespace kHash
{
// h = (h ^ g_sboxTable[c]) * 3 (mod 2^32) over each byte c up to the NUL;
// length receives the number of bytes hashed. Inline: interning a name is
// this hash and one chain walk, and the caller's lookup is scheduled around
// the hash's serial chain.
inline std::uint32_t sboxString(const char* text, std::uint32_t& length)
{
    std::uint32_t h = 0;
    if (!text)
    {
        length = 0;
        return h;
    }
    // Four bytes a round: one pointer step per round leaves only the hash's
    // own chain serial.
    const unsigned char* const start = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* c = start;
    for (;; c += 4)
    {
        int i = 0;
        for (; i < 4 && c[i]; ++i)
            h = (h ^ g_sboxTable[c[i]]) * 3u;
        if (i < 4)
        {
            c += i;
            break;
        }
    }
    length = static_cast<std::uint32_t>(c - start);
    return h;
}
} // namespace kHash
