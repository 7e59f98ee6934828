#pragma once
// aVisualsComponent: everything an avatar shows: its animated actor and blob
// shadow, the animations it plays (plain, blended pairs, scrubbed by hand),
// the animation tags it turns into state-engine and object events, bone
// transforms, objects attached to its bones and effects it spawns, hit and
// damage effects, emittance (faded with health, overridden, flashed),
// blinking, invisibility and its weapon traces. The type's data is its
// aVisualsComponentFoundation; this object holds only per-avatar state.
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/AnimationSystem/kAnimationSystem_Params.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/UtilitySystem/aUtilitySystem_NamedTimers.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"

class aAudioComponent;
class aTraceComponent;
class aVisualsComponentFoundation;
class kABCModel;
class kActorInstance;
class kDynamicsBody;
class kGameObject;
class kGameObjectManager;
class kInstance;
class kStateEngine;
class kiGameLevel;
class kiMessageHandler;

class aVisualsComponent : public kABCAnimationListener
{
public:
    struct tAttachmentDetails
    {
        kToken objectName;
        kVectorF3 offset;
        std::int32_t ownerId = -1;
    };

    static const kToken CENTER_POSITION;
    static const kToken GROUND_POSITION;
    static const kToken BETWEEN_FEET_POSITION;
    // With its trailing blank: the bone name follows it.
    static const kString GROUND_BENEATH;
    static const kToken DAMAGE_NODE;
    static const kColour RED_COLOUR;
    static const kColour WHITE_COLOUR;
    static const kColour COOL_BLUE_COLOUR;
    static constexpr std::uint32_t ALL_GEOMETRY = 0xFFFFFFFFu;
    static constexpr float NO_TIME_LIMIT = aNO_TIME_LIMIT;
    // Transparency of the model (material value 0).
    static constexpr float OPAQUE = 1.0f;
    static constexpr float INVISIBLE = 0.3f;
    static constexpr float BLINK_ON = 0.9f;
    static constexpr float BLINK_OFF = 0.3f;
    static constexpr float BLINK_PERIOD = 0.1f;
    // The blob shadow floats this far above the ground.
    static constexpr float SHADOW_LIFT = 0.1f;

    aVisualsComponent() = default;
    ~aVisualsComponent() override;
    aVisualsComponent(const aVisualsComponent&) = delete;
    aVisualsComponent& operator=(const aVisualsComponent&) = delete;

    // Animation notices from the actor.
    void onAnimationTag(const kToken& animation, const kToken& tag, float time) override;
    void onAnimationStart(const kToken& animation) override;
    void onAnimationLoop(const kToken& animation) override;
    void onAnimationEnd(const kToken& animation) override;

    // Set-up and frame.
    bool initialise(const kTransform& transform, kiMessageHandler& handler, kStateEngine& stateEngine,
                    const aVisualsComponentFoundation& foundation, kiGameLevel& level,
                    kGameObjectManager& manager, kGameObject& owner);
    void processResetMessage(bool keep) { reset(keep); }
    void reset(bool keep);
    void tick(float seconds);
    // After every move; heightAboveGround K_FLOAT_MAX: no ground below.
    void setTransform(const kTransform& t, float heightAboveGround);

    // Animation.
    void playAnimation(const kToken& name, kAnimationParams params, float, bool force);
    void playDeactivatedAnimation();
    void playBlendedAnimations(const kToken& a, const kToken& b, float weight, float speed);
    void stopBlendedAnimations();
    void startManualAnimation(const kToken& name, float blendLength, bool loop);
    void setManualAnimationPercent(float percent);
    void setPaused(bool paused);
    kTransform getAnimationDriveDelta();
    void setSpeedMultiplier(float multiplier) { m_speedMultiplier = multiplier; }

    // State-engine variables.
    void setDeathAnimationName(const kToken& name);
    void setDefaultDeathAnimation();
    void setTempAnimationName(const kToken& name);
    void setDefaultTempAnimation();
    bool setKnockbackAnimation(const aDamageMask& mask);

    // Bones (255: none) and objects.
    unsigned char getBoneID(const kToken& name);
    bool getModelSpaceBoneTransform(const kToken& name, kTransform& out);
    bool getWorldSpaceBoneTransform(const kToken& name, kTransform& out);
    void addAttachment(const kToken& object, const kToken& key, const kVectorF3& offset,
                       std::int32_t ownerId);
    void removeAttachment(const kToken& key);
    void spawnObject(const kToken& effect, const kString& position, bool following, kGameObject& owner,
                     const kDynamicsBody& body);
    void spawnHitEffect(const aDamageMask& mask, bool damaged, const kTransform& t);

