#pragma once
// aSoftFlag: small, stable numbers for names. Each name seen gets the next
// index and keeps it; names are never removed. The HUD numbers player names
// with one (an index is a player slot) and element class names with another
// (an index is a bit number of the layout masks).
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class aSoftFlag
{
public:
    // The index of name (tokens compare by identity); a name not seen before
    // is appended. -1 only when the list cannot grow.
    std::int32_t nameIndex(const kToken& name);
    std::int32_t getCount() const { return m_names.getCount(); }
    const kToken& getName(std::int32_t index) const { return m_names[index]; }

private:
    ktArray<kToken> m_names;
};
