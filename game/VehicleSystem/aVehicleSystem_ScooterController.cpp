/*
 * Reads the pad and fills the command structure with a facing, events, commands and variable
 * changes. The analog pass advances m_heading and asks for that facing; the button pass sends
 * jump, firing, handbrake, boost and throttle, then works out the m_turnRate that the next analog
 * pass will use. m_lastThrottle carries over between frames to tell a held throttle from a falling
 * one. initialise has to come first, since the turn rates and the starting heading are taken from
 * the record.
 */
#include "game/VehicleSystem/aVehicleSystem_ScooterController.h"

#include <cmath>

#include "engine/Math/kMath_Transform.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/ControllerSystem/aControllerSystem_LocalController.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/UtilitySystem/aUtilitySystem_MessageArgs.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

const kToken aScooterController::VEHICLE_JUMP("VEHICLE_JUMP");
const kToken aScooterController::RANGED_ATTACK("VEHICLE_SHOOT");
const kToken aScooterController::HANDBRAKE_TURN("HANDBRAKE_TURN");
const kToken aScooterController::HANDBRAKE_RELEASE("HANDBRAKE_RELEASE");
const kToken aScooterController::ACCELERATE("ACCELERATE");
const kToken aScooterController::VEHICLE_MOVEMENT_HORIZONTAL_AXIS("VEHICLE_MOVEMENT_HORIZONTAL_AXIS");
// VEHICLE_JUMP is the input polled on the pad; this is the event sent on for it.
const kToken aScooterController::JUMP_EVENT("JUMP");
const kToken aScooterController::USE_BOOST("USE_BOOST");
const kToken aScooterController::SET_IS_FIRING("setIsFiring");
const kToken aScooterController::LEAN_AMOUNT("leanAmount");
const kToken aScooterController::MESSAGE_THROTTLE("message_throttle");
const kToken aScooterController::DDFVALUE_POWER_SHOT_CHARGE_THRESHOLD("powerShotChargeThreshold");
const kToken aScooterController::DDFVALUE_STATIONARY_TURN_RATE("stationaryTurnRate");
const kToken aScooterController::DDFVALUE_HIGH_SPEED_TURN_RATE("highSpeedTurnRate");

namespace
{
constexpr float DEGREES_TO_RADIANS = 3.14159265358979f / 180.0f;
} // namespace

bool aScooterController::initialise(const kGameObjectRecord& object, aControllerCommandStructure& commands,
                                    kString& error)
{
    if (!aPlayerControllerBase::initialise(commands, error))
        return false;
    if (!aReadRecordItem(object, DDFVALUE_POWER_SHOT_CHARGE_THRESHOLD, m_powerShotChargeThreshold, error) ||
        !aReadRecordItem(object, DDFVALUE_STATIONARY_TURN_RATE, m_stationaryTurnRate, error) ||
        !aReadRecordItem(object, DDFVALUE_HIGH_SPEED_TURN_RATE, m_highSpeedTurnRate, error))
        return false;
    // The record's rates are in degrees, while m_heading is in radians. The conversion has to come
    // before reset, which copies the stationary rate into m_turnRate.
    m_stationaryTurnRate *= DEGREES_TO_RADIANS;
    m_highSpeedTurnRate *= DEGREES_TO_RADIANS;
    reset(false);
    // Forward is the object's local -Y: an unrotated record gives (0, -1, 0) and so a heading of
    // -pi/2.
    const kVectorF3 forward = object.getTransform().rotation.rotate(kVectorF3(0.0f, -1.0f, 0.0f));
    m_heading = std::atan2(forward.y, forward.x);
    return true;
}

// The heading is left alone, so a reset does not turn the scooter.
void aScooterController::reset(bool)
{
    m_turnRate = m_stationaryTurnRate;
    m_lean = 0;
    m_lastThrottle = 0.0f;
}

void aScooterController::processResetMessage(bool keep, aControllerCommandStructure& record)
{
    aPlayerControllerBase::processResetMessage(keep, record);
    reset(!keep);
}

