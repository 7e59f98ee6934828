#pragma once
// aHeroBase: what every hero adds to the player. A hero makes and owns its
// pad controller (aHeroPlayerController); carries and throws props through
// its throwable component; counts power points and levels in its power-up
// component; collects ten kinds of pickups; loses power points when hurt and
// drops them into the level as pickups; and runs mega damage, jump-zone
// launches, idle and speech-idle choices, falling damage, death by falling,
// slam shockwaves, parries and actionable objects. It shapes its game camera
// (the jump-zone height, the giant-robot values, strafing alignment) and
// registers 35 messages of its own after the player's.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/HeroSystem/aHeroSystem_HeroBaseArchetype.h"
#include "game/HeroSystem/aHeroSystem_PowerUpComponent.h"
#include "game/HeroSystem/aHeroSystem_ThrowableComponent.h"
#include "game/PlayerSystem/aPlayerSystem_Player.h"
#include "game/ThrowableSystem/aThrowableSystem_ThrowableObjectInterface.h"

class aHeroPlayerController;

class aHeroBase : public aPlayer, public aiThrowableObjectHandler
{
public:
    static const kTypeInfo s_typeinfo;

    static const kToken MEGA_DAMAGE_MELEE_ATTACK_MULTIPLIER;
    static const kToken JUMP_PAD_LAUNCH_EVENT;
    static const kToken ATTACK_PARRIED_EVENT;
    static const kToken SPEECH_IDLE_PRIMED_EVENT;
    static const kToken JUMP_SCALING_FLOAT;
    static const kToken SHOULD_PLAY_RARE_IDLE_BOOL;
    static const kToken IDLE_ANIMATION_NAME_STRING;
    static const kToken PROP_IDLE_ATTACHMENT_STRING;
    static const kToken ATTACK_SPEED_FLOAT;
    static const kToken GREEN_VELTRIUM_SPAWNED;
    static const kToken FALLING_DAMAGE_TYPE;
    static const kToken MAX_EYE_DISTANCE, IDEAL_RADIUS, WEAK_MIN_RADIUS, MINIMUM_RADIUS, LOOK_AT_OFFSET,
        ALLOW_ORBIT_DISTANCE, EYE_VELOCITY, EYE_ACCELERATION, ORBIT_SPEED, ORBIT_ACCELERATION,
        ALIGN_CAMERA_WITH_PLAYER_DIRECTION;
    // The pickup types, in registration order, and their names.
    static const kToken PICKUP_HEALTH, PICKUP_VELTRIUM, PICKUP_INVISIBILITY, PICKUP_INVINCIBILITY,
        PICKUP_MEGA_DAMAGE, PICKUP_SILVER_COIN, PICKUP_GOLD_COIN, PICKUP_MONEY_BAG, PICKUP_RARE_STATUE,
        PICKUP_SKIN;
    static const kToken PICKUP_RARE_STATUE_SOUND_CUE_NAME;
    static const kToken PICKUP_INVISIBILITY_SOURCE_NAME;
    static const kToken GAMEPLAY_EVENT_COLLECTED_VELTRIUM,
        GAMEPLAY_EVENT_COLLECTED_INVISIBILITY, GAMEPLAY_EVENT_COLLECTED_INVINCIBILITY,
        GAMEPLAY_EVENT_COLLECTED_MEGA_DAMAGE;
    static const kToken FUNCNAME_MESSAGE_RARE_STATUE_COLLECTED,
        FUNCNAME_MESSAGE_SKIN_COLLECTED, FUNCNAME_MESSAGE_SET_FALLING_CORPSE;
    static const char* const CONTROLLER_ALLOCATION_ERROR;
    // A fall deeper than this with no ground below kills.
    static constexpr float FALLING_DEATH_HEIGHT = 250.0f;
    static constexpr float FALLING_DAMAGE = 20.0f;
    // The number of messages onActivate adds to the player's.
    static constexpr std::int32_t MESSAGE_COUNT = 35;

    aHeroBase();
    ~aHeroBase() override;

