#pragma once
// The stick that moves the hero along a direction on the level's floor. The
// stick moves him relative to the camera, so the direction is solved through
// the camera's forward and right axes on the ground: forward * v + right * h
// = (dx, dy). Shared by the demo planner and the tests that steer Bolt.
#include <cmath>

#include "engine/CameraSystem/kCameraSystem_Camera.h"

namespace demostick
{

struct tStick
{
    float h = 0.0f; // right
    float v = 0.0f; // forward
};

// The unit stick for (dx, dy), a direction that is not zero; without a
// camera (or one looking straight down its own right axis) the level's axes
// stand in for the camera's.
inline tStick along(const kCamera* camera, float dx, float dy)
{
    tStick s{dx, dy};
    if (camera)
    {
        const kCameraParams& view = camera->getEffectiveParams();
        kVectorF3 forward = view.m_direction;
        const kVectorF3& right = view.m_right;
        // Looking nearly straight down, the direction says little about the
        // ground: the axis at right angles to right and the view serves.
        if (std::fabs(forward.z) > 0.95f)
            forward = right.cross(forward);
        const float det = forward.x * right.y - forward.y * right.x;
        if (std::fabs(det) > 1e-4f)
        {
            s.v = (dx * right.y - dy * right.x) / det;
            s.h = (forward.x * dy - forward.y * dx) / det;
        }
    }
    const float n = std::sqrt(s.h * s.h + s.v * s.v);
    s.h /= n;
    s.v /= n;
    return s;
}

} // namespace demostick
