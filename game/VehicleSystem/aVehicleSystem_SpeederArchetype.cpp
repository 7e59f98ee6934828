/*
 * Loads the data that speeders of one type share and makes speeders from it. initialise leaves the
 * reading to readItems, so that a failure at any of its steps passes through aNameFileInError on
 * the way out.
 */
#include "game/VehicleSystem/aVehicleSystem_SpeederArchetype.h"

#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/VehicleSystem/aVehicleSystem_ScooterArchetype.h"
#include "game/VehicleSystem/aVehicleSystem_Speeder.h"

TESSAN_DEFINE_TYPEINFO(aSpeederArchetype, aPlayerArchetype)
TESSAN_DEFINE_FACTORY(aSpeederArchetype, aPlayerArchetype)

kGameObject* aSpeederArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aMakeVehicle<aSpeeder>(*this, record, err);
}

bool aSpeederArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                   kiGameLevel& level, kString& err)
{
    return aNameFileInError(readItems(record, manager, level, err), record, err);
}

bool aSpeederArchetype::readItems(const kArchetypeRecord& record, kGameObjectManager& manager,
                                  kiGameLevel& level, kString& err)
{
    // Each step runs only if the one before it succeeded: the prerequisites are added from the
    // names just read, and err keeps the first failure.
    if (!aPlayerArchetype::initialise(record, manager, level, err) ||
        !aReadRecordItem(record, aScooterArchetype::DDFVALUE_PROJECTILE_NAMES, m_projectileNames, err) ||
        !aAddProjectilePrerequisites(*this, m_projectileNames, err))
        return false;
    // Checked before the auto-aim settings, which take the world by reference.
    if (!level.getWorld())
    {
        err = "A speeder needs the level's world";
        return false;
    }
    return m_autoAimFoundation.initialise(record, *level.getWorld(), err);
}