    // kGameObject, aAvatar and aPlayer.
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;
    void tick(float seconds) override;
    void onActivate() override;
    void onDialogStreamed() override;
    void onDialogStopped() override;
    void onDialogIgnored() override;
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& error) override;
    void doProcessResetMessage(bool keep) override;
    bool createController(const kGameObjectRecord& record, kString& error) override;
    void sufferDamage(std::int32_t attackerId, const aDamageMask& mask, const kVectorF3& direction,
                      float damage, std::int32_t bodyPart, bool invulnerable) override;
    void doMovement(float seconds) override;
    void setCheatUnlimitedPowerUp(bool on) override { m_powerUp.setUnlimitedPowerUp(on); }
    std::int32_t getHappySuperPowerPoints() override { return m_powerUp.getPowerPoints(); }
    std::int32_t getHappySuperPowerLevel() override { return m_powerUp.getPowerLevel(); }
    void setHappySuperPower(std::int32_t points, std::int32_t level) override;
    bool maintainObjectHeight() const override { return aPlayer::maintainObjectHeight() || m_jumpZoneCamera; }
    void setGameCameraParams(aGameCameraParams& params) override;
    bool hasPowerLevels() const override { return true; }
    void getPowerUpData(std::int32_t& level, std::int32_t& points, std::int32_t& nextCount,
                        float& ratio) const override;
    void doScribeMemento(aPlayerMemento& memento, bool save) override;

    // aiThrowableObjectHandler, then the hero's own, in slot order.
    void pickUpThrowableObject(aiThrowableObject& object) override;
    void onDeleteThrowableObject(const aiThrowableObject& object) override;
    bool canPickUpThrowableObject(const aiThrowableObject& object) override;
    bool canPickUpHeavyObject(const aiThrowableObject&) override { return false; }
    kVectorF3 getWorldSpaceAttachmentPoint() override;
    virtual void onPowerLevelChange(std::int32_t) {}
    virtual void onStartCharging() {}
    virtual void onStopCharging() {}

    void setController(aHeroPlayerController* controller, const aControllerCommandStructure& record);
    // keep true: the soft reset, which keeps mega damage and the cameras.
    void reset(bool keep);
    void processMegaDamage(float seconds);
    void processJumpZoneLaunches();
    const aHeroBaseArchetype& getArchetype() const
    {
        return *static_cast<const aHeroBaseArchetype*>(kGameObject::getArchetype());
    }

    // The pickups: the should-collect tests and the collect functions (the
    // player's serve for health, coins and items anyone may take).
    bool canPickUpVeltrium() const { return m_powerUp.canCollectMorePowerPoints(); }
    void pickUpVeltrium(float value, const kToken& name);
    void pickUpInvisibility(float value, const kToken& name);
    void pickUpInvincibility(float value, const kToken& name);
    void pickUpMegaDamage(float value, const kToken& name);
    void pickUpRareStatue(float value, const kToken& name);
    void pickUpSkin(float value, const kToken& name);

    aHeroPlayerController* getHeroController() const { return m_heroController; }
    aThrowableComponent& getThrowable() { return m_throwable; }
    aPowerUpComponent& getPowerUp() { return m_powerUp; }
    float getMegaDamageTime() const { return m_megaDamageTime; }
    bool isJumpZoneLaunchPending() const { return m_jumpZoneLaunchPending; }
    float getJumpScaling() const { return m_jumpScaling; }
    float getSpeechIdleTime() const { return m_speechIdleTime; }
    bool isSpeechPrimed() const { return m_speechPrimed; }
    bool usesGiantRobotCamera() const { return m_giantRobotCamera; }
    bool usesJumpZoneCamera() const { return m_jumpZoneCamera; }

protected:
    void registerHeroMessages();
    void raiseEvent(const kToken& event);
    template <class T> void setVariable(const kToken& name, const T& value)
    {
        if (m_stateEngine)
            m_stateEngine->setVariable(name, value);
    }

    // The hero's message handlers.
    void message_jumpZoneLaunch(float scaling);
    void message_queueVoiceOver(const kToken& voiceOver, std::int32_t);
    void message_attackParried(std::int32_t, const kVectorF3& position);
    void controller_onAction(std::int32_t objectId);
    void se_attachToLedge(std::int32_t objectId);
    void se_detachFromLedge();
    void se_startCharging() { onStartCharging(); }
    void se_stopCharging() { onStopCharging(); }
    void se_spawnSlamShockwaveEffect(const kToken&, bool);
    void se_takeFallingDamage();
    void se_startSpeechIdleCountDown();
    void se_stopSpeechIdleCountDown() { m_speechIdleCancelled = true; }
    void se_onEnteringIdle();
    void se_onEnteringSpeechIdle();
    void se_onCancelSpeechIdle() {}
    void se_useJumpZoneCameraModifications();
    void death_burntHandler(float) {}
    void death_fallingDeathHandler(float);
    void script_applyGiantRobotCameraModifications(bool on);

    aHeroPlayerController* m_heroController = nullptr;
    aThrowableComponent m_throwable;
    aPowerUpComponent m_powerUp;
    float m_megaDamageTime = 0.0f;
    bool m_jumpZoneLaunchPending = false;
    float m_jumpScaling = 1.0f;
    float m_speechIdleTime = 0.0f;
    bool m_speechIdleCancelled = false;
    bool m_speechPrimed = false;
    bool m_giantRobotCamera = false;
    bool m_jumpZoneCamera = false;
};
