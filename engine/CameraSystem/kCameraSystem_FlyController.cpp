/*
 * Turns one controller's buttons and analog axes into a new eye position and view direction. Each
 * tick sums the input first, then updates the held yaw and pitch, and last builds the view axes
 * from those angles and moves the eye along them. The movement is added to the position passed in,
 * so the params must carry over between ticks for the eye to travel.
 */
#include "engine/CameraSystem/kCameraSystem_FlyController.h"

#include "engine/InputSystem/kInputSystem.h"
#include "engine/Math/kMath.h"

namespace
{
// The controller flags whose analog axes steer the camera, and the first of
// each one's axes: side, forward, yaw rate, pitch rate (the Nunchuk's flag
// has only yaw and pitch).
struct kcfAxisSet
{
    unsigned long flag;
    int sideAxis;
    int forwardAxis;
    int yawAxis;
    int pitchAxis;
};
constexpr kcfAxisSet KCF_AXIS_SETS[] = {
    {0x4, 3, 4, 5, 6},
    {0x8, 7, 8, 9, 10},
    {0x20, -1, -1, 11, 12},
};
} // namespace

void kFlyController::tick(float seconds, kCameraParams& params)
{
    const float step = m_movementSpeed * seconds;
    const float turn = m_turnSpeed * seconds;
    float side = 0.0f;
    float forward = 0.0f;
    float yawRate = 0.0f;
    float pitchRate = 0.0f;

    const kInputSystem* input = kInputSystem::get();
    if (const kInputController* controller = input ? input->getController(m_controllerIndex) : nullptr)
    {
        if (controller->isGenericInputActive(static_cast<keGenericButton>(0)))
            side = -1.0f;
        // With both buttons held the later test wins: 1 over 0 here, and 3 over 2 below.
        if (controller->isGenericInputActive(static_cast<keGenericButton>(1)))
            side = 1.0f;
        if (controller->isGenericInputActive(static_cast<keGenericButton>(2)))
            forward = 1.0f;
        if (controller->isGenericInputActive(static_cast<keGenericButton>(3)))
            forward = -1.0f;
        const unsigned long flags = controller->getControllerFlags();
        // An index of -1 marks an axis the set lacks; it reads as zero.
        auto axis = [controller](int which)
        { return which < 0 ? 0.0f : controller->getAnalogAxisValue(static_cast<keAnalogAxis>(which)); };
        for (const kcfAxisSet& set : KCF_AXIS_SETS)
        {
            if (!(flags & set.flag))
                continue;
            // Analog values add to the button's value without a clamp: button 1 plus an axis at
            // 0.5 gives 1.5.
            side += axis(set.sideAxis);
            forward += axis(set.forwardAxis);
            yawRate += axis(set.yawAxis);
            pitchRate += axis(set.pitchAxis);
        }
    }

    m_yaw += yawRate * turn;
    m_pitch += pitchRate * turn;
    if (m_pitch > kMath::K_HALF_PI)
        m_pitch = kMath::K_HALF_PI;
    if (m_pitch < -kMath::K_HALF_PI)
        m_pitch = -kMath::K_HALF_PI;

    const float sinYaw = kMath::sin(m_yaw);
    const float cosYaw = kMath::cos(m_yaw);
    const float sinPitch = kMath::sin(m_pitch);
    const float cosPitch = kMath::cos(m_pitch);
    const kVectorF3 right(cosYaw, -sinYaw, 0.0f);
    const kVectorF3 direction(sinYaw * cosPitch, cosYaw * cosPitch, -sinPitch);
    // At a pitch of half pi the direction is (0, 0, -1) and up is (sinYaw, cosYaw, 0), still
    // perpendicular to it.
    const kVectorF3 up(sinYaw * sinPitch, cosYaw * sinPitch, cosPitch);

    params.m_position.x += side * step * right.x + forward * step * direction.x;
    params.m_position.y += side * step * right.y + forward * step * direction.y;
    params.m_position.z += side * step * right.z + forward * step * direction.z;
    params.setViewDirection(direction, up);
}
