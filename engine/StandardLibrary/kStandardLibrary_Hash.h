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
// N steps of the string hash over the bytes at c, unrolled: the count is
// known where it is used, so no step tests for the end.
template <int N>
[[gnu::always_inline]] inline std::uint32_t sboxSteps(std::uint32_t h, const unsigned char* c)
{
    if constexpr (N > 0)
        return sboxSteps<N - 1>((h ^ g_sboxTable[c[0]]) * 3u, c + 1);
    else
        return h;
}

// h = (h ^ g_sboxTable[c]) * 3 (mod 2^32) over each byte c up to the NUL;
// length receives the number of bytes hashed. Always inline: interning a
// name is this hash and one chain walk, and a call would cost the interning
// its registers.
//
// Each step needs the one before (XOR and the multiply do not distribute
// over each other), so the chain itself cannot be split; what can go is the
// work beside it. The length comes first from the library's word-wide scan,
// and the steps then run eight a round on a known count, with no test of
// each byte for the NUL; the last 0 to 7 bytes take at most three groups
// (4, 2, 1) picked by the length's low bits rather than a loop. Fewer
// instructions a name, so consecutive names overlap in the processor
// instead of queueing behind each other.
[[gnu::always_inline]] inline std::uint32_t sboxString(const char* text, std::uint32_t& length)
{
    std::uint32_t h = 0;
    if (!text)
    {
        length = 0;
        return h;
    }
    const std::size_t n = std::strlen(text);
    const unsigned char* c = reinterpret_cast<const unsigned char*>(text);
    std::size_t blocks = n >> 3;
    if (blocks != 0)
    {
        // h is 0 before the first byte: its step needs no XOR, one link
        // less in the chain.
        h = g_sboxTable[c[0]] * 3u;
        h = sboxSteps<7>(h, c + 1);
        c += 8;
        --blocks;
    }
    for (; blocks != 0; --blocks, c += 8)
        h = sboxSteps<8>(h, c);
    if (n & 4)
    {
        h = sboxSteps<4>(h, c);
        c += 4;
    }
    if (n & 2)
    {
        h = sboxSteps<2>(h, c);
        c += 2;
    }
    if (n & 1)
        h = sboxSteps<1>(h, c);
    length = static_cast<std::uint32_t>(n);
    return h;
}
} // namespace kHash
