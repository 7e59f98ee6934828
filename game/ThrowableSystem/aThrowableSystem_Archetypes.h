/*
 * Holds the settings that throwable objects share, read once per archetype and then only
 * consulted. Objects keep no copy of most of them: they reach back through getArchetype() and
 * these getters while they live, so an archetype has to outlive its objects. Each level of the
 * hierarchy adds its own items and extends initialise, onLoad and onDeload by calling the level
 * below. The getters return plain members and mean nothing until initialise has returned true.
 */
#pragma once
// The archetypes of throwable objects. aThrowableObjectArchetype holds what
// every throwable shares: whether only heroes that lift heavy objects may
// take it, its model ("propElement", else the file "propXMLFile"), its
// action box and its flight settings. aThrowablePropArchetype adds the prop
// data; the small kind adds its held, throw and thrown-idle animations; the
// TNT kind adds its fuse, its blast and its countdown effects. The two bases
// are never named by levels: only aThrowablePropSmallArchetype,
// aThrowablePropLargeArchetype and aTNTArchetype are registered.
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "game/ActionableSystem/aActionableSystem_ActionableComponent.h"
#include "game/ProjectileSystem/aProjectileSystem_ProjectileFoundationComponent.h"
#include "game/PropSystem/aPropSystem_PropArchetypeComponent.h"
#include "game/UtilitySystem/aUtilitySystem_ModelItem.h"

class kPropElement;

class aThrowableObjectArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_BASE_FACTORY();

public:
    static const kToken DDFVALUE_IS_HEAVY;

    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override;
    void onDeload() const override;

    // Chooses which question a throwable asks its would-be holder: canPickUpHeavyObject when true,
    // canPickUpThrowableObject when false.
    bool isHeavy() const { return m_isHeavy; }
    kPropElement* getPropElement() const { return m_propElement; }
    const aActionableArchetypeComponent& getActionableData() const { return m_actionable; }
    const aProjectileFoundationComponent& getProjectileFoundation() const { return m_projectile; }

private:
    bool m_isHeavy = false;
    // Null until initialise finds the model. This class has no destructor that deletes it; onLoad
    // and onDeload only preload and release its assets.
    kPropElement* m_propElement = nullptr;
    aActionableArchetypeComponent m_actionable;
    // Also supplies the radius returned by aThrowableObject::getRadius, which a large prop uses to
    // settle on the ground.
    aProjectileFoundationComponent m_projectile;
};

// Has two bases: the archetype proper, and the interface through which the prop data can deal with
// its owner.
class aThrowablePropArchetype : public aThrowableObjectArchetype, public aiPropArchetypeComponent
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_BASE_FACTORY();

public:
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override;
    void onDeload() const override;
    bool addPrerequisite(const kToken& archetypeName) override;

    const aPropArchetypeComponent& getPropData() const { return m_propData; }

private:
    // Given to the prop component of each aThrowableProp in its initialise, after the model has
    // been made.
    aPropArchetypeComponent m_propData;
};

class aThrowablePropSmallArchetype : public aThrowablePropArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    static const kToken DDFVALUE_ANIM_IDLE_THROWN;
    static const kToken DDFVALUE_ANIM_HELD;
    static const kToken DDFVALUE_ANIM_THROW;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;

    const kToken& getIdleThrownAnimation() const { return m_animIdleThrown; }
    const kToken& getHeldAnimation() const { return m_animHeld; }
    const kToken& getThrowAnimation() const { return m_animThrow; }

private:
    // Looped once the throw animation has ended. An empty name plays nothing and leaves the model
    // as it was.
    kToken m_animIdleThrown;
    kToken m_animHeld;
    // Played once per throw. If the name is empty the object does not listen for animation ends,
    // so the thrown-idle animation is not started either.
    kToken m_animThrow;
};
void registerFactory_aThrowablePropSmallArchetype();

class aThrowablePropLargeArchetype : public aThrowablePropArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
};
void registerFactory_aThrowablePropLargeArchetype();

class aTNTArchetype : public aThrowablePropSmallArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    static const kToken DDFVALUE_FUSE_TIME;
    static const kToken DDFVALUE_EXPLOSION_EFFECT;
    static const kToken DDFVALUE_NUMBER_EFFECTS;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;

    float getFuseTime() const { return m_fuseTime; }
    const kToken& getExplosionEffect() const { return m_explosionEffect; }
    const ktArray<kToken>& getNumberEffects() const { return m_numberEffects; }

private:
    // Name of the archetype that the TNT creates at its own position when it blows up.
    kToken m_explosionEffect;
    // Archetype names in order of the seconds left: entry 0 appears at one second, entry 1 at two.
    // The list's length therefore sets where the countdown begins, and an empty list gives none.
    ktArray<kToken> m_numberEffects;
    // In seconds. The flash stages are fractions of it, so a longer fuse stretches them all.
    float m_fuseTime = 0.0f;
};
void registerFactory_aTNTArchetype();
