#pragma once

// A raw 128-bit value of four 32-bit words, used to copy vector-like values
// word for word (and, by the archives, to store them without conversion).
// The word type must be 32 bits wide: the data it holds was laid out for a
// 32-bit machine.

#include <cstdint>

template <typename WORD>
struct alignas(16) t128
{
    static_assert(sizeof(WORD) == 4, "t128 holds four 32-bit words");
    WORD word[4];

    friend bool operator==(const t128& a, const t128& b)
    {
        return a.word[0] == b.word[0] && a.word[1] == b.word[1] && a.word[2] == b.word[2] &&
               a.word[3] == b.word[3];
    }
};

using kRaw128 = t128<std::uint32_t>;
