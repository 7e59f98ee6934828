#pragma once
// aHudDriver: the animated HUD elements' common part. A driver owns one
// animated prop (the driver model) that carries the element on and off the
// screen with its "enter", "happy", "excite" and "exit" animations; the
// element's own models ride a named bone of it. The driver fades the
// element out while its data stays unchanged and hides it for its first
// ticks after activation, until its models have been placed.
//
// Without a driver model nothing can play, so each animation counts as
// ended as soon as it is asked for: such a driver enters straight to idle
// and, asked to leave, reaches DRIVER_STATE_DONE, so its owner deletes it.
// With a driver model, the driver hears each clip's end from the model's
// animation instance (onAnimationEnd) and goes on to idle or, leaving, to
// DRIVER_STATE_DONE then.
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "game/HudSystem/aHudSystem_HudBase.h"

class kInstance;
class kPropElement;
class aHudDriverArchetype;

class aHudDriver : public aHudBase, public kABCAnimationListener
{
    TESSAN_DECLARE_TYPEINFO();

    // The owner compares the state with DRIVER_STATE_DONE.
    enum keDriverState : std::int32_t
    {
        DRIVER_STATE_ENTER = 0,
        DRIVER_STATE_IDLE = 1,
        DRIVER_STATE_HAPPY = 2,
        DRIVER_STATE_EXCITED = 3,
        DRIVER_STATE_EXIT = 4,
        DRIVER_STATE_DONE = 5,
        DRIVER_STATE_NONE = 6,
    };

    // Every driver's transform is scaled by it; the play state sets it per
    // frame from the number of viewports.
    static float s_hackScale;

    aHudDriver() = default;
    ~aHudDriver() override;

    void tick(float seconds) override;
    void onActivate() override;
    void onDeactivate() override;

    void onAnimationTag(const kToken&, const kToken&, float) override {}
    void onAnimationStart(const kToken&) override {}
    void onAnimationLoop(const kToken&) override {}
    // Any animation's end steps the state: enter, happy and excite return
    // to idle, exit becomes done.
    void onAnimationEnd(const kToken& animation) override;

    virtual void onHide(bool) {}
    // Moves the element's models to transform (the bone's, then the
    // element's, scaled by s_hackScale).
    virtual void onUpdateTransform(const kTransform& transform) = 0;

    bool initialise(const kGameObjectRecord& record, const aHudDriverArchetype& archetype, kString& err);

    void setDriverStateActive();
    void setDriverStateDeactivate();
    // Only from idle or happy.
    void setDriverStateExcited();
    // Only from idle.
    void setDriverStateHappy();
    void driverPlayAnimation(const kToken& name);
    // Restarts the idle fade, except while exiting.
    void notifyDataChange();
    // Ignored while the element is still hidden after its activation.
    void hide(bool hidden);
    std::uint32_t getBoneId();

    std::int32_t getDriverState() const { return m_state; }
    float getIdleTime() const { return m_idleTime; }
    kPropInstance* getDriverInstance() const { return m_driverInstance; }
    void setFadeEnabled(bool enabled) { m_fadeEnabled = enabled; }
    bool isFadeEnabled() const { return m_fadeEnabled; }
    void setMinAlpha(float alpha) { m_minAlpha = alpha; }
    const aHudDriverArchetype* getDriverArchetype() const;

    static const kToken ANIM_ENTER;
    static const kToken ANIM_HAPPY;
    static const kToken ANIM_EXCITE;
    static const kToken ANIM_EXIT;

protected:
    // The transform the element's models are placed at this tick.
    kTransform computeTransform();

private:
    kPropInstance* m_driverInstance = nullptr;
    std::uint32_t m_boneId = kAnimationInstance::INVALID_BONE;
    std::int32_t m_state = DRIVER_STATE_NONE;
    float m_idleTime = 0.0f;
    bool m_fadeEnabled = true;
    float m_minAlpha = 0.0f;
    std::int32_t m_hideCounter = 0;
};

class aHudDriverArchetype : public aHudBaseArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    // The base's rule, then the node name, element, fade start, fade end
    // and has-fade items; the first failed read stops with its message.
    bool initialise(const kArchetypeRecord& record, kString& err) override;
    using kGameObjectArchetype::initialise;
    void onLoad() const override;
    void onDeload() const override;

    kPropElement* getDriverElement() const { return m_driverElement; }
    const kToken& getNodeName() const { return m_nodeName; }
    float getFadeStart() const { return m_fadeStart; }
    float getFadeEnd() const { return m_fadeEnd; }
    bool hasFade() const { return m_hasFade; }

    static const kToken DDFVALUE_HUD_DRIVER_ELEMENT;
    static const kToken DDFVALUE_HUD_DRIVER_NODE_NAME;
    static const kToken DDFVALUE_HUD_FADE_START;
    static const kToken DDFVALUE_HUD_FADE_END;
    static const kToken DDFVALUE_HUD_HAS_FADE;

private:
    kPropElement* m_driverElement = nullptr;
    kToken m_nodeName;
    float m_fadeStart = 5.0f;
    float m_fadeEnd = 10.0f;
    bool m_hasFade = true;
};

void registerFactory_aHudDriverArchetype();
