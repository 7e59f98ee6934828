#pragma once
// A controller with nothing attached to it: every input is up, every axis
// at rest, no motions, no orientation, a full battery and a motor that does
// nothing. Tests and fuzz targets derive from it and answer what they need.
#include "engine/InputSystem/kInputSystem_Controller.h"

class kTestStandInPad : public kInputController
{
public:
    unsigned long getControllerFlags() const override { return 0x3F; }
    bool isButtonPressed(keDigitalButton) const override { return false; }
    bool isButtonDown(keDigitalButton) const override { return false; }
    bool isButtonReleased(keDigitalButton) const override { return false; }
    float getAnalogButtonValue(keDigitalButton) const override { return 0.0f; }
    float getAnalogAxisValue(keAnalogAxis) const override { return 0.0f; }
    using kInputController::getAnalogButtonValue;
    using kInputController::isButtonDown;
    using kInputController::isButtonPressed;
    using kInputController::isButtonReleased;
    void enableRumble() override {}
    void disableRumble() override {}
    void rumble(float, float) override {}
    void stopRumble() override {}
    float getBatteryLevel() const override { return 1.0f; }
    float getBatteryMinThresholdLevel() const override { return 0.0f; }
    float getAccelerationSampleSpacing() const override { return 0.005f; }
    void getRawAcceleration(keAccelerometer, ktArray<kInputAcceleration>&) const override {}
    void getMotions(keAccelerometer, ktArray<keInputMotion>&) const override {}
    bool getDeviceOrientation(keAccelerometer, kVectorF3&) const override { return false; }
};
