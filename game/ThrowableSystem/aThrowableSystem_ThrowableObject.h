#pragma once
// Objects a hero picks up with the action button, carries and throws.
// aThrowableObject: the model, the action box, the flight once thrown and
// the hand-over to the hero (it remembers the hero that took it, as the
// flight's creator, until the throw). aThrowableProp adds the prop
// behaviour (hits, falling, stacking, cues) and a jiggle that tells a
// nearby player it can be taken. aThrowablePropSmall is carried in the
// hands and faces along its flight; aThrowablePropLarge slides onto the
// hero's attachment point, is set upright when thrown and sits on its face
// when it lands.
#include <cstddef>
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/Math/kMath_Quaternion.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"
#include "game/ActionableSystem/aActionableSystem_Actionable.h"
#include "game/ActionableSystem/aActionableSystem_ActionableComponent.h"
#include "game/ProjectileSystem/aProjectileSystem_ProjectileComponent.h"
#include "game/ProjectileSystem/aProjectileSystem_ProjectileComponentInterface.h"
#include "game/PropSystem/aPropSystem_PropComponent.h"
#include "game/PropSystem/aPropSystem_PropInterfaces.h"
#include "game/ThrowableSystem/aThrowableSystem_ThrowableObjectInterface.h"

class aThrowableObjectArchetype;
class aThrowablePropArchetype;
class aThrowablePropSmallArchetype;
class aThrowablePropLargeArchetype;
class kPropInstance;

class aThrowableObject : public kGameObject,
                         public aiThrowableObject,
                         public aiActionable,
                         public aiProjectileComponent,
                         public kiGameObjectReferent
{
public:
    static const kTypeInfo s_typeinfo;
    static constexpr const char* HANDLER_INTERFACE_NAME = "aiThrowableObjectHandler";
    static const char* const ERROR_PROP_INSTANCE;

    aThrowableObject() = default;
    ~aThrowableObject() override;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;
    void tick(float dt) override;
    void onFinalizeTransform(const kTransform& transform) override;
    void onDeactivate() override;

    bool initialise(const kGameObjectRecord& record, const aThrowableObjectArchetype& archetype,
                    kString& err);

    kVectorF3 getPickUpPoint(kVectorF3 from) const override { return from; }
    void pickUpObject(aiThrowableObjectHandler&) override {}
    void throwObject(kVectorF3 velocity) override { fireProjectile(velocity); }
    void moveToAttachmentPoint(float) override {}
    void enableCollisions() override {}
    void disableCollisions() override {}
    bool isLarge() const override { return false; }
    float getRadius() const override;

    void onAction(kGameObject& actor) override;
    bool shouldAllowAction(kGameObject& actor) const override;
    void onEnteredActionableRadius(kGameObject&) override {}
    void onExitedActionableRadius(kGameObject&) override {}
    void onProjectileImpact(const kCollisionInstance&, const kVectorF3&, const kVectorF3&) override {}
    void onProjectileLand(const kVectorF3&, const kVectorF3&) override {}
    // Flies off at velocity, the holder (if any) named as the creator; the
    // holder lets go.
    virtual void fireProjectile(kVectorF3 velocity);

    void detachReference(kGameObject& object) override;

    aiThrowableObjectHandler* getHolder() const { return m_holder.get(); }
    aActionableComponent& getActionComponent() { return m_action; }
    aProjectileComponent& getProjectile() { return m_projectile; }
    const aProjectileComponent& getProjectile() const { return m_projectile; }
    kPropInstance* getModel() const { return m_model; }
    const aThrowableObjectArchetype& getThrowableArchetype() const;

protected:
    // The turn that points the front (local -Y) along the horizontal
    // direction h; a zero h gives no turn, one opposite the front a half
    // turn about +Z.
    static kQuatF4 rotationFacing(const kVectorF3& h);
    void setHolder(aiThrowableObjectHandler* holder);

    // By handle: detachReference lets go as the holder goes, and a holder
    // gone without it answers null and is never called. Every holder is a
    // game object (a hero that takes the object by its action).
    ktInterfaceHandle<aiThrowableObjectHandler> m_holder;
    aActionableComponent m_action;
    aProjectileComponent m_projectile;
    kPropInstance* m_model = nullptr;
    // The holder left the level while holding it: let go at the next tick.
    bool m_holderLeft = false;
};

