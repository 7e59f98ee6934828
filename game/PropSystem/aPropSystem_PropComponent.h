#pragma once
// aPropComponent: the behaviour every prop-like object shares, embedded in
// the object and fed its engine callbacks. It plays the prop's sounds and
// animations and turns their tags, loops and ends into events; counts the
// hits whose damage types the prop takes, flashing and cycling the hit
// animations, and breaks a prop that breaks under hits at the next end of
// an animation after the fatal hit, leaving its spawn list and its share
// of the level's coins; lets a prop fall under gravity (350 u/s², swept
// against what it lands on) and land, ride a moving solid or stand on
// another prop; and lights the prop's environmental cues while players
// touch its cue sphere ("?" in their viewports and a glow for a switchable
// prop). The owner implements kABCCollisionListener: contacts with the
// prop's solid box go to the owner, those of the cue sphere come here.
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/AnimationSystem/kAnimationSystem_Params.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/CollisionSystem/kCollisionSystem_View.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "game/PropSystem/aPropSystem_PropInterfaces.h"

class aAudioComponent;
class aPropArchetypeComponent;
class kGameObject;
class kGameObjectRecord;
class kPropInstance;

class aPropComponent : public kABCAnimationListener, public kABCCollisionListener
{
public:
    static const kVectorF3 GRAVITY_DIRECTION;
    static constexpr float FALL_ACCELERATION = 350.0f;
    static const kColour DEFAULT_EMITTANCE_COLOUR;
    static const kColour DEFAULT_FLASH_COLOUR;
    static const kColour HIT_FLASH_COLOUR;
    static constexpr float HIT_FLASH_SECONDS = 0.3f;
    static constexpr float GLOW_RATE = 2.0f;
    static constexpr float QUESTION_SECONDS = 2.0f;
    static const kToken LANDING_NODE;
    static const kToken EVENT_ON_HIT;
    static const kToken EVENT_ON_ACTION_BUTTON;
    static const kToken EVENT_ON_ANIMATION_TAG;
    static const kToken EVENT_ON_ANIMATION_LOOP;
    static const kToken EVENT_ON_ANIMATION_END;
    static const kToken EVENT_ON_DESTROY;
    static const kToken EVENT_PUT_DIALOG;
    static const kToken QUESTION_TEXT;
    static const char* const ERROR_COLLISION_INSTANCE;
    static const char* const ERROR_COLLISION_LISTENER;
    static const char* const ERROR_CUE_SPHERE_INSTANCE;

    aPropComponent() = default;
    ~aPropComponent() override;
    aPropComponent(const aPropComponent&) = delete;
    aPropComponent& operator=(const aPropComponent&) = delete;

    // The component is no game object: it answers no interface name, so
    // nobody takes it for the object behind its cue sphere.
    std::ptrdiff_t getThunk(const char*) const override { return -1; }

    bool initialise(kGameObject& owner, const kGameObjectRecord& record, const aPropArchetypeComponent& data,
                    kPropInstance& model, kString& error);
    void tick(float dt);
    void onFinalizeTransform(const kTransform& transform);
    void onActivate();
    void onDeactivate();
    // The owner's messages that go straight to the component: "disable",
    // "enable" and "playAnimation".
    void registerMessages(kGameObject& owner);

    void onHit(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction, float amount,
               const kToken& bodyPart);
    void onAction(kGameObject& actor);
    void playAnimation(const kToken& name, bool loop, float timeScale);
    void enable();
    void disable();
    void enableCollisions();
    void disableCollisions();
    void colourFlash(const kColour& colour, float seconds);

    void startFall();
    bool isTopOfStack() const { return m_supported.isEmpty(); }
    void unStackProp();
    void supportedPropAdded(aiStackableProp& prop);
    void supportedPropRemoved(aiStackableProp& prop);
    void supportingPropRemoved() { startFall(); }

    void addEnvironmentalCueTriggerListener(aiEnvironmentalCueTriggerListener* listener);
    void removeEnvironmentalCueTriggerListener(aiEnvironmentalCueTriggerListener* listener);
    bool shouldRegisterHitEvent() const;
    // Breaks the prop now: its leavings, then its destruction. Only the
    // first call counts.
    void destroySelf();

