#pragma once
// Fields of the big-endian animation files (clips and models). Callers check
// the bounds first; values may sit at any alignment.
#include <cstdint>
#include <cstring>

namespace kAnimationRead
{
inline std::uint16_t be16(const unsigned char* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t be32(const unsigned char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}
inline float beF(const unsigned char* p)
{
    const std::uint32_t bits = be32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
// Whether [at, at + bytes) lies inside data of size bytes.
inline bool inside(std::uint64_t at, std::uint64_t bytes, std::uint32_t size)
{
    return at <= size && bytes <= size - at;
}
} // namespace kAnimationRead