    // Colour and visibility.
    void setCurrentEmittanceColour(const kColour& colour);
    void resetCurrentEmittanceColour();
    void processFadeFromDamage(float healthRatio);
    void geometryFlashColour(const kColour& colour, float seconds);
    void geometryFlashColour(const kColour& colour, float seconds, const ktArray<unsigned long>& geometries);
    void processDamageEffects(float healthRatio, aAudioComponent* audio);
    void clearDamageEffects(aAudioComponent* audio);
    void setBlinking(float seconds);
    void startInvisibility(const kToken& name, float seconds);
    void stopInvisibility(const kToken& name);

    // Traces.
    void setTraceName(const kToken& name, std::int32_t power);
    void setTraceActive(bool on);
    void processTraceTags(const kToken& tag);
    void updateTraceComponent(const kTransform& owner);
    void setTracesAllowed(bool allowed) { m_tracesAllowed = allowed; }

    // What the avatar and the tests read.
    kActorInstance* getActor() const { return m_actor; }
    kInstance* getShadow() const { return m_shadow; }
    aTraceComponent* getTraces() const { return m_traces; }
    const kToken& getCurrentAnimation() const { return m_currentAnimation; }
    float getCurrentTimeScale() const { return m_currentTimeScale; }
    float getCurrentBlendLength() const { return m_currentBlendLength; }
    bool isInvisible() const { return m_invisibility.getCount() != 0; }
    // The model's material alpha (1 opaque, 0 gone); owners fading out
    // write it too.
    void setTransparency(float value);
    const kColour& getCurrentEmittance() const { return m_currentEmittance; }
    const kColour& getBaseEmittance() const { return m_baseEmittance; }
    const ktArrayMap<kToken, std::int32_t>& getAttached() const { return m_attached; }
    const ktArrayMap<std::int32_t, float>& getColourFlashes() const { return m_colourFlashes; }
    const ktArray<std::int32_t>& getDamageEffectObjects() const { return m_damageEffectObjects; }
    const ktArray<unsigned char>& getDamageEffectBones() const { return m_damageEffectBones; }

private:
    void processAttachments();
    void processColourFlashing(float seconds);
    void processBlinking(float seconds);
    void updateInvisibility(float seconds);
    // Shows the current emittance on the whole model, unless a flash runs.
    void applyCurrentEmittance();
    void setModelColour(std::int32_t group, const kColour& colour);
    float restingTransparency() const { return isInvisible() ? INVISIBLE : OPAQUE; }
    void destroyObject(std::int32_t id);

    aTraceComponent* m_traces = nullptr;
    kActorInstance* m_actor = nullptr;
    kInstance* m_shadow = nullptr;
    kToken m_currentAnimation;
    kToken m_blendedAnimations[2];
    float m_currentBlendLength = 0.0f;
    float m_currentTimeScale = 1.0f;
    float m_speedMultiplier = 1.0f;
    float m_blendWeight = 0.0f;
    bool m_resumePending = false;
    float m_resumeTime = 0.0f;
    bool m_skipDriveDelta = false;
    kiMessageHandler* m_messageHandler = nullptr;
    kStateEngine* m_stateEngine = nullptr;
    ktHashMap<kToken, unsigned char, 1, 31, 32> m_boneIds;
    ktArrayMap<kToken, std::int32_t> m_attached;
    ktArrayMap<kToken, tAttachmentDetails> m_pendingAttachments;
    ktArray<kToken> m_pendingDetachments;
    ktArrayMap<std::int32_t, float> m_colourFlashes;
    const aVisualsComponentFoundation* m_foundation = nullptr;
    kGameObjectManager* m_objectManager = nullptr;
    kiGameLevel* m_level = nullptr;
    kGameObject* m_owner = nullptr;
    float m_blinkTime = 0.0f;
    float m_blinkToggleTime = 0.0f;
    bool m_blinkState = true;
    ktHashMap<kToken, float, 1, 31, 32> m_invisibility;
    kColour m_baseEmittance;
    kColour m_currentEmittance;
    bool m_emittanceOverride = false;
    ktArray<std::int32_t> m_damageEffectObjects;
    ktArray<unsigned char> m_damageEffectBones;
    bool m_tracesAllowed = true;
    // The transparency last asked for and the model it went onto: the
    // actor's model is only made when its instance activates (for an avatar
    // placed at a level's start, after the level has loaded and after
    // cheats and pickups may already have hidden it), and a new model is
    // drawn as loaded, opaque.
    float m_transparency = OPAQUE;
    const kABCModel* m_transparentModel = nullptr;
};
