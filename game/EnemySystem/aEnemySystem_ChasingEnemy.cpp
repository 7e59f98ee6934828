/*
 * Steers an enemy toward the spot its controller has worked out. The archetype reads the speed and
 * the flying flag after the base enemy items, and each enemy makes its own controller from its
 * object record. Once active, the enemy takes spot names and the drive switch as messages; each
 * movement step then turns the controller's current spot into a velocity target before the base
 * class moves the enemy.
 */
#include "game/EnemySystem/aEnemySystem_ChasingEnemy.h"

#include <algorithm>

#include "engine/Math/kMath.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aChasingEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_FACTORY(aChasingEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_TYPEINFO(aChasingEnemy, aEnemy)

const kToken aChasingEnemyArchetype::DDFVALUE_CHASE_SPEED("chaseSpeedInUnitsPerSecond");
const kToken aChasingEnemyArchetype::DDFVALUE_IS_FLYING("isFlying");

kGameObject* aChasingEnemyArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aEnemyInstantiate<aChasingEnemy>(*this, record, err);
}

bool aChasingEnemyArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                        kiGameLevel& level, kString& err)
{
    // The chain stops at the first step that fails, so the items after it keep their defaults.
    return aEnemyArchetype::initialise(record, manager, level, err) &&
           aReadRecordItem(record, DDFVALUE_CHASE_SPEED, m_chaseSpeed, err) &&
           aReadRecordItem(record, DDFVALUE_IS_FLYING, m_isFlying, err);
}

bool aChasingEnemy::createController(const kGameObjectRecord& record, kString& err)
{
    // A typed second pointer, not an owning one: makeController hands the controller to the NPC,
    // which deletes it.
    m_chasingController = makeController<aChasingEnemyController>(record, err);
    return m_chasingController != nullptr;
}

void aChasingEnemy::onActivate()
{
    aEnemy::onActivate();
    // The base activation can remove an enemy that is already dead; such an enemy must not
    // register messages.
    if (isDestroyed())
        return;
    kABCHeap& heap = getHeap();
    aChasingEnemy* self = this;
    registerMessage(kToken("se_useVelocityDrive"),
                    ktMessageFunc(self, &aChasingEnemy::onUseVelocityDrive, heap));
    registerMessage(kToken("se_setTargetLocation"),
                    ktMessageFunc(self, &aChasingEnemy::onSetTargetLocation, heap));
}

void aChasingEnemy::onSetTargetLocation(const kToken& name)
{
    // Only the name is passed on; the position changes at the controller's next tick.
    if (m_chasingController)
        m_chasingController->setTargetLocation(name);
}

float aChasingEnemy::chaseSpeedAt(float chaseSpeed, float distance)
{
    // With a chase speed of 300, a distance of 100 or more gives slowing 0 and the full 300; at 25
    // units slowing is 0.75 and the speed 75; at 0 it is 0.
    const float slowing = std::max(0.0f, SLOW_DOWN_DISTANCE - distance) / SLOW_DOWN_DISTANCE;
    return std::max(0.0f, chaseSpeed - chaseSpeed * slowing);
}

void aChasingEnemy::doMovement(float seconds)
{
    if (m_chasingController)
    {
        kVectorF3 target = m_chasingController->getTargetLocation();
        // The controller puts the spot at the player's height, so the hover height is added here,
        // on a copy.
        target.z += getArchetype().getHoverHeight();
        const kVectorF3 offset = target - getPosition();
        const float distance = offset.length();
        // At the spot there is no direction to move in.
        kVectorF3 velocity(0.0f, 0.0f, 0.0f);
        // Dividing by the distance turns the offset into a direction, which must not happen near
        // zero. For an offset of (30, 40, 0) and a chase speed of 200, the distance is 50, the
        // speed 100, the factor 2 and the velocity (60, 80, 0).
        if (distance >= kMath::K_EPSILON)
            velocity = offset * (chaseSpeedAt(getArchetype().getChaseSpeed(), distance) / distance);
        m_movement.setVelocityDriveTarget(velocity);
    }
    aEnemy::doMovement(seconds);
}
