#pragma once

// The engine's wrappers of the C runtime. Game code calls these instead of the
// host's library so that results do not depend on the host: the random
// sequence in particular is the engine's own.

#include <cstddef>
#include <cstdint>

namespace kSystem
{
// Decimal conversion of the text's beginning: leading white space, an
// optional sign, then digits; 0 when no digit leads. Values beyond the 32-bit
// range saturate at its ends.
std::int32_t atoi(const char* text);

// Formats into buffer with the C library's rules and returns the number of
// characters written (without the NUL). The buffer must be large enough: the
// size is not known here. Prefer snprintf.
int sprintf(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

// As sprintf, but writes at most size bytes including the NUL (the text is cut
// short when it does not fit). Returns the length the full text would have.
int snprintf(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The next number, 0 to 32767, of the program's single pseudo-random
// sequence: state = state * 1103515245 + 12345 (mod 2^32), result bits 16 to
// 30 of the new state. The sequence starts from seed 1.
std::int32_t rand();

// Restarts the sequence from seed.
void srand(std::uint32_t seed);

// The sequence's state: the last state rand() made, or the seed.
std::uint32_t randomState();
} // namespace kSystem
