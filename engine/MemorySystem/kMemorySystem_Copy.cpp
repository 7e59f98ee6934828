#include <cstdint>
#include <cstring>

#include "engine/MemorySystem/kMemorySystem.h"

namespace
{
std::uintptr_t addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Moves `count` bytes in groups of the widest size both pointers share an
// alignment for (16, 8 or 4), then the remainder byte by byte.
bool disjoint(const void* d, const void* s, std::size_t count)
{
    return addr(d) + count <= addr(s) || addr(s) + count <= addr(d);
}

std::size_t groupSize(std::uintptr_t a, std::uintptr_t b)
{
    const std::uintptr_t both = a | b;
    if ((both & 15) == 0)
        return 16;
    if ((both & 7) == 0)
        return 8;
    if ((both & 3) == 0)
        return 4;
    return 1;
}
} // namespace

void kMemcpy(void* dst, const void* src, std::size_t count)
{
    // Nothing to copy: the pointers may be null (an empty buffer).
    if (count == 0)
        return;
    // Without overlap the direction and grouping make no difference.
    if (disjoint(dst, src, count))
    {
        std::memcpy(dst, src, count);
        return;
    }
    auto* d = static_cast<std::uint8_t*>(dst);
    auto* s = static_cast<const std::uint8_t*>(src);
    const std::size_t g = groupSize(addr(d), addr(s));
    if (g > 1)
    {
        const std::size_t whole = count - count % g;
        for (std::size_t i = 0; i < whole; i += 4)
        {
            std::uint32_t w;
            std::memcpy(&w, s + i, 4);
            std::memcpy(d + i, &w, 4);
        }
        d += whole;
        s += whole;
        count -= whole;
    }
    for (std::size_t i = 0; i < count; ++i)
        d[i] = s[i];
}

void kMemcpyReverse(void* dst, const void* src, std::size_t count)
{
    if (count == 0)
        return;
    if (disjoint(dst, src, count))
    {
        std::memcpy(dst, src, count);
        return;
    }
    auto* d = static_cast<std::uint8_t*>(dst) + count;
    auto* s = static_cast<const std::uint8_t*>(src) + count;
    const std::size_t g = groupSize(addr(d), addr(s));
    if (g > 1)
    {
        const std::size_t whole = count - count % g;
        for (std::size_t i = 0; i < whole; i += 4)
        {
            std::uint32_t w;
            std::memcpy(&w, s - i - 4, 4);
            std::memcpy(d - i - 4, &w, 4);
        }
        d -= whole;
        s -= whole;
        count -= whole;
    }
    for (std::size_t i = 1; i <= count; ++i)
        *(d - i) = *(s - i);
}

void kMemmove(void* dst, const void* src, std::size_t count)
{
    // The result is that of copying backwards when the ranges overlap with the
    // destination above, forwards otherwise; the C runtime's memmove gives
    // exactly that and moves the bytes faster than word loops.
    if (src == dst || count == 0)
        return;
    std::memmove(dst, src, count);
}
