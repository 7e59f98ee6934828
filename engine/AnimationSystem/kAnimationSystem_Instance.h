#pragma once
// kAnimationInstance: the placed, animated object of a world. Requests to
// play a named animation are stamped with the world's animation clock and
// all played, in order, at the next tick of the world's animation
// component; the skeleton is evaluated only for instances drawn or queried
// since the last evaluation. The renderer model is made on activation when
// the element's model holds its mesh.
// kActorInstance adds a second layer (cross-fade, pose blend, held weight),
// root-motion drive and texture switches; kPropInstance starts its element's
// default animation by itself, looping at the clock's phase, until its owner
// asks for another.
// Bones can also be set by hand (addBone, setBonePose, setActive,
// setAnimating) for owners without an element: those answer the bone
// queries while the instance has no element model.
// Every request is also told to the world's scene replicator, when it has one.
// The renderer model is handed to the lights that reach the instance while
// it exists.
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/AnimationSystem/kAnimationSystem_AnimationState.h"
#include "engine/AnimationSystem/kAnimationSystem_Params.h"
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_LinkedList.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"

class kABCModel;
class kABCRenderer;
class kAnimation;
class kAnimationElement;
class kPropertyAnimation;
class kSkeletalAnimation;

class kAnimationInstance : public kRenderableInstance
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 1;
    // The bone id meaning "no such bone".
    static constexpr std::uint32_t INVALID_BONE = 255;

    enum keFlags : std::uint32_t
    {
        FLAG_POSE_STALE = 0x1,
        FLAG_MODEL_STALE = 0x2,
        FLAG_RADIUS = 0x4,
        FLAG_USED = 0x8,
    };

    struct kQueuedAnimation
    {
        float m_queueTime = 0.0f;
        kToken m_name;
        kAnimationParams m_params;
    };

    kAnimationInstance() { init(); }
    kAnimationInstance(kElement& element, const kTransform& transform, float radius,
                       std::uint32_t properties);
    ~kAnimationInstance() override;

    void playAnimation(const kToken& name, const kAnimationParams& params);
    virtual void registerListener(kABCAnimationListener& listener);
    virtual void unregisterListener(kABCAnimationListener& listener);
    const ktArray<kABCAnimationListener*>& getAnimationListeners() const { return m_listeners; }
    // The animation last asked for and its parameters (played at the next
    // tick, when its name is known to the element).
    const kToken& getCurrentAnimation() const { return m_requestedName; }
    const kAnimationParams& getCurrentParams() const { return m_requestedParams; }
    // For an animation played with the manual flag: puts the clip at the
    // fraction of its length (the time is set, not advanced).
    void manualUpdateAnimationPercent(float fraction);
    float getManualFraction() const { return m_manualFraction; }

    // The bone's index; INVALID_BONE when the instance is not active or has
    // no such bone.
    std::uint32_t getBoneId(const kString& name) const;
    // The bone's model-space transform, the pose brought up to date first;
    // out is untouched for an inactive instance or a bone it does not have.
    void getModelSpaceBoneTransform(std::uint32_t bone, kTransform& out);
    void getModelSpaceBoneTransformAtTime(std::uint32_t bone, float time, kTransform& out);

    void tick(float seconds) override;
    void ring(std::int32_t previous, std::int32_t current) override;
    void render(const kFrustum& frustum, bool inside) override;
    void onActivate() override;
    void onDeactivate() override;
    void onPropertyModified() override;
    // Evaluates the pose when the instance was drawn or queried since the last call.
    void animate();

    std::uint32_t getGeometryCount() const override { return 0; }
    std::uint32_t getModelCount() const override { return m_renderModel ? 1 : 0; }
    kABCModel* getModel(std::uint32_t) override { return m_renderModel; }

    void scribecall_transcribe(kScribe& scribe) override;
    void scribecall_onPostLoad(kScribe& scribe) override;

    kAnimationElement* getAnimationElement() const;
    // The clock of the world component that owns the element (0 without one).
    float getClock() const;
    std::uint32_t getFlags() const { return m_flags; }
    const ktArray<kTransform>& getModelTransforms() const { return m_modelTransforms; }
    const ktArray<kTransform>& getLocalTransforms() const { return m_localTransforms; }
    const ktArray<unsigned char>& getNodeBoneIndices() const { return m_nodeBoneIndices; }
    kSkeletalAnimation* getSkeletalAnimation() const { return m_skeletalAnimation; }
    std::int32_t getQueueCount() const { return m_queue.getCount(); }

    // Whether the instance is active (or set active by hand).
    bool isActive() const { return kInstance::isActive() || m_handActive; }
    // An animation is playing (the animating property, or set by hand).
    bool isAnimating() const { return (getPropertyMask() & PROPERTY_ANIMATING) != 0 || m_handAnimating; }
    float getPlaybackTime() const
    {
        return m_bones.getCount() ? m_playbackTime : m_animationState->getPosition();
    }
    float getAnimationLength() const
    {
        return m_bones.getCount() ? m_animationLength : m_animationState->getDuration();
    }
    void setActive(bool active) { m_handActive = active; }
    void setAnimating(bool animating) { m_handAnimating = animating; }
    void setPlayback(float time, float length)
    {
        m_playbackTime = time;
        m_animationLength = length;
    }
    // Appends a bone; false when the skeleton is full or cannot grow.
    bool addBone(const kToken& name, const kTransform& pose);
    void setBonePose(std::uint32_t bone, const kTransform& pose);

    kAnimationState* m_animationState = nullptr;
    // Speed factor on the clock for everything this instance plays.
    float m_speed = 1.0f;

