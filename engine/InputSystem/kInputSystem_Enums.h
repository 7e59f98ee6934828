#pragma once
// The engine's input vocabulary: the buttons, axes, accelerometers, motions
// and keys of every pad type the engine has served, in one numbering, so
// that the game's controller mappings can name inputs of several platforms.
// The values are fixed: the game's input-map names stand for them. On the
// console only the Wii Remote and Nunchuk entries are ever set. Every
// enumeration has int as its underlying type: values read from data can be
// range-checked after the cast.

enum keDigitalButton : int
{
    // Mouse
    K_BUTTON_MOUSE_0 = 0,
    K_BUTTON_MOUSE_1,
    K_BUTTON_MOUSE_2,
    K_BUTTON_MOUSE_3,
    K_BUTTON_MOUSE_4,
    K_BUTTON_MOUSE_5,
    K_BUTTON_MOUSE_6,
    K_BUTTON_MOUSE_7,
    // Xbox 360 controller
    K_BUTTON_360_BACK = 8,
    K_BUTTON_360_START,
    K_BUTTON_360_A,
    K_BUTTON_360_B,
    K_BUTTON_360_X,
    K_BUTTON_360_Y,
    K_BUTTON_360_LEFT_SHOULDER,
    K_BUTTON_360_RIGHT_SHOULDER,
    K_BUTTON_360_DPADLEFT,
    K_BUTTON_360_DPADRIGHT,
    K_BUTTON_360_DPADUP,
    K_BUTTON_360_DPADDOWN,
    K_BUTTON_360_LEFT_THUMB,
    K_BUTTON_360_RIGHT_THUMB,
    // PS2 controller
    K_BUTTON_PS2_SELECT = 22,
    K_BUTTON_PS2_START,
    K_BUTTON_PS2_TRIANGLE,
    K_BUTTON_PS2_CIRCLE,
    K_BUTTON_PS2_CROSS,
    K_BUTTON_PS2_SQUARE,
    K_BUTTON_PS2_LEFT1,
    K_BUTTON_PS2_RIGHT1,
    K_BUTTON_PS2_LEFT2,
    K_BUTTON_PS2_RIGHT2,
    K_BUTTON_PS2_DPADLEFT,
    K_BUTTON_PS2_DPADRIGHT,
    K_BUTTON_PS2_DPADUP,
    K_BUTTON_PS2_DPADDOWN,
    K_BUTTON_PS2_LEFT_THUMB,
    K_BUTTON_PS2_RIGHT_THUMB,
    // Wii Remote
    K_BUTTON_WIIREMOTE_1 = 38,
    K_BUTTON_WIIREMOTE_2,
    K_BUTTON_WIIREMOTE_MINUS,
    K_BUTTON_WIIREMOTE_PLUS,
    K_BUTTON_WIIREMOTE_HOME,
    K_BUTTON_WIIREMOTE_A,
    K_BUTTON_WIIREMOTE_B,
    K_BUTTON_WIIREMOTE_DPADLEFT,
    K_BUTTON_WIIREMOTE_DPADRIGHT,
    K_BUTTON_WIIREMOTE_DPADUP,
    K_BUTTON_WIIREMOTE_DPADDOWN,
    // Nunchuk
    K_BUTTON_WIINUNCHUK_Z = 49,
    K_BUTTON_WIINUNCHUK_C,

    K_NUM_DIGITAL_BUTTONS // 51
};

enum keAnalogButton : int
{
    K_ANALOG_360_LEFT_TRIGGER = 0,
    K_ANALOG_360_RIGHT_TRIGGER,

    K_NUM_ANALOG_BUTTONS
};

enum keAnalogAxis : int
{
    K_AXIS_MOUSE_X = 0,
    K_AXIS_MOUSE_Y,
    K_AXIS_MOUSE_Z,
    K_AXIS_360_LEFT_THUMBSTICK_HORIZONTAL = 3,
    K_AXIS_360_LEFT_THUMBSTICK_VERTICAL,
    K_AXIS_360_RIGHT_THUMBSTICK_HORIZONTAL,
    K_AXIS_360_RIGHT_THUMBSTICK_VERTICAL,
    K_AXIS_PS2_LEFT_THUMBSTICK_HORIZONTAL = 7,
    K_AXIS_PS2_LEFT_THUMBSTICK_VERTICAL,
    K_AXIS_PS2_RIGHT_THUMBSTICK_HORIZONTAL,
    K_AXIS_PS2_RIGHT_THUMBSTICK_VERTICAL,
    K_AXIS_WIINUNCHUK_HORIZONTAL = 11,
    K_AXIS_WIINUNCHUK_VERTICAL,

    K_NUM_ANALOG_AXES // 13
};

enum keAccelerometer : int
{
    K_ACCELEROMETER_WIIREMOTE = 0,
    K_ACCELEROMETER_WIINUNCHUK,

    K_NUM_ACCELEROMETERS
};

