#pragma once
// aSoundCueResponseComponentFoundation: an avatar type's choice of sound cue,
// by damage type, for the damage it causes, the damage it receives, a hit
// that does no damage and an attack swing. Filled once when the type loads;
// the avatars of the type read it and play a non-empty answer.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/DamageSystem/aDamageSystem_PrioritizedDamageMaskToStringMapper.h"

class kArchetypeRecord;

class aSoundCueResponseComponentFoundation
{
public:
    // The empty cue: nothing is played.
    static const kToken NO_SOUND_CUE;

    static const kToken DDFVALUE_DEFAULT_DAMAGE_CAUSED;
    static const kToken DDFVALUE_DAMAGE_CAUSED;
    static const kToken DDFVALUE_DEFAULT_DAMAGE_RECEIVED;
    static const kToken DDFVALUE_DAMAGE_RECEIVED;
    static const kToken DDFVALUE_NO_DAMAGE_RECEIVED;
    static const kToken DDFVALUE_ATTACK;

    aSoundCueResponseComponentFoundation() = default;
    aSoundCueResponseComponentFoundation(const aSoundCueResponseComponentFoundation&) = delete;
    aSoundCueResponseComponentFoundation& operator=(const aSoundCueResponseComponentFoundation&) = delete;

    // Fills the four tables from record in the order below; stops with false
    // at the first missing item or list that does not parse, later tables
    // staying empty.
    bool initialise(const kArchetypeRecord& record, kString& error);

    const aPrioritizedDamageMaskToStringMapper& getDamageCausedSoundCues() const { return m_damageCaused; }
    const aPrioritizedDamageMaskToStringMapper& getDamageReceivedSoundCues() const
    {
        return m_damageReceived;
    }
    const aPrioritizedDamageMaskToStringMapper& getNoDamageReceivedSoundCues() const
    {
        return m_noDamageReceived;
    }
    const aPrioritizedDamageMaskToStringMapper& getAttackSoundCues() const { return m_attack; }

private:
    aPrioritizedDamageMaskToStringMapper m_damageCaused;
    aPrioritizedDamageMaskToStringMapper m_damageReceived;
    aPrioritizedDamageMaskToStringMapper m_noDamageReceived;
    aPrioritizedDamageMaskToStringMapper m_attack;
};
