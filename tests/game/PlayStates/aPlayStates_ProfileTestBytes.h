#pragma once
// Reading the profiler's big-endian results bytes back in the tests.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace profiletest
{
inline std::uint32_t be32(const std::vector<unsigned char>& b, std::size_t at)
{
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
           b[at + 3];
}
inline std::uint16_t be16(const std::vector<unsigned char>& b, std::size_t at)
{
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}
} // namespace profiletest
