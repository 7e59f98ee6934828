/*
 * Flies and fires one ship of a formation and manages its hold on the shared controller. A ship
 * makes a controller of its own or is given one through overrideControls; each hold is counted,
 * and letting go reports the ship as gone before the count drops. Target position and facing are
 * set from outside, and doMovement turns them into a velocity and a turn at each step. Once a ship
 * has let go, its pointer is null, so every use of the controller tests it first.
 */
#include "game/EnemySystem/aEnemySystem_GalaxiganEnemy.h"

#include <algorithm>

#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aGalaxiganEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_FACTORY(aGalaxiganEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_TYPEINFO(aGalaxiganEnemy, aEnemy)

kGameObject* aGalaxiganEnemyArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aEnemyInstantiate<aGalaxiganEnemy>(*this, record, err);
}

bool aGalaxiganEnemyArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                          kiGameLevel& level, kString& err)
{
    // The value is dropped after reading, but a failed read of the item still fails the archetype.
    bool flying = false;
    return aEnemyArchetype::initialise(record, manager, level, err) &&
           aReadRecordItem(record, kToken("chaseSpeedInUnitsPerSecond"), m_chaseSpeed, err) &&
           aReadRecordItem(record, kToken("isFlying"), flying, err);
}

aGalaxiganEnemy::~aGalaxiganEnemy()
{
    // A ship that dies without letting go would leave the count too high, and the controller would
    // never be deleted. If the ship has already left, this call returns at once.
    overrideControls(nullptr);
}

bool aGalaxiganEnemy::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                                   kString& err)
{
    if (!aEnemy::doInitialise(record, archetype, err))
        return false;
    setHeightSynch(false);
    return true;
}

bool aGalaxiganEnemy::createController(const kGameObjectRecord& record, kString& err)
{
    auto* controller = new (getHeap()) aGalaxiganEnemyController();
    if (!controller)
    {
        err = CONTROLLER_ALLOCATION_ERROR;
        return false;
    }
    aControllerCommandStructure commands;
    if (!controller->initialise(record, getGameObjectManager(), commands, err))
    {
        // Deleted directly because no user has been counted yet; reliquish is for controllers that
        // setController has taken.
        delete controller;
        return false;
    }
    // Takes the first use, so the count goes from 0 to 1.
    setController(controller, commands);
    return true;
}

void aGalaxiganEnemy::setController(aGalaxiganEnemyController* controller,
                                    const aControllerCommandStructure& commands)
{
    // Counts the new controller but does not release a previous one; a ship that already holds one
    // must go through overrideControls.
    aEnemy::setController(controller, commands);
    m_galaxiganController = controller;
    if (controller)
        controller->aquire();
}

void aGalaxiganEnemy::overrideControls(aGalaxiganEnemyController* controller)
{
    // Without this test, taking the controller already held would release it first, and if this
    // ship were the last user it would be deleted just before being taken again. It also makes
    // repeated calls with null harmless.
    if (controller == m_galaxiganController)
        return;
    if (aGalaxiganEnemyController* old = m_galaxiganController)
    {
        // Forgotten before the release, which may delete it.
        m_galaxiganController = nullptr;
        // The base class's pointer is cleared too, so neither level still refers to a controller
        // that the release may delete.
        aControllerCommandStructure none;
        aEnemy::setController(nullptr, none);
        // Must come before reliquish, after which old may no longer exist. If this ship leads,
        // this is also where the living drones are told to die.
        old->droneDeath(*this);
        old->reliquish();
    }
    aControllerCommandStructure commands;
    setController(controller, commands);
}

void aGalaxiganEnemy::onHaveDied()
{
    // Leaves the formation at death instead of waiting for destruction, so a dead leader takes its
    // drones with it at once.
    overrideControls(nullptr);
}

void aGalaxiganEnemy::onDieNow()
{
    // Only raises the event; the dying itself is left to the state machine.
    setStateEvent(aGalaxiganEnemyController::DIE_NOW);
}

void aGalaxiganEnemy::onActivate()
{
    aEnemy::onActivate();
    kABCHeap& heap = getHeap();
    aGalaxiganEnemy* self = this;
    registerMessage(kToken("se_useVelocityDrive"), ktMessageFunc(self, &aGalaxiganEnemy::onUseVelocityDrive, heap));
    registerMessage(kToken("se_haveDied"), ktMessageFunc(self, &aGalaxiganEnemy::onHaveDied, heap));
    registerMessage(aGalaxiganEnemyController::DIE_NOW, ktMessageFunc(self, &aGalaxiganEnemy::onDieNow, heap));
    // Reported last, so the ship can already receive DIE_NOW when the controller learns that it is
    // active.
    if (m_galaxiganController)
        m_galaxiganController->objectActive(*this);
}

void aGalaxiganEnemy::onDeactivate()
{
    if (m_galaxiganController)
        m_galaxiganController->objectDeactive(*this);
    aEnemy::onDeactivate();
}

void aGalaxiganEnemy::onFinalizeTransform(const kTransform& transform)
{
    if (m_galaxiganController)
        aEnemy::onFinalizeTransform(transform);
    else
        aAvatar::onFinalizeTransform(transform);
}

void aGalaxiganEnemy::setFaceAtDir(const kVectorF3& direction)
{
    m_faceAtDir = direction;
    m_faceAtDir.normalize();
}

float aGalaxiganEnemy::speedFor(float chase, float dist)
{
    // Full chase speed from 100 units outward, then falling linearly to 0 at the target. With
    // chase 400, a distance of 250 gives 400, and 25 gives 400 * (1 - 75 / 100) = 100.
    const float speed = chase * (1.0f - std::max(0.0f, SLOW_DOWN_DISTANCE - dist) / SLOW_DOWN_DISTANCE);
    // The cap applies after the slowing, so chase 900 at distance 80 gives 720 and is cut to 600.
    // A negative chase speed gives 0.
    return std::min(std::max(speed, 0.0f), MAX_SPEED);
}

void aGalaxiganEnemy::doMovement(float seconds)
{
    const kVectorF3 d = m_targetPosition - getPosition();
    const float dist = d.length();
    const float speed = speedFor(getArchetype().getChaseSpeed(), dist);
    // Scales the offset to the length of speed: 50 units away at chase 400 the speed is 200, so d
    // is multiplied by 4. The test avoids dividing by zero when the ship is exactly on its target.
    m_movement.setVelocityDriveTarget(dist > 0.0f ? d * (speed / dist) : kVectorF3(0.0f, 0.0f, 0.0f));
    m_movement.turnToFace(m_faceAtDir, false);
    // Calls the avatar's step directly, so aEnemy's own movement is bypassed.
    aAvatar::doMovement(seconds);
}

void aGalaxiganEnemy::performRangedAttack()
{
    kTransform bone;
    // Without the bone there is no muzzle position, so no shot is fired. The bone is in model
    // space; multiplying it by the ship's transform below places it in the world.
    if (!m_visuals.getModelSpaceBoneTransform(aVisualsComponent::DAMAGE_NODE, bone))
        return;
    ktArray<kToken> projectiles;
    projectiles.add(getArchetype().getProjectileName());
    // A ship out of its formation has no hero to aim at and fires straight.
    if (m_galaxiganController)
        fireProjectile(bone * getTransform(), projectiles, getID(), m_galaxiganController->getHeroPosition(),
                       getArchetype().getRangedAimArcCosine());
    else
        fireProjectile(bone * getTransform(), projectiles, getID(), kVectorF3(0.0f, 0.0f, 0.0f), 1.0f);
}
