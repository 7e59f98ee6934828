#pragma once
// The name hash written out a second way, for checking the runtime's keys
// independently of its own code.
#include <cstdint>
#include <string>

namespace VZTest
{

inline std::uint32_t ReferenceHash(const std::string& name)
{
    std::uint32_t h = 0;
    std::size_t n = 0;
    for (char ch : name)
    {
        const signed char c = static_cast<signed char>(ch);
        if (c == 0 || n == 100)
        {
            break;
        }
        h = (h << 16) + (h << 6) - h + static_cast<std::uint32_t>(static_cast<std::int32_t>(c));
        ++n;
    }
    return h | 0x80000000u;
}

} // namespace VZTest
