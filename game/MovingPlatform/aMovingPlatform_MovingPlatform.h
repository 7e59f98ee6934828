#pragma once
// aMovingPlatform: takes over an animated prop placed in the level and
// makes it something to ride. Riders attach to the prop's "AnimNode" bone;
// extra collision shapes and models (the "elements") follow that bone; the
// platform plays start, loop and stop cues named after itself and the
// animation, turns the animation's tags into cues or events, adds tags of
// its own at times scripts give, and, as a linked gate, plays its
// "linkedAnimName" animation once every guardian linked to it is gone.
// Events on its links: "onEnter" (rider), "onExit" (platform, rider),
// "onAnimationTag" (platform, tag), "onAnimationLoop" and "onAnimationEnd"
// (platform, animation).
#include <cstddef>
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/AnimationSystem/kAnimationSystem_Params.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/WorldSystem/kWorldSystem_ChildElement.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "game/PropSystem/aPropSystem_LinkedGate.h"

class aAudioComponent;
class aMovingPlatformArchetype;
class kInstance;
class kPropInstance;

class aMovingPlatform : public kGameObject,
                        public kABCAnimationListener,
                        public kABCCollisionListener,
                        public aiLinkedGate
{
public:
    static const kTypeInfo s_typeinfo;
    // The bone riders and child elements follow.
    static const kToken NODE_BONE;
    // Cue prefixes: prefix + platform name + "_" + animation.
    static const kToken CUE_START;
    static const kToken CUE_LOOP;
    static const kToken CUE_STOP;
    static constexpr float BLEND_LENGTH = 0.1f;
    static constexpr float LOOP_FADE_TIME = 0.2f;
    static constexpr float RELEASE_FADE_TIME = 0.5f;

    // One tag added by a script: fired when the animation passes time.
    struct tAddedTag
    {
        float time;
        kToken tag;
    };

    aMovingPlatform();
    ~aMovingPlatform() override;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;
    void tick(float dt) override;
    void onAttach(kGameObject& rider, kAttachmentPoint& point) override;
    void onDetach(kGameObject& rider, kAttachmentPoint& point) override;
    void onActivate() override;

    // False, with err set, at the first failure; the object is then deleted
    // by its archetype.
    bool initialise(const kGameObjectRecord& record, const aMovingPlatformArchetype& archetype, kString& err);
    // Another placed platform or camera claims the prop too: this one lets
    // it go and cannot live without it (the level's load leaves it out).
    bool giveUpInstance(kInstance& instance, const kString& claimant, kString& err) override;

    // The child shapes only report; the riders' own shapes react.
    void onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener*,
                   const kContactData&) override
    {
    }
    void onAnimationStart(const kToken& animation) override;
    void onAnimationTag(const kToken& animation, const kToken& tag, float time) override;
    void onAnimationLoop(const kToken& animation) override;
    void onAnimationEnd(const kToken& animation) override;
    void doObjectLink(aiLinkedGuardian* guardian) override;
    void onLinkDestroy(aiLinkedGuardian* guardian) override;

    // The messages scripts and links send.
    void playAnimation(const kToken& name, bool loop, float timeScale);
    void enableCollisions() { setCollisionsEnabled(true); }
    void disableCollisions() { setCollisionsEnabled(false); }
    // Answered so that scripts may send it; the animation goes on.
    void stopAnimation() {}
    // The prop's animation runs at this speed from now on; the remembered
    // parameters (used when the platform comes back into range) keep theirs.
    void setAnimationTimeScale(float timeScale);
    void addAnimTag(float time, const kToken& tag);

    // The "AnimNode" bone of the prop, looked up while not yet known.
    std::uint32_t getNodeID();
    // The cue name prefix + N + "_" + animation, N being the object's name,
    // or, when the name says neither "movingplatform" nor "moving_platform",
    // the name up to its last "_" after the first character.
    kString findMovingPlatformName(const kToken& prefix, const kToken& animation) const;

    kPropInstance* getPropInstance() const { return m_propInstance; }
    const ktArray<kInstance*>& getChildInstances() const { return m_childInstances; }
    aAudioComponent* getAudioComponent() const { return m_audio; }
    const kToken& getCurrentAnimation() const { return m_currentAnimation; }
    const kAnimationParams& getAnimationParams() const { return m_animationParams; }
    bool hasAnimation() const { return m_hasAnimation; }
    bool isGate() const { return m_gate; }
    std::int32_t getGuardianCount() const { return m_guardianCount; }
    const ktArray<std::uint64_t>& getGuardians() const { return m_guardians; }
    float getLastTagTime() const { return m_lastTagTime; }
    const ktArray<tAddedTag>& getAddedTags() const { return m_addedTags; }

private:
    void setCollisionsEnabled(bool enabled);
    // Fires the added tags the animation passed since the last tick.
    void processAddedTags();
    bool createChildInstances(float& largestRadius);

    ktArray<kChildElement> m_childElements;
    kPropInstance* m_propInstance = nullptr;
    // Which of the bits the platform changes on its prop were set before it
    // took it: given back to the level, the prop gets them back.
    std::uint32_t m_propFlagsBefore = 0;
    ktArray<kInstance*> m_childInstances;
    std::uint32_t m_nodeBone;
    kToken m_currentAnimation;
    kAnimationParams m_animationParams;
    bool m_hasAnimation = false;
    aAudioComponent* m_audio = nullptr;
    bool m_gate = false;
    kToken m_gateAnimation;
    std::int32_t m_guardianCount = 0;
    // Only compared with the guard that reports its end, never called.
    // The link ids of the guards that linked themselves (see
    // aiLinkedGuardian::getLinkId).
    ktArray<std::uint64_t> m_guardians;
    float m_lastTagTime = 0.0f;
    ktArray<tAddedTag> m_addedTags;
};
