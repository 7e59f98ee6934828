/*
 * Runs a projectile from launch to its end. The drawn kinds create a model instance in initialise
 * and pass it to m_component through initialiseFlight; onPostCreate then fires the component and
 * tick advances it. Impacts either end the projectile or let it carry on, and a landing either
 * times it out or leaves a collision sphere that waits for something to hit. m_creator, set by
 * setCreator, is shared by nearly all of this and can become null at any time, so it is tested at
 * each use.
 */
#include "game/ProjectileSystem/aProjectileSystem_ProjectileBase.h"

#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/External/kExternal_System.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/GameObjectSystem/kGameObjectSystem_Minaret.h"
#include "game/ProjectileSystem/aProjectileSystem_Archetypes.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponOwner.h"

TESSAN_DEFINE_TYPEINFO(aProjectileBase, kGameObject)
TESSAN_DEFINE_TYPEINFO(aProjectile, aProjectileBase)
TESSAN_DEFINE_TYPEINFO(aAnimDrivenProjectile, aProjectileBase)

namespace
{
// Floors, walls and moving solids.
kMask solidMask()
{
    return kObjectMask::getMaskFromToken(kToken("Floor")) | kObjectMask::getMaskFromToken(kToken("Wall")) |
           kObjectMask::getMaskFromToken(kToken("MovingSolid"));
}

} // namespace

aProjectileBase::~aProjectileBase()
{
    // The sphere instance holds this object as its listener, so the link is cut before the object
    // goes away.
    if (m_landingInstance)
    {
        m_landingInstance->setListener(nullptr);
        m_landingInstance->submitDestroyTransaction();
    }
    // Undoes what setCreator did: drops the reference and, for an attached projectile, tells the
    // weapon owner that it is no longer attached. A creator that has already gone is skipped.
    if (kGameObject* creator = m_creator.get())
    {
        if (kGameObjectManager* manager = getGameObjectManager())
            manager->deregisterReference(*creator, *this);
        if (getProjectileArchetype().isAttached())
            if (auto* owner = internal_query_interface<aiRangedWeaponOwner>(
                    aiRangedWeaponOwner::INTERFACE_NAME, creator))
                owner->projectileAttaching(false);
    }
    m_component.onDestroy();
}

std::ptrdiff_t aProjectileBase::getThunk(const char* name) const
{
    if (std::strcmp(name, aiProjectileComponent::INTERFACE_NAME) == 0)
        return interfaceOffset<aiProjectileComponent>(this);
    if (std::strcmp(name, aiSpawnedChild::INTERFACE_NAME) == 0)
        return interfaceOffset<aiSpawnedChild>(this);
    return -1;
}

const aProjectileBaseArchetype& aProjectileBase::getProjectileArchetype() const
{
    // The cast is unchecked. It holds because make passes an aProjectileBaseArchetype to
    // initialise, so this must not be called on an object that was never initialised.
    return *static_cast<const aProjectileBaseArchetype*>(getArchetype());
}

bool aProjectileBase::initialise(const kGameObjectRecord& record, const kGameObjectArchetype& archetype,
                                 kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    // The archetype's direction is local to the projectile, so it is turned by the spawn rotation:
    // (0, 0, 1) with a quarter turn about y ends up along the x axis.
    m_launchDirection = m_transform.getRotate().rotate(
        static_cast<const aProjectileBaseArchetype&>(archetype).getDirection());
    return true;
}

bool aProjectileBase::initialiseFlight(const kGameObjectRecord& record, kAnimationInstance& model,
                                       kString& err)
{
    // onPostCreate and tick test this flag, so a component that was never set up, or failed to set
    // up, is neither fired nor ticked.
    m_flightReady =
        m_component.initialise(*this, record, getProjectileArchetype().getFoundation(), model, err);
    return m_flightReady;
}

void aProjectileBase::onPostCreate(const kGameObjectRecord& record, kString& err)
{
    kGameObject::onPostCreate(record, err);
    if (m_flightReady)
        m_component.fireProjectile(m_launchDirection * getProjectileArchetype().getSpeed());
}

void aProjectileBase::tick(float dt)
{
    kGameObject::tick(dt);
    if (m_flightReady)
        m_component.tick(dt);
}

void aProjectileBase::onDeactivate()
{
    // A projectile still in flight does not survive deactivation, while one that has left flight
    // is kept.
    if (m_component.isInFlight())
        destroySelf();
    kGameObject::onDeactivate();
}

void aProjectileBase::destroySelf()
{
    // Callers go on using members after this returns, as onProjectileImpact does with m_component,
    // so the manager must not delete the object inside the call.
    if (kGameObjectManager* manager = getGameObjectManager())
        manager->destroyGameObject(*this);
    m_component.leaveFlight();
}

