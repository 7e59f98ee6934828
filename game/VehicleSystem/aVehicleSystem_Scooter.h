#pragma once
// aScooter: a player that rides. The pad's throttle, smoothed so that it
// never overshoots, drives the scooter along its heading at the square of
// the smoothed value; a boost fuel multiplies the drive while it lasts.
// While the state machine says so, gravity pulls into the road surface
// instead of down, until the scooter has been in the air too long. Its own
// body (aScootersBody) reports wall hits, which turn, slow and rumble the
// scooter and make it scrape, and new ground, which becomes the point the
// fall safety net puts it back on. It rams what it drives into, fires
// auto-aimed shots whose type advances with collected Veltrium, counts a
// race down on the HUD and collects health, coins, time, boost and
// Veltrium.
// The player number it hands to its shots, its hits and the level's
// gameplay events is its object id, as for the heroes.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponent.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/PlayerSystem/aPlayerSystem_Player.h"
#include "game/VehicleSystem/aVehicleSystem_ScooterArchetype.h"

class aScooterAudioComponent;
class aScooterController;

class aScooter : public aPlayer
{
public:
    static const kTypeInfo s_typeinfo;

    // One shot type: the projectile it fires, the extra shots with their
    // direction nudges, the time between shots and the Veltrium it takes to
    // advance to the next type.
    struct sFireTypes
    {
        kToken name;
        ktArray<kVectorF3> nudges;
        ktArray<kToken> nudgeShots;
        float cooldown = 0.0f;
        std::int32_t cost = 0;

        // The four items T_nudges, T_nudgeShots, T_cooldown, T_cost, then the
        // token item T; false with "Could not get item: ..." at the first
        // missing one.
        bool init(const kGameObjectRecord& record, const kToken& type, kString& error);
    };

    static const kToken PICKUP_HEALTH, PICKUP_SILVER_COIN, PICKUP_GOLD_COIN, PICKUP_MONEY_BAG,
        PICKUP_TIME_GAIN, PICKUP_BOOST, PICKUP_VELTRIUM;
    static const kToken GAMEPLAY_EVENT_COLLECTED_VELTRIUM;
    static const kToken FUNCNAME_SCRIPT_BOOST, FUNCNAME_SCRIPT_REVERSE_BOOST;
    static const kToken BOOST, REVERSE_BOOST;
    static const kToken FUNCNAME_MESSAGE_HIT;
    static const kToken DFLT_QUERY_OBJECT_TYPE_AVATAR, DFLT_QUERY_OBJECT_TYPE_PLAYER_WHACKABLE,
        DFLT_QUERY_OBJECT_TYPE_NPC_WHACKABLE;

    // The fall below the last ground height beyond which the safety net
    // catches a scooter with no ground under it.
    static constexpr float SAFETY_NET_FALL = 250.0f;
    static constexpr float GRAVITY = 196.0f;
    // The smoothed throttle above which the scooter rams.
    static constexpr float RAM_SPEED_FACTOR = 0.1f;

