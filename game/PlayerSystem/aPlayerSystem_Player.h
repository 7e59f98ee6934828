#pragma once
// aPlayer: the avatar a person plays; every hero and both ridden vehicles
// derive from it. Besides the avatar it answers the play states (aiPlayer:
// pads, cheats, bank balance, revival, safe places, snapshots), the game
// cameras (aiTrackedObject), the tug-of-war contests (aiTOWParticipant), the
// display (aiPlayerHud) and pickups (aiPickupCollector).
// It keeps the last safe place, recorded on still, solid ground at most
// once per cool-down, where the play states put a player swapped in for
// this one; the camera requests (reset, re-read the parameters), each
// lasting until the first tick after the camera read it; the movement of
// what carries it, summed for the camera; its pickup handlers by type; and
// the bank balance the play states hand it.
// aPlayer makes no controller of its own: the derived classes create a pad
// controller and hand it over with setController.
#include <cstdint>

#include "engine/Foundation/kFoundation_Functor.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/InterfaceSystem/aInterfaceSystem_PickupCollector.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerHud.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerInterface.h"
#include "game/InterfaceSystem/aInterfaceSystem_TOWParticipant.h"
#include "game/InterfaceSystem/aInterfaceSystem_TrackedObject.h"
#include "game/PlayerSystem/aPlayerSystem_PlayerArchetype.h"
#include "game/TOWSystem/aTOWSystem_TugOfWarComponent.h"

class aPlayerControllerBase;

