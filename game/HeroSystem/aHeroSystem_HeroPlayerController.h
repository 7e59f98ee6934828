#pragma once
// aHeroPlayerController: one person's pad turned into a hero's commands.
// The stick and the direction pad become a direction relative to the
// player's camera, a speed ratio and a turn; buttons become state-engine
// events and variables (jump, attacks with the charged up attack and its
// smash-down follow-up, shooting, strafing) and messages to the hero. It
// also turns the hero toward ranged and melee auto-aim targets, faces the
// camera on request and ticks the hero's ledge grabbing. Everything goes
// through the frame's command record.
#include <cstdint>

#include "engine/Foundation/kFoundation_Timer.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"
#include "game/HeroSystem/aHeroSystem_LedgeGrabComponent.h"
#include "game/PlayerSystem/aPlayerSystem_PlayerControllerBase.h"

class kCamera;
class kCollisionInstance;
class kDynamicsBody;
class kGameObject;
class kGameObjectRecord;
class kGameObjectSelection;

class aHeroPlayerController : public aPlayerControllerBase, public kiGameObjectReferent
{
public:
    static constexpr float SMASHDOWN_TIMEOUT_SECONDS = 1.0f;
    static constexpr float PREVENT_UPATTACK_TIMEOUT_SECONDS = 1.0f;
    static constexpr float PREVENT_UPATTACK_SMASHDOWN_TIMEOUT_SECONDS = 1.0f;
    // Stick values at or below this count as centred.
    static constexpr float DEAD_ZONE = 0.01f;

    enum keChargeState : std::int32_t
    {
        CHARGE_CHARGING = 0,
        CHARGE_CHARGED = 1,
        CHARGE_UP_ATTACK_DONE = 2,
        CHARGE_SMASH_DOWN_DONE = 3,
        CHARGE_READY = 4,
    };
    enum keUpAttackMode : std::int32_t
    {
        UP_ATTACK_SMASH_DOWN_PENDING = 3,
        UP_ATTACK_NORMAL = 4,
    };

    // Input actions.
    static const kToken INPUT_HORIZONTAL, INPUT_VERTICAL, INPUT_DPAD_UP, INPUT_DPAD_DOWN, INPUT_DPAD_RIGHT,
        INPUT_DPAD_LEFT, INPUT_JUMP, INPUT_FRONT_ATTACK, INPUT_AREA_ATTACK, INPUT_UP_ATTACK,
        INPUT_UP_ATTACK_DOWN_SLAM, INPUT_RANGED_ATTACK, INPUT_TOGGLE_STRAFING;
    // State-engine events and variables.
    static const kToken EVENT_JUMP, EVENT_FRONT_ATTACK, EVENT_AREA_ATTACK, EVENT_UP_ATTACK, EVENT_CHARGING,
        EVENT_CHARGED, EVENT_START_SHOOTING, EVENT_STOP_SHOOTING, EVENT_START_STRAFING;
    static const kToken VAR_STRAFING, VAR_SHOOTING;
    // Commands to the hero.
    static const kToken COMMAND_ON_ACTION, COMMAND_SET_AUTO_AIM_HOLD_TARGET, COMMAND_PLAY_BLENDED_ANIMATIONS;

    aHeroPlayerController() = default;
    ~aHeroPlayerController() override;

    // The base, the ledge grabbing, then the six items in order; false with
    // "Could not get item: ..." at the first missing one.
    bool initialise(const kGameObjectRecord& object, const kDynamicsBody& body, kGameObjectManager& manager,
                    aControllerCommandStructure& record, kString& error);
    void onPostCreate(const kGameObjectManager& manager, kiGameLevel& level, kCollisionComponent& collision,
                      float radius) override;
    void tick(float seconds, const kTransform& avatarTransform, aControllerCommandStructure& record) override;
    void processResetMessage(bool keep, aControllerCommandStructure& record) override;
    void handleHumanControlLost(aControllerCommandStructure& record) override;
    void processAnalogStates(float seconds, aControllerCommandStructure& record) override;
    void processButtonStates(float seconds, aControllerCommandStructure& record) override;
    void detachReference(kGameObject& object) override;

