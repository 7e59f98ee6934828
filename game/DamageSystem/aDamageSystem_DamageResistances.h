#pragma once
// aDamageResistances: how much of each damage type a kind of object shrugs
// off, as a ratio per type (0: all of it gets through, 1: none).
// Limitations: no resistance items are read from the record (the damage
// data comes with the combat objects); ratios are 0 unless set.
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"

class kArchetypeRecord;

class aDamageResistances
{
public:
    bool createFromDDFRecord(const kArchetypeRecord&, kString&) { return true; }
    // The ratio of every type in mask.
    void setResistanceRatio(const aDamageMask& mask, float ratio);
    // The largest ratio among the mask's types; 0 when none has one.
    float getResistanceRatio(const aDamageMask& mask) const;

private:
    ktArrayMap<kMask, float> m_ratios;
};