class aPlayer : public aAvatar,
                public aiPlayer,
                public aiTrackedObject,
                public aiTOWParticipant,
                public aiPlayerHud,
                public aiPickupCollector
{
public:
    static const kTypeInfo s_typeinfo;

    static const kToken CHEAT_INVISIBILITY_SOURCE_NAME;
    static const kToken CHEAT_INVINCIBILITY_SOURCE_NAME;
    static const kToken PLAYER_GENERATED_DAMAGE_MASK;
    static const kToken FUNCNAME_MESSAGE_SHAKE_MY_CONTROLLER;
    static const kToken FUNCNAME_SE_SET_CONTROLLER_DRIVE_TO_TARGET;
    static const kToken FUNCNAME_SE_USE_CONTROLLER_DRIVE;
    static const kToken FUNCNAME_SE_RECORD_JUMPING_STATE;
    static const kToken FUNCNAME_SE_SHAKE_MY_CONTROLLER;
    static const kToken FUNCNAME_SE_SHAKE_BOTH_CONTROLLERS;
    // A longer fall ended by an instant kill freezes the camera track.
    static constexpr float FREEZE_CAMERA_FALL_HEIGHT = 25.0f;
    // Developer switch: say why each safe-place test failed.
    static bool s_shouldOutputSafePointInfo;

    struct tPickupFunctions
    {
        ktFunctor<bool> shouldCollect;
        ktFunctor<void, float, const kToken&> collect;
    };

    aPlayer();
    ~aPlayer() override;

    // kGameObject and aAvatar.
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;
    void tick(float seconds) override;
    void onActivate() override;
    void onAttachmentMovement(const kTransform& before, const kTransform& after) override;
    void onGroundObjectChange(kABCCollisionListener* listener) override;
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype, kString& error) override;
    void doProcessResetMessage(bool keep) override;
    void doTeleport(const kVectorF3& position) override;
    void handleHitMessage(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction, float damage,
                          const kToken& bodyPart) override;
    void onInstantKill(std::int32_t damageMask) override;

    // aiPlayer.
    void assignController(aiController* pad) override;
    aiController* getAssignedController() const override;
    aiController* relinquishController() override;
    bool hasPrimaryController() const override;
    bool isPlayerDead() const override { return isDead(); }
    bool isPlayerHumanControlled() const override;
    bool isPlayerVisibleToEnemies() const override { return isVisible(); }
    void setControllerEnabled(bool enabled) override { m_controlManager.allowControl(enabled); }
    void scribeMemento(aPlayerMemento& memento, bool save) override;
    void spawnTeleportEffect() override;
    void setVulnerableToFriendlyFire(bool vulnerable) override;
    void setCheatInvisible(bool on) override;
    void setCheatInvincible(bool on) override;
    void setCheatUnlimitedAmmo(bool) override {}
    void setCheatUnlimitedPowerUp(bool) override {}
    // The avatar shows no weapon traces from then on.
    void setOnlineOptions() override { m_visuals.setTracesAllowed(false); }
    // A complete reset, of a dead player too.
    void revive() override { aAvatar::processResetMessage(false); }
    const kTransform& getLastSafePosition() const override { return m_safePlace; }
    void recordCurrentPlaceAsSafe() override { setSafePlace(getTransform()); }
    bool wasInstiKilled() const override { return m_wasInstantKilled; }
    bool isEngagedByEnemy() const override { return m_engagedByEnemy; }
    void setIsEngagedByEnemy(bool engaged) override { m_engagedByEnemy = engaged; }
    std::int32_t getBankBalance() const override { return m_bankBalance; }
    void updateBankBalance(std::int32_t balance) override { m_bankBalance = balance; }

    // aiTrackedObject.
    bool trackGroundNotObject() const override { return m_isJumping; }
    bool maintainObjectHeight() const override { return false; }
    const kVectorF3& getLastMovementImpulse() const override { return m_movement.getLastMovementImpulse(); }
    bool shouldUpdateGameCameraParams() const override;
    bool shouldResetCamera() const override;
    bool freezeCameraTrack() const override { return m_freezeCameraTrack; }
    void setGameCameraParams(aGameCameraParams&) override {}
    float getHeightFallen() const override { return m_fallStartHeight - getTransform().z; }
    kVectorF3 getAccumulatedAttachmentMovement() override;
    const kToken& getTypeOfDefaultGameCamera() const override { return getArchetype().getTypeOfDefaultGameCamera(); }

    // aiTOWParticipant.
    bool canEnterTugOfWar() override { return !isDead() && m_tugOfWar.canEnterTugOfWar(); }
    // At once; the time is not used.
    void transformOverTime(const kTransform& transform, float) override { setTransform(transform); }
    void attachToGameObjectsBone(std::int32_t objectId, const kToken& bone) override;
    void detachFromGameObjectsBone(std::int32_t objectId) override;
    // A player without its state engine (not yet initialised) has nobody to
    // tell.
    void onEnterTOW() override
    {
        if (m_stateEngine)
            m_tugOfWar.onEnterTOW(*m_stateEngine, m_controlManager);
    }
    void onExitTOW() override
    {
        if (m_stateEngine)
            m_tugOfWar.onExitTOW(*m_stateEngine, m_controlManager);
    }
    void startTOWAnim(const kToken& animation, bool manual) override;
    void setTOWAnimPercent(float percent) override { m_visuals.setManualAnimationPercent(percent); }
    void updateTOWAnalogController(aTOWController_Analog& analog) override;
    void updateTOWButtonController(aTOWController_Button& button) override;
    void registerAnimationListener(kABCAnimationListener& listener) override;
    void unregisterAnimationListener(kABCAnimationListener& listener) override;

    // aiPlayerHud.
    const kToken& getName() const override { return kGameObject::getName(); }
    bool hasGameActiveState() const override { return true; }
    bool hasHealth() const override { return true; }
    void getHealthData(float& health, float& maximum) const override;
    bool hasPowerLevels() const override { return true; }
    void getPowerUpData(std::int32_t& level, std::int32_t& points, std::int32_t& nextCount,
                        float& ratio) const override;
    bool hasRangeWeapon() const override { return false; }
    void getRangeWeaponData(std::int32_t& ammo, kToken& name) const override;
    kVectorF3 getPlayerLocation() const override { return getPosition(); }

    // The player's own.
    virtual void doScribeMemento(aPlayerMemento& memento, bool save);
    virtual void onFriendlyFireOptionChange() {}
    virtual bool testForSafePlace() const;

    // aiPickupCollector: only a player under human control wants or takes
    // a pickup.
    bool shouldCollectPickup(const kToken& type) const override;
    void collectPickup(const kToken& type, float value, const kToken& name) override;

    // The pickups every kind of player handles alike: the should-collect
    // tests (health below its maximum; coins only in a level with an
    // inventory; anything else always) and health collected as healing
    // scaled by the difficulty.
    bool canPickUpHealth() const;
    bool canPickUpDefaultItem() const { return true; }
    bool canPickUpInventoryItem() const;
    void pickUpHealth(float value, const kToken& name);
    void pickUpSilverCoin(float, const kToken&) { pickUpCoin(); }
    void pickUpGoldCoin(float, const kToken&) { pickUpCoin(); }
    void pickUpMoneyBag(float, const kToken&) { pickUpCoin(); }

    // Derived classes hand over the pad controller they made.
    void setController(aPlayerControllerBase* controller, const aControllerCommandStructure& record);
    // Copies both functors into type's entry (a new entry, or over both
    // functors of the existing one).
    void registerPickUpHandlingFunction(const kToken& type, const ktFunctor<bool>& shouldCollect,
                                        const ktFunctor<void, float, const kToken&>& collect);
    // Restarts the cool-down.
    void setSafePlace(const kTransform& place);
    void safePlaceUpdate(float seconds);
    // Every reset, soft or full, ends here.
    void reset(bool keep);
    const aPlayerArchetype& getArchetype() const
    {
        return *static_cast<const aPlayerArchetype*>(kGameObject::getArchetype());
    }

    aPlayerControllerBase* getController() const { return m_controller; }
    bool isJumping() const { return m_isJumping; }
    float getSafePlaceTestTimer() const { return m_safePlaceTestTimer; }
    bool isVulnerableToFriendlyFire() const { return m_vulnerableToFriendlyFire; }
    // The reason the last safe-place test gave (developer text).
    const kString& getSafePlaceInfo() const { return m_safePlaceInfo; }

