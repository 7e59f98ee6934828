/*
 * Parses and formats text and keeps the state of one pseudo-random sequence. The parser and the
 * generator do their own arithmetic, while the two formatting functions pass their arguments on to
 * the C library. The random state is shared by all callers, so a result depends on every earlier
 * call.
 */
#include "engine/External/kExternal_System.h"

#include <cstdarg>
#include <cstdio>

namespace
{
std::uint32_t s_randomState = 1u;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

std::int32_t kSystem::atoi(const char* text)
{
    const char* p = text;
    while (isSpace(*p))
    {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = (*p == '-');
        ++p;
    }
    // Accumulate the magnitude in 64 bits and stop growing it once it is past
    // the 32-bit range, so long digit strings cannot overflow.
    constexpr std::int64_t limit = std::int64_t{INT32_MAX} + 1;
    std::int64_t magnitude = 0;
    while (*p >= '0' && *p <= '9')
    {
        // The last step to pass this test leaves at most 2147483648 * 10 + 9, which fits 64 bits;
        // further digits are only skipped.
        if (magnitude <= limit)
        {
            magnitude = magnitude * 10 + (*p - '0');
        }
        ++p;
    }
    if (negative)
    {
        return magnitude >= limit ? INT32_MIN : static_cast<std::int32_t>(-magnitude);
    }
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(magnitude);
}

int kSystem::sprintf(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = std::vsprintf(buffer, format, args);
    va_end(args);
    return written;
}

int kSystem::snprintf(char* buffer, std::size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return written;
}

std::int32_t kSystem::rand()
{
    s_randomState = s_randomState * 1103515245u + 12345u;
    // From seed 1 the new state is 1103527590, and dividing by 65536 gives 16838 as the first
    // result.
    return static_cast<std::int32_t>((s_randomState / 65536u) % 32768u);
}

void kSystem::srand(std::uint32_t seed)
{
    s_randomState = seed;
}

std::uint32_t kSystem::randomState()
{
    return s_randomState;
}
