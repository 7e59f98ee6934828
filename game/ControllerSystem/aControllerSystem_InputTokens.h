/*
 * Connects the words of a mapping file with the engine's input numbers. A token goes to
 * aInputName::find, and the entry that comes back says what to read and on which device. Its
 * family has to be looked at first, because that decides what value and index mean. Null covers
 * device names, "NoInput" and unknown words alike, so telling those apart takes a comparison with
 * the tokens themselves.
 */
#pragma once
// The fixed vocabulary of the controller mapping file: the six device names
// of a mapping's "devices" attribute, "NoInput", and the 186 input names an
// input expression may use (every one but "WiiRemote_Home" builds a leaf).
// Names compare as tokens: exactly, letter case included.
#include "engine/Foundation/kFoundation_Token.h"

// The members are declared here and need one definition each in a source file; a name that is used
// without one fails at link time. Code that runs during static initialisation in another source
// file must not count on these tokens being constructed yet.
class aInputTokens
{
public:
    // Device names (flags 0x1, 0x2, 0x4, 0x8, 0x10, 0x20).
    static const kToken KEYBOARD;
    // Each device has a bit of its own, so a set of devices fits in one number: keyboard and mouse
    // give 0x1 | 0x2 = 0x3, remote and nunchuk 0x10 | 0x20 = 0x30.
    static const kToken MOUSE;
    static const kToken XBOX360_CONTROLLER;
    static const kToken PS2_CONTROLLER;
    static const kToken WII_REMOTE;
    static const kToken WII_NUNCHUK;

    // An input that never fires.
    static const kToken NO_INPUT;