protected:
    // A gameplay event of this player, and a level event.
    void recordEvent(const kToken& event);
    void broadcastToLevel(const kToken& name, const kMessageVariantArray& args) const;
    // Every coin or money bag banks exactly 1, whatever its value.
    void pickUpCoin();
    void onSetControllerDriveToTarget() { m_movement.setVelocityDrive(m_movement.getDriveTargetVelocity()); }
    void onRecordJumpingState(bool jumping) { m_isJumping = jumping; }
    void raiseCameraReset()
    {
        m_resetCamera = true;
        m_resetCameraSeen = false;
    }
    void raiseCameraParamsUpdate()
    {
        m_updateCameraParams = true;
        m_updateCameraParamsSeen = false;
    }

    aTugOfWarComponent m_tugOfWar;
    aPlayerControllerBase* m_controller = nullptr;
    bool m_isJumping = false;
    bool m_resetCamera = true;
    mutable bool m_resetCameraSeen = false;
    bool m_updateCameraParams = true;
    mutable bool m_updateCameraParamsSeen = false;
    ktArrayMap<kToken, tPickupFunctions> m_pickupHandlers;
    bool m_vulnerableToFriendlyFire = false;
    kVectorF3 m_accumulatedAttachmentMovement{0.0f, 0.0f, 0.0f};
    bool m_freezeCameraTrack = false;
    kTransform m_safePlace;
    float m_safePlaceTestTimer = 0.0f;
    bool m_engagedByEnemy = false;
    std::int32_t m_bankBalance = 0;
    bool m_wasInstantKilled = false;
    mutable kString m_safePlaceInfo;
};
