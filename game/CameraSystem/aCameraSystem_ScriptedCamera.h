#pragma once
// aCameraScripted: a placed camera for cut-scenes and scripted sequences. It
// rides the bone "AnimNode" of an animated prop (its "cameraAnimation"), and
// scripts drive it by message: activate and deactivate it (its engine
// camera, shared by all scripted cameras, goes on top of every player's
// stack at a 67.5 degree field of view), shake it, rumble the players' pads
// and play the prop's animations. The prop's animation tags, loops and ends
// come back as events.
#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"

class kCamera;
class kPropInstance;
class kShakeEffect;

class aCameraScriptedArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    ~aCameraScriptedArchetype() override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    kCamera* getCamera() const { return m_camera; }

private:
    kCamera* m_camera = nullptr;
    kCameraParams m_params;
};

class aCameraScripted : public kGameObject, public kABCAnimationListener
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken FUNCNAME_SCRIPT_ACTIVATE_CAMERA;
    static const kToken FUNCNAME_SCRIPT_DEACTIVATE_CAMERA;
    static const kToken FUNCNAME_SCRIPT_SHAKE;
    static const kToken FUNCNAME_SCRIPT_VIBRATE_CONTROLLERS;
    static const kToken FUNCNAME_SCRIPT_PLAY_ANIMATION;
    static const kToken EVENT_ON_ANIMATION_TAG;
    static const kToken EVENT_ON_ANIMATION_LOOP;
    static const kToken EVENT_ON_ANIMATION_END;
    static constexpr float ACTIVE_FOV_DEGREES = 67.5f;

    explicit aCameraScripted(kCamera* camera);
    ~aCameraScripted() override;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    // Reads "cameraAnimation" and "activationRadius". The camera owns its
    // prop: it claims it, and a prop another object owns already is refused
    // (the camera is made without it).
    bool initialiseScripted(const kGameObjectRecord& record, kString& err);
    // Another placed camera or platform claims the prop too: this one goes
    // on without it, as one refused it.
    bool giveUpInstance(kInstance& instance, const kString& claimant, kString& err) override;
    void onActivate() override;
    void tick(float dt) override;
    void onFinalizeTransform(const kTransform& transform) override;

    void activateCamera();
    void deactivateCamera();
    void shake(float lifetime, float strength);
    void vibrateControllers(float a, float b);
    void playAnimation(const kToken& name, bool flag, float timeScale);

    void onAnimationTag(const kToken& animation, const kToken& tag, float time) override;
    void onAnimationLoop(const kToken& animation) override;
    void onAnimationEnd(const kToken& animation) override;

    bool isCameraActive() const { return m_active; }
    kShakeEffect* getShake() const { return m_shake; }
    // The prop the camera owns and rides (null when refused or without one).
    const kPropInstance* getAnimation() const { return m_animation; }

private:
    kCamera* m_camera;
    bool m_active = false;
    float m_savedFov = 0.0f;
    std::uint32_t m_bone;
    kPropInstance* m_animation = nullptr;
    kShakeEffect* m_shake = nullptr;
    bool m_messagesRegistered = false;
};
