#pragma once
// aRangedWeaponPickup: a gun lying in the level. A holder of guns takes it
// with the action button or, when the holder wants guns of its name on
// sight, by walking into its action box (the button is then refused to it);
// a gun without ammunition is never taken. A gun its holder dropped comes
// back as a new pickup with the ammunition left: it lies on (and rides)
// what is under it, fades out over its life and then goes; an empty one is
// greyed and lives its shorter life. A thrown pickup flies and bounces and
// can be taken once it rests. A pickup in a vending machine cannot be taken
// until it is sold; then it pops out toward its buyer.
#include <cstddef>
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "game/ActionableSystem/aActionableSystem_Actionable.h"
#include "game/ActionableSystem/aActionableSystem_ActionableComponent.h"
#include "game/PickupSystem/aPickupSystem_BounceMotion.h"
#include "game/PickupSystem/aPickupSystem_Vendable.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponOwner.h"

class aRangedWeaponPickupArchetype;
class kPropInstance;

class aRangedWeaponPickup : public kGameObject,
                            public kABCAnimationListener,
                            public aiActionable,
                            public aiRangedWeaponPickup,
                            public aiVendable
{
public:
    static const kTypeInfo s_typeinfo;
    static const char* const ERROR_PROP_INSTANCE;
    static const kToken EVENT_COLLECTED;
    static constexpr float RESTITUTION = 0.7f;
    // Horizontal and upward speed of a throw, per unit of direction.
    static constexpr float THROW_SIDE_SPEED = 30.0f;
    static constexpr float THROW_UP_SPEED = 125.0f;
    // The largest of the three random cuts of a throw's speed.
    static constexpr float THROW_SPREAD = 15.0f;
    // How far below a dropped gun something may be for it to ride on.
    static constexpr float RIDE_REACH = 10.0f;

    aRangedWeaponPickup() = default;
    ~aRangedWeaponPickup() override;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;

    bool initialise(const kGameObjectRecord& record, const kGameObjectArchetype& archetype, kString& err);
    void tick(float dt) override;
    void onFinalizeTransform(const kTransform& transform) override;

    void onAnimationStart(const kToken& animation) override;

    bool shouldAllowAction(kGameObject& actor) const override;
    void onAction(kGameObject& actor) override;
    void onEnteredActionableRadius(kGameObject& actor) override;
    void onExitedActionableRadius(kGameObject&) override {}

    void updatePickupAmmo(std::int32_t ammo) override;
    void bouncePickup(const kVectorF3& direction) override;

    void vendableStocked() override { m_forSale = true; }
    void vendableSold(kGameObject& buyer) override;

    std::int32_t getAmmo() const { return m_ammo; }
    bool isGreyOutPending() const { return m_greyOutPending; }
    float getLifeLeft() const { return m_lifeLeft; }
    bool isBouncing() const { return m_bouncing; }
    bool isForSale() const { return m_forSale; }
    const kVectorF3& getBounceVelocity() const { return m_motion.getVelocity(); }
    // The model's opacity as the fading last set it; 1 before any fading.
    float getOpacity() const { return m_opacity; }
    kPropInstance* getModel() const { return m_model; }
    aActionableComponent& getActionComponent() { return m_action; }

private:
    const aRangedWeaponPickupArchetype& getPickupArchetype() const;
    // The holder side of actor when it may take the gun now, ignoring how.
    aiRangedWeaponOwner* takerOf(kGameObject& actor) const;
    void giveTo(kGameObject& actor, aiRangedWeaponOwner& owner);
    void updateBounce(float dt);
    void rideOn(kCollisionInstance* instance);
    void destroySelf();

    std::int32_t m_ammo = 0;
    bool m_greyOutPending = false;
    float m_lifeAfterDropped = 0.0f;
    float m_lifeAfterNoAmmo = 0.0f;
    float m_lifeLeft = 0.0f;
    kPropInstance* m_model = nullptr;
    aActionableComponent m_action;
    bool m_bouncing = false;
    bool m_forSale = false;
    float m_opacity = 1.0f;
    aBounceMotion m_motion{RESTITUTION};
};