    // Input names, family by family in the order of the engine's enumerators.
    static const kToken KEY_BACKSPACE;
    static const kToken KEY_TAB;
    static const kToken KEY_ENTER;
    static const kToken KEY_ESCAPE;
    static const kToken KEY_SPACE;
    static const kToken KEY_INSERT;
    static const kToken KEY_DELETE;
    static const kToken KEY_HOME;
    static const kToken KEY_END;
    static const kToken KEY_PAGEUP;
    static const kToken KEY_PAGEDOWN;
    static const kToken KEY_UP;
    static const kToken KEY_DOWN;
    static const kToken KEY_LEFT;
    static const kToken KEY_RIGHT;
    // Left and right modifiers are separate names and there is none for "either side", so an
    // expression that should accept both has to name both.
    static const kToken KEY_LSHIFT;
    static const kToken KEY_RSHIFT;
    static const kToken KEY_LCTRL;
    static const kToken KEY_RCTRL;
    static const kToken KEY_LALT;
    static const kToken KEY_RALT;
    static const kToken KEY_LWIN;
    static const kToken KEY_RWIN;
    // The numpad digits start at 0, so here a key's place in the run equals its digit; the digit
    // row further down differs.
    static const kToken KEY_NUMPAD0;
    static const kToken KEY_NUMPAD1;
    static const kToken KEY_NUMPAD2;
    static const kToken KEY_NUMPAD3;
    static const kToken KEY_NUMPAD4;
    static const kToken KEY_NUMPAD5;
    static const kToken KEY_NUMPAD6;
    static const kToken KEY_NUMPAD7;
    static const kToken KEY_NUMPAD8;
    static const kToken KEY_NUMPAD9;
    static const kToken KEY_MULTIPLY;
    static const kToken KEY_ADD;
    static const kToken KEY_SUBTRACT;
    static const kToken KEY_DECIMAL;
    static const kToken KEY_DIVIDE;
    static const kToken KEY_F1;
    static const kToken KEY_F2;
    static const kToken KEY_F3;
    static const kToken KEY_F4;
    static const kToken KEY_F5;
    static const kToken KEY_F6;
    static const kToken KEY_F7;
    static const kToken KEY_F8;
    static const kToken KEY_F9;
    static const kToken KEY_F10;
    static const kToken KEY_F11;
    static const kToken KEY_F12;
    static const kToken KEY_CAPSLOCK;
    static const kToken KEY_SCROLLLOCK;
    static const kToken KEY_PAUSEBREAK;
    static const kToken KEY_PRINTSCREEN;
    static const kToken KEY_NUMLOCK;
    static const kToken KEY_A;
    static const kToken KEY_B;
    static const kToken KEY_C;
    static const kToken KEY_D;
    static const kToken KEY_E;
    static const kToken KEY_F;
    static const kToken KEY_G;
    static const kToken KEY_H;
    static const kToken KEY_I;
    static const kToken KEY_J;
    static const kToken KEY_K;
    static const kToken KEY_L;
    static const kToken KEY_M;
    static const kToken KEY_N;
    static const kToken KEY_O;
    static const kToken KEY_P;
    static const kToken KEY_Q;
    static const kToken KEY_R;
    static const kToken KEY_S;
    static const kToken KEY_T;
    static const kToken KEY_U;
    static const kToken KEY_V;
    static const kToken KEY_W;
    static const kToken KEY_X;
    static const kToken KEY_Y;
    static const kToken KEY_Z;
    // The digit row runs from 1 to 9 and ends with 0, so a place in the run is not the digit:
    // KEY_1 comes first and KEY_0 tenth.
    static const kToken KEY_1;
    static const kToken KEY_2;
    static const kToken KEY_3;
    static const kToken KEY_4;
    static const kToken KEY_5;
    static const kToken KEY_6;
    static const kToken KEY_7;
    static const kToken KEY_8;
    static const kToken KEY_9;
    static const kToken KEY_0;
    static const kToken KEY_TILDE;
    // KEY_MINUS and the earlier KEY_SUBTRACT are different names with an entry each.
    static const kToken KEY_MINUS;
    static const kToken KEY_EQUALS;
    static const kToken KEY_BACKSLASH;
    static const kToken KEY_OPENBRACKET;
    static const kToken KEY_CLOSEBRACKET;
    static const kToken KEY_SEMICOLON;
    static const kToken KEY_QUOTE;
    static const kToken KEY_COMMA;
    static const kToken KEY_DOT;
    static const kToken KEY_FORWARDSLASH;
    // Mouse buttons count from 0, so the eighth and last is BUTTON_MOUSE_7.
    static const kToken BUTTON_MOUSE_0;
    static const kToken BUTTON_MOUSE_1;
    static const kToken BUTTON_MOUSE_2;
    static const kToken BUTTON_MOUSE_3;
    static const kToken BUTTON_MOUSE_4;
    static const kToken BUTTON_MOUSE_5;
    static const kToken BUTTON_MOUSE_6;
    static const kToken BUTTON_MOUSE_7;
    static const kToken AXIS_MOUSE_X;
    static const kToken AXIS_MOUSE_Y;
    static const kToken AXIS_MOUSE_Z;
    static const kToken BUTTON_360_BACK;
    static const kToken BUTTON_360_START;
    static const kToken BUTTON_360_A;
    static const kToken BUTTON_360_B;
    static const kToken BUTTON_360_X;
    static const kToken BUTTON_360_Y;
    static const kToken BUTTON_360_LEFT_SHOULDER;
    static const kToken BUTTON_360_RIGHT_SHOULDER;
    // The directions run left, right, down, up here, but left, right, up, down for the PS2 pad and
    // the Wii remote. An offset into one pad's run therefore must not be reused for another: the
    // third is down here and up there.
    static const kToken BUTTON_360_DPADLEFT;
    static const kToken BUTTON_360_DPADRIGHT;
    static const kToken BUTTON_360_DPADDOWN;
    static const kToken BUTTON_360_DPADUP;
    // Pressing the stick in is a button; its deflection is read through the two THUMBSTICK axes
    // below.
    static const kToken BUTTON_360_LEFT_THUMB;
    static const kToken BUTTON_360_RIGHT_THUMB;
    // The prefix is BUTTON_ as for plain buttons, but the family in the table entry, not the
    // prefix, decides how a name is read.
    static const kToken BUTTON_360_LEFT_TRIGGER;
    static const kToken BUTTON_360_RIGHT_TRIGGER;
    static const kToken AXIS_360_LEFT_THUMBSTICK_HORIZONTAL;
    static const kToken AXIS_360_LEFT_THUMBSTICK_VERTICAL;
    static const kToken AXIS_360_RIGHT_THUMBSTICK_HORIZONTAL;
    static const kToken AXIS_360_RIGHT_THUMBSTICK_VERTICAL;
    static const kToken BUTTON_PS2_SELECT;
    static const kToken BUTTON_PS2_START;
    // The face buttons do not line up with the 360 pad's by position in the list: the third PS2
    // name is TRIANGLE, the third 360 name is A.
    static const kToken BUTTON_PS2_TRIANGLE;
    static const kToken BUTTON_PS2_CIRCLE;
    static const kToken BUTTON_PS2_CROSS;
    static const kToken BUTTON_PS2_SQUARE;
    static const kToken BUTTON_PS2_LEFT1;
    static const kToken BUTTON_PS2_RIGHT1;
    static const kToken BUTTON_PS2_LEFT2;
    static const kToken BUTTON_PS2_RIGHT2;
    static const kToken BUTTON_PS2_DPADLEFT;
    static const kToken BUTTON_PS2_DPADRIGHT;
    static const kToken BUTTON_PS2_DPADUP;
    static const kToken BUTTON_PS2_DPADDOWN;
    static const kToken BUTTON_PS2_LEFT_THUMB;
    static const kToken BUTTON_PS2_RIGHT_THUMB;
    static const kToken AXIS_PS2_LEFT_THUMBSTICK_HORIZONTAL;
    static const kToken AXIS_PS2_LEFT_THUMBSTICK_VERTICAL;
    static const kToken AXIS_PS2_RIGHT_THUMBSTICK_HORIZONTAL;
    static const kToken AXIS_PS2_RIGHT_THUMBSTICK_VERTICAL;
    static const kToken BUTTON_WIIREMOTE_1;
    static const kToken BUTTON_WIIREMOTE_2;
    static const kToken BUTTON_WIIREMOTE_MINUS;
    static const kToken BUTTON_WIIREMOTE_PLUS;
    // Stays in the vocabulary although it builds no leaf: find returns an entry for it, so it can
    // be told from a misspelt name.
    static const kToken BUTTON_WIIREMOTE_HOME;
    static const kToken BUTTON_WIIREMOTE_A;
    static const kToken BUTTON_WIIREMOTE_B;
    static const kToken BUTTON_WIIREMOTE_DPADLEFT;
    static const kToken BUTTON_WIIREMOTE_DPADRIGHT;
    static const kToken BUTTON_WIIREMOTE_DPADUP;
    static const kToken BUTTON_WIIREMOTE_DPADDOWN;
    // Remote and nunchuk offer the same three orientation axes and six motions, so an entry needs
    // two numbers: value for the accelerometer, index for the axis or motion.
    static const kToken AXIS_WIIREMOTE_ORIENTATION_X;
    static const kToken AXIS_WIIREMOTE_ORIENTATION_Y;
    static const kToken AXIS_WIIREMOTE_ORIENTATION_Z;
    static const kToken MOTION_WIIREMOTE_TRANSLATE_UP;
    static const kToken MOTION_WIIREMOTE_TRANSLATE_DOWN;
    static const kToken MOTION_WIIREMOTE_TRANSLATE_LEFT;
    static const kToken MOTION_WIIREMOTE_TRANSLATE_RIGHT;
    static const kToken MOTION_WIIREMOTE_ROTATE_LEFT;
    static const kToken MOTION_WIIREMOTE_ROTATE_RIGHT;
    static const kToken BUTTON_WIINUNCHUK_Z;
    static const kToken BUTTON_WIINUNCHUK_C;
    static const kToken AXIS_WIINUNCHUK_HORIZONTAL;
    static const kToken AXIS_WIINUNCHUK_VERTICAL;
    static const kToken AXIS_WIINUNCHUK_ORIENTATION_X;
    static const kToken AXIS_WIINUNCHUK_ORIENTATION_Y;
    static const kToken AXIS_WIINUNCHUK_ORIENTATION_Z;
    static const kToken MOTION_WIINUNCHUK_TRANSLATE_UP;
    static const kToken MOTION_WIINUNCHUK_TRANSLATE_DOWN;
    static const kToken MOTION_WIINUNCHUK_TRANSLATE_LEFT;
    static const kToken MOTION_WIINUNCHUK_TRANSLATE_RIGHT;
    static const kToken MOTION_WIINUNCHUK_ROTATE_LEFT;
    static const kToken MOTION_WIINUNCHUK_ROTATE_RIGHT;
};

