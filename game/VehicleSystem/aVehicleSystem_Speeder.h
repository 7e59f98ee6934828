#pragma once
// aSpeeder: a player that flies. It moves along its heading at a speed the
// pad raises and brakes (into reverse, down to a fixed limit) and drag
// wears down; it yaws by the lean and pitches its nose by the lift within
// an eighth of a turn either way, so the speed along the pitched heading
// climbs or sinks. Its body banks towards the lean, two thruster models
// tilt in opposite directions with it, and a turret model carries the node
// it fires its auto-aimed projectile from. It keeps the level's pooled
// body, so the level applies its gravity, along the heading.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Quaternion.h"
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponent.h"
#include "game/PlayerSystem/aPlayerSystem_Player.h"
#include "game/VehicleSystem/aVehicleSystem_SpeederArchetype.h"

class aSpeederController;
class kPropInstance;

class aSpeeder : public aPlayer
{
public:
    static const kTypeInfo s_typeinfo;

    static const kToken DDFVALUE_ACCELERATION, DDFVALUE_MAXIMUM_VELOCITY, DDFVALUE_DRAG, DDFVALUE_GRAVITY,
        DDFVALUE_LIFT, DDFVALUE_TURNAMOUNT;
    static const kToken FUNCNAME_MESSAGE_LEAN, FUNCNAME_MESSAGE_LIFT, FUNCNAME_MESSAGE_ACCELERATE,
        FUNCNAME_MESSAGE_SET_TURN_AMOUNT, FUNCNAME_MESSAGE_BRAKE, FUNCNAME_SET_UP_VECTOR;
    static const kToken LEFT_THRUSTER_NAME, RIGHT_THRUSTER_NAME, TURRET_NAME;
    static const char* const LEFT_THRUSTER_FILE;
    static const char* const RIGHT_THRUSTER_FILE;
    static const char* const TURRET_FILE;

    static constexpr float REVERSE_LIMIT = -20.0f;
    static constexpr float PITCH_LIMIT = 0.785398163f;
    static constexpr float ROLL_RATE = 4.0f;
    static constexpr float TILT_RATE = 6.0f;
    // Lean changes up to this leave a level thruster's target alone.
    static constexpr float RETARGET_THRESHOLD = 0.09f;

    aSpeeder() = default;
    ~aSpeeder() override;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void tick(float seconds) override;
    void onFinalizeTransform(const kTransform& transform) override;
    void onActivate() override;
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& error) override;
    void doProcessResetMessage(bool keep) override;
    bool createController(const kGameObjectRecord& record, kString& error) override;
    void doMovement(float seconds) override;
    void shoot() override;
    void setGameCameraParams(aGameCameraParams&) override {}

    const aSpeederArchetype& getArchetype() const
    {
        return *static_cast<const aSpeederArchetype*>(kGameObject::getArchetype());
    }

    // Messages.
    void message_lean(float x);
    void message_lift(float x, float k);
    void message_accelerate(float a);
    void message_setTurnAmount(float k) { m_turnAmount = m_baseTurnAmount * k; }
    void message_brake(float a);

    // What tests read.
    aSpeederController* getSpeederController() const { return m_speederController; }
    aAutoAimComponent& getAutoAim() { return m_autoAim; }
    float getHeading() const { return m_heading; }
    float getSpeed() const { return m_speed; }
    float getPitch() const { return m_pitch; }
    float getRoll() const { return m_roll; }
    float getTurnAmount() const { return m_turnAmount; }
    float getLeftTilt() const { return m_leftTilt; }
    float getRightTilt() const { return m_rightTilt; }
    float getLeftTiltTarget() const { return m_leftTiltTarget; }
    float getRightTiltTarget() const { return m_rightTiltTarget; }
    kPropInstance* getLeftThruster() const { return m_leftThruster; }
    kPropInstance* getRightThruster() const { return m_rightThruster; }
    kPropInstance* getTurret() const { return m_turret; }

private:
    void updateThrusterOrientations(float seconds);
    void updateSpeederOrientation(float seconds);
    void finalizeThrusterTransforms(const kTransform& transform);
    void finalizeTurretTransform(const kTransform& transform);
    void performSpeederRangedAttack(kTransform muzzle);
    void ignoreVector(float, float, float) {}
    void onShootMessage() { shoot(); }

    aSpeederController* m_speederController = nullptr;
    float m_heading = 0.0f;
    float m_acceleration = 0.0f;
    float m_speed = 0.0f;
    float m_maximumVelocity = 0.0f;
    float m_lift = 0.0f;
    float m_drag = 0.0f;
    float m_gravity = 0.0f;
    float m_turnAmount = 0.0f;
    float m_baseTurnAmount = 0.0f;
    float m_leanInput = 0.0f;
    kQuatF4 m_rollRotation;
    float m_rollRate = ROLL_RATE;
    float m_roll = 0.0f;
    float m_rollTarget = 0.0f;
    bool m_rollIncreasing = true;
    float m_pitch = 0.0f;
    float m_pitchRate = 0.0f;
    float m_tiltRate = TILT_RATE;
    kPropInstance* m_leftThruster = nullptr;
    kPropInstance* m_rightThruster = nullptr;
    kPropInstance* m_turret = nullptr;
    float m_leftTilt = 0.0f;
    float m_rightTilt = 0.0f;
    float m_leftTiltTarget = 0.0f;
    float m_rightTiltTarget = 0.0f;
    kQuatF4 m_leftThrusterRotation;
    kQuatF4 m_rightThrusterRotation;
    bool m_leftTiltingUp = true;
    bool m_rightTiltingUp = true;
    aAutoAimComponent m_autoAim;
};
