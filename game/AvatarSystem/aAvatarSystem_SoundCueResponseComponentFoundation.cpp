/*
 * Loads an avatar type's four sound cue tables from its archetype record. Each table goes through
 * fill, which reads an optional default cue and a required list, then hands both to the mapper to
 * parse. The calls are chained with &&, so the first failure ends the load and its error is the
 * one the caller gets.
 */
#include "game/AvatarSystem/aAvatarSystem_SoundCueResponseComponentFoundation.h"

#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

const kToken aSoundCueResponseComponentFoundation::NO_SOUND_CUE;

const kToken
    aSoundCueResponseComponentFoundation::DDFVALUE_DEFAULT_DAMAGE_CAUSED("defaultDamageCausedSoundCue");
const kToken aSoundCueResponseComponentFoundation::DDFVALUE_DAMAGE_CAUSED("damageCausedSoundCues");
const kToken
    aSoundCueResponseComponentFoundation::DDFVALUE_DEFAULT_DAMAGE_RECEIVED("defaultDamageReceivedSoundCue");
const kToken aSoundCueResponseComponentFoundation::DDFVALUE_DAMAGE_RECEIVED("damageReceivedSoundCues");
const kToken aSoundCueResponseComponentFoundation::DDFVALUE_NO_DAMAGE_RECEIVED("noDamageReceivedSoundCues");
const kToken aSoundCueResponseComponentFoundation::DDFVALUE_ATTACK("attackSoundCues");

namespace
{
// The default is read first (none when defaultItem is null), then the list.
bool fill(aPrioritizedDamageMaskToStringMapper& mapper, const kArchetypeRecord& record,
          const kToken* defaultItem, const kToken& listItem, kString& error)
{
    kToken defaultCue = aSoundCueResponseComponentFoundation::NO_SOUND_CUE;
    ktArray<kToken> list;
    // The null test comes first, so a table without a default never dereferences the pointer. The
    // mapper is not touched until both reads have succeeded.
    if ((defaultItem && !aReadRecordItem(record, *defaultItem, defaultCue, error)) ||
        !aReadRecordItem(record, listItem, list, error))
        return false;
    return mapper.initialise(list, defaultCue, error);
}
} // namespace

bool aSoundCueResponseComponentFoundation::initialise(const kArchetypeRecord& record, kString& error)
{
    return fill(m_damageCaused, record, &DDFVALUE_DEFAULT_DAMAGE_CAUSED, DDFVALUE_DAMAGE_CAUSED, error) &&
           fill(m_damageReceived, record, &DDFVALUE_DEFAULT_DAMAGE_RECEIVED, DDFVALUE_DAMAGE_RECEIVED,
                error) &&
           fill(m_noDamageReceived, record, nullptr, DDFVALUE_NO_DAMAGE_RECEIVED, error) &&
           fill(m_attack, record, nullptr, DDFVALUE_ATTACK, error);
}
