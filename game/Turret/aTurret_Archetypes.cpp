/*
 * Loads the settings that turrets of one type share and builds the turrets that use them.
 * initialise runs the prop's own loading, then reads the turret items in a fixed order and gives
 * up at the first failure. Turrets made by instantiateGameObject keep reading this object: the
 * fire interval while ticking, the projectile name at each shot.
 */
#include "game/Turret/aTurret_Archetypes.h"

#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/Turret/aTurret_Turret.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aTurretArchetype, aPropArchetype)
TESSAN_DEFINE_FACTORY(aTurretArchetype, aPropArchetype)

const kToken aTurretArchetype::DDFVALUE_RATE_OF_FIRE("rateOfFire");
const kToken aTurretArchetype::DDFVALUE_TRACKING_SPEED("trackingSpeed");
const kToken aTurretArchetype::DDFVALUE_MAX_ACTIVE_BULLETS("maxActiveBullets");
const kToken aTurretArchetype::DDFVALUE_PROJECTILE_OBJECT("projectileObject");

kGameObject* aTurretArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    aTurret* turret = new (getHeap()) aTurret();
    // A failed turret is deleted so the caller gets null, not a half-initialised object; a null
    // allocation skips this and is returned as null.
    if (turret && !turret->initialise(record, *this, err))
    {
        delete turret;
        return nullptr;
    }
    return turret;
}

bool aTurretArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                  kiGameLevel& level, kString& err)
{
    if (!aPropArchetype::initialise(record, manager, level, err))
        return false;
    // Whole shots per second: 4 gives 0.25 s between shots, and 1 gives the longest finite wait, 1
    // s.
    std::int32_t rate = 0;
    if (!aReadRecordItem(record, DDFVALUE_RATE_OF_FIRE, rate, err))
        return false;
    // Float division on purpose: a rate of 0 gives an interval no timer
    // passes, a negative one an interval every timer passes.
    m_fireInterval = 1.0f / static_cast<float>(rate);
    if (!aReadRecordItem(record, DDFVALUE_TRACKING_SPEED, m_trackingSpeed, err) ||
        !aReadRecordItem(record, DDFVALUE_MAX_ACTIVE_BULLETS, m_maxActiveBullets, err) ||
        !aReadRecordItem(record, DDFVALUE_PROJECTILE_OBJECT, m_projectileObject, err))
        return false;
    // A projectile type that fails to load only makes each shot empty.
    addPrerequisite(m_projectileObject);
    // The auto-aim settings are initialised against the world, so a level without one fails the
    // load.
    kWorld* world = level.getWorld();
    return world && m_autoAim.initialise(record, *world, err);
}

void aTurretArchetype::onLoad() const
{
    aPropArchetype::onLoad();
}

void aTurretArchetype::onDeload() const
{
    aPropArchetype::onDeload();
}
