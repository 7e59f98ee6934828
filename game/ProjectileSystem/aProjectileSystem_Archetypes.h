#pragma once
// The projectile archetypes: aProjectileBaseArchetype reads what every kind
// of projectile shares (launch direction and speed, attached mode, the
// damaging sphere left on landing, the animations, what an impact does, and
// the flight settings); aProjectileArchetype adds a prop model ("propElement"
// or "projectileMesh"), aAnimDrivenProjectileArchetype an actor model whose
// root motion adds to the flight. The two concrete archetypes are
// registered by class name; the base is not.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "game/ProjectileSystem/aProjectileSystem_ProjectileFoundationComponent.h"

class kCollisionElement;
class kElement;

class aProjectileBaseArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    aProjectileBaseArchetype() = default;
    // A bare projectile: it has no model and does not fly.
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;

    const kVectorF3& getDirection() const { return m_direction; }
    float getSpeed() const { return m_speed; }
    bool isAttached() const { return m_isAttached; }
    float getLandingRadius() const { return m_landingRadius; }
    bool canCollideWithOwnerWhenLanded() const { return m_canCollideWithOwnerWhenLanded; }
    const ktArray<kToken>& getAnimationNames() const { return m_animationNames; }
    bool destroysOnNonSolidCollision() const { return m_destroyOnNonSolidCollision; }
    bool onlySpawnsContactEffectOnDestroy() const { return m_onlySpawnContactEffectOnDestroy; }
    const aProjectileFoundationComponent& getFoundation() const { return m_foundation; }
    kCollisionElement* getLandingSphereElement() const { return m_landingSphere; }
    kElement* getModelElement() const { return m_model; }

protected:
    // A new object of class T on the archetype's heap, initialised; null
    // (err set) when that fails.
    template <class T> kGameObject* make(const kGameObjectRecord& record, kString& err)
    {
        T* object = new (getHeap()) T();
        if (object && !object->initialise(record, *this, err))
        {
            delete object;
            return nullptr;
        }
        return object;
    }

    kElement* m_model = nullptr;

private:
    kVectorF3 m_direction;
    float m_speed = 0.0f;
    bool m_isAttached = false;
    float m_landingRadius = 0.0f;
    bool m_canCollideWithOwnerWhenLanded = false;
    ktArray<kToken> m_animationNames;
    bool m_destroyOnNonSolidCollision = false;
    bool m_onlySpawnContactEffectOnDestroy = false;
    aProjectileFoundationComponent m_foundation;
    kCollisionElement* m_landingSphere = nullptr;
};

class aProjectileArchetype : public aProjectileBaseArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override { preloadAssets(m_model); }
    void onDeload() const override { unPreloadAssets(m_model); }
};

class aAnimDrivenProjectileArchetype : public aProjectileBaseArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override { preloadAssets(m_model); }
    void onDeload() const override { unPreloadAssets(m_model); }
};

void registerFactory_aProjectileBaseArchetype();
void registerFactory_aProjectileArchetype();
void registerFactory_aAnimDrivenProjectileArchetype();
