#pragma once
// Movie test support: a big-endian word written into a file's bytes, as the
// tests damage or patch a header field.
#include <cstddef>
#include <cstdint>
#include <vector>

inline void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v >> 24);
    b[at + 1] = static_cast<std::uint8_t>(v >> 16);
    b[at + 2] = static_cast<std::uint8_t>(v >> 8);
    b[at + 3] = static_cast<std::uint8_t>(v);
}
