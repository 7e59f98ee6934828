#pragma once
// A Wii Remote port: the Remote with an optional Nunchuk, updated once per
// frame from the status records the platform input system gathered for it.
#include <cstdint>

#include "engine/Foundation/kFoundation_Timer.h"
#include "engine/InputSystem/kInputSystem_Controller.h"
#include "engine/InputSystem/kInputSystem_MotionRecogniser.h"
#include "engine/InputSystem/kInputSystem_RingBuffer.h"
#include "platform/Input/plInput_Wpad.h"

class kInputControllerWii : public kInputController
{
public:
    enum eExtensionType : int
    {
        K_EXTENSION_NONE = 0,
        K_EXTENSION_NUNCHUK = 1,
    };

    // Battery query states (written by the query's completion callback).
    enum eBatteryQuery : std::int32_t
    {
        K_QUERY_IDLE = 0,
        K_QUERY_ANSWERED = 1,
        K_QUERY_FAILED = 2,
        K_QUERY_WAITING = 3,
    };

    static constexpr long NUM_PORTS = 4;
    static constexpr float SAMPLE_SPACING = 0.005f;
    static constexpr float BATTERY_THRESHOLD = 0.375f;
    static constexpr double BATTERY_QUERY_SECONDS = 2.0;

    explicit kInputControllerWii(long port);
    // A rumbling motor is stopped first.
    ~kInputControllerWii() override;

    // One frame: battery check, buttons from the newest record, every
    // record's samples through the motion recognisers, rumble timing.
    void update(float seconds, kRingBuffer<pl::PadStatus>& statusBuffer);
    void setConnected(bool connected);
    void setExtensionConnected(eExtensionType extension);
    // Empties this frame's samples and motions.
    void flush();

    long getPort() const { return m_port; }
    bool isConnected() const { return m_connected; }
    eExtensionType getExtension() const { return m_extension; }
    bool isRumbling() const { return m_rumbling; }
    bool isRumbleEnabled() const { return m_rumbleEnabled; }
    bool isStopPending() const { return m_stopPending; }
    float getRumbleTime() const { return m_rumbleTime; }

    unsigned long getControllerFlags() const override;
    bool isButtonPressed(keDigitalButton button) const override;
    bool isButtonDown(keDigitalButton button) const override;
    bool isButtonReleased(keDigitalButton button) const override;
    float getAnalogButtonValue(keDigitalButton button) const override;
    float getAnalogAxisValue(keAnalogAxis axis) const override;
    using kInputController::getAnalogButtonValue;
    using kInputController::isButtonDown;
    using kInputController::isButtonPressed;
    using kInputController::isButtonReleased;

    void enableRumble() override;
    void disableRumble() override;
    // The motor is only on or off: the intensity (clamped to 0-1) shortens
    // the pulse to duration x intensity seconds.
    void rumble(float duration, float intensity) override;
    void stopRumble() override;

    // The last level the Remote reported, in steps of 0.25; 1.0 until the
    // first answer.
    float getBatteryLevel() const override;
    float getBatteryMinThresholdLevel() const override { return BATTERY_THRESHOLD; }

    float getAccelerationSampleSpacing() const override { return SAMPLE_SPACING; }
    void getRawAcceleration(keAccelerometer accelerometer,
                            ktArray<kInputAcceleration>& samples) const override;
    void getMotions(keAccelerometer accelerometer, ktArray<keInputMotion>& motions) const override;
    bool getDeviceOrientation(keAccelerometer accelerometer, kVectorF3& orientation) const override;

    // The query state of a port (for the host's tests).
    static std::int32_t getBatteryQueryState(long port);

private:
    // Both answer whether the switch counts as done.
    bool startRumbleMotor();
    bool stopRumbleMotor();
    void checkBatteryLevel();
    void clearButtons(int first, int last);
    void takeSamples(int accelerometer, const pl::PadVector& acc, float magnitude, float change);
    static void wpadInfoCallback(std::int32_t port, std::int32_t result);

    long m_port;
    bool m_connected = false;
    eExtensionType m_extension = K_EXTENSION_NONE;
    std::uint8_t m_previousState[K_NUM_DIGITAL_BUTTONS] = {};
    std::uint8_t m_currentState[K_NUM_DIGITAL_BUTTONS] = {};
    float m_axes[K_NUM_ANALOG_AXES] = {};
    ktArray<kInputAcceleration> m_samples[K_NUM_ACCELEROMETERS];
    ktArray<keInputMotion> m_motions[K_NUM_ACCELEROMETERS];
    kMotionRecogniser m_recognisers[K_NUM_ACCELEROMETERS];
    bool m_rumbling = false;
    float m_rumbleTime = 0.0f;
    float m_rumbleElapsed = 0.0f;
    bool m_rumbleEnabled = true;
    bool m_stopPending = false;
    std::uint8_t m_battery = 4;
    kTimer m_batteryTimer;

    // Written by the information query's completion in interrupt context;
    // read only with interrupts disabled.
    static pl::PadInfo s_info[NUM_PORTS];
    static volatile std::int32_t s_queryState[NUM_PORTS];
};