void aProjectileBase::setCreator(std::int32_t creatorId)
{
    // The component gets the id even when no such object is found and the rest is skipped.
    m_component.setCreatorId(creatorId);
    kGameObjectManager* manager = getGameObjectManager();
    kGameObject* creator = manager ? manager->getGameObject(creatorId) : nullptr;
    if (!creator)
        return;
    // The old reference is released first, so the projectile is not left registered with two
    // creators.
    if (kGameObject* previous = m_creator.get())
        manager->deregisterReference(*previous, *this);
    // Kept only while the manager will tell us of its end.
    m_creator = manager->registerReference(*creator, *this) ? creator : nullptr;
    if (kiGameLevel* level = getGameLevel())
        level->recordGameplayEvent(kToken(EVENT_PROJECTILE_CREATED), creatorId, -1);
    // From here on only attached projectiles are concerned: they move with the creator, end when
    // it is hit, and report to its weapon owner. The destructor sends the matching false.
    if (!getProjectileArchetype().isAttached())
        return;
    attachToObjectSpace(*creator, NONE_TOKEN);
    aProjectileBase* self = this;
    kEventFuncCallback callback(ktMessageFunc(self, &aProjectileBase::callback_avatarHit, getHeap()));
    creator->registerEventCallback(callback, *this, kToken("onHit"), kMessageVariantArray(), true);
    if (auto* owner =
            internal_query_interface<aiRangedWeaponOwner>(aiRangedWeaponOwner::INTERFACE_NAME, creator))
        owner->projectileAttaching(true);
}

void aProjectileBase::callback_avatarHit(kGameObject* who)
{
    // Comparing with m_creator ignores a late call from an object that is no longer the creator.
    if (getProjectileArchetype().isAttached() && who && m_creator == who)
        destroySelf();
}

void aProjectileBase::detachReference(kGameObject& gone)
{
    if (!(m_creator == kGameObjectHandle(&gone)))
        return;
    // Cleared before destroySelf so that the destructor does not reach back to an object that is
    // going away. A projectile that is not attached carries on without a creator.
    m_creator.reset();
    if (getProjectileArchetype().isAttached())
        destroySelf();
}

void aProjectileBase::onProjectileImpact(const kCollisionInstance& hit, const kVectorF3& point,
                                         const kVectorF3& normal)
{
    const aProjectileBaseArchetype& archetype = getProjectileArchetype();
    const aProjectileFoundationComponent& foundation = archetype.getFoundation();
    const kMask collider = hit.getPlacedGeom().getColliderMask();
    const bool solid = (collider & solidMask()) != 0;
    const bool keepsGoing =
        foundation.getBounce() > 0.0f || (collider & foundation.getPassThroughMask()) != 0;
    // With bounce 0.5 a wall does not end the projectile, but a non-solid target does if
    // destroysOnNonSolidCollision is set. With bounce 0 any collider outside the pass-through mask
    // ends it.
    const bool destroy = !keepsGoing || (!solid && archetype.destroysOnNonSolidCollision());
    if (destroy)
        destroySelf();
    // With onlySpawnsContactEffectOnDestroy set, bounces and pass-throughs show no effect and only
    // the final impact does.
    if (destroy || !archetype.onlySpawnsContactEffectOnDestroy())
        m_component.doImpactEffect(hit, point, normal, solid);
    kGameObject* struck = internal_query_concrete<kGameObject>("kABCCollisionListener", hit.getListener());
    // Read after the effect, which may have ended the creator. The event needs both objects and a
    // collider marked AutoAimByPlayer.
    kGameObject* creator = m_creator.get();
    if (struck && creator && (collider & kObjectMask::getMaskFromToken(kToken("AutoAimByPlayer"))) != 0)
        if (kiGameLevel* level = getGameLevel())
            level->recordGameplayEvent(kToken(EVENT_PROJECTILE_COLLIDED), creator->getID(), struck->getID());
}

void aProjectileBase::onProjectileLand(const kVectorF3&, const kVectorF3&)
{
    const aProjectileBaseArchetype& archetype = getProjectileArchetype();
    kCollisionElement* sphere = archetype.getLandingSphereElement();
    if (!(archetype.getLandingRadius() > 0.0f) || !sphere)
    {
        m_component.doTimeOut();
        return;
    }
    m_landingInstance = static_cast<kCollisionInstance*>(sphere->createInstance(getTransform()));
    if (!m_landingInstance)
        return;
    // The listener is set before activation so that the first contact already reaches onCollide.
    m_landingInstance->setListener(static_cast<kABCCollisionListener*>(this));
    m_landingInstance->submitActivationTransaction();
}

