#pragma once
// aDamageEffect: an effect that also hurts what it touches (a shockwave
// ring, an explosion ball, a slam). Its invisible sphere, placed once where
// it was made, reports contacts; while the animation has contact on
// ("CONTACTON" to "CONTACTOFF") each collision instance inside the damaging
// zone is sent one "message_hit" (and "message_slideBack" when the kind
// knocks back) per loop of the animation. The zone is a thick shell between
// an inner and an outer radius, optionally limited to a band above and
// below the effect, both radii scaled by a bone of the model so that an
// animated ring can sweep outwards. Its per-frame step only samples that
// bone: it runs neither the sound nor the light of a plain effect, so light
// tags in its animation make no light. aDamageEffectArchetype reads the
// zone and the hit, and makes the shared sphere of the largest zone.
#include <cstdint>

#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"
#include "game/EffectSystem/aEffectSystem_Effect.h"

class kCollisionSphere;

class aDamageEffectArchetype : public aEffectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    static const char* const ERROR_MAX_SCALE;
    static const char* const ERROR_INNER_RADIUS;
    static const char* const ERROR_HEIGHT;
    static const char* const ERROR_DAMAGE;
    static const char* const ERROR_COLLISION_ELEMENT;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override;
    void onDeload() const override;
    // Reads the default radius, the largest scale and the vulnerable classes
    // and makes the sphere of the largest zone in the level's world.
    bool loadCollisionElement(const kArchetypeRecord& record, kString& err);

    float getDefaultRadius() const { return m_defaultRadius; }
    float getInnerRadius() const { return m_innerRadius; }
    float getHeight() const { return m_height; }
    kMask getImmuneMask() const { return m_immuneMask; }
    const aDamageMask& getDamageMask() const { return m_damageMask; }
    float getDamage() const { return m_damage; }
    float getKnockBackDurationFactor() const { return m_knockBackDurationFactor; }
    float getKnockBackSpeedScale() const { return m_knockBackSpeedScale; }
    const kToken& getScaleNodeName() const { return m_scaleNodeName; }
    kCollisionSphere* getCollisionSphere() const { return m_collisionSphere; }

private:
    float m_defaultRadius = 0.0f;
    float m_innerRadius = 0.0f;
    float m_height = 0.0f;
    kMask m_immuneMask = 0;
    aDamageMask m_damageMask;
    float m_damage = 0.0f;
    float m_knockBackDurationFactor = 0.0f;
    float m_knockBackSpeedScale = 0.0f;
    kToken m_scaleNodeName;
    kCollisionSphere* m_collisionSphere = nullptr;
};
void registerFactory_aDamageEffectArchetype();

class aDamageEffect : public aEffect, public kABCCollisionListener
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken TAG_CONTACT_ON;
    static const kToken TAG_CONTACT_OFF;
    static const kToken MESSAGE_HIT;
    static const kToken MESSAGE_SLIDE_BACK;
    static const char* const ERROR_COLLISION_INSTANCE;

    aDamageEffect() = default;
    ~aDamageEffect() override;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;
    void tick(float dt) override;

    bool initialise(const kGameObjectRecord& record, const aDamageEffectArchetype& archetype, kString& err);
    void onAnimationStart(const kToken& animation) override;
    void onAnimationLoop(const kToken& animation) override;
    void onAnimationTag(const kToken& animation, const kToken& tag, float time) override;
    void onCollide(kCollisionInstance& self, kCollisionInstance& other, kABCCollisionListener* otherListener,
                   const kContactData& contact) override;

    // A new contact window: contact off, scale 1, nothing hit yet.
    void reset();
    // The contact is ignored: contact off, the instance hit before, no game
    // object behind it, or an immune class.
    bool shouldExitEarly(kCollisionInstance& other, const kGameObject* otherObject) const;
    // Within the band of the effect's height in its own frame (always, with
    // no height or with the effect's centre inside the other sphere).
    bool testAgainstHeight(kCollisionInstance& other, float distance) const;

    kCollisionInstance* getCollisionInstance() const { return m_collision; }
    bool isContactOn() const { return m_contactOn; }
    float getCurrentScale() const { return m_currentScale; }
    std::uint32_t getScaleBone() const { return m_scaleBone; }

private:
    const aDamageEffectArchetype& getDamageArchetype() const;

    kCollisionInstance* m_collision = nullptr;
    // The shapes this contact already hit, by handle: a shape destroyed
    // and a new one made at its address is hit anew.
    ktHashMap<kInstanceHandle, kEmptyType, 1, 31, 32> m_hitSet;
    bool m_contactOn = false;
    std::uint32_t m_scaleBone = 255;
    float m_currentScale = 1.0f;
};
