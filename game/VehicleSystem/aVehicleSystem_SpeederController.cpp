/*
 * Turns a frame of pad input into named commands for the speeder's handlers. It keeps no state of
 * its own between frames, so a held button or stick is sent again each time, and m_padInUse has to
 * be set before either method runs.
 */
#include "game/VehicleSystem/aVehicleSystem_SpeederController.h"

#include <cmath>

#include "game/ControllerSystem/aControllerSystem_LocalController.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/UtilitySystem/aUtilitySystem_MessageArgs.h"

const kToken aSpeederController::ACCELERATE("ACCELERATE");
const kToken aSpeederController::BRAKE("HANDBRAKE_TURN");
const kToken aSpeederController::HANDBRAKE_TURN("HANDBRAKE_TURN");
const kToken aSpeederController::RANGED_ATTACK("RANGED_ATTACK");
const kToken aSpeederController::HORIZONTAL_AXIS("PLAYER_MOVEMENT_HORIZONTAL_AXIS");
const kToken aSpeederController::VERTICAL_AXIS("PLAYER_MOVEMENT_VERTICAL_AXIS");

namespace
{
const kToken MESSAGE_ACCELERATE("message_accelerate");
const kToken MESSAGE_BRAKE("message_brake");
const kToken MESSAGE_SET_TURN_AMOUNT("message_setTurnAmount");
const kToken MESSAGE_LIFT("message_lift");
const kToken MESSAGE_LEAN("message_lean");
} // namespace

void aSpeederController::processButtonStates(float seconds, aControllerCommandStructure& record)
{
    aiController& pad = *m_padInUse;
    if (pad.isInputActive(ACCELERATE))
        record.addCommand(MESSAGE_ACCELERATE, aMessageArgs(seconds));
    if (pad.isInputActive(BRAKE))
        record.addCommand(MESSAGE_BRAKE, aMessageArgs(seconds));
    if (pad.isInputTriggered(RANGED_ATTACK))
        record.addEvent(RANGED_ATTACK);
    // Sending this on each held frame does not compound, because the speeder scales its base
    // amount: 0.04 gives 0.068 every time. The release sends 1 to restore the base.
    if (pad.isInputTriggered(HANDBRAKE_TURN) || pad.isInputActive(HANDBRAKE_TURN))
        record.addCommand(MESSAGE_SET_TURN_AMOUNT, aMessageArgs(HANDBRAKE_TURN_AMOUNT));
    else if (pad.isInputReleased(HANDBRAKE_TURN))
        record.addCommand(MESSAGE_SET_TURN_AMOUNT, aMessageArgs(1.0f));
}

void aSpeederController::processAnalogStates(float seconds, aControllerCommandStructure& record)
{
    const float h = m_padInUse->getInputValue(HORIZONTAL_AXIS);
    const float v = -m_padInUse->getInputValue(VERTICAL_AXIS);
    record.addCommand(MESSAGE_LIFT, aMessageArgs(std::fabs(v) > LIFT_DEAD_ZONE ? v : 0.0f, seconds));
    // A lean inside the dead zone is sent as 0, not skipped, because the speeder keeps the last
    // lean it was given and would stay banked.
    record.addCommand(MESSAGE_LEAN, aMessageArgs(std::fabs(h) > LEAN_DEAD_ZONE ? h : 0.0f));
    // The raw deflections are added and capped: 0.3 and 0.2 give 0.5, while 0.6 and 0.7 give 1.
    const float sum = std::fabs(h) + std::fabs(v);
    record.setMoveSpeedRatio(sum <= LEAN_DEAD_ZONE ? 0.0f : (sum < 1.0f ? sum : 1.0f));
}