void aProjectileBase::onCollide(kCollisionInstance&, kCollisionInstance& other,
                                kABCCollisionListener* otherListener, const kContactData& contact)
{
    // The sphere ignores the solids it rests on. The isDying test limits it to one victim: once a
    // hit has called destroySelf, further contacts do nothing.
    if ((other.getPlacedGeom().getColliderMask() & solidMask()) != 0 || isDying())
        return;
    kGameObject* struck = internal_query_concrete<kGameObject>("kABCCollisionListener", otherListener);
    if (!struck)
        return;
    const aProjectileBaseArchetype& archetype = getProjectileArchetype();
    kGameObject* creator = m_creator.get();
    if (struck == creator && !archetype.canCollideWithOwnerWhenLanded())
        return;
    const kVectorF3 direction = contact.normal * -1.0f;
    m_component.doImpactEffect(other, getPosition(), direction, false);
    destroySelf();
    // Asked again: the effect may have ended the creator.
    creator = m_creator.get();
    // The hit is delivered after destroySelf, so it relies on the archetype and the arguments and
    // not on the flight. A creator that has gone is reported as -1.
    aProjectileComponent::deliverHit(*struck, other, creator ? creator->getID() : -1,
                                     archetype.getFoundation(), direction);
}

// ---------------------------------------------------------------------------
// The drawn kinds

template <class INSTANCE> aDrawnProjectile<INSTANCE>::~aDrawnProjectile()
{
    if (m_model)
        m_model->submitDestroyTransaction();
}

template <class INSTANCE>
bool aDrawnProjectile<INSTANCE>::initialise(const kGameObjectRecord& record,
                                            const kGameObjectArchetype& archetype, kString& err)
{
    if (!aProjectileBase::initialise(record, archetype, err))
        return false;
    const auto& kind = static_cast<const aProjectileBaseArchetype&>(archetype);
    kElement* element = kind.getModelElement();
    // The instance starts at the spawn transform, which is why the base initialise runs first;
    // onFinalizeTransform keeps it in step afterwards.
    m_model = element ? tessan_cast<INSTANCE>(element->createInstance(this->getTransform())) : nullptr;
    if (!m_model)
    {
        err = "Failed to create the Prop Instance.";
        return false;
    }
    m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_SHADOW_CASTER, false);
    m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_RESERVED_10, false);
    m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_LIT, false);
    m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_RESERVED_2000, true);
    if constexpr (std::is_same_v<INSTANCE, kPropInstance>)
        m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_OCCLUSION_CULLING, false);
    kToken animation("Default");
    const ktArray<kToken>& names = kind.getAnimationNames();
    if (!names.isEmpty())
    {
        const float r = static_cast<float>(kSystem::rand()) / 32767.0f;
        std::int32_t i = static_cast<std::int32_t>(static_cast<float>(names.getCount()) * r);
        // The largest random value gives r = 1 and an index one past the end. With 3 names, 16384
        // gives 1.5 and picks entry 1, while 32767 gives 3 and is clamped to 2.
        if (i > names.getCount() - 1)
            i = names.getCount() - 1;
        animation = names[i];
    }
    m_model->playAnimation(animation, kAnimationParams());
    // Only actors have their animation drive switched on; aAnimDrivenProjectile::tick reads its
    // delta.
    if constexpr (std::is_same_v<INSTANCE, kActorInstance>)
        m_model->setAnimationDrive(true);
    // Comes last because the component takes the finished model by reference.
    return initialiseFlight(record, *m_model, err);
}

template <class INSTANCE> void aDrawnProjectile<INSTANCE>::onFinalizeTransform(const kTransform& transform)
{
    aProjectileBase::onFinalizeTransform(transform);
    if (m_model)
        m_model->submitTransformTransaction(transform);
}

// The template's members are defined in this source file, so another instance type needs its own
// line here to link.
template class aDrawnProjectile<kPropInstance>;
template class aDrawnProjectile<kActorInstance>;

void aAnimDrivenProjectile::tick(float dt)
{
    // The test on dt prevents a division by zero. A drive delta of 0.5 units over 0.1 seconds
    // becomes a push of 5 units per second, turned from the model's space by the current rotation.
    if (m_model && dt > 0.0f)
    {
        kTransform delta;
        m_model->getAnimationDriveDelta(delta);
        const kVectorF3 push = m_transform.getRotate().rotate(delta.getTranslate() * (1.0f / dt));
        m_component.addImpulse(push);
    }
    // Runs after addImpulse so that this tick's flight step already includes the push.
    aProjectileBase::tick(dt);
}
