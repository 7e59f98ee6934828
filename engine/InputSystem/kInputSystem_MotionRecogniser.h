#pragma once
// Turns the acceleration samples of one accelerometer into discrete motions:
// tilting the device to one side while it is held still (rotate left,
// rotate right) and shaking it back and forth while it moves (translate
// left, right, up, down). It also keeps the direction of gravity measured
// while the device is at rest, which is the device's orientation.
//
// A translate motion is a reversal: the first direction held after rest is
// only remembered; every later direction held for six samples in a row that
// is the opposite of the remembered one reports a motion and becomes the
// remembered one.
#include <cstdint>

#include "engine/InputSystem/kInputSystem_Enums.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

// One accelerometer sample.
struct kInputAcceleration
{
    kVectorF3 acceleration; // units of gravity
    float magnitude = 0.0f; // the length of the vector as the controller reports it
    float change = 0.0f;    // the change of acceleration (not used for motions)
};

class kMotionRecogniser
{
public:
    // Direction classes of a moving sample.
    enum eDirection : std::int32_t
    {
        K_DIRECTION_LEFT = 0,
        K_DIRECTION_RIGHT = 1,
        K_DIRECTION_DOWN = 2,
        K_DIRECTION_UP = 3,
        K_DIRECTION_NONE = 4,
    };

    // Tilt states.
    enum eTilt : std::int32_t
    {
        K_TILT_LEVEL = 0,
        K_TILT_LEFT = 1,
        K_TILT_RIGHT = 2,
    };

    kMotionRecogniser();

    // Forgets the movement and the tilt; the gravity stays.
    void reset();
    // Feeds one sample; a motion it completes is appended to motions (at
    // most one per sample).
    void update(ktArray<keInputMotion>& motions, const kInputAcceleration& sample);
    // The unit direction of gravity of the last sample at rest; false (and
    // gravity untouched) while the device is moving.
    bool getGravity(kVectorF3& gravity) const;

    bool isMoving() const { return m_moving; }
    std::int32_t getTiltState() const { return m_tiltState; }
    std::int32_t getSampleCount() const { return m_sampleCount; }

private:
    void stepTilt(ktArray<keInputMotion>& motions);
    void stepDirection(ktArray<keInputMotion>& motions, const kVectorF3& v);

    kVectorF3 m_gravity;
    std::int32_t m_sampleCount = 0;
    std::int32_t m_holdCount = 0;
    std::int32_t m_direction = K_DIRECTION_NONE;
    std::int32_t m_previousDirection = K_DIRECTION_NONE;
    std::int32_t m_reportedDirection = K_DIRECTION_NONE;
    bool m_moving = false;
    std::int32_t m_calmCount = 0;
    std::int32_t m_lastCalmSample = 0;
    std::int32_t m_tiltState = K_TILT_LEVEL;
};