    void onAnimationTag(const kToken& animation, const kToken& tag, float time) override;
    void onAnimationLoop(const kToken& animation) override;
    void onAnimationEnd(const kToken& animation) override;
    void onCollide(kCollisionInstance& self, kCollisionInstance& other, kABCCollisionListener* otherListener,
                   const kContactData& contact) override;

    void setPropCounter(aiPropCounter* counter) { m_propCounter = counter; }
    aiPropCounter* getPropCounter() const { return m_propCounter; }
    bool isFalling() const { return m_falling; }
    bool isBroken() const { return m_broken; }
    bool isEnabled() const { return m_enabled; }
    bool areCuesOn() const { return m_cuesOn; }
    std::int32_t getHitCount() const { return m_hitCount; }
    float getGlowLevel() const { return m_glowLevel; }
    float getFlashTimer() const { return m_flashTimer; }
    const kVectorF3& getVelocity() const { return m_velocity; }
    const kToken& getCurrentAnimation() const { return m_currentAnimation; }
    const ktArray<ktInterfaceHandle<aiStackableProp>>& getSupported() const { return m_supported; }
    aiStackableProp* getSupporting() const { return m_supporting.get(); }
    const ktArrayMap<std::int32_t, bool>& getPlayersNear() const { return m_playersNear; }
    kCollisionInstance* getCollisionInstance() const { return m_collision; }
    kCollisionInstance* getCueSphereInstance() const { return m_cueSphere; }
    aAudioComponent* getAudio() const { return m_audio; }
    const aPropArchetypeComponent* getData() const { return m_data; }

    // The coins of one break among count counted props, from three draws of
    // kSystem::rand.
    static std::int32_t drawCoinCount(std::int32_t propCount);

private:
    // The handle of the game object behind prop; unset when it is none.
    static ktInterfaceHandle<aiStackableProp> stackableHandle(aiStackableProp& prop);
    void updateFall(float dt);
    void land(const kVectorF3& position, kCollisionInstance& instance);
    bool onFatalHit();
    void spawn(const kToken& archetype);
    void cueStep();
    void turnCuesOn();
    void turnCuesOff();
    void glowStep(float dt);
    void setEmittanceFromGlow();
    void setEmittance(const kColour& colour);

    kGameObject* m_owner = nullptr;
    const aPropArchetypeComponent* m_data = nullptr;
    aiStackableProp* m_ownStackable = nullptr;
    aAudioComponent* m_audio = nullptr;
    kPropInstance* m_model = nullptr;
    kCollisionInstance* m_collision = nullptr;
    std::int32_t m_hitCount = 0;
    bool m_broken = false;
    bool m_enabled = true;
    kToken m_currentAnimation;
    kAnimationParams m_animationParams;
    float m_flashTimer = 0.0f;
    float m_glowLevel = 0.0f;
    ktArray<aiEnvironmentalCueTriggerListener*> m_cueListeners;
    kCollisionInstance* m_cueSphere = nullptr;
    ktArrayMap<std::int32_t, bool> m_playersNear;
    bool m_cuesOn = false;
    kVectorF3 m_velocity;
    bool m_falling = false;
    // The props standing on this one and the one it stands on, by handle: a
    // prop's teardown tells the others, and one gone without it answers
    // null and is told nothing.
    ktArray<ktInterfaceHandle<aiStackableProp>> m_supported;
    ktInterfaceHandle<aiStackableProp> m_supporting;
    bool m_fallStarted = false;
    bool m_glowRising = false;
    bool m_oneShotPlaying = false;
    bool m_oneShotEnded = false;
    bool m_endOwed = false;
    aiPropCounter* m_propCounter = nullptr;
    bool m_destroyed = false;
    // Scratch of the fall sweep, kept so falling allocates nothing per frame.
    ktArray<ktCollisionResult<kSweepData>> m_sweeps;
    ktArray<ktCollisionResult<kContactData>> m_contacts;
};
