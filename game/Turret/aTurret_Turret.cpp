#include "game/Turret/aTurret_Turret.h"

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/Turret/aTurret_Archetypes.h"
#include "game/UtilitySystem/aUtilitySystem_MathsUtil.h"

TESSAN_DEFINE_TYPEINFO(aTurret, aProp)

namespace
{
// The turret's front is its local -Y axis.
const kVectorF3 FRONT(0.0f, -1.0f, 0.0f);
// Shots start this far above the turret in world axes, whatever its facing.
const kVectorF3 MUZZLE_OFFSET(0.0f, 1.0f, 0.0f);
// Nearer targets give no usable direction, so the turret keeps its facing.
constexpr float MIN_TURN_DISTANCE = 0.01f;
} // namespace

bool aTurret::initialise(const kGameObjectRecord& record, const aTurretArchetype& archetype, kString& err)
{
    if (!aProp::initialise(record, archetype, err))
        return false;
    return m_autoAim.initialise(archetype.getAutoAimFoundation(), *archetype.getGameLevel(),
                                *archetype.getGameObjectManager(), getTransform(), getID(), err);
}

const aTurretArchetype& aTurret::getArchetype() const
{
    return static_cast<const aTurretArchetype&>(*kGameObject::getArchetype());
}

void aTurret::onFinalizeTransform(const kTransform& transform)
{
    aProp::onFinalizeTransform(transform);
    m_autoAim.setTransform(transform);
}

void aTurret::tick(float dt)
{
    aProp::tick(dt);
    // Automatic refresh stays off, so this drops the held target and the
    // selection below starts afresh every tick.
    m_autoAim.tick(dt);
    m_fireTimer += dt;
    m_autoAim.refreshAutoAim();
    kVectorF3 target;
    if (!m_autoAim.getAutoAimTargetPosition(target))
        return;
    const kVectorF3 d = target - getPosition();
    const float distance = d.length();
    if (distance > MIN_TURN_DISTANCE)
        setRotation(aMathsUtil::alignQuaternion(FRONT, d * (1.0f / distance)));
    if (m_fireTimer > getArchetype().getFireInterval())
    {
        fireProjectile();
        // The time past the interval is dropped, not carried to the next shot.
        m_fireTimer = 0.0f;
    }
}

void aTurret::fireProjectile()
{
    const aTurretArchetype& type = getArchetype();
    kGameObjectManager* manager = type.getGameObjectManager();
    if (!manager)
        return;
    const kTransform at(getPosition() + MUZZLE_OFFSET, 1.0f, getTransform().getRotate());
    manager->createGameObject(type.getProjectileObject(), at);
}