    aScooter();
    ~aScooter() override;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void onPostCreate(const kGameObjectRecord& record, kString& err) override;
    void tick(float seconds) override;
    void onFinalizeTransform(const kTransform& transform) override;
    void onActivate() override;
    void createBody() override;
    void onCollide(kCollisionInstance& own, kCollisionInstance& other, kABCCollisionListener* otherListener,
                   const kContactData& contact) override;
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& error) override;
    void doProcessResetMessage(bool keep) override;
    bool createController(const kGameObjectRecord& record, kString& error) override;
    void doMovement(float seconds) override;
    void performRangedAttack() override;
    void setGameCameraParams(aGameCameraParams&) override {}
    bool hasPowerLevels() const override { return true; }
    void getPowerUpData(std::int32_t& level, std::int32_t& points, std::int32_t& needed,
                        float& fraction) const override;
    void onFriendlyFireOptionChange() override;

    const aScooterArchetype& getArchetype() const
    {
        return *static_cast<const aScooterArchetype*>(kGameObject::getArchetype());
    }
    // The heading times the target velocity.
    kVectorF3 script_getVelocity() const;

    // Messages and state-machine calls.
    void message_throttle(float throttle, float rate);
    void message_setSafetyNet(bool on) { m_safetyNet = on; }
    void boost();
    void reverseBoost();
    void se_modulateVelocity(float k);
    void sweep_Bump(const kVectorF3& normal, float fraction, const kVectorF3& point);
    void gl_bounceBack();
    void newBouncePoint(const kVectorF3& point) { m_bouncePoint = point; }
    void setIsFiring(bool on) { m_firing = on; }
    void setCountDown(std::int32_t seconds);
    void setUseBoost(bool on);
    void gl_setGravtiyFromRoad(bool on);
    void gl_setJumpMagnetismOn(bool on);

    // Pickups (health and the tests of the player's).
    void pickUpTimeGain(float value, const kToken& type);
    void pickUpBoost(float value, const kToken& type);
    void pickUpVeltrium(float value, const kToken& type);

    // What tests and the HUD read.
    aScooterController* getScooterController() const { return m_scooterController; }
    aScooterAudioComponent* getScooterAudio() const { return m_scooterAudio; }
    aAutoAimComponent& getAutoAim() { return m_autoAim; }
    const ktArray<sFireTypes>& getShotTypes() const { return m_shotTypes; }
    std::int32_t getCurrentShotType() const { return m_currentShotType; }
    std::int32_t getVeltriumCount() const { return m_veltriumCount; }
    std::int32_t getCountDown() const { return m_countDown; }
    float getBoostFuel() const { return m_boostFuel; }
    bool isBoostInUse() const { return m_boostInUse; }
    bool isFiring() const { return m_firing; }
    bool isBouncing() const { return m_bouncing; }
    bool hasRoadGravity() const { return m_roadGravity; }
    bool isSafetyNetArmed() const { return m_safetyNet; }
    const kVectorF3& getBouncePoint() const { return m_bouncePoint; }
    float getTargetVelocity() const { return m_targetVelocity; }
    float getThrottle() const { return m_throttle; }
    float getSpeedFactor() const { return m_speedFactor; }
    float getThrottleRate() const { return m_throttleRate; }
    float getAirtime() const { return m_airtime; }
    float getShotTimer() const { return m_shotTimer; }

private:
    // Every reset, soft or full, ends here; only a soft one (keep) arms the
    // safety net.
    void reset(bool keep);
    void onSetVelocityDrive(bool on) { m_movement.setUseVelocityDrive(on); }
    void onBreakCharge() { m_chargeAllowed = true; }
    void onSetLockInput(bool on) { m_inputLocked = on; }
    void onResetLevel();
    void onJump();
    void onLand();
    void onHandbrakeTurnStart();
    void onHandbrakeTurnStop();
    void onBouncing(bool on) { m_bouncing = on; }
    void ignore() {}
    void ignoreFloat(float) {}
    void repeatFire(float seconds);
    void spawnEffectAt(const kToken& effect, const kVectorF3& point);
    void shake(float strength, float duration);
    void fire(const kTransform& muzzle, const kToken& projectile);

    bool m_bouncing = false;
    kToken m_leftSpawnEffect;
    kToken m_rightSpawnEffect;
    kVectorF3 m_bouncePoint{0.0f, 0.0f, 0.0f};
    bool m_roadGravity = false;
    ktArray<sFireTypes> m_shotTypes;
    bool m_firing = false;
    bool m_shotCooling = false;
    float m_shotTimer = 0.0f;
    std::int32_t m_veltriumCount = 0;
    std::int32_t m_countDown = 0;
    float m_boostFuel = 0.0f;
    bool m_boostInUse = false;
    aScooterController* m_scooterController = nullptr;
    float m_targetVelocity = 0.0f;
    float m_throttle = 0.0f;
    std::int32_t m_currentShotType = 1;
    bool m_chargeAllowed = true;
    bool m_inputLocked = false;
    aAutoAimComponent m_autoAim;
    aScooterAudioComponent* m_scooterAudio = nullptr;
    float m_airtime = 0.0f;
    float m_speedFactor = 0.0f;
    float m_throttleRate = 0.0f;
    bool m_safetyNet = false;
};
