#pragma once
// aPoweredWeapon: a hero's melee weapon: one prop instance per prop of the
// type, each riding on its bone, shown with a short grow when drawn and a
// shrink when put away, and its own state engine that plays the props'
// animations and is told the hero's power level.
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/AnimationSystem/kAnimationSystem_Params.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/MessageSystem/kMessageSystem_MessageHandler.h"
#include "framework/StateSystem/kStateEngineSystem_WorkingData.h"

class aPoweredWeaponFoundation;
class kMessageComponent;
class kPropInstance;
class kStateEngine;

class aPoweredWeapon : public kiStateEngineOwner, public kABCAnimationListener, public kiMessageHandler
{
public:
    enum keDrawState : std::int32_t
    {
        DRAW_OUT = 0,
        DRAW_GROWING = 1,
        DRAW_STOWED = 2,
        DRAW_SHRINKING = 3,
    };
    static const kToken EXTERNALLY_SET_POWER_LEVEL_INT;
    static const kToken DEFAULT_ANIMATIONNAME; // "UNSPECIFIED"
    static const char* const STATE_ENGINE_ERROR;
    static constexpr float GROW_SECONDS = 0.1f;
    static constexpr float SHRINK_SECONDS = 0.2f;

    aPoweredWeapon();
    virtual ~aPoweredWeapon();
    aPoweredWeapon(const aPoweredWeapon&) = delete;
    aPoweredWeapon& operator=(const aPoweredWeapon&) = delete;

    // One prop instance per element at the transform, then the state engine,
    // then a full reset. A prop that cannot be made fails without a text.
    bool initialise(const kTransform& transform, const aPoweredWeaponFoundation& foundation, kString& error);
    // Always stowed and hidden; false (full) also resets the state engine
    // and forgets the current animation.
    void processResetMessage(bool keep);
    void tick(float seconds);
    // The prop's transform with its scale times the draw scale.
    void setTransform(const kTransform& transform, std::int32_t prop);
    void setWeaponOut(bool out);
    void powerUp(std::int32_t level);

    void playAnimation(const kToken& animation, kAnimationParams params, float loopValue,
                       bool force) override;
    bool processMessage(const kToken& message, const kMessageVariantArray& arguments) override;
    void onAnimationTag(const kToken& animation, const kToken& tag, float time) override;
    void onAnimationStart(const kToken& animation) override;
    void onAnimationLoop(const kToken& animation) override;
    void onAnimationEnd(const kToken& animation) override;

    keDrawState getDrawState() const { return m_drawState; }
    float getDrawScale() const { return m_drawScale; }
    bool isDrawn() const { return m_drawState == DRAW_OUT || m_drawState == DRAW_GROWING; }
    const kToken& getCurrentAnimation() const { return m_currentAnimation; }
    std::int32_t getPropCount() const { return m_props.getCount(); }
    kPropInstance* getProp(std::int32_t i) const { return m_props[i]; }
    kStateEngine* getStateEngine() const { return m_stateEngine; }

private:
    void showProps(bool visible);

    kMessageComponent* m_messages = nullptr;
    ktArray<kPropInstance*> m_props;
    kStateEngine* m_stateEngine = nullptr;
    kToken m_currentAnimation;
    keDrawState m_drawState = DRAW_STOWED;
    float m_drawScale = 0.0f;
    const aPoweredWeaponFoundation* m_foundation = nullptr;
};
