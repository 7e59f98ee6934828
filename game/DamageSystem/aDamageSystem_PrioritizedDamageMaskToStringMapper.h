#pragma once
// aPrioritizedDamageMaskToStringMapper: a reaction table that answers a hit's
// damage mask with one name (a death handler, a sound cue, a hit effect, a
// knockback animation). Each entry holds a priority, a mask and the name; the
// answer is the name of the highest-priority entry whose damage types all lie
// in the hit's mask. Entries come from data as texts
// "PRIORITY, ITEM, TYPE 1, ... TYPE N" with a priority from 0 to 1; a default
// item joins at priority -1 with no types, so it matches every hit.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"

class aPrioritizedDamageMaskToStringMapper
{
public:
    // The answer when no entry matches, and the default item that adds no
    // default entry.
    static const kToken NO_STRING;
    static constexpr float PRIORITY_DEFAULT = -1.0f;

    static const char* const FORM_ERROR;
    static const char* const PRIORITY_RANGE_ERROR;
    static const char* const REPEATED_PRIORITY_ERROR;

    using tEntry = ktPair<aDamageMask, kToken>;
    using tEntries = ktArrayMap<float, tEntry>;

    aPrioritizedDamageMaskToStringMapper() = default;
    ~aPrioritizedDamageMaskToStringMapper() = default;

    // Adds an entry per text, then the default entry unless defaultItem is
    // NO_STRING. The first text that does not parse ends the call with false
    // and its message in error (the texts before it stay in the table).
    bool initialise(const ktArray<kToken>& items, const kToken& defaultItem, kString& error);
    // The item of the highest-priority entry whose types all lie in mask;
    // NO_STRING when none does.
    const kToken& getString(const aDamageMask& mask) const;

    const tEntries& getEntries() const { return m_entries; }

private:
    tEntries m_entries;
};
