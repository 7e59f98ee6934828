#pragma once
// aScooterController: one person's pad turned into a scooter's commands.
// The steering axis is squared (sign kept) and integrated into a heading of
// the controller's own, which the scooter snaps to every frame; its rate
// follows the throttle between the stationary and the high-speed turn rate
// of the previous frame, doubled while the handbrake is held. Buttons become
// the jump and handbrake events, the firing and boost commands, and the
// throttle with the rate the scooter's speed follows it at. A lean of -1, 0
// or 1 goes to the state engine whenever it changes.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "game/PlayerSystem/aPlayerSystem_PlayerControllerBase.h"

class kGameObjectRecord;

class aScooterController : public aPlayerControllerBase
{
public:
    static const kToken VEHICLE_JUMP;
    static const kToken RANGED_ATTACK;
    static const kToken HANDBRAKE_TURN;
    static const kToken HANDBRAKE_RELEASE;
    static const kToken ACCELERATE;
    static const kToken VEHICLE_MOVEMENT_HORIZONTAL_AXIS;
    static const kToken JUMP_EVENT;
    static const kToken USE_BOOST;
    static const kToken SET_IS_FIRING;
    static const kToken LEAN_AMOUNT;
    static const kToken MESSAGE_THROTTLE;
    static const kToken DDFVALUE_POWER_SHOT_CHARGE_THRESHOLD;
    static const kToken DDFVALUE_STATIONARY_TURN_RATE;
    static const kToken DDFVALUE_HIGH_SPEED_TURN_RATE;

    // Steering below this (after squaring) does not turn.
    static constexpr float STEER_DEAD_ZONE = 0.01f;
    // Steering beyond this leans.
    static constexpr float LEAN_THRESHOLD = 0.2f;
    static constexpr float HANDBRAKE_STEER_FACTOR = 1.3f;
    static constexpr float STEER_SCALE = 30.0f;
    static constexpr float HANDBRAKE_THROTTLE_FACTOR = 0.2f;
    static constexpr float HANDBRAKE_TURN_RATE_FACTOR = 2.0f;
    // A throttle at most this far below last frame's counts as holding.
    static constexpr float THROTTLE_HOLD_TOLERANCE = 0.01f;

    aScooterController() = default;
    ~aScooterController() override = default;

    // The base, then the three items in order (false with "Could not get
    // item: ..." at the first missing one); the heading is the record's.
    bool initialise(const kGameObjectRecord& object, aControllerCommandStructure& commands, kString& error);
    void reset(bool full);

    void processResetMessage(bool keep, aControllerCommandStructure& record) override;
    void processAnalogStates(float seconds, aControllerCommandStructure& record) override;
    void processButtonStates(float seconds, aControllerCommandStructure& record) override;

    // Wall bumps nudge the heading (radians, counter-clockwise).
    void addToHeading(float radians) { m_heading += radians; }
    float getHeading() const { return m_heading; }
    float getTurnRate() const { return m_turnRate; }
    float getStationaryTurnRate() const { return m_stationaryTurnRate; }
    float getHighSpeedTurnRate() const { return m_highSpeedTurnRate; }
    std::int32_t getLean() const { return m_lean; }
    float getLastThrottle() const { return m_lastThrottle; }
    float getPowerShotChargeThreshold() const { return m_powerShotChargeThreshold; }

private:
    float m_powerShotChargeThreshold = 0.0f;
    float m_heading = 0.0f;
    float m_stationaryTurnRate = 0.0f;
    float m_highSpeedTurnRate = 0.0f;
    float m_turnRate = 0.0f;
    std::int32_t m_lean = 0;
    float m_lastThrottle = 0.0f;
};
