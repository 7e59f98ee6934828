#pragma once
// aDamageMask: the set of damage types a hit carries, each type a bit of the
// shared ktTokenMask<aDamageMask> registry (at most 32 types). A mask made
// from several names is the OR of their bits.
#include "engine/Foundation/kFoundation_TokenMask.h"

class aDamageMask : public ktTokenMask<aDamageMask>
{
public:
    using ktTokenMask<aDamageMask>::ktTokenMask;

    // The mask of one named type, registering the name on first use.
    static aDamageMask fromName(const kToken& name) { return aDamageMask(getMaskFromToken(name)); }

    // Every type of other is also in this mask.
    bool contains(const aDamageMask& other) const { return (m_mask & other.m_mask) == other.m_mask; }
    bool sharesAny(const aDamageMask& other) const { return (m_mask & other.m_mask) != 0; }
    aDamageMask& operator|=(const aDamageMask& other)
    {
        m_mask |= other.m_mask;
        return *this;
    }
    bool operator==(const aDamageMask& other) const { return m_mask == other.m_mask; }
};
using aDamageTypeMask = ktTokenMask<aDamageMask>;
