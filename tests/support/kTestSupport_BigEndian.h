#pragma once
// Expected message bytes, written most significant byte first as the
// network sink packs them: bytes, 32-bit words, floats and length-prefixed
// strings.
#include <cstdint>
#include <cstring>
#include <string>

namespace testsupport
{
struct BigEndianBytes
{
    std::string s;
    BigEndianBytes& u8(unsigned v)
    {
        s.push_back(static_cast<char>(v));
        return *this;
    }
    BigEndianBytes& u32(std::uint32_t v)
    {
        for (int k = 3; k >= 0; --k)
            u8((v >> (8 * k)) & 0xFF);
        return *this;
    }
    BigEndianBytes& f(float x)
    {
        std::uint32_t v;
        std::memcpy(&v, &x, 4);
        return u32(v);
    }
    BigEndianBytes& str(const char* t)
    {
        u32(static_cast<std::uint32_t>(std::strlen(t)));
        s += t;
        return *this;
    }
};
} // namespace testsupport