class aThrowableProp : public aThrowableObject,
                       public aiEnvironmentalCueTriggerListener,
                       public aiStackableProp,
                       public kABCCollisionListener
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken EVENT_ON_OBJECT_PICKUP;
    static const kToken EVENT_ON_OBJECT_THROW;
    static const kToken EVENT_ON_OBJECT_DROP;
    static constexpr float JIGGLE_MAX_ROTATION = 3.14159265f / 8.0f;
    static constexpr float JIGGLE_MAX_ROTATION_HALF = 3.14159265f / 16.0f;

    enum keCarryState : std::int32_t
    {
        CARRY_RESTING = 0,
        CARRY_HELD = 1,
        CARRY_THROWN = 2,
    };

    aThrowableProp() = default;
    ~aThrowableProp() override;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;
    void tick(float dt) override;
    void onFinalizeTransform(const kTransform& transform) override;
    void onActivate() override;
    void onDeactivate() override;

    bool initialise(const kGameObjectRecord& record, const aThrowablePropArchetype& archetype, kString& err);

    kVectorF3 getPickUpPoint(kVectorF3) const override { return kVectorF3(0.0f, 0.0f, 0.0f); }
    void pickUpObject(aiThrowableObjectHandler& handler) override;
    void throwObject(kVectorF3 velocity) override;
    void enableCollisions() override { m_prop.enableCollisions(); }
    void disableCollisions() override { m_prop.disableCollisions(); }
    void onAction(kGameObject& actor) override;
    bool shouldAllowAction(kGameObject& actor) const override;
    void onProjectileLand(const kVectorF3& position, const kVectorF3& normal) override;

    void onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener*,
                   const kContactData&) override
    {
    }
    void onEnvironmentalCuesEnabled() override;
    void onEnvironmentalCuesDisabled() override;
    bool isFalling() const override { return m_prop.isFalling(); }
    void supportedPropAdded(aiStackableProp& prop) override { m_prop.supportedPropAdded(prop); }
    void supportedPropRemoved(aiStackableProp& prop) override { m_prop.supportedPropRemoved(prop); }
    void supportingPropRemoved() override { m_prop.supportingPropRemoved(); }
    virtual void onHit(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction,
                       float amount, const kToken& bodyPart);

    aPropComponent& getPropComponent() { return m_prop; }
    std::int32_t getCarryState() const { return m_carryState; }
    bool isJiggling() const { return m_jiggling; }
    const kQuatF4& getRestRotation() const { return m_restRotation; }

protected:
    void startJiggle();
    void stopJiggle();
    void jiggleStep(float dt);

    aPropComponent m_prop;
    std::int32_t m_carryState = CARRY_RESTING;
    bool m_cuesOn = false;
    bool m_jiggling = false;
    float m_jiggleWait = 0.0f;
    float m_swingProgress = 1.0f;
    float m_swingRate = 8.0f;
    kQuatF4 m_restRotation;
    kQuatF4 m_swingStart;
    kQuatF4 m_swingEnd;
};

class aThrowablePropSmall : public aThrowableProp, public kABCAnimationListener
{
public:
    static const kTypeInfo s_typeinfo;

    aThrowablePropSmall() = default;
    ~aThrowablePropSmall() override;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    bool initialise(const kGameObjectRecord& record, const aThrowablePropSmallArchetype& archetype,
                    kString& err);

    void pickUpObject(aiThrowableObjectHandler& handler) override;
    void throwObject(kVectorF3 velocity) override;
    void onProjectileImpact(const kCollisionInstance& hit, const kVectorF3& point,
                            const kVectorF3& normal) override;
    void onProjectileLand(const kVectorF3& position, const kVectorF3& normal) override;
    void onAnimationEnd(const kToken& animation) override;

protected:
    const aThrowablePropSmallArchetype& getSmallArchetype() const;
    // Faces along velocity with its part along the flight's gravity axis
    // taken away.
    void alignTo(const kVectorF3& velocity);
    void playModelAnimation(const kToken& name, bool loop);

private:
    bool m_listening = false;
};

class aThrowablePropLarge : public aThrowableProp
{
public:
    static const kTypeInfo s_typeinfo;
    // Added to the box's half height when looking for its face, so that a
    // hero anywhere below or above the box finds a side.
    static constexpr float PICK_UP_HEIGHT_MARGIN = 100.0f;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    bool initialise(const kGameObjectRecord& record, const aThrowablePropLargeArchetype& archetype,
                    kString& err);
    void tick(float dt) override;

    kVectorF3 getPickUpPoint(kVectorF3 from) const override;
    void throwObject(kVectorF3 velocity) override;
    void moveToAttachmentPoint(float seconds) override;
    bool isLarge() const override { return true; }
    void onProjectileLand(const kVectorF3& position, const kVectorF3& normal) override;

    float getSlideTimeLeft() const { return m_slideLeft; }

private:
    // The half extents of the prop's solid box (zero without one).
    kVectorF3 boxExtents() const;
    void slideStep(float dt);

    float m_slideLeft = 0.0f;
    float m_slideTotal = 0.0f;
};
