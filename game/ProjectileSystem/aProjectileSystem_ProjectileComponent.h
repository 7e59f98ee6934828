#pragma once
// aProjectileComponent: the flight of one flying object, embedded in it.
// Each frame it applies gravity and any impulse, tests the step ahead (a
// ray when the kind's radius is 0 or less, else a swept sphere), delivers
// "message_hit" (and "message_slideBack") to what it strikes, reports the
// impact to its owner, bounces, lands, times out, and spawns the kind's
// flash, trail and impact effects by archetype name, telling each spawned
// object its creator. The owner and the creator are never struck; a shape
// of a pass-through type is struck once, then only crossed.
// The owner's model stays hidden until an animation starts on it.
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class aAudioComponent;
class aProjectileFoundationComponent;
class kABCCollisionListener;
class aiProjectileComponent;
class kAnimationInstance;
class kCollisionInstance;
class kGameObject;
class kGameObjectRecord;

class aProjectileComponent : public kPooledObject, public kABCAnimationListener
{
public:
    static constexpr const char* FUNCNAME_MESSAGE_HIT = "message_hit";
    static constexpr const char* FUNCNAME_MESSAGE_SLIDE_BACK = "message_slideBack";
    static constexpr float BOUNCE_SOUND_INTERVAL = 0.25f;
    static constexpr float IMPACT_EFFECT_INTERVAL = 0.2f;
    // A bounce slower than this (units/s, up and across) may land; faster
    // ones play the bounce cue.
    static constexpr float LANDING_SPEED = 16.0f;

    aProjectileComponent() = default;
    ~aProjectileComponent() override;
    aProjectileComponent(const aProjectileComponent&) = delete;
    aProjectileComponent& operator=(const aProjectileComponent&) = delete;

    // Binds the component to its owner (which must offer
    // "aiProjectileComponent"), the kind's settings and the owner's model;
    // the model is hidden until an animation starts on it. False, with
    // error, when the bounce cue's audio component cannot be made.
    bool initialise(kGameObject& owner, const kGameObjectRecord& record,
                    const aProjectileFoundationComponent& foundation, kAnimationInstance& instance,
                    kString& error);
    // Starts the flight at that velocity; spawns the flash effect.
    void fireProjectile(const kVectorF3& velocity);
    // Added to the velocity for the next movement step only.
    void addImpulse(const kVectorF3& v) { m_pendingImpulse += v; }
    void tick(float dt);
    // Destroys the owner, leaves flight and, for a kind that activates on
    // time-out, spawns the collision effect. Only the first call acts.
    void doTimeOut();
    // The collision effect at an impact (solid: on a floor, wall or moving
    // solid), at most one per IMPACT_EFFECT_INTERVAL.
    void doImpactEffect(const kCollisionInstance& hit, const kVectorF3& point, const kVectorF3& normal,
                        bool onSolid);
    // An object of that archetype at that transform, told the creator.
    void spawnGameObject(const kToken& archetypeName, const kTransform& at) const;
    // The trail bone of the owner's model, looked up until found.
    std::uint32_t getTrailNodeID();
    void onDestroy() {}
    // "message_hit" (creator id, damage types, direction, damage, the body
    // part of the struck shape) to struck, then "message_slideBack" when the
    // kind knocks back.
    static void deliverHit(kGameObject& struck, const kCollisionInstance& part, std::int32_t creatorId,
                           const aProjectileFoundationComponent& foundation, const kVectorF3& direction);
    // The same with the hit's values given; damage effects deliver theirs
    // this way too.
    static void deliverHit(kGameObject& struck, const kCollisionInstance& part, std::int32_t attackerId,
                           kMask damageType, float damage, float knockBackDurationFactor,
                           float knockBackSpeedScale, const kVectorF3& direction);

    void setCreatorId(std::int32_t id) { m_creatorId = id; }
    std::int32_t getCreatorId() const { return m_creatorId; }
    bool isInFlight() const { return m_inFlight; }
    // The owner has destroyed itself: the flight stops.
    void leaveFlight() { m_inFlight = false; }
    bool isContactEnabled() const { return m_contactEnabled; }
    const kVectorF3& getVelocity() const { return m_velocity; }
    // The unit axis gravity pulls against (world up).
    const kVectorF3& getGravityAxis() const { return m_gravityDirection; }
    float getLifeRemaining() const { return m_lifeRemaining; }
    // Above 0 for a while after a hard bounce has played the bounce cue.
    float getBounceSoundTimer() const { return m_bounceSoundTimer; }
    const aProjectileFoundationComponent* getFoundation() const { return m_foundation; }

    void onAnimationStart(const kToken& animation) override;
    void onAnimationEnd(const kToken& animation) override;
    void onAnimationTag(const kToken& animation, const kToken& tag, float time) override;

private:
    void doTrailEffect(float dt);
    void updatePosition(float dt);
    bool updateCollision(float dt);
    bool doRaycast(float dt);
    bool doSweep(float dt);
    void processCollision(float dt, const kCollisionInstance& hit, const kVectorF3& point,
                          const kVectorF3& normal, float timeOfImpact);
    void processBounce(float dt, const kCollisionInstance& hit, const kVectorF3& point,
                       const kVectorF3& normal, float timeOfImpact);
    void onLand(const kCollisionInstance& hit, const kVectorF3& point, const kVectorF3& normal);

    kGameObject* m_owner = nullptr;
    aiProjectileComponent* m_ownerInterface = nullptr;
    kABCCollisionListener* m_ownerListener = nullptr;
    const aProjectileFoundationComponent* m_foundation = nullptr;
    kAnimationInstance* m_instance = nullptr;
    kVectorF3 m_velocity;
    kVectorF3 m_pendingImpulse;
    float m_lifeRemaining = 0.0f;
    float m_trailTimer = 0.0f;
    std::uint32_t m_trailBone = 255;
    kVectorF3 m_gravityDirection{0.0f, 0.0f, 1.0f};
    std::int32_t m_creatorId = -1;
    bool m_inFlight = false;
    bool m_contactEnabled = true;
    bool m_moveThrough = false;
    bool m_timedOut = false;
    // The shapes this flight passed through, by handle: a shape destroyed
    // and a new one made at its address is struck anew.
    ktHashMap<kInstanceHandle, kEmptyType, 1, 31, 32> m_passedThrough;
    aAudioComponent* m_bounceAudio = nullptr;
    float m_bounceSoundTimer = 0.0f;
    float m_impactEffectTimer = 0.0f;
};
