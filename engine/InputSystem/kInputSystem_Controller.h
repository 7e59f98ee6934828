#pragma once
// The controller interface, the same on every platform the engine serves: a
// pad's buttons, keys, axes, rumble, battery and accelerometers in the
// engine's input vocabulary. Queries of inputs a device does not have answer
// false or 0.
#include "engine/InputSystem/kInputSystem_Enums.h"
#include "engine/InputSystem/kInputSystem_MotionRecogniser.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

// A connected controller: its port (0-3) and its controller flags.
struct kInputControllerInfo
{
    long port = 0;
    unsigned long flags = 0;
};

class kInputController : public kPooledObject
{
public:
    // K_GENERIC_DOWN is also a generic button (kInputSystem_Enums.h): clang's
    // -Wshadow reports a class's enumerator that shares a global one's name,
    // GCC's does not, and both names are the ones the engine uses.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wshadow"
#endif
    enum keGenericInputFunction : int
    {
        K_GENERIC_PRESSED = 0,
        K_GENERIC_DOWN = 1,
        K_GENERIC_RELEASED = 2,
    };
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

    virtual ~kInputController() = default;

    virtual unsigned long getControllerFlags() const = 0;

    virtual bool isKeyPressed(kKeyCode) const { return false; }
    virtual bool isKeyDown(kKeyCode) const { return false; }
    virtual bool isKeyReleased(kKeyCode) const { return false; }
    virtual unsigned long getKeyModifiers() const { return 0; }

    virtual bool isButtonPressed(keDigitalButton button) const = 0;
    virtual bool isButtonPressed(keAnalogButton) const { return false; }
    virtual bool isButtonDown(keDigitalButton button) const = 0;
    virtual bool isButtonDown(keAnalogButton) const { return false; }
    virtual bool isButtonReleased(keDigitalButton button) const = 0;
    virtual bool isButtonReleased(keAnalogButton) const { return false; }
    virtual float getAnalogButtonValue(keDigitalButton button) const = 0;
    virtual float getAnalogButtonValue(keAnalogButton) const { return 0.0f; }
    virtual float getAnalogAxisValue(keAnalogAxis axis) const = 0;

    virtual void enableRumble() = 0;
    virtual void disableRumble() = 0;
    // Runs the motor for duration seconds at intensity (0 to 1).
    virtual void rumble(float duration, float intensity) = 0;
    virtual void stopRumble() = 0;

    // 0 (empty) to 1 (full).
    virtual float getBatteryLevel() const = 0;
    // Levels below this count as a low battery.
    virtual float getBatteryMinThresholdLevel() const = 0;

    // Seconds between two acceleration samples.
    virtual float getAccelerationSampleSpacing() const = 0;
    // This frame's samples and recognised motions of an accelerometer.
    virtual void getRawAcceleration(keAccelerometer accelerometer,
                                    ktArray<kInputAcceleration>& samples) const = 0;
    virtual void getMotions(keAccelerometer accelerometer, ktArray<keInputMotion>& motions) const = 0;
    // The direction of gravity seen by an accelerometer; false (and
    // orientation untouched) when it has none to report.
    virtual bool getDeviceOrientation(keAccelerometer accelerometer, kVectorF3& orientation) const = 0;

    // A generic button is a device's own button chosen by the controller
    // flags (the first rule that applies):
    //   g   Xbox 360             PS2        Wii Remote  Nunchuk  key
    //   0   D-pad left           D-left     D-left               Left
    //   1   D-pad right          D-right    D-right              Right
    //   2   D-pad up             D-up       D-up                 Up
    //   3   D-pad down           D-down     D-down               Down
    //   4   A                    Cross      A                    A
    //   5   B                    Circle     B                    D
    //   6   Y                    Triangle   1                    S
    //   7   X                    Square     2                    W
    //   8   left shoulder        Left1      Minus                J
    //   9   right shoulder       Right1     Home                 L
    //   10  left trigger (an.)   Left2      Plus                 K
    //   11  right trigger (an.)  Right2                 C        I
    //   12  Start                Start                  Z        Space
    // in the order Xbox 360, PS2, Wii Remote (g 0-10), Nunchuk (g 11-12),
    // keyboard. With none that applies, or an unknown function, false.
    bool testGenericInputFunction(keGenericButton button, keGenericInputFunction function) const;
    bool testGenericInputFunction(keDigitalButton button, keGenericInputFunction function) const;
    bool testGenericInputFunction(keAnalogButton button, keGenericInputFunction function) const;
    bool testGenericInputFunction(kKeyCode key, keGenericInputFunction function) const;
    // The generic button is held.
    bool isGenericInputActive(keGenericButton button) const;
};
