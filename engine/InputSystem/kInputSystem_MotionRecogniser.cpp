/*
 * Sorts acceleration samples into rest and movement and derives motions from each state. A sample
 * of unusual magnitude starts a movement, and a run of calm ones ends it. At rest the sample
 * becomes the stored gravity and may change the tilt state; during a movement it is classed by
 * direction, and a held reversal gives a motion. Runs are counted in samples, not seconds, so
 * samples must be fed one by one in order.
 */
#include "engine/InputSystem/kInputSystem_MotionRecogniser.h"

#include <cmath>

#include "engine/Math/kMath.h"

namespace
{
// A sample outside this band of magnitudes starts a movement.
constexpr float MOVE_BELOW = 0.6f;
// The gap between this band and the calm one is deliberate slack: a magnitude of 1.2 neither
// starts a movement nor counts towards ending one.
constexpr float MOVE_ABOVE = 1.4f;
// A sample inside this band is calm; a run of them ends a movement.
constexpr float CALM_ABOVE = 0.9f;
constexpr float CALM_BELOW = 1.1f;
// Further calm samples after the first that end a movement.
constexpr std::int32_t CALM_RUN = 5;
// Further repeats of a direction after the first that make it count.
constexpr std::int32_t HOLD_RUN = 5;
// Tilts are judged only while the device does not point up or down.
constexpr float TILT_WINDOW = 0.9f;
// The vertical component of gravity at rest.
constexpr float REST_Y = -1.0f;
// The vertical limits lie 0.4 either side of the resting -1, matching SIDE for the horizontal.
constexpr float UP_BELOW = -1.4f;
constexpr float DOWN_ABOVE = -0.6f;
constexpr float SIDE = 0.4f;

// About 0.707, a tilt of 45 degrees. Leaving the tilt takes less than tiltOff, about 0.454 or 27
// degrees, so a hand trembling near one limit does not repeat the motion.
float tiltOn()
{
    return kMath::sin(0.25f * kMath::K_PI);
}
float tiltOff()
{
    return kMath::sin(0.15f * kMath::K_PI);
}
} // namespace

kMotionRecogniser::kMotionRecogniser()
{
    reset();
}

void kMotionRecogniser::reset()
{
    m_sampleCount = 0;
    m_holdCount = 0;
    m_calmCount = 0;
    m_lastCalmSample = 0;
    m_tiltState = K_TILT_LEVEL;
    m_direction = K_DIRECTION_NONE;
    m_previousDirection = K_DIRECTION_NONE;
    m_reportedDirection = K_DIRECTION_NONE;
    m_moving = false;
}

void kMotionRecogniser::update(ktArray<keInputMotion>& motions, const kInputAcceleration& sample)
{
    ++m_sampleCount;
    const float magnitude = sample.magnitude;

    if (!m_moving && (magnitude < MOVE_BELOW || magnitude > MOVE_ABOVE))
    {
        m_moving = true;
        m_calmCount = 0;
    }

    if (m_moving && magnitude > CALM_ABOVE && magnitude < CALM_BELOW)
    {
        // Calm samples must be consecutive. The first sets the count to 0 and the next five raise
        // it to 5, so calm samples 10 to 15 end the movement at 15.
        if (m_lastCalmSample == m_sampleCount - 1)
        {
            if (++m_calmCount == CALM_RUN)
            {
                m_calmCount = 0;
                m_moving = false;
                m_previousDirection = K_DIRECTION_NONE;
                m_reportedDirection = K_DIRECTION_NONE;
                m_holdCount = 0;
            }
        }
        else
        {
            m_calmCount = 0;
        }
        m_lastCalmSample = m_sampleCount;
    }

    // Tested after the state changes above, so the sample that ends a movement already updates
    // gravity, and the one that starts it goes to stepDirection instead.
    if (!m_moving)
    {
        m_gravity = sample.acceleration;
        m_gravity.w = 0.0f;
        const float sq = m_gravity.squaredLength();
        // A vector of almost no length has no direction, and dividing by its length would give
        // huge or invalid values.
        if (sq < kMath::K_ZERO_MARGIN)
            m_gravity = kVectorF3();
        else
            m_gravity = m_gravity / kMath::sqrt(sq);
        // At 0.9 or more on z, a unit vector leaves x at most about 0.436, below tiltOff. Skipping
        // the step keeps the tilt state instead of levelling it.
        if (std::fabs(m_gravity.z) < TILT_WINDOW)
            stepTilt(motions);
    }

    if (m_moving)
        stepDirection(motions, sample.acceleration);
}

