#pragma once
// aEffect: a short-lived object that shows an animated model at a place (a
// muzzle flash, a burst, a dust cloud). It plays its animation once, a set
// number of times or for ever, and removes itself when done; at the start
// and at each loop that does not end it, it can shake the players' cameras
// and rumble the controllers of players 0 and 1 (harder the nearer they
// are); "LIGHT_" tags of its animation switch a point light on and off and
// set its colour, radius and strength, the light following the model's
// "LIGHT" bone; it plays a sound cue each time it becomes active. A
// persistent effect only shows its model. aEffectArchetype reads the
// settings shared by every effect of a kind.
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/DisplaySystem/kDisplaySystem_GeometrySetup.h"
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/InterfaceSystem/aInterfaceSystem_SpawnedChild.h"
#include "game/UtilitySystem/aUtilitySystem_ModelItem.h"

class kLightInstance;
class kPropElement;
class kPropInstance;

class aEffectArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    static const kToken DDFVALUE_LOOP_TIMES;
    static const kToken DDFVALUE_LIGHT_RECEIVER;
    static const kToken DDFVALUE_EFFECT_ANIMATION;
    static const kToken DDFVALUE_PROP_ELEMENT;
    static const kToken DDFVALUE_EFFECT_MESH;
    static const kToken DDFVALUE_CAMERA_SHAKE_DURATION;
    static const kToken DDFVALUE_CAMERA_SHAKE_INTENSITY;
    static const kToken DDFVALUE_CAMERA_SHAKE_THRESHOLD;
    static const kToken DDFVALUE_CONTROLLER_SHAKE_DURATION;
    static const kToken DDFVALUE_CONTROLLER_SHAKE_INTENSITY;
    static const kToken DDFVALUE_CONTROLLER_SHAKE_THRESHOLD;
    static const kToken DDFVALUE_SOUND_CUE_NAME_SPAWN;
    static const kToken DDFVALUE_IS_PERSISTENT;
    static const kToken MESSAGE_SHAKE_CAMERA;
    static const kToken MESSAGE_SHAKE_MY_CONTROLLER;
    static const char* const ERROR_PROP_ELEMENT;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override;
    void onDeload() const override;

    // "message_shakeCamera" (1 s, strength 1) to the level, when the camera
    // shake is on.
    void shakeCamera(kiGameLevel& level) const;
    // "message_shakeMyController" to logical players 0 and 1, the strength
    // falling from the intensity at position to 0 at the threshold distance
    // (and below 0 beyond it), when the controller shake is on.
    void shakeControllers(kiGameLevel& level, const kVectorF3& position) const;

    const aAudioComponentFoundation& getAudioFoundation() const { return m_audioFoundation; }
    kPropElement* getPropElement() const { return m_propElement; }
    const kToken& getEffectAnimation() const { return m_effectAnimation; }
    std::int32_t getLoopTimes() const { return m_loopTimes; }
    bool isLightReceiver() const { return m_lightReceiver; }
    bool isCameraShakeOn() const { return m_cameraShakeOn; }
    bool isControllerShakeOn() const { return m_controllerShakeOn; }
    float getControllerShakeDuration() const { return m_controllerShakeDuration; }
    float getControllerShakeIntensity() const { return m_controllerShakeIntensity; }
    float getControllerShakeThreshold() const { return m_controllerShakeThreshold; }
    const kToken& getSpawnSoundCue() const { return m_spawnSoundCue; }
    bool isPersistent() const { return m_persistent; }

private:
    // Reads the three values of one shake, negatives raised to 0; on is set
    // only when none of them is within K_EPSILON of zero.
    static bool readShake(const kArchetypeRecord& record, const kToken (&items)[3], float* values, bool& on,
                          kString& err);

    // The archetype is constant while loaded; its sound element is not.
    mutable aAudioComponentFoundation m_audioFoundation;
    kPropElement* m_propElement = nullptr;
    kToken m_effectAnimation;
    std::int32_t m_loopTimes = 1;
    bool m_lightReceiver = false;
    bool m_cameraShakeOn = false;
    float m_cameraShakeDuration = 0.0f;
    float m_cameraShakeIntensity = 0.0f;
    float m_cameraShakeThreshold = 0.0f;
    bool m_controllerShakeOn = false;
    float m_controllerShakeDuration = 0.0f;
    float m_controllerShakeIntensity = 0.0f;
    float m_controllerShakeThreshold = 0.0f;
    kToken m_spawnSoundCue;
    bool m_persistent = false;
};
void registerFactory_aEffectArchetype();

// What one animation tag does to an effect's light.
enum aeLightTag : std::int32_t
{
    LIGHT_TAG_NONE = 0,    // not a light command, or a malformed one
    LIGHT_TAG_ON = 1,      // make the light at the next tick
    LIGHT_TAG_OFF = 2,     // put the light out
    LIGHT_TAG_CHANGED = 3, // the description was changed
};
// Reads a tag ("LIGHT_ON", "LIGHT_COLOUR_255_128_0", "LIGHT_RADIUS_2.5",
// "LIGHT_STR_1.5", "LIGHT_OFF"); a colour, radius or strength command
// changes light when it is well formed.
aeLightTag aReadLightTag(const char* tag, kLight& light);

class aEffect : public kGameObject, public kABCAnimationListener, public aiSpawnedChild
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken LIGHT_BONE;
    static const char* const ERROR_PROP_INSTANCE;

    aEffect() = default;
    ~aEffect() override;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;
    void tick(float dt) override;
    void onFinalizeTransform(const kTransform& transform) override;
    void onActivate() override;

    bool initialise(const kGameObjectRecord& record, const aEffectArchetype& archetype, kString& err);
    void onAnimationStart(const kToken& animation) override;
    void onAnimationLoop(const kToken& animation) override;
    void onAnimationEnd(const kToken& animation) override;
    void onAnimationTag(const kToken& animation, const kToken& tag, float time) override;
    void setCreator(std::int32_t creatorId) override { m_creator = creatorId; }

    std::int32_t getCreator() const { return m_creator; }
    std::int32_t getLoopCount() const { return m_loopCount; }
    kPropInstance* getModel() const { return m_model; }
    kLightInstance* getLightInstance() const { return m_lightInstance; }
    const kLight& getLight() const { return m_light; }
    bool isLightRequested() const { return m_lightRequested; }
    std::uint32_t getLightBone() const { return m_lightBone; }
    aAudioComponent* getAudio() const { return m_audio; }

protected:
    const aEffectArchetype& getEffectArchetype() const;
    void playEffectAnimation();
    void shake();
    void removeSelf();
    void putLightOut();
    // The light's place and strength after the "LIGHT" bone, then a light
    // asked for made.
    void lightStep(float dt);

    aAudioComponent* m_audio = nullptr;
    std::int32_t m_loopCount = 0;
    kPropInstance* m_model = nullptr;
    kLightInstance* m_lightInstance = nullptr;
    kLight m_light;
    bool m_lightRequested = false;
    std::uint32_t m_lightBone = 255;
    std::int32_t m_creator = -1;
};