    void addActionableObject(std::int32_t id);
    void removeActionableObject(std::int32_t id);
    void setMeleeAutoAimTargets(const kGameObjectSelection& selection);
    void enableMeleeAttackAutoAiming(float degrees);
    void disableMeleeAttackAutoAiming() { m_meleeAutoAimCosThreshold = 1.0f; }
    bool isAutoAimingMeleeAttacks() const { return m_meleeAutoAimCosThreshold < 1.0f; }
    void overrideDirectionToFaceCamera(bool face, bool continuously);
    bool isFacingCameraOverridden() const { return m_faceCameraOverride; }
    void areaAttackPerformed() { m_areaAttackCoolDownTimer = m_areaAttackCoolDown; }
    void setLedgeGrabbing(bool enable) { m_ledgeGrab.setLedgeGrabbing(enable); }
    void useStrafeMovement(bool on) { m_useStrafeMovement = on; }
    void recordStrafeCameraChangeEvent(bool active);
    // The pending strafe-camera switch, cleared by asking.
    bool strafeCameraActivationChangeEvent() const;
    bool isStrafeCameraActive() const { return m_strafeCameraActive; }
    kCamera* getAssociatedCamera() const;

    // Written by the hero each frame.
    void setRangedTarget(bool has, const kVectorF3& position)
    {
        m_hasRangedTarget = has;
        m_rangedTargetPosition = position;
    }
    void requestFaceRangedTarget() { m_faceRangedTargetRequested = true; }
    void setAimNodeTransform(const kTransform& transform) { m_aimNodeTransform = transform; }

    aLedgeGrabComponent& getLedgeGrab() { return m_ledgeGrab; }
    std::int32_t getChargeState() const { return m_chargeState; }
    std::int32_t getUpAttackMode() const { return m_upAttackMode; }
    float getAreaAttackCoolDownTimer() const { return m_areaAttackCoolDownTimer; }
    const ktArray<kGameObjectHandle>& getActionableObjects() const { return m_actionableObjects; }

protected:
    void reset(bool keep, aControllerCommandStructure& record);

private:
    using tTargets = ktHashMap<kGameObject*, ktArray<kCollisionInstance*>, 1, 31, 32>;

    kVectorF3 currentFacing() const;
    kVectorF3 getFaceVectorToLookAtCamera() const;
    void calculateStrafeMovement(const kVectorF3& facing, const kVectorF3& forward, const kVectorF3& right,
                                 float h, float v, aControllerCommandStructure& record) const;
    void turnToFaceRangedTarget(const kTransform& avatarTransform, bool instant,
                                aControllerCommandStructure& record) const;
    void findMeleeAutoAimTarget(const kTransform& avatarTransform, aControllerCommandStructure& record) const;
    void dropActionableObjects();
    void processUpAttack(float seconds, aControllerCommandStructure& record);

    kGameObjectManager* m_objectManager = nullptr;
    float m_chargeAttackTimeThreshold = 0.0f;
    float m_upAttackChargeTime = 0.0f;
    float m_areaAttackCoolDown = 0.0f;
    float m_areaAttackCoolDownTimer = 0.0f;
    aLedgeGrabComponent m_ledgeGrab;
    kVectorF3 m_rangedTargetPosition{0.0f, 0.0f, 0.0f};
    bool m_hasRangedTarget = false;
    bool m_faceRangedTargetRequested = false;
    kTransform m_aimNodeTransform;
    // By handle: detachReference drops an object the level destroys, and one
    // gone without it answers null and is passed over.
    ktArray<kGameObjectHandle> m_actionableObjects;
    tTargets m_meleeAutoAimTargets;
    float m_meleeAutoAimCosThreshold = 1.0f;
    bool m_useStrafeMovement = false;
    kToken m_strafeLeftAnimName, m_strafeRightAnimName, m_strafeForwardsAnimName, m_strafeBackwardsAnimName;
    mutable bool m_strafeCameraChangePending = false;
    bool m_strafeCameraActive = false;
    bool m_faceCameraOverride = false;
    bool m_faceCameraOverrideChanged = false;
    kVectorF3 m_savedFacingDirection{0.0f, -1.0f, 0.0f};
    bool m_faceCameraContinuously = false;
    bool m_shooting = false;
    bool m_actionHeld = false;
    std::int32_t m_upAttackMode = UP_ATTACK_NORMAL;
    std::int32_t m_chargeState = CHARGE_READY;
    kTimer m_smashDownWindowTimer, m_upAttackBlockTimer, m_smashDownBlockTimer;
};
