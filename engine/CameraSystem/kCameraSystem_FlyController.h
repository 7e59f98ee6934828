#pragma once
// kFlyController: the developer's free-fly camera. It reads one controller's
// generic buttons and analog axes, turns by yaw and pitch (positive yaw
// toward +X seen from above, positive pitch looking down) and moves along
// the view direction and the right axis.
#include <cstdint>

#include "engine/CameraSystem/kCameraSystem_Camera.h"

class kFlyController : public kABCCameraController, public kPooledObject
{
public:
    static constexpr float DEFAULT_MOVEMENT_SPEED = 100.0f;
    static constexpr float DEFAULT_TURN_SPEED = 1.0f;

    kFlyController() = default;

    // Without a controller in its slot the camera keeps its place (and is
    // still oriented by the held yaw and pitch).
    void tick(float seconds, kCameraParams& params) override;

    void setControllerIndex(std::int32_t index) { m_controllerIndex = index; }
    float getYaw() const { return m_yaw; }
    float getPitch() const { return m_pitch; }

private:
    std::int32_t m_controllerIndex = 0;
    float m_movementSpeed = DEFAULT_MOVEMENT_SPEED;
    float m_turnSpeed = DEFAULT_TURN_SPEED;
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
};
