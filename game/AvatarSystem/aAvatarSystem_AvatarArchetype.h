#pragma once
// aAvatarArchetype: what every avatar of one character type shares, read
// once from the type's DDF record: the physical values handed to each
// avatar's dynamics body, the difficulty multipliers, the state-engine
// events raised on contact with listed object types, the loaded state-
// engine, melee-attack and body data, the visuals, audio and sound-cue data
// and the damage settings. The player and NPC archetypes build on it.
// Levels do not name it, so it is never registered itself; its factory
// gathers every avatar archetype. Objects made by it are plain aAvatars,
// which make no controller and so are never created.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_LinkedList.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/AvatarSystem/aAvatarSystem_SoundCueResponseComponentFoundation.h"
#include "game/AvatarSystem/aAvatarSystem_VisualsComponentFoundation.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"
#include "game/DamageSystem/aDamageSystem_DamageResistances.h"
#include "game/UtilitySystem/aUtilitySystem_LeastArchetype.h"

class aBodyComponentFoundation;
class kStateEngineCommonData;

class aAvatarArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    struct tCollidedObjectEvent
    {
        kToken m_objectType;
        kToken m_eventName;
    };

    static const kToken DDFVALUE_HACK_SCALING;
    static const kToken DDFVALUE_WEIGHT;
    static const kToken DDFVALUE_HOVER_HEIGHT;
    static const kToken DDFVALUE_GEOMETRY_SPHERE_OFFSET;
    static const kToken DDFVALUE_SWEEP_RECURSION_DEPTH;
    static const kToken DDFVALUE_GROUND_RAY_RADIUS;
    static const kToken DDFVALUE_APPLY_GRAVITY;
    static const kToken DDFVALUE_INVINCIBLE_ON_DAMAGE_TIME;
    static const kToken DDFVALUE_FREEZING_TIME;
    static const kToken DDFVALUE_TAKES_FALL_DAMAGE;
    static const kToken DDFVALUE_TRACK_GROUND_ORIENTATION;
    static const kToken DDFVALUE_SWITCH_TO_FALLING_THRESHOLD;
    static const kToken DDFVALUE_SWITCH_TO_GROUNDED_THRESHOLD;
    static const kToken DDFVALUE_ADDITIONAL_SLIDE_BACK_ON_DEATH_MASK;
    static const kToken DDFVALUE_DOES_NOT_CAUSE_INVINCIBILITY_MASK;
    static const kToken DDFVALUE_EASY_HEALTH_MULTIPLIER;
    static const kToken DDFVALUE_HARD_HEALTH_MULTIPLIER;
    static const kToken DDFVALUE_EASY_ANIM_SPEED_MULTIPLIER;
    static const kToken DDFVALUE_HARD_ANIM_SPEED_MULTIPLIER;
    static const kToken DDFVALUE_BODY_DATA_FILE_NAME;
    static const kToken DDFVALUE_NOTIFIES_STATE_ENGINE_ON_COLLISION_MASK;
    static const kToken DDFVALUE_STATE_MACHINE_NAME;
    static const kToken DDFVALUE_ATTACK_DATA_FILE_NAME;
    static const kToken DDFVALUE_NOTIFIES_STATE_ENGINE_ON_HIT_TARGET;
    // The collision events are this prefix and the object type in capitals.
    static const char* const COLLIDED_WITH_PREFIX;

    aAvatarArchetype() = default;
    ~aAvatarArchetype() override;

    // An aAvatar initialised from record; null (err set) when that fails.
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override;
    void onDeload() const override;

    // Difficulty 0 (easy) and 2 (hard) take their own values, others 1.0.
    float getDifficultyHealthMultiplier() const;
    float getDifficultyAnimSpeedMultiplier() const;
    // The mask shares no type with the does-not-cause-invincibility mask.
    bool damageCanMakeInvincible(const aDamageMask& mask) const;

    std::int32_t getWeight() const { return m_weight; }
    float getHoverHeight() const { return m_hoverHeight; }
    float getGeometrySphereOffset() const { return m_geometrySphereOffset; }
    std::int32_t getSweepRecursionDepth() const { return m_sweepRecursionDepth; }
    float getGroundRayRadius() const { return m_groundRayRadius; }
    bool getApplyGravity() const { return m_applyGravity; }
    const kStateEngineCommonData* getStateEngineData() const { return m_stateEngineData; }
    std::uintptr_t getMeleeAttackHandle() const { return m_meleeAttackHandle; }
    const aBodyComponentFoundation* getBodyFoundation() const { return m_bodyFoundation; }
    const aVisualsComponentFoundation& getVisualsFoundation() const { return m_visualsFoundation; }
    const aAudioComponentFoundation& getAudioFoundation() const { return m_audioFoundation; }
    const aDamageResistances& getDamageResistances() const { return m_damageResistances; }
    // For the combat data that sets ratios after loading.
    aDamageResistances& getDamageResistances() { return m_damageResistances; }
    const aDamageMask& getAdditionalSlideBackOnDeathMask() const { return m_additionalSlideBackOnDeathMask; }
    const ktLinkedList<tCollidedObjectEvent>& getCollidedObjectEvents() const
    {
        return m_collidedObjectEvents;
    }
    bool notifiesStateEngineOnHitTarget() const { return m_notifiesStateEngineOnHitTarget; }
    float getFreezingTime() const { return m_freezingTime; }
    float getInvincibleOnDamageTime() const { return m_invincibleOnDamageTime; }
    bool takesFallDamage() const { return m_takesFallDamage; }
    bool getTrackGroundOrientation() const { return m_trackGroundOrientation; }
    float getSwitchToFallingThreshold() const { return m_switchToFallingThreshold; }
    float getSwitchToGroundedThreshold() const { return m_switchToGroundedThreshold; }
    const aSoundCueResponseComponentFoundation& getSoundCueResponses() const { return m_soundCueResponses; }
    const aDamageMask& getDoesNotCauseInvincibilityMask() const { return m_doesNotCauseInvincibilityMask; }
    float getScaling() const { return m_scaling; }

