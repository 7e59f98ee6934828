/*
 * Answers whether a device-independent button is pressed, held or released on whatever controller
 * the flags describe. A query picks a table row by generic button, then one column of it by the
 * controller flags, and hands that device input to the overload for its kind. The overload looks
 * up the function in a second table and calls the matching virtual query, so the concrete
 * controller gives the answer. Nothing is stored between calls, and an out-of-range button or
 * function gives false.
 */
#include "engine/InputSystem/kInputSystem_Controller.h"

namespace
{
// One generic button on the different devices. The inputs are plain ints so that one field can
// hold either button enumeration and -1 can mark a missing button.
struct tGenericRow
{
    int xbox; // keDigitalButton, or keAnalogButton when xboxAnalog
    bool xboxAnalog;
    int ps2;       // keDigitalButton
    int wiiRemote; // keDigitalButton, -1 for none
    int nunchuk;   // keDigitalButton, -1 for none
    kKeyCode key;
};

// Indexed directly by keGenericButton, so the rows must stay in the order of that enumeration.
constexpr tGenericRow GENERIC_TABLE[K_NUM_GENERIC_BUTTONS] = {
    {K_BUTTON_360_DPADLEFT, false, K_BUTTON_PS2_DPADLEFT, K_BUTTON_WIIREMOTE_DPADLEFT, -1, K_KEY_LEFT},
    {K_BUTTON_360_DPADRIGHT, false, K_BUTTON_PS2_DPADRIGHT, K_BUTTON_WIIREMOTE_DPADRIGHT, -1, K_KEY_RIGHT},
    {K_BUTTON_360_DPADUP, false, K_BUTTON_PS2_DPADUP, K_BUTTON_WIIREMOTE_DPADUP, -1, K_KEY_UP},
    {K_BUTTON_360_DPADDOWN, false, K_BUTTON_PS2_DPADDOWN, K_BUTTON_WIIREMOTE_DPADDOWN, -1, K_KEY_DOWN},
    {K_BUTTON_360_A, false, K_BUTTON_PS2_CROSS, K_BUTTON_WIIREMOTE_A, -1, K_KEY_A},
    {K_BUTTON_360_B, false, K_BUTTON_PS2_CIRCLE, K_BUTTON_WIIREMOTE_B, -1, K_KEY_D},
    {K_BUTTON_360_Y, false, K_BUTTON_PS2_TRIANGLE, K_BUTTON_WIIREMOTE_1, -1, K_KEY_S},
    {K_BUTTON_360_X, false, K_BUTTON_PS2_SQUARE, K_BUTTON_WIIREMOTE_2, -1, K_KEY_W},
    {K_BUTTON_360_LEFT_SHOULDER, false, K_BUTTON_PS2_LEFT1, K_BUTTON_WIIREMOTE_MINUS, -1, K_KEY_J},
    {K_BUTTON_360_RIGHT_SHOULDER, false, K_BUTTON_PS2_RIGHT1, K_BUTTON_WIIREMOTE_HOME, -1, K_KEY_L},
    {K_ANALOG_360_LEFT_TRIGGER, true, K_BUTTON_PS2_LEFT2, K_BUTTON_WIIREMOTE_PLUS, -1, K_KEY_K},
    {K_ANALOG_360_RIGHT_TRIGGER, true, K_BUTTON_PS2_RIGHT2, -1, K_BUTTON_WIINUNCHUK_C, K_KEY_I},
    {K_BUTTON_360_START, false, K_BUTTON_PS2_START, -1, K_BUTTON_WIINUNCHUK_Z, K_KEY_SPACE},
};
// The test each generic input function makes of a digital button, an
// analogue button and a key, by keGenericInputFunction.
struct tInputTests
{
    // Pointers to virtual members: a call through them still reaches the override of the concrete
    // controller.
    bool (kInputController::*digital)(keDigitalButton) const;
    bool (kInputController::*analog)(keAnalogButton) const;
    bool (kInputController::*key)(kKeyCode) const;
};

// Each address names an overloaded function; the type of the field it initialises selects the
// overload.
constexpr tInputTests INPUT_TESTS[] = {
    {&kInputController::isButtonPressed, &kInputController::isButtonPressed, &kInputController::isKeyPressed},
    {&kInputController::isButtonDown, &kInputController::isButtonDown, &kInputController::isKeyDown},
    {&kInputController::isButtonReleased, &kInputController::isButtonReleased, &kInputController::isKeyReleased},
};
// The function value is used as an index into INPUT_TESTS, so renumbering the enumeration must
// fail to compile rather than pick the wrong test.
static_assert(kInputController::K_GENERIC_PRESSED == 0 && kInputController::K_GENERIC_DOWN == 1 &&
              kInputController::K_GENERIC_RELEASED == 2);

// Null for a value that names no function.
const tInputTests* testsOf(kInputController::keGenericInputFunction function)
{
    // The enumeration has int beneath it, so a value cast from data may be negative or too large;
    // both are caught here.
    return function >= 0 && function < static_cast<int>(sizeof INPUT_TESTS / sizeof INPUT_TESTS[0])
               ? &INPUT_TESTS[function]
               : nullptr;
}
} // namespace

bool kInputController::testGenericInputFunction(keGenericButton button, keGenericInputFunction function) const
{
    if (button < 0 || button >= K_NUM_GENERIC_BUTTONS)
        return false;
    const tGenericRow& row = GENERIC_TABLE[button];
    const unsigned long flags = getControllerFlags();
    // The first device that matches decides alone: a pad with both the 360 and keyboard flags
    // never has its key tested.
    if (flags & K_CONTROLLER_360)
    {
        if (row.xboxAnalog)
            return testGenericInputFunction(static_cast<keAnalogButton>(row.xbox), function);
        return testGenericInputFunction(static_cast<keDigitalButton>(row.xbox), function);
    }
    if (flags & K_CONTROLLER_PS2)
        return testGenericInputFunction(static_cast<keDigitalButton>(row.ps2), function);
    // A row with -1 falls through to the next device. With flags 0x30, generic button 11 has no
    // Wii Remote button and ends at Nunchuk C; with 0x10 alone it reaches the final false.
    if ((flags & K_CONTROLLER_WIIREMOTE) && row.wiiRemote >= 0)
        return testGenericInputFunction(static_cast<keDigitalButton>(row.wiiRemote), function);
    if ((flags & K_CONTROLLER_WIINUNCHUK) && row.nunchuk >= 0)
        return testGenericInputFunction(static_cast<keDigitalButton>(row.nunchuk), function);
    if (flags & K_CONTROLLER_KEYBOARD)
        return testGenericInputFunction(row.key, function);
    return false;
}

bool kInputController::testGenericInputFunction(keDigitalButton button, keGenericInputFunction function) const
{
    const tInputTests* tests = testsOf(function);
    return tests && (this->*tests->digital)(button);
}

bool kInputController::testGenericInputFunction(keAnalogButton button, keGenericInputFunction function) const
{
    const tInputTests* tests = testsOf(function);
    return tests && (this->*tests->analog)(button);
}

bool kInputController::testGenericInputFunction(kKeyCode key, keGenericInputFunction function) const
{
    const tInputTests* tests = testsOf(function);
    return tests && (this->*tests->key)(key);
}

bool kInputController::isGenericInputActive(keGenericButton button) const
{
    // Inside the class this name means the function with value 1, which hides the global generic
    // button of the same name with value 3.
    return testGenericInputFunction(button, K_GENERIC_DOWN);
}
