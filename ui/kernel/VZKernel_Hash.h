#pragma once
// Name keys of the UI runtime. Every type, attribute, event and property is
// named by a 32-bit key computed from its name; the top bit is always set so
// that a key can never be mistaken for an attribute index, which is small.
#include <cstdint>

namespace Vuzor
{

class CHash
{
public:
    // Only the first MAX_CHARS characters of a name count.
    static constexpr int MAX_CHARS = 100;
    static constexpr std::uint32_t TOP_BIT = 0x80000000u;

    // Characters are taken as signed bytes, as the names were hashed on a
    // machine whose char is signed: 0xE9 adds -23, not 233.
    static constexpr std::uint32_t Hash(const char* name)
    {
        std::uint32_t h = 0;
        for (int n = 0; n < MAX_CHARS && name[n] != 0; ++n)
        {
            const auto c = static_cast<std::int32_t>(static_cast<std::int8_t>(name[n]));
            h = h * 65599u + static_cast<std::uint32_t>(c);
        }
        return h | TOP_BIT;
    }

    constexpr explicit CHash(const char* name) : m_ulValue(Hash(name)) {}
    template <class S> explicit CHash(const S& name) : m_ulValue(Hash(name.c_str())) {}
    constexpr operator std::uint32_t() const { return m_ulValue; }

private:
    std::uint32_t m_ulValue;
};

} // namespace Vuzor
