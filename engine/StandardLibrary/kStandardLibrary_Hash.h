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
// length receives the number of bytes hashed.
std::uint32_t sboxString(const char* text, std::uint32_t& length);
} // namespace kHash
