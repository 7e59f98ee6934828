#pragma once
// aProjectileBase: a bullet, rocket, spit or bomb as a game object of its
// own. It is launched along its archetype's direction (turned by its spawn
// rotation) at its speed as soon as it is created, flies through its
// embedded flight component, learns its creator from the spawner, and
// decides what an impact does to it: it is destroyed unless it bounces or
// passes through (or a non-solid destroys it when its kind says so). On
// landing it vanishes, or stays as a damaging sphere of the landing radius
// until something touches it. In attached mode it rides on its creator and
// ends when the creator is hurt or goes. A flying projectile that leaves
// every player's activation range is destroyed.
// aProjectile draws it with a prop model; aAnimDrivenProjectile with an
// actor whose root motion pushes the flight.
#include <cstddef>
#include <cstdint>

#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"
#include "game/InterfaceSystem/aInterfaceSystem_SpawnedChild.h"
#include "game/ProjectileSystem/aProjectileSystem_ProjectileComponent.h"
#include "game/ProjectileSystem/aProjectileSystem_ProjectileComponentInterface.h"

class aProjectileBaseArchetype;
class kActorInstance;
class kAnimationInstance;
class kPropInstance;

class aProjectileBase : public kGameObject,
                        public aiProjectileComponent,
                        public aiSpawnedChild,
                        public kABCCollisionListener,
                        public kiGameObjectReferent
{
public:
    static const kTypeInfo s_typeinfo;
    static constexpr const char* EVENT_PROJECTILE_CREATED = "event_projectileCreated";
    static constexpr const char* EVENT_PROJECTILE_COLLIDED = "event_projectileCollided";

    aProjectileBase() = default;
    ~aProjectileBase() override;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;

    // The base items, and the launch direction in the world frame.
    bool initialise(const kGameObjectRecord& record, const kGameObjectArchetype& archetype, kString& err);
    // Fires the flight at once.
    void onPostCreate(const kGameObjectRecord& record, kString& err) override;
    void tick(float dt) override;
    // A projectile still flying is destroyed; a landed one only sleeps.
    void onDeactivate() override;

    void onProjectileImpact(const kCollisionInstance& hit, const kVectorF3& point,
                            const kVectorF3& normal) override;
    void onProjectileLand(const kVectorF3& point, const kVectorF3& normal) override;
    // The landed sphere was touched.
    void onCollide(kCollisionInstance& mine, kCollisionInstance& other, kABCCollisionListener* otherListener,
                   const kContactData& contact) override;
    void detachReference(kGameObject& gone) override;
    void setCreator(std::int32_t creatorId) override;
    // The creator's "onHit": an attached projectile ends.
    void callback_avatarHit(kGameObject* who);

    const aProjectileComponent& getProjectileComponent() const { return m_component; }
    aProjectileComponent& getProjectileComponent() { return m_component; }
    const kVectorF3& getLaunchDirection() const { return m_launchDirection; }
    kGameObject* getCreator() const { return m_creator.get(); }
    const kCollisionInstance* getLandingInstance() const { return m_landingInstance; }

protected:
    const aProjectileBaseArchetype& getProjectileArchetype() const;
    // Destroys this object and stops the flight.
    void destroySelf();
    // The component bound to the model; false with err.
    bool initialiseFlight(const kGameObjectRecord& record, kAnimationInstance& model, kString& err);

    aProjectileComponent m_component;

private:
    kCollisionInstance* m_landingInstance = nullptr;
    kVectorF3 m_launchDirection;
    // By handle: detachReference forgets the creator as it goes (and ends
    // a projectile attached to it), and one gone without it answers null:
    // no creator to spare, to credit or to follow.
    kGameObjectHandle m_creator;
    bool m_flightReady = false;
};

// The model side shared by both drawn kinds: the instance made from the
// archetype's model element, its flags, its animation, and the flight.
template <class INSTANCE> class aDrawnProjectile : public aProjectileBase
{
public:
    ~aDrawnProjectile() override;
    bool initialise(const kGameObjectRecord& record, const kGameObjectArchetype& archetype, kString& err);
    void onFinalizeTransform(const kTransform& transform) override;
    INSTANCE* getModel() const { return m_model; }

protected:
    INSTANCE* m_model = nullptr;
};

class aProjectile : public aDrawnProjectile<kPropInstance>
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
};

class aAnimDrivenProjectile : public aDrawnProjectile<kActorInstance>
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    // The animation's root motion of the last frame, as an impulse in the
    // world frame, then the flight.
    void tick(float dt) override;
};