protected:
    bool initialiseCollisionData(const kArchetypeRecord& record, kString& err);
    bool initialiseStateEngineData(const kArchetypeRecord& record, kString& err);
    bool initialiseAttackData(const kArchetypeRecord& record, kString& err);
    bool initialiseDamageResistanceData(const kArchetypeRecord& record, kString& err);
    bool initialiseVisualComponentFoundation(const kArchetypeRecord& record, kString& err);
    bool initialiseAudioComponentFoundation(const kArchetypeRecord& record, kiGameLevel& level, kString& err);
    bool initialiseSoundCueResponseComponentFoundation(const kArchetypeRecord& record, kString& err);

private:
    float chooseByDifficulty(float easy, float hard) const;

    std::int32_t m_weight = 0;
    float m_hoverHeight = 0.0f;
    float m_geometrySphereOffset = 0.0f;
    std::int32_t m_sweepRecursionDepth = 0;
    float m_groundRayRadius = 0.0f;
    bool m_applyGravity = false;
    const kStateEngineCommonData* m_stateEngineData = nullptr;
    std::uintptr_t m_meleeAttackHandle = 0;
    const aBodyComponentFoundation* m_bodyFoundation = nullptr;
    aVisualsComponentFoundation m_visualsFoundation;
    // Its load hooks change it; the archetype loads in const operations.
    mutable aAudioComponentFoundation m_audioFoundation;
    aDamageResistances m_damageResistances;
    aDamageMask m_additionalSlideBackOnDeathMask;
    ktLinkedList<tCollidedObjectEvent> m_collidedObjectEvents;
    bool m_notifiesStateEngineOnHitTarget = false;
    float m_freezingTime = 0.0f;
    float m_invincibleOnDamageTime = 0.0f;
    bool m_takesFallDamage = false;
    bool m_trackGroundOrientation = false;
    float m_switchToFallingThreshold = 0.0f;
    float m_switchToGroundedThreshold = 0.0f;
    aSoundCueResponseComponentFoundation m_soundCueResponses;
    aDamageMask m_doesNotCauseInvincibilityMask;
    float m_scaling = 1.0f;
    float m_easyHealthMultiplier = 1.0f;
    float m_hardHealthMultiplier = 1.0f;
    float m_easyAnimSpeedMultiplier = 1.0f;
    float m_hardAnimSpeedMultiplier = 1.0f;
};
