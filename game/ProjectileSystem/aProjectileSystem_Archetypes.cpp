/*
 * Reads projectile records into archetypes: the launch settings, the landing sphere element and
 * the model element from which new projectiles make their instances. Each derived initialise runs
 * the base one first and then fills m_model, which the base leaves null. A false return stops the
 * chain at the first step that fails. Objects are then built through make, which deletes an object
 * whose own initialise fails.
 */
#include "game/ProjectileSystem/aProjectileSystem_Archetypes.h"

#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/Math/kMath.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/CameraSystem/aCameraSystem_CameraZone.h"
#include "game/ProjectileSystem/aProjectileSystem_ProjectileBase.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aProjectileBaseArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aProjectileBaseArchetype, kGameObjectArchetype)
TESSAN_DEFINE_TYPEINFO(aProjectileArchetype, aProjectileBaseArchetype)
TESSAN_DEFINE_FACTORY(aProjectileArchetype, aProjectileBaseArchetype)
TESSAN_DEFINE_TYPEINFO(aAnimDrivenProjectileArchetype, aProjectileBaseArchetype)
TESSAN_DEFINE_FACTORY(aAnimDrivenProjectileArchetype, aProjectileBaseArchetype)

namespace
{
const char* const ERROR_MODEL = "Failed to create the Prop Element.";

// Null without a world or an animation system; the callers turn that null into ERROR_MODEL instead
// of calling through it.
kAnimationComponent* animationComponentOf(kiGameLevel& level)
{
    kWorld* world = level.getWorld();
    kAnimationSystem* system = kAnimationSystem::get();
    return world && system ? world->getWorldComponentAs<kAnimationComponent>(*system) : nullptr;
}

// "projectileMesh" as a file path.
bool readMeshPath(const kArchetypeRecord& record, kTokenPath& path, kString& err)
{
    kToken mesh;
    if (!aReadRecordItem(record, kToken("projectileMesh"), mesh, err))
        return false;
    path = kTokenPath(mesh.str());
    return true;
}
} // namespace

kGameObject* aProjectileBaseArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return make<aProjectileBase>(record, err);
}

bool aProjectileBaseArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                          kiGameLevel& level, kString& err)
{
    // The chain stops at the first failure. m_foundation has to be ready before the landing sphere
    // is loaded below, which uses its mask.
    if (!kGameObjectArchetype::initialise(record, manager, level, err) ||
        !m_foundation.initialise(*this, record, manager, level, err) ||
        !aReadRecordItem(record, kToken("direction"), m_direction, err))
        return false;
    // The margin is compared with the squared length, and the test keeps a length near zero away
    // from normalize. A direction of (0, 3, 4) has squared length 25 and becomes (0, 0.6, 0.8), so
    // speed alone sets how fast the launch is.
    if (m_direction.squaredLength() < kMath::K_ZERO_MARGIN)
        m_direction = kVectorF3();
    else
        m_direction.normalize();
    if (!aReadRecordItem(record, kToken("speed"), m_speed, err) ||
        !aReadRecordItem(record, kToken("isAttached"), m_isAttached, err) ||
        !aReadRecordItem(record, kToken("onLandRadius"), m_landingRadius, err) ||
        !aReadRecordItem(record, kToken("canCollideWithOwnerWhenLanded"), m_canCollideWithOwnerWhenLanded,
                         err) ||
        !aReadRecordItem(record, kToken("destroyOnNonSolidCollision"), m_destroyOnNonSolidCollision, err) ||
        !aReadRecordItem(record, kToken("onlySpawnContactEffectOnDestroy"), m_onlySpawnContactEffectOnDestroy,
                         err))
        return false;
    // The element is loaded once here, and a projectile that lands makes its own instance of it.
    // With a radius of 0 or less m_landingSphere stays null, and onProjectileLand times the
    // projectile out instead.
    if (m_landingRadius > 0.0f)
    {
        kCollisionComponent* collision = aCollisionComponentOf(&level);
        m_landingSphere = collision ? collision->loadCollisionSphere(m_landingRadius, getObjectMask(),
                                                                     m_foundation.getCollidesWithMask())
                                    : nullptr;
        if (!m_landingSphere)
        {
            err = "Collision sphere element creation failed.";
            return false;
        }
    }
    ktArray<kToken> names;
    if (!aReadRecordItem(record, kToken("animationNames"), names, err))
        return false;
    // The names "Spin", "", "Spin" leave one entry, so a repeated name gets no greater chance in
    // the random pick made by aDrawnProjectile. An empty list is valid and plays "Default".
    for (const kToken& name : names)
        if (!name.isEmpty())
            m_animationNames.addUnique(name);
    return true;
}

kGameObject* aProjectileArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return make<aProjectile>(record, err);
}

bool aProjectileArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                      kiGameLevel& level, kString& err)
{
    if (!aProjectileBaseArchetype::initialise(record, manager, level, err))
        return false;
    // err is what tells a failed read from a null element, which is allowed and leads to the mesh
    // path below.
    kElement* const& element = getValueFromRecord<kElement*>(record, kToken("propElement"), err);
    if (!err.isEmpty())
        return false;
    m_model = tessan_cast<kPropElement>(element);
    // projectileMesh is read only when propElement gave no prop, so a record with a usable
    // propElement ignores its mesh.
    if (!m_model)
    {
        kTokenPath path;
        if (!readMeshPath(record, path, err))
            return false;
        kAnimationComponent* animations = animationComponentOf(level);
        m_model = animations ? animations->loadPropElement(path, kToken("Default")) : nullptr;
    }
    if (!m_model)
    {
        err = ERROR_MODEL;
        return false;
    }
    return true;
}

kGameObject* aAnimDrivenProjectileArchetype::instantiateGameObject(const kGameObjectRecord& record,
                                                                   kString& err)
{
    return make<aAnimDrivenProjectile>(record, err);
}

bool aAnimDrivenProjectileArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                                kiGameLevel& level, kString& err)
{
    kTokenPath path;
    if (!aProjectileBaseArchetype::initialise(record, manager, level, err) ||
        !readMeshPath(record, path, err))
        return false;
    // The model has to be an actor element, because aAnimDrivenProjectile takes its push from an
    // actor instance's animation.
    kAnimationComponent* animations = animationComponentOf(level);
    m_model = animations ? animations->loadActorElement(path) : nullptr;
    if (!m_model)
    {
        err = ERROR_MODEL;
        return false;
    }
    return true;
}
