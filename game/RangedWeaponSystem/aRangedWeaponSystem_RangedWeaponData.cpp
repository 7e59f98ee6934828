#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponData.h"

#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

const char* const aRangedWeaponData::EMPTY_WEAPON_NAME_ERROR = "A non empty weapon name must be entered.";

bool aRangedWeaponData::initialise(const kArchetypeRecord& record, kiGameLevel& level, kString& error)
{
    m_level = &level;
    ktArray<kToken> names;
    if (!aReadRecordItem(record, kToken("projectileNames"), names, error))
        return false;
    m_projectiles.clear();
    for (const kToken& name : names)
        if (!name.isEmpty())
            m_projectiles.add(name);
    if (!aReadRecordItem(record, kToken("coolDownTime"), m_coolDownTime, error) ||
        !aReadRecordItem(record, kToken("kickBackDurationFactor"), m_kickBackDurationFactor, error) ||
        !aReadRecordItem(record, kToken("kickBackSpeedScale"), m_kickBackSpeedScale, error) ||
        !aReadRecordItem(record, kToken("isRapidFire"), m_rapidFire, error) ||
        !aReadRecordItem(record, kToken("runAndFire"), m_runAndFire, error) ||
        !aReadRecordItem(record, kToken("length"), m_length, error) ||
        !aReadRecordItem(record, kToken("weaponName"), m_weaponName, error))
        return false;
    if (m_weaponName.isEmpty())
    {
        error = EMPTY_WEAPON_NAME_ERROR;
        return false;
    }
    return true;
}