// How an input name is read: the leaf it builds, the enumerator (for
// orientations and motions: the accelerometer) and, for orientations and
// motions, the axis index or the motion, and the device the input belongs to.
struct aInputName
{
    // Selects the kind of leaf and with it the meaning of value and index. Code that switches on
    // it must handle None, which is a valid result and not an error.
    enum class tFamily
    {
        None, // a known name that builds nothing
        Key,
        Digital,
        Trigger,
        Axis,
        Orientation,
        Motion,
    };

    // A pointer rather than a copy: the address of a static token is valid even before the token's
    // constructor has run, its contents are not.
    const kToken* name;
    tFamily family;
    // Comparable only between entries of one family, since enumerators of different families may
    // share a number.
    int value;
    // Carries meaning for Orientation and Motion; the other families are fully described by value.
    int index;
    unsigned long device;

    // The entry of an input name; null for any other token (device names and
    // "NoInput" included).
    static const aInputName* find(const kToken& name);
    // All 186 entries in order.
    static const aInputName* getTable();
    // Must match the names declared above: 102 keys, 11 mouse, 20 for the 360 pad, 20 PS2, 20 Wii
    // remote and 13 nunchuk make 186. getTable returns a bare pointer, so this is the bound for
    // walking it, and a new input name has to raise it.
    static constexpr int COUNT = 186;
};
