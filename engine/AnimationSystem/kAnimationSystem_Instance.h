#pragma once
// Class shell: type information and class factory. The system that owns
// these classes fills in their data and behaviour.
// An animation instance answers, for objects that hang on its bones, the
// model-space transform of a named bone and whether an animation plays.
// Limitations: no templates, clips or skeletal evaluation yet: the bones and
// their poses are set by hand (addBone, setBonePose), and the pose at a
// given time is the current pose. Playing an animation records the request
// (name, parameters, and a manual clip position) and tells no listener by
// itself: whoever runs the clips calls the listeners' notices.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/AnimationSystem/kAnimationSystem_Params.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"

class kAnimationInstance : public kRenderableInstance
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    // The bone id meaning "no such bone".
    static constexpr std::uint32_t INVALID_BONE = 255;

    kAnimationInstance() = default;
    kAnimationInstance(kElement& element, const kTransform& transform, float radius, std::uint32_t properties)
        : kRenderableInstance(element, transform, radius, properties)
    {
    }

    // The bone's index; INVALID_BONE when the instance is not active or has
    // no such bone.
    std::uint32_t getBoneId(const kString& name) const;
    // The bone's model-space transform; nothing for an inactive instance or
    // an unknown bone.
    void getModelSpaceBoneTransform(std::uint32_t bone, kTransform& out) const;
    void getModelSpaceBoneTransformAtTime(std::uint32_t bone, float time, kTransform& out) const;

    // Active: the skeleton can be evaluated.
    bool isActive() const { return m_active; }
    // An animation is playing.
    bool isAnimating() const { return m_animating; }
    float getPlaybackTime() const { return m_playbackTime; }
    float getAnimationLength() const { return m_animationLength; }

    void setActive(bool active) { m_active = active; }
    void setAnimating(bool animating) { m_animating = animating; }
    void setPlayback(float time, float length)
    {
        m_playbackTime = time;
        m_animationLength = length;
    }
    // Appends a bone; false when the skeleton is full or cannot grow.
    bool addBone(const kToken& name, const kTransform& pose);
    void setBonePose(std::uint32_t bone, const kTransform& pose);

    // Starts name (replacing the current animation) and puts its clip
    // position at 0.
    void playAnimation(const kToken& name, const kAnimationParams& params);
    const kToken& getCurrentAnimation() const { return m_currentAnimation; }
    const kAnimationParams& getCurrentParams() const { return m_currentParams; }
    // For a manually updated animation: the clip position as a fraction of
    // its length.
    void manualUpdateAnimationPercent(float fraction) { m_manualFraction = fraction; }
    float getManualFraction() const { return m_manualFraction; }
    // Listeners are not owned; adding one twice keeps one entry.
    void addAnimationListener(kABCAnimationListener& listener);
    void removeAnimationListener(kABCAnimationListener& listener);
    const ktArray<kABCAnimationListener*>& getAnimationListeners() const { return m_listeners; }

private:
    struct tBone
    {
        kToken name;
        kTransform pose;
    };

    ktArray<tBone> m_bones;
    bool m_active = false;
    bool m_animating = false;
    float m_playbackTime = 0.0f;
    float m_animationLength = 0.0f;
    kToken m_currentAnimation;
    kAnimationParams m_currentParams;
    float m_manualFraction = 0.0f;
    ktArray<kABCAnimationListener*> m_listeners;
};

class kActorInstance : public kAnimationInstance
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kActorInstance() = default;
};

class kPropInstance : public kAnimationInstance
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kPropInstance() = default;
    kPropInstance(kElement& element, const kTransform& transform, float radius, std::uint32_t properties)
        : kAnimationInstance(element, transform, radius, properties)
    {
    }
};

void registerFactory_kActorInstance();
void registerFactory_kPropInstance();