enum keInputMotion : int
{
    K_MOTION_TRANSLATE_UP = 0,
    K_MOTION_TRANSLATE_DOWN,
    K_MOTION_TRANSLATE_LEFT,
    K_MOTION_TRANSLATE_RIGHT,
    K_MOTION_ROTATE_LEFT,
    K_MOTION_ROTATE_RIGHT,

    K_NUM_INPUT_MOTIONS
};

enum kKeyCode : int
{
    K_KEY_BACKSPACE = 1,
    K_KEY_TAB,
    K_KEY_ENTER,
    K_KEY_ESCAPE,
    K_KEY_SPACE, // 5
    K_KEY_INSERT,
    K_KEY_DELETE,
    K_KEY_HOME,
    K_KEY_END,
    K_KEY_PAGEUP,
    K_KEY_PAGEDOWN,
    K_KEY_UP, // 12
    K_KEY_DOWN,
    K_KEY_LEFT,
    K_KEY_RIGHT, // 15
    K_KEY_LSHIFT,
    K_KEY_RSHIFT,
    K_KEY_LCONTROL,
    K_KEY_RCONTROL,
    K_KEY_LALT,
    K_KEY_RALT,
    K_KEY_LWIN,
    K_KEY_RWIN, // 23
    K_KEY_NUMPAD0,
    K_KEY_NUMPAD1,
    K_KEY_NUMPAD2,
    K_KEY_NUMPAD3,
    K_KEY_NUMPAD4,
    K_KEY_NUMPAD5,
    K_KEY_NUMPAD6,
    K_KEY_NUMPAD7,
    K_KEY_NUMPAD8,
    K_KEY_NUMPAD9, // 33
    K_KEY_MULTIPLY,
    K_KEY_ADD,
    K_KEY_SUBTRACT,
    K_KEY_DECIMAL,
    K_KEY_DIVIDE, // 38
    K_KEY_F1,
    K_KEY_F2,
    K_KEY_F3,
    K_KEY_F4,
    K_KEY_F5,
    K_KEY_F6,
    K_KEY_F7,
    K_KEY_F8,
    K_KEY_F9,
    K_KEY_F10,
    K_KEY_F11,
    K_KEY_F12, // 50
    K_KEY_CAPSLOCK,
    K_KEY_SCROLLLOCK,
    K_KEY_PAUSEBREAK,
    K_KEY_PRINTSCREEN,
    K_KEY_NUMLOCK, // 55
    K_KEY_A,       // 56
    K_KEY_B,
    K_KEY_C,
    K_KEY_D,
    K_KEY_E,
    K_KEY_F,
    K_KEY_G,
    K_KEY_H,
    K_KEY_I,
    K_KEY_J,
    K_KEY_K,
    K_KEY_L,
    K_KEY_M,
    K_KEY_N,
    K_KEY_O,
    K_KEY_P,
    K_KEY_Q,
    K_KEY_R,
    K_KEY_S,
    K_KEY_T,
    K_KEY_U,
    K_KEY_V,
    K_KEY_W,
    K_KEY_X,
    K_KEY_Y,
    K_KEY_Z, // 81
    K_KEY_1, // 82
    K_KEY_2,
    K_KEY_3,
    K_KEY_4,
    K_KEY_5,
    K_KEY_6,
    K_KEY_7,
    K_KEY_8,
    K_KEY_9,
    K_KEY_0, // 91
    K_KEY_TILDE,
    K_KEY_MINUS,
    K_KEY_EQUALS,
    K_KEY_BACKSLASH,
    K_KEY_OPENBRACKET,
    K_KEY_CLOSEBRACKET,
    K_KEY_SEMICOLON,
    K_KEY_QUOTE,
    K_KEY_COMMA,
    K_KEY_DOT,
    K_KEY_FORWARDSLASH, // 102

    K_NUM_KEY_CODES // one past the last key
};

// Buttons that every pad type offers under some name; see
// kInputController::testGenericInputFunction for what each one is on each
// device.
enum keGenericButton : int
{
    K_GENERIC_LEFT = 0,
    K_GENERIC_RIGHT,
    K_GENERIC_UP,
    K_GENERIC_DOWN,
    K_GENERIC_BUTTON_1, // 4
    K_GENERIC_BUTTON_2,
    K_GENERIC_BUTTON_3,
    K_GENERIC_BUTTON_4,
    K_GENERIC_BUTTON_5,
    K_GENERIC_BUTTON_6,
    K_GENERIC_BUTTON_7,
    K_GENERIC_BUTTON_8,
    K_GENERIC_BUTTON_9, // 12

    K_NUM_GENERIC_BUTTONS
};

// Controller flags: the devices a pad is made of, the devices a mapping needs
// and the devices a platform can serve.
constexpr unsigned long K_CONTROLLER_KEYBOARD = 0x1;
constexpr unsigned long K_CONTROLLER_MOUSE = 0x2;
constexpr unsigned long K_CONTROLLER_360 = 0x4;
constexpr unsigned long K_CONTROLLER_PS2 = 0x8;
constexpr unsigned long K_CONTROLLER_WIIREMOTE = 0x10;
constexpr unsigned long K_CONTROLLER_WIINUNCHUK = 0x20;
