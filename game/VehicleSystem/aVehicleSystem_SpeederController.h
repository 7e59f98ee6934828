#pragma once
// aSpeederController: one person's pad turned into a speeder's commands.
// The stick leans (horizontal) and lifts the nose (vertical, pushed forward
// lowers it) once per frame, small deflections counting as none; holding
// the accelerator speeds up and holding the handbrake brakes and turns
// faster; the fire button becomes a state-engine event.
#include "engine/Foundation/kFoundation_Token.h"
#include "game/PlayerSystem/aPlayerSystem_PlayerControllerBase.h"

class aSpeederController : public aPlayerControllerBase
{
public:
    static const kToken ACCELERATE;
    // The brake and the handbrake turn share one input action.
    static const kToken BRAKE;
    static const kToken HANDBRAKE_TURN;
    static const kToken RANGED_ATTACK;
    static const kToken HORIZONTAL_AXIS;
    static const kToken VERTICAL_AXIS;

    static constexpr float LIFT_DEAD_ZONE = 0.02f;
    static constexpr float LEAN_DEAD_ZONE = 0.01f;
    static constexpr float HANDBRAKE_TURN_AMOUNT = 1.7f;

    aSpeederController() = default;
    ~aSpeederController() override = default;

    void processAnalogStates(float seconds, aControllerCommandStructure& record) override;
    void processButtonStates(float seconds, aControllerCommandStructure& record) override;
};
