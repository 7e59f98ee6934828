#pragma once
// aDamageResistances: how much of each damage type a kind of object shrugs
// off, as a ratio per type name (0: all of it gets through, 1: none). The
// archetype item "damageResistances" lists "Name, ratio" texts; the name
// keeps any blanks before its comma.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"

class kArchetypeRecord;

class aDamageResistances
{
public:
    static const kToken DDF_ITEM;
    static const char* const PARSE_ERROR;

    aDamageResistances() = default;
    virtual ~aDamageResistances() = default;

    // Empties the table and fills it from the record's item; false with the
    // item error or PARSE_ERROR (the texts before a bad one stay).
    bool createFromDDFRecord(const kArchetypeRecord& record, kString& error);
    // The ratio clamped to 0..1, replacing an earlier one for the name.
    void setResistance(const kToken& name, float ratio);
    // setResistance for every registered type name in mask.
    void setResistanceRatio(const aDamageMask& mask, float ratio);
    // The largest ratio among the mask's types; 0 when none has one.
    float getResistanceRatio(const aDamageMask& mask) const;
    void clear() { m_ratios.clear(); }
    const ktArrayMap<kToken, float>& getRatios() const { return m_ratios; }

private:
    ktArrayMap<kToken, float> m_ratios;
};
