/*
 * Loads the shared data of one scooter type from its record and makes scooters from it. Loading
 * runs through initialise into readItems, which lets the player type load first, then reads the
 * projectile names and adds them as prerequisites, sets up auto-aim and reads the remaining items
 * into the members. A step runs only if the one before it succeeded, and a failure travels back as
 * false with its text in err, to which the file's name is added in one place.
 */
#include "game/VehicleSystem/aVehicleSystem_ScooterArchetype.h"

#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/VehicleSystem/aVehicleSystem_Scooter.h"

TESSAN_DEFINE_TYPEINFO(aScooterArchetype, aPlayerArchetype)
TESSAN_DEFINE_FACTORY(aScooterArchetype, aPlayerArchetype)

const kToken aScooterArchetype::DDFVALUE_PROJECTILE_NAMES("projectileNames");
const kToken aScooterArchetype::DDFVALUE_VELOCITY("velocityInUnitsPerSecond");
const kToken aScooterArchetype::DDFVALUE_BOOST_FACTOR("boostFactor");
const kToken aScooterArchetype::DDFVALUE_SLIP_CHANGE_DIRECTION_MINIMUM("slipChangeDirectionMinimum");
const kToken aScooterArchetype::DDFVALUE_SLIP_CHANGE_DIRECTION_MAXIMUM("slipChangeDirectionMaximum");

bool aAddProjectilePrerequisites(kGameObjectArchetype& archetype, const ktArray<kToken>& names, kString& err)
{
    // Names added before a failing one are not taken back; an empty list succeeds.
    for (const kToken& name : names)
        if (!archetype.addPrerequisite(name))
        {
            err.printf("Failed to add projectile named %s to the prerequisites list", name.str());
            return false;
        }
    return true;
}

kGameObject* aScooterArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aMakeVehicle<aScooter>(*this, record, err);
}

bool aNameFileInError(bool ok, const kArchetypeRecord& record, kString& err)
{
    if (!ok)
        aArchetypeError(record, err);
    return ok;
}

bool aScooterArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                   kiGameLevel& level, kString& err)
{
    // readItems is an argument here, so it has finished and err holds its reason before
    // aNameFileInError puts the file's name in front.
    return aNameFileInError(readItems(record, manager, level, err), record, err);
}

bool aScooterArchetype::readItems(const kArchetypeRecord& record, kGameObjectManager& manager,
                                  kiGameLevel& level, kString& err)
{
    // The names have to be read before they can be added, so the order of these calls matters.
    if (!aPlayerArchetype::initialise(record, manager, level, err) ||
        !aReadRecordItem(record, DDFVALUE_PROJECTILE_NAMES, m_projectileNames, err) ||
        !aAddProjectilePrerequisites(*this, m_projectileNames, err))
        return false;
    // The auto-aim settings take the world by reference, so a null one has to be turned away
    // first.
    if (!level.getWorld())
    {
        err = "A scooter needs the level's world";
        return false;
    }
    if (!m_autoAimFoundation.initialise(record, *level.getWorld(), err))
        return false;
    float slipMaximum = 0.0f;
    if (!aReadRecordItem(record, DDFVALUE_VELOCITY, m_velocity, err) ||
        !aReadRecordItem(record, DDFVALUE_BOOST_FACTOR, m_boostFactor, err) ||
        !aReadRecordItem(record, DDFVALUE_SLIP_CHANGE_DIRECTION_MINIMUM, m_slipMinimum, err) ||
        !aReadRecordItem(record, DDFVALUE_SLIP_CHANGE_DIRECTION_MAXIMUM, slipMaximum, err) ||
        !aReadRecordItem(record, kToken("maxFallTime"), m_maxFallTime, err) ||
        !aReadRecordItem(record, kToken("normalMagnetismDistance"), m_normalMagnetismDistance, err) ||
        !aReadRecordItem(record, kToken("jumpMagnetismDistance"), m_jumpMagnetismDistance, err) ||
        !aReadRecordItem(record, kToken("runningEffect"), m_runningEffect, err) ||
        !aReadRecordItem(record, kToken("runningEffectSpawnBones"), m_runningEffectBones, err))
        return false;
    // Only the minimum and the width are kept: limits of 0.2 and 0.5 give a range of 0.3.
    m_slipRange = slipMaximum - m_slipMinimum;
    return true;
}