void aScooterController::processAnalogStates(float seconds, aControllerCommandStructure& record)
{
    const float s = m_padInUse->getInputValue(VEHICLE_MOVEMENT_HORIZONTAL_AXIS);
    // An axis value of 0.5 becomes 0.25 and -0.5 becomes -0.25. Both thresholds below apply to the
    // squared value, so leaning starts at about 0.45 of the axis and turning at 0.1.
    float steer = s * std::fabs(s);
    const std::int32_t lean = steer < -LEAN_THRESHOLD ? -1 : (steer > LEAN_THRESHOLD ? 1 : 0);
    if (lean != m_lean)
    {
        record.addVariableChange(LEAN_AMOUNT, lean);
        m_lean = lean;
    }
    if (std::fabs(steer) > STEER_DEAD_ZONE)
    {
        bool handbrake = false;
        if (m_padInUse->isInputTriggered(HANDBRAKE_TURN) || m_padInUse->isInputActive(HANDBRAKE_TURN))
        {
            record.addEvent(HANDBRAKE_TURN);
            handbrake = true;
        }
        // The frame of the release still counts as handbraking, here and in the button pass.
        if (m_padInUse->isInputReleased(HANDBRAKE_TURN))
        {
            record.addEvent(HANDBRAKE_RELEASE);
            handbrake = true;
        }
        if (handbrake)
            steer *= HANDBRAKE_STEER_FACTOR;
        // The rate is the one the button pass left last frame.
        m_heading -= steer * STEER_SCALE * seconds * m_turnRate;
    }
    // The facing is sent even without steering, so a nudge from addToHeading shows up in the next
    // analog pass.
    record.turnToFace(kVectorF3(std::cos(m_heading), std::sin(m_heading), 0.0f).normalized(), true);
}

void aScooterController::processButtonStates(float, aControllerCommandStructure& record)
{
    aiController& pad = *m_padInUse;
    if (pad.isInputTriggered(VEHICLE_JUMP))
        record.addEvent(JUMP_EVENT);
    // Firing is switched on the press and on the release; holding the button sends nothing.
    if (pad.isInputTriggered(RANGED_ATTACK))
        record.addCommand(SET_IS_FIRING, aMessageArgs(true));
    else if (pad.isInputReleased(RANGED_ATTACK))
        record.addCommand(SET_IS_FIRING, aMessageArgs(false));

    bool handbrake = false;
    if (pad.isInputTriggered(HANDBRAKE_TURN) || pad.isInputActive(HANDBRAKE_TURN))
    {
        record.addEvent(HANDBRAKE_TURN);
        handbrake = true;
    }
    if (pad.isInputReleased(HANDBRAKE_TURN))
    {
        record.addEvent(HANDBRAKE_RELEASE);
        handbrake = true;
    }

    // The boost command goes out on the press and the release only, while boosting also stays true
    // for the held frames between them, to force the throttle below.
    bool boosting = false;
    if (pad.isInputTriggered(USE_BOOST))
    {
        record.addCommand(USE_BOOST, aMessageArgs(true));
        boosting = true;
    }
    else if (pad.isInputActive(USE_BOOST))
        boosting = true;
    else if (pad.isInputReleased(USE_BOOST))
        record.addCommand(USE_BOOST, aMessageArgs(false));

    float throttle = pad.getInputValue(ACCELERATE);
    if (boosting)
        throttle = 1.0f;
    // Applied after the boost has forced the throttle, so boosting with the handbrake held gives
    // 1.0 * 0.2 = 0.2.
    if (handbrake)
        throttle *= HANDBRAKE_THROTTLE_FACTOR;
    float rate;
    // From a throttle of 1.0, letting go gives a rate of 0.2, while pulling the handbrake drops
    // the throttle to 0.2 at a rate of 0.7. If the next frame is still at 0.2 it counts as holding
    // and gets 0.8.
    if (throttle >= m_lastThrottle - THROTTLE_HOLD_TOLERANCE)
        rate = boosting ? 1.0f : 0.8f;
    else
        rate = handbrake ? 0.7f : 0.2f;
    record.addCommand(MESSAGE_THROTTLE, aMessageArgs(throttle, rate));
    m_lastThrottle = throttle;

    // Linear between the two rates: with 2.0 stationary and 1.0 at high speed, a throttle of 0.25
    // gives 1.75. Full throttle with the handbrake arrives here as 0.2, giving 1.8, which is then
    // doubled to 3.6.
    m_turnRate = m_stationaryTurnRate - throttle * (m_stationaryTurnRate - m_highSpeedTurnRate);
    if (handbrake)
        m_turnRate *= HANDBRAKE_TURN_RATE_FACTOR;
}
