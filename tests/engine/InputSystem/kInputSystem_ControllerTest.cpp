/*
 * Drives the generic button mapping of kInputController through a fake pad whose inputs are plain
 * sets of numbers. Each test builds the fake with the device flags it needs, puts ids into the
 * sets and asks the base class whether a generic button is active. The base class chooses a device
 * from the flags and calls back into the fake's overrides, so a wrong id or a wrong device shows
 * up as a wrong answer. The expected ids are raw numbers in a table, and the last test pins the
 * enumeration values that such numbers depend on.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/InputSystem/kInputSystem_Controller.h"

namespace
{
// A pad of any type: the inputs in `down` are held, those in `pressed` went
// down this frame.
class tFakeController : public kInputController
{
public:
    // The flags are fixed for the life of the fake and may name several devices at once, which is
    // how the tests set up a contest between devices.
    explicit tFakeController(unsigned long flags) : m_flags(flags) {}

    unsigned long getControllerFlags() const override { return m_flags; }
    bool isKeyPressed(kKeyCode k) const override { return keysPressed.count(k) > 0; }
    bool isKeyDown(kKeyCode k) const override { return keys.count(k) > 0; }
    bool isButtonPressed(keDigitalButton b) const override { return pressed.count(b) > 0; }
    bool isButtonPressed(keAnalogButton b) const override { return analogPressed.count(b) > 0; }
    bool isButtonDown(keDigitalButton b) const override { return down.count(b) > 0; }
    bool isButtonDown(keAnalogButton b) const override { return analog.count(b) > 0; }
    bool isButtonReleased(keDigitalButton b) const override { return released.count(b) > 0; }
    // Overriding one overload hides the base's other overloads of the same name. The using
    // declarations below bring them back for getAnalogButtonValue and isButtonReleased, whose
    // remaining overloads are not overridden here.
    float getAnalogButtonValue(keDigitalButton) const override { return 0.0f; }
    using kInputController::getAnalogButtonValue;
    using kInputController::isButtonReleased;
    float getAnalogAxisValue(keAnalogAxis) const override { return 0.0f; }
    void enableRumble() override {}
    void disableRumble() override {}
    void rumble(float, float) override {}
    void stopRumble() override {}
    float getBatteryLevel() const override { return 1.0f; }
    float getBatteryMinThresholdLevel() const override { return 0.0f; }
    float getAccelerationSampleSpacing() const override { return 0.0f; }
    void getRawAcceleration(keAccelerometer, ktArray<kInputAcceleration>&) const override {}
    void getMotions(keAccelerometer, ktArray<keInputMotion>&) const override {}
    bool getDeviceOrientation(keAccelerometer, kVectorF3&) const override { return false; }

    // Digital buttons, analog buttons and keys have separate sets because their numbers overlap: 1
    // is an Xbox 360 trigger in `analog`, but would be a different input in `down`.
    std::set<int> down, pressed, released, analog, analogPressed, keys, keysPressed;

private:
    unsigned long m_flags;
};

// Every generic button, with the input it must read on each device (-1:
// none; analog marks an Xbox 360 trigger).
struct tGenericRow
{
    int xbox;
    bool analog;
    int ps2;
    // In each row exactly one of wii and nunchuk is -1, so a Wii Remote with Nunchuk has an input
    // for every generic button.
    int wii;
    int nunchuk;
    int key;
};
// Rows are indexed by the enumerator's value, not by the number in its name. K_GENERIC_BUTTON_6
// reads K_BUTTON_WIIREMOTE_HOME, which is 42 and stands in row 9. Reordering the rows breaks the
// match.
const tGenericRow ROWS[K_NUM_GENERIC_BUTTONS] = {
    {16, false, 32, 45, -1, 14}, {17, false, 33, 46, -1, 15}, {18, false, 34, 47, -1, 12},
    {19, false, 35, 48, -1, 13}, {10, false, 26, 43, -1, 56}, {11, false, 25, 44, -1, 59},
    {13, false, 24, 38, -1, 74}, {12, false, 27, 39, -1, 78}, {14, false, 28, 40, -1, 65},
    {15, false, 29, 42, -1, 67}, {0, true, 30, 41, -1, 66},   {1, true, 31, -1, 50, 64},
    {9, false, 23, -1, 49, 5},
};
} // namespace

TEST(InputController, GenericButtonsReadTheDeviceOfTheFirstMatchingFlag)
{
    for (int g = 0; g < K_NUM_GENERIC_BUTTONS; ++g)
    {
        const tGenericRow& row = ROWS[g];
        const auto generic = static_cast<keGenericButton>(g);
        {
            // Xbox 360 wins over everything else the flags name.
            tFakeController pad(K_CONTROLLER_360 | K_CONTROLLER_PS2 | K_CONTROLLER_WIIREMOTE |
                                K_CONTROLLER_KEYBOARD);
            pad.down.insert(row.ps2);
            if (row.wii >= 0)
                pad.down.insert(row.wii);
            pad.keys.insert(row.key);
            // The PS2, Wii Remote and keyboard inputs are held and their flags are set, yet the
            // answer is false: the devices are not combined, only the chosen one is read.
            EXPECT_FALSE(pad.isGenericInputActive(generic)) << g;
            (row.analog ? pad.analog : pad.down).insert(row.xbox);
            EXPECT_TRUE(pad.isGenericInputActive(generic)) << g;
        }
        {
            tFakeController pad(K_CONTROLLER_PS2 | K_CONTROLLER_KEYBOARD);
            pad.keys.insert(row.key);
            // The key is held and the keyboard flag is set, but PS2 comes first, so the key must
            // not count.
            EXPECT_FALSE(pad.isGenericInputActive(generic)) << g;
            pad.down.insert(row.ps2);
            EXPECT_TRUE(pad.isGenericInputActive(generic)) << g;
        }
        {
            // Wii Remote with Nunchuk: the Remote for 0-10, the Nunchuk for
            // 11 and 12.
            tFakeController pad(K_CONTROLLER_WIIREMOTE | K_CONTROLLER_WIINUNCHUK);
            // Row 0 gives 45 from the Remote; row 11 has no Remote button and gives 50 from the
            // Nunchuk. Both kinds are digital buttons, so they go into the same set.
            const int button = row.wii >= 0 ? row.wii : row.nunchuk;
            pad.down.insert(button);
            EXPECT_TRUE(pad.isGenericInputActive(generic)) << g;
            tFakeController remoteOnly(K_CONTROLLER_WIIREMOTE | K_CONTROLLER_KEYBOARD);
            remoteOnly.down.insert(button);
            remoteOnly.keys.insert(row.key);
            // Without a Nunchuk, g 11 and 12 fall through to the keyboard.
            EXPECT_TRUE(remoteOnly.isGenericInputActive(generic)) << g;
            remoteOnly.keys.clear();
            // With the keys gone only the button is left. For row 11, button 50 is still held, but
            // without the Nunchuk flag it is not read, so the result is false.
            EXPECT_EQ(remoteOnly.isGenericInputActive(generic), row.wii >= 0) << g;
        }
        {
            tFakeController keyboard(K_CONTROLLER_KEYBOARD | K_CONTROLLER_MOUSE);
            keyboard.keys.insert(row.key);
            EXPECT_TRUE(keyboard.isGenericInputActive(generic)) << g;
            tFakeController mouse(K_CONTROLLER_MOUSE);
            mouse.keys.insert(row.key);
            // The held key is ignored because the flags lack the keyboard; a mouse alone supplies
            // no generic button.
            EXPECT_FALSE(mouse.isGenericInputActive(generic)) << g;
        }
    }
}

TEST(InputController, GenericFunctionSelectsPressedDownOrReleased)
{
    tFakeController wii(K_CONTROLLER_WIIREMOTE);
    wii.pressed.insert(K_BUTTON_WIIREMOTE_HOME);
    using F = kInputController::keGenericInputFunction;
    EXPECT_TRUE(wii.testGenericInputFunction(K_GENERIC_BUTTON_6, kInputController::K_GENERIC_PRESSED));
    // Only `pressed` holds the button, so each function has to consult its own set and must not
    // infer held from pressed.
    EXPECT_FALSE(wii.testGenericInputFunction(K_GENERIC_BUTTON_6, kInputController::K_GENERIC_DOWN));
    EXPECT_FALSE(wii.testGenericInputFunction(K_GENERIC_BUTTON_6, kInputController::K_GENERIC_RELEASED));
    wii.released.insert(K_BUTTON_WIIREMOTE_HOME);
    EXPECT_TRUE(wii.testGenericInputFunction(K_GENERIC_BUTTON_6, kInputController::K_GENERIC_RELEASED));
    // The button is in both `pressed` and `released` by now, so falling back to either of those
    // queries would return true.
    EXPECT_FALSE(wii.testGenericInputFunction(K_GENERIC_BUTTON_6, static_cast<F>(3))) << "unknown function";
    // The table ends at index 12, so 13 is the first value without a mapping and has to yield
    // false.
    EXPECT_FALSE(
        wii.testGenericInputFunction(static_cast<keGenericButton>(13), kInputController::K_GENERIC_PRESSED));

    // The same generic button is the right shoulder on an Xbox 360 pad.
    tFakeController xbox(K_CONTROLLER_360);
    xbox.pressed.insert(K_BUTTON_360_RIGHT_SHOULDER);
    EXPECT_TRUE(xbox.testGenericInputFunction(K_GENERIC_BUTTON_6, kInputController::K_GENERIC_PRESSED));
    // The trigger goes into analogPressed, so the pressed query has to use the analog overload for
    // this button; `pressed` holds only the shoulder.
    xbox.analogPressed.insert(K_ANALOG_360_LEFT_TRIGGER);
    EXPECT_TRUE(xbox.testGenericInputFunction(K_GENERIC_BUTTON_7, kInputController::K_GENERIC_PRESSED));

    tFakeController keyboard(K_CONTROLLER_KEYBOARD);
    keyboard.keysPressed.insert(K_KEY_SPACE);
    EXPECT_TRUE(keyboard.testGenericInputFunction(K_GENERIC_BUTTON_9, kInputController::K_GENERIC_PRESSED));
    EXPECT_FALSE(keyboard.testGenericInputFunction(K_GENERIC_BUTTON_9, kInputController::K_GENERIC_DOWN));
}

TEST(InputController, EnumerationValuesAreFixed)
{
    // Ids start at 0, so the count is one more than the last id, 50. Inserting a button in the
    // middle would shift later ids and make the raw numbers in ROWS wrong.
    EXPECT_EQ(K_NUM_DIGITAL_BUTTONS, 51);
    EXPECT_EQ(K_BUTTON_360_DPADUP, 18);
    EXPECT_EQ(K_BUTTON_PS2_RIGHT_THUMB, 37);
    EXPECT_EQ(K_BUTTON_WIIREMOTE_HOME, 42);
    EXPECT_EQ(K_BUTTON_WIINUNCHUK_C, 50);
    EXPECT_EQ(K_NUM_ANALOG_AXES, 13);
    EXPECT_EQ(K_AXIS_PS2_RIGHT_THUMBSTICK_VERTICAL, 10);
    EXPECT_EQ(K_KEY_SPACE, 5);
    EXPECT_EQ(K_KEY_RIGHT, 15);
    EXPECT_EQ(K_KEY_NUMPAD0, 24);
    EXPECT_EQ(K_KEY_F12, 50);
    EXPECT_EQ(K_KEY_A, 56);
    EXPECT_EQ(K_KEY_Z, 81);
    EXPECT_EQ(K_KEY_1, 82);
    // The digit keys run from 1 to 9 and then 0, so 0 comes last: 82 + 9 = 91.
    EXPECT_EQ(K_KEY_0, 91);
    EXPECT_EQ(K_KEY_FORWARDSLASH, 102);
    EXPECT_EQ(K_MOTION_ROTATE_RIGHT, 5);
}