protected:
    virtual void onQueueAnimation(const kToken&, const kAnimationParams&) {}
    virtual void onPlayAnimation(kAnimation& clip, const kToken& name, float startTime,
                                 const kAnimationParams& params);
    virtual void onUpdateSkeletalAnimations();
    virtual void onEffectSkeletalAnimations(const kFrustum* frustum);
    virtual void onForceSkeletalAnimations(float time);
    virtual void fixLoopingDelta();

    void processQueuedAnimations();
    void updateAnimations();
    void calculateModelTransforms(const kFrustum* frustum);
    void forceSkeletalAnimations(float time);
    void createAnimations(kAnimationState& state, kSkeletalAnimation*& skeletal,
                          kPropertyAnimation*& property);
    void destroyAnimations(kSkeletalAnimation*& skeletal, kPropertyAnimation*& property);
    // The state's position capped at its duration.
    static float playingTime(const kAnimationState& state);
    bool isPlaying() const { return m_animationState->getPhase() != kAnimationState::PHASE_DONE; }
    kABCRenderer* getRenderer() const;
    bool modelHasBillboards() const;

    kSkeletalAnimation* m_skeletalAnimation = nullptr;
    kPropertyAnimation* m_propertyAnimation = nullptr;
    ktArray<kABCAnimationListener*> m_listeners;
    ktArray<kTransform> m_localTransforms;
    ktArray<kTransform> m_modelTransforms;
    ktArray<unsigned char> m_nodeBoneIndices;
    kABCModel* m_renderModel = nullptr;
    kToken m_requestedName;
    kAnimationParams m_requestedParams;
    float m_manualFraction = 0.0f;
    ktLinkedList<kQueuedAnimation> m_queue;
    std::uint32_t m_flags = 0;

private:
    void init();
    void createRenderModel();

    struct tBone
    {
        kToken name;
        kTransform pose;
    };
    ktArray<tBone> m_bones;
    bool m_handActive = false;
    bool m_handAnimating = false;
    float m_playbackTime = 0.0f;
    float m_animationLength = 0.0f;
};

class kActorInstance : public kAnimationInstance
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 2;

    kActorInstance() { initActor(); }
    kActorInstance(kElement& element, const kTransform& transform, float radius, std::uint32_t properties);
    ~kActorInstance() override;

    // A held cross-fade: first on the main layer, second fading in with the
    // weight the owner writes into m_blendWeight.
    void blendAnimations(const kToken& first, const kToken& second, bool loop, float timeScale);
    void switchTexture(const kToken& name);
    void setAnimationDrive(bool on);
    // The main layer's root movement of the last tick; out is untouched for
    // an inactive instance or with the drive off.
    void getAnimationDriveDelta(kTransform& out) const;
    float clacBezierBlendWeight(float t) const;

    void tick(float seconds) override;
    void onActivate() override;
    void onDeactivate() override;
    void scribecall_transcribe(kScribe& scribe) override;

    kAnimationState* m_blendAnimationState = nullptr;
    std::int32_t m_blendMode = 0;
    float m_blendTime = 0.0f;
    float m_blendLength = 0.5f;
    std::int32_t m_blendCurve = 0;
    float m_bezierPointShift = 0.0f;
    float m_blendWeight = 0.0f;
    ktArray<kTransform> m_blendPose;
    bool m_animationDriveEnabled = false;
    kAnimationDrive* m_animationDrive = nullptr;
    kAnimationDrive* m_blendAnimationDrive = nullptr;

protected:
    void onPlayAnimation(kAnimation& clip, const kToken& name, float startTime,
                         const kAnimationParams& params) override;
    void onUpdateSkeletalAnimations() override;
    void onEffectSkeletalAnimations(const kFrustum* frustum) override;
    void onForceSkeletalAnimations(float time) override;
    void fixLoopingDelta() override;

    void updateBlend();
    void processSwitchedTextures();
    void createAnimationDrive(kSkeletalAnimation& skeletal, kAnimationDrive*& drive, kAnimationState& state);
    void destroyAnimationDrive(kAnimationDrive*& drive, kAnimationState& state);

    kSkeletalAnimation* m_blendSkeletalAnimation = nullptr;
    kPropertyAnimation* m_blendPropertyAnimation = nullptr;
    ktLinkedList<kToken> m_switchedTextures;

private:
    void initActor();
};

class kPropInstance : public kAnimationInstance
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 2;
    enum keDefault : std::uint32_t
    {
        DEFAULT_ENABLED = 0x1,
        DEFAULT_PENDING = 0x2,
    };

    kPropInstance() = default;
    kPropInstance(kElement& element, const kTransform& transform, float radius, std::uint32_t properties)
        : kAnimationInstance(element, transform, radius, properties)
    {
    }

    void playDefaultAnimation();
    void onActivate() override;
    void scribecall_transcribe(kScribe& scribe) override;
    std::uint32_t getDefaultAnimationState() const { return m_defaultAnimationState; }

protected:
    void onQueueAnimation(const kToken& name, const kAnimationParams& params) override;
    void onPlayAnimation(kAnimation& clip, const kToken& name, float startTime,
                         const kAnimationParams& params) override;

private:
    std::uint32_t m_defaultAnimationState = DEFAULT_ENABLED;
};

void registerFactory_kActorInstance();
void registerFactory_kPropInstance();