void kMotionRecogniser::stepTilt(ktArray<keInputMotion>& motions)
{
    const float x = m_gravity.x;
    switch (m_tiltState)
    {
    case K_TILT_LEVEL:
        if (x > tiltOn())
        {
            m_tiltState = K_TILT_LEFT;
            motions.add(K_MOTION_ROTATE_LEFT);
        }
        else if (x < -tiltOn())
        {
            m_tiltState = K_TILT_RIGHT;
            motions.add(K_MOTION_ROTATE_RIGHT);
        }
        break;
    case K_TILT_LEFT:
        // Only the state changes here. A jump from x 0.8 to -0.8 levels on one sample and reports
        // the right tilt on the next.
        if (x < tiltOff())
            m_tiltState = K_TILT_LEVEL;
        break;
    case K_TILT_RIGHT:
        if (x > -tiltOff())
            m_tiltState = K_TILT_LEVEL;
        break;
    default:
        break;
    }
}

void kMotionRecogniser::stepDirection(ktArray<keInputMotion>& motions, const kVectorF3& v)
{
    // Resting gravity is taken off y first, so the larger deviation from rest picks the axis. A
    // sample within the limits of that axis leaves m_direction as it was and so prolongs the
    // current run.
    if (std::fabs(v.y - REST_Y) > std::fabs(v.x))
    {
        if (v.y < UP_BELOW)
            m_direction = K_DIRECTION_UP;
        else if (v.y > DOWN_ABOVE)
            m_direction = K_DIRECTION_DOWN;
    }
    else
    {
        if (v.x < -SIDE)
            m_direction = K_DIRECTION_RIGHT;
        else if (v.x > SIDE)
            m_direction = K_DIRECTION_LEFT;
    }

    if (m_direction == m_previousDirection)
    {
        if (++m_holdCount == HOLD_RUN)
        {
            m_holdCount = 0;
            if (m_reportedDirection != m_direction && m_direction != K_DIRECTION_NONE)
            {
                // A reversal of the remembered direction is a motion.
                if (m_direction == K_DIRECTION_LEFT && m_reportedDirection == K_DIRECTION_RIGHT)
                    motions.add(K_MOTION_TRANSLATE_LEFT);
                else if (m_direction == K_DIRECTION_RIGHT && m_reportedDirection == K_DIRECTION_LEFT)
                    motions.add(K_MOTION_TRANSLATE_RIGHT);
                else if (m_direction == K_DIRECTION_DOWN && m_reportedDirection == K_DIRECTION_UP)
                    motions.add(K_MOTION_TRANSLATE_DOWN);
                else if (m_direction == K_DIRECTION_UP && m_reportedDirection == K_DIRECTION_DOWN)
                    motions.add(K_MOTION_TRANSLATE_UP);
                // Remembered even when no motion was reported: left, up and right held in turn
                // give nothing, because up replaced left in between.
                m_reportedDirection = m_direction;
            }
        }
    }
    else
    {
        m_holdCount = 0;
    }
    m_previousDirection = m_direction;
}

bool kMotionRecogniser::getGravity(kVectorF3& gravity) const
{
    if (m_moving)
        return false;
    gravity = m_gravity;
    return true;
}
