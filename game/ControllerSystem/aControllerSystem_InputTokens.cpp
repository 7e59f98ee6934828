/*
 * Builds the token for each input a player can bind, and a table that ties those tokens to a
 * family, two numbers and a controller constant. A name goes into aInputName::find, which scans
 * the table and hands back the matching row, while getTable exposes the rows for code that wants
 * to walk them. Rows hold the addresses of the tokens rather than their text, so both functions
 * share the same static objects and allocate nothing. The tokens have to be constructed before a
 * lookup compares against them, which matters for calls made during static initialisation.
 */
#include "game/ControllerSystem/aControllerSystem_InputTokens.h"

#include "engine/InputSystem/kInputSystem_Enums.h"

// The seven device tokens from here to NO_INPUT have no row in NAMES. A lookup of "Keyboard" or
// "WiiRemote" through aInputName::find therefore gives nullptr, just like an unknown name. The
// controller an input belongs to is read from the last field of its row instead, as a
// K_CONTROLLER_ constant.
const kToken aInputTokens::KEYBOARD("Keyboard");
const kToken aInputTokens::MOUSE("Mouse");
// The device text and the prefix of its inputs differ: the device is "360Controller" but its
// inputs start with "Xbox360_". One can't be built from the other by simply adding a suffix.
const kToken aInputTokens::XBOX360_CONTROLLER("360Controller");
const kToken aInputTokens::PS2_CONTROLLER("PS2Controller");
const kToken aInputTokens::WII_REMOTE("WiiRemote");
const kToken aInputTokens::WII_NUNCHUK("WiiNunchuk");
// This stands beside the device names but has no row of its own, so find returns nullptr for it.
// Code that gets nullptr back can't tell this name from a misspelt one without comparing tokens
// itself.
const kToken aInputTokens::NO_INPUT("NoInput");

// From here on, each token has one row in NAMES, in the same order as these definitions: 186
// tokens and 186 rows. A new input needs its definition, its row and a matching aInputName::COUNT.
// Too many rows for COUNT won't compile, while too few leave trailing rows with no name for find
// to dereference. Keyboard rows use family Key and are numbered from 1, not 0, so this first token
// sits at index 0 but carries number 1, and the last key, KEY_FORWARDSLASH, sits at index 101 and
// carries 102.
const kToken aInputTokens::KEY_BACKSPACE("Key_Backspace");
const kToken aInputTokens::KEY_TAB("Key_Tab");
const kToken aInputTokens::KEY_ENTER("Key_Enter");
const kToken aInputTokens::KEY_ESCAPE("Key_Escape");
const kToken aInputTokens::KEY_SPACE("Key_Space");
const kToken aInputTokens::KEY_INSERT("Key_Insert");
const kToken aInputTokens::KEY_DELETE("Key_Delete");
const kToken aInputTokens::KEY_HOME("Key_Home");
const kToken aInputTokens::KEY_END("Key_End");
const kToken aInputTokens::KEY_PAGEUP("Key_PageUp");
const kToken aInputTokens::KEY_PAGEDOWN("Key_PageDown");
const kToken aInputTokens::KEY_UP("Key_Up");
const kToken aInputTokens::KEY_DOWN("Key_Down");
const kToken aInputTokens::KEY_LEFT("Key_Left");
const kToken aInputTokens::KEY_RIGHT("Key_Right");
const kToken aInputTokens::KEY_LSHIFT("Key_LShift");
const kToken aInputTokens::KEY_RSHIFT("Key_RShift");
// The text is what a lookup matches, not the C++ identifier. Here they differ: the constant says
// LCTRL but the name to look up is "Key_LControl", and the right-hand key follows the same
// pattern.
const kToken aInputTokens::KEY_LCTRL("Key_LControl");
const kToken aInputTokens::KEY_RCTRL("Key_RControl");
const kToken aInputTokens::KEY_LALT("Key_LAlt");
const kToken aInputTokens::KEY_RALT("Key_RAlt");
const kToken aInputTokens::KEY_LWIN("Key_LWin");
const kToken aInputTokens::KEY_RWIN("Key_RWin");
// The numpad digits are numbered in a run that starts at 24, so digit d has number 24 + d:
// KEY_NUMPAD5 is 29. They are separate inputs from the KEY_0 to KEY_9 tokens, with their own names
// and numbers.
const kToken aInputTokens::KEY_NUMPAD0("Key_Numpad0");
const kToken aInputTokens::KEY_NUMPAD1("Key_Numpad1");
const kToken aInputTokens::KEY_NUMPAD2("Key_Numpad2");
const kToken aInputTokens::KEY_NUMPAD3("Key_Numpad3");
const kToken aInputTokens::KEY_NUMPAD4("Key_Numpad4");
const kToken aInputTokens::KEY_NUMPAD5("Key_Numpad5");
const kToken aInputTokens::KEY_NUMPAD6("Key_Numpad6");
const kToken aInputTokens::KEY_NUMPAD7("Key_Numpad7");
const kToken aInputTokens::KEY_NUMPAD8("Key_Numpad8");
const kToken aInputTokens::KEY_NUMPAD9("Key_Numpad9");
const kToken aInputTokens::KEY_MULTIPLY("Key_Multiply");
const kToken aInputTokens::KEY_ADD("Key_Add");
const kToken aInputTokens::KEY_SUBTRACT("Key_Subtract");
const kToken aInputTokens::KEY_DECIMAL("Key_Decimal");
const kToken aInputTokens::KEY_DIVIDE("Key_Divide");
// Function keys run from 39 to 50, which makes Fn number 38 + n; F12 is 38 + 12 = 50.
const kToken aInputTokens::KEY_F1("Key_F1");
const kToken aInputTokens::KEY_F2("Key_F2");
const kToken aInputTokens::KEY_F3("Key_F3");
const kToken aInputTokens::KEY_F4("Key_F4");
const kToken aInputTokens::KEY_F5("Key_F5");
const kToken aInputTokens::KEY_F6("Key_F6");
const kToken aInputTokens::KEY_F7("Key_F7");
const kToken aInputTokens::KEY_F8("Key_F8");
const kToken aInputTokens::KEY_F9("Key_F9");
const kToken aInputTokens::KEY_F10("Key_F10");
const kToken aInputTokens::KEY_F11("Key_F11");
const kToken aInputTokens::KEY_F12("Key_F12");
const kToken aInputTokens::KEY_CAPSLOCK("Key_CapsLock");
const kToken aInputTokens::KEY_SCROLLLOCK("Key_ScrollLock");
const kToken aInputTokens::KEY_PAUSEBREAK("Key_PauseBreak");
const kToken aInputTokens::KEY_PRINTSCREEN("Key_PrintScreen");
const kToken aInputTokens::KEY_NUMLOCK("Key_NumLock");
// Letters are numbered alphabetically from 56 to 81. The number is 56 plus the zero-based place in
// the alphabet, so KEY_M, at place 12, has 68. These are table numbers and not character codes.
const kToken aInputTokens::KEY_A("Key_A");
const kToken aInputTokens::KEY_B("Key_B");
const kToken aInputTokens::KEY_C("Key_C");
const kToken aInputTokens::KEY_D("Key_D");
const kToken aInputTokens::KEY_E("Key_E");
const kToken aInputTokens::KEY_F("Key_F");
const kToken aInputTokens::KEY_G("Key_G");
const kToken aInputTokens::KEY_H("Key_H");
const kToken aInputTokens::KEY_I("Key_I");
const kToken aInputTokens::KEY_J("Key_J");
const kToken aInputTokens::KEY_K("Key_K");
const kToken aInputTokens::KEY_L("Key_L");
const kToken aInputTokens::KEY_M("Key_M");
const kToken aInputTokens::KEY_N("Key_N");
const kToken aInputTokens::KEY_O("Key_O");
const kToken aInputTokens::KEY_P("Key_P");
const kToken aInputTokens::KEY_Q("Key_Q");
const kToken aInputTokens::KEY_R("Key_R");
const kToken aInputTokens::KEY_S("Key_S");
const kToken aInputTokens::KEY_T("Key_T");
const kToken aInputTokens::KEY_U("Key_U");
const kToken aInputTokens::KEY_V("Key_V");
const kToken aInputTokens::KEY_W("Key_W");
const kToken aInputTokens::KEY_X("Key_X");
const kToken aInputTokens::KEY_Y("Key_Y");
const kToken aInputTokens::KEY_Z("Key_Z");
// The digit row starts at 1 and ends with 0. Digits 1 to 9 have number 81 + d, which gives 82 for
// KEY_1 and 90 for KEY_9, but KEY_0 follows with 91. Applying the same sum to 0 would give 81,
// which is KEY_Z.
const kToken aInputTokens::KEY_1("Key_1");
const kToken aInputTokens::KEY_2("Key_2");
const kToken aInputTokens::KEY_3("Key_3");
const kToken aInputTokens::KEY_4("Key_4");
const kToken aInputTokens::KEY_5("Key_5");
const kToken aInputTokens::KEY_6("Key_6");
const kToken aInputTokens::KEY_7("Key_7");
const kToken aInputTokens::KEY_8("Key_8");
const kToken aInputTokens::KEY_9("Key_9");
const kToken aInputTokens::KEY_0("Key_0");
const kToken aInputTokens::KEY_TILDE("Key_Tilde");
const kToken aInputTokens::KEY_MINUS("Key_Minus");
const kToken aInputTokens::KEY_EQUALS("Key_Equals");
const kToken aInputTokens::KEY_BACKSLASH("Key_BackSlash");
const kToken aInputTokens::KEY_OPENBRACKET("Key_OpenBracket");
const kToken aInputTokens::KEY_CLOSEBRACKET("Key_CloseBracket");
const kToken aInputTokens::KEY_SEMICOLON("Key_SemiColon");
const kToken aInputTokens::KEY_QUOTE("Key_Quote");
const kToken aInputTokens::KEY_COMMA("Key_Comma");
const kToken aInputTokens::KEY_DOT("Key_Dot");
const kToken aInputTokens::KEY_FORWARDSLASH("Key_ForwardSlash");
// Mouse buttons open the Digital family at number 0. That numbering continues across devices
// instead of restarting: mouse 0 to 7, 360 pad 8 to 21, PS2 pad 22 to 37, remote 38 to 48 and
// nunchuk 49 to 50. Giving an added mouse button number 8 would collide with BUTTON_360_BACK, so a
// new Digital input needs a number that is unused by every device.
const kToken aInputTokens::BUTTON_MOUSE_0("Mouse_Button_0");
const kToken aInputTokens::BUTTON_MOUSE_1("Mouse_Button_1");
const kToken aInputTokens::BUTTON_MOUSE_2("Mouse_Button_2");
const kToken aInputTokens::BUTTON_MOUSE_3("Mouse_Button_3");
const kToken aInputTokens::BUTTON_MOUSE_4("Mouse_Button_4");
const kToken aInputTokens::BUTTON_MOUSE_5("Mouse_Button_5");
const kToken aInputTokens::BUTTON_MOUSE_6("Mouse_Button_6");
const kToken aInputTokens::BUTTON_MOUSE_7("Mouse_Button_7");
// Axis is a separate family with its own count from 0, also shared across devices: the mouse takes
// 0 to 2, the 360 pad 3 to 6, the PS2 pad 7 to 10 and the nunchuk sticks 11 and 12. A number means
// something only together with its family: 3 is KEY_ENTER as a Key, BUTTON_MOUSE_3 as Digital and
// the horizontal left thumbstick of the 360 pad as an Axis.
const kToken aInputTokens::AXIS_MOUSE_X("Mouse_Axis_X");
const kToken aInputTokens::AXIS_MOUSE_Y("Mouse_Axis_Y");
const kToken aInputTokens::AXIS_MOUSE_Z("Mouse_Axis_Z");
const kToken aInputTokens::BUTTON_360_BACK("Xbox360_Back");
const kToken aInputTokens::BUTTON_360_START("Xbox360_Start");
const kToken aInputTokens::BUTTON_360_A("Xbox360_A");
const kToken aInputTokens::BUTTON_360_B("Xbox360_B");
const kToken aInputTokens::BUTTON_360_X("Xbox360_X");
const kToken aInputTokens::BUTTON_360_Y("Xbox360_Y");
const kToken aInputTokens::BUTTON_360_LEFT_SHOULDER("Xbox360_LeftShoulder");
const kToken aInputTokens::BUTTON_360_RIGHT_SHOULDER("Xbox360_RightShoulder");
const kToken aInputTokens::BUTTON_360_DPADLEFT("Xbox360_DpadLeft");
const kToken aInputTokens::BUTTON_360_DPADRIGHT("Xbox360_DpadRight");
// Down is defined before up here, and the rows follow that order, but the numbers don't: up has 18
// and down has 19. This keeps the left, right, up, down numbering that the other pads use, so a
// number must not be worked out from a row's position.
const kToken aInputTokens::BUTTON_360_DPADDOWN("Xbox360_DpadDown");
const kToken aInputTokens::BUTTON_360_DPADUP("Xbox360_DpadUp");
const kToken aInputTokens::BUTTON_360_LEFT_THUMB("Xbox360_LeftThumb");
const kToken aInputTokens::BUTTON_360_RIGHT_THUMB("Xbox360_RightThumb");
// Although named BUTTON_, the two triggers have family Trigger, with numbers 0 and 1 of their own.
// Code that picks inputs by the Digital family will not meet them, and treating their 0 and 1 as
// Digital numbers would select the first two mouse buttons.
const kToken aInputTokens::BUTTON_360_LEFT_TRIGGER("Xbox360_LeftTrigger");
const kToken aInputTokens::BUTTON_360_RIGHT_TRIGGER("Xbox360_RightTrigger");
// The sticks return to the Axis family where the mouse left off. Each stick takes two numbers,
// horizontal before vertical: 3 and 4 for the left one, 5 and 6 for the right one.
const kToken aInputTokens::AXIS_360_LEFT_THUMBSTICK_HORIZONTAL("Xbox360_LeftThumbstickHorizontal");
const kToken aInputTokens::AXIS_360_LEFT_THUMBSTICK_VERTICAL("Xbox360_LeftThumbstickVertical");
const kToken aInputTokens::AXIS_360_RIGHT_THUMBSTICK_HORIZONTAL("Xbox360_RightThumbstickHorizontal");
const kToken aInputTokens::AXIS_360_RIGHT_THUMBSTICK_VERTICAL("Xbox360_RightThumbstickVertical");
const kToken aInputTokens::BUTTON_PS2_SELECT("PS2_Select");
const kToken aInputTokens::BUTTON_PS2_START("PS2_Start");
const kToken aInputTokens::BUTTON_PS2_TRIANGLE("PS2_Triangle");
const kToken aInputTokens::BUTTON_PS2_CIRCLE("PS2_Circle");
const kToken aInputTokens::BUTTON_PS2_CROSS("PS2_Cross");
const kToken aInputTokens::BUTTON_PS2_SQUARE("PS2_Square");
const kToken aInputTokens::BUTTON_PS2_LEFT1("PS2_Left1");
const kToken aInputTokens::BUTTON_PS2_RIGHT1("PS2_Right1");
// Unlike the 360 triggers, LEFT2 and RIGHT2 are plain Digital inputs, numbered 30 and 31. Code
// that handles both pads can't assume that these shoulder controls belong to one family.
const kToken aInputTokens::BUTTON_PS2_LEFT2("PS2_Left2");
const kToken aInputTokens::BUTTON_PS2_RIGHT2("PS2_Right2");
const kToken aInputTokens::BUTTON_PS2_DPADLEFT("PS2_DpadLeft");
const kToken aInputTokens::BUTTON_PS2_DPADRIGHT("PS2_DpadRight");
// Up comes before down in both definition and number here, 34 then 35, so position and number
// agree for this pad.
const kToken aInputTokens::BUTTON_PS2_DPADUP("PS2_DpadUp");
const kToken aInputTokens::BUTTON_PS2_DPADDOWN("PS2_DpadDown");
const kToken aInputTokens::BUTTON_PS2_LEFT_THUMB("PS2_LeftThumb");
const kToken aInputTokens::BUTTON_PS2_RIGHT_THUMB("PS2_RightThumb");
// These follow the 360 axes with numbers 7 to 10. The same physical kind of stick thus has
// different numbers per pad, and the left horizontal axis is 3 on one and 7 on the other.
const kToken aInputTokens::AXIS_PS2_LEFT_THUMBSTICK_HORIZONTAL("PS2_LeftThumbstickHorizontal");
const kToken aInputTokens::AXIS_PS2_LEFT_THUMBSTICK_VERTICAL("PS2_LeftThumbstickVertical");
const kToken aInputTokens::AXIS_PS2_RIGHT_THUMBSTICK_HORIZONTAL("PS2_RightThumbstickHorizontal");
const kToken aInputTokens::AXIS_PS2_RIGHT_THUMBSTICK_VERTICAL("PS2_RightThumbstickVertical");
const kToken aInputTokens::BUTTON_WIIREMOTE_1("WiiRemote_1");
const kToken aInputTokens::BUTTON_WIIREMOTE_2("WiiRemote_2");
const kToken aInputTokens::BUTTON_WIIREMOTE_MINUS("WiiRemote_Minus");
const kToken aInputTokens::BUTTON_WIIREMOTE_PLUS("WiiRemote_Plus");
// The one row with family None. It still has number 42, so the Digital numbers of the remote jump
// from 41 for plus to 43 for A. The name is found like any other and find returns a real row, so a
// caller must look at the family as well as test for nullptr before it uses the number.
const kToken aInputTokens::BUTTON_WIIREMOTE_HOME("WiiRemote_Home");
const kToken aInputTokens::BUTTON_WIIREMOTE_A("WiiRemote_A");
const kToken aInputTokens::BUTTON_WIIREMOTE_B("WiiRemote_B");
const kToken aInputTokens::BUTTON_WIIREMOTE_DPADLEFT("WiiRemote_DpadLeft");
const kToken aInputTokens::BUTTON_WIIREMOTE_DPADRIGHT("WiiRemote_DpadRight");
const kToken aInputTokens::BUTTON_WIIREMOTE_DPADUP("WiiRemote_DpadUp");
const kToken aInputTokens::BUTTON_WIIREMOTE_DPADDOWN("WiiRemote_DpadDown");
// Orientation rows use both numbers. The first is 0 for all three remote axes, and the second
// picks the component: 0 for X, 1 for Y and 2 for Z. The first number alone can't tell the axes
// apart, in contrast to the Key, Digital, Axis and Trigger rows, where the second number is 0
// throughout.
const kToken aInputTokens::AXIS_WIIREMOTE_ORIENTATION_X("WiiRemote_Orientation_X");
const kToken aInputTokens::AXIS_WIIREMOTE_ORIENTATION_Y("WiiRemote_Orientation_Y");
const kToken aInputTokens::AXIS_WIIREMOTE_ORIENTATION_Z("WiiRemote_Orientation_Z");
// Motions use the same two-number scheme in family Motion: first number 0 for the remote, then 0
// to 5 for up, down, left, right, rotate left and rotate right. The order of these six has to stay
// equal to the nunchuk's for a second number to mean the same gesture on both; rotate left is 4 in
// each.
const kToken aInputTokens::MOTION_WIIREMOTE_TRANSLATE_UP("WiiRemote_Motion_TranslateUp");
const kToken aInputTokens::MOTION_WIIREMOTE_TRANSLATE_DOWN("WiiRemote_Motion_TranslateDown");
const kToken aInputTokens::MOTION_WIIREMOTE_TRANSLATE_LEFT("WiiRemote_Motion_TranslateLeft");
const kToken aInputTokens::MOTION_WIIREMOTE_TRANSLATE_RIGHT("WiiRemote_Motion_TranslateRight");
const kToken aInputTokens::MOTION_WIIREMOTE_ROTATE_LEFT("WiiRemote_Motion_RotateLeft");
const kToken aInputTokens::MOTION_WIIREMOTE_ROTATE_RIGHT("WiiRemote_Motion_RotateRight");
// The nunchuk has its own controller constant, K_CONTROLLER_WIINUNCHUK, so filtering rows by the
// remote's constant leaves these inputs out. Its two buttons close the Digital family with 49 for
// Z and 50 for C.
const kToken aInputTokens::BUTTON_WIINUNCHUK_Z("WiiNunchuk_Z");
const kToken aInputTokens::BUTTON_WIINUNCHUK_C("WiiNunchuk_C");
// The stick axes take the last two Axis numbers, 11 and 12. The remote has no Axis rows, so these
// come straight after the PS2 sticks.
const kToken aInputTokens::AXIS_WIINUNCHUK_HORIZONTAL("WiiNunchuk_Horizontal");
const kToken aInputTokens::AXIS_WIINUNCHUK_VERTICAL("WiiNunchuk_Vertical");
// The component numbers are the same as for the remote, but the first number is 1. Orientation Y
// is therefore (1, 1) here and (0, 1) on the remote.
const kToken aInputTokens::AXIS_WIINUNCHUK_ORIENTATION_X("WiiNunchuk_Orientation_X");
const kToken aInputTokens::AXIS_WIINUNCHUK_ORIENTATION_Y("WiiNunchuk_Orientation_Y");
const kToken aInputTokens::AXIS_WIINUNCHUK_ORIENTATION_Z("WiiNunchuk_Orientation_Z");
// The first number is 1 for every nunchuk motion, so the pair for rotate right is (1, 5) against
// (0, 5) on the remote. Leaving it at 0 in a new row would make that row describe a remote motion,
// even with the nunchuk's controller constant beside it.
const kToken aInputTokens::MOTION_WIINUNCHUK_TRANSLATE_UP("WiiNunchuk_Motion_TranslateUp");
const kToken aInputTokens::MOTION_WIINUNCHUK_TRANSLATE_DOWN("WiiNunchuk_Motion_TranslateDown");
const kToken aInputTokens::MOTION_WIINUNCHUK_TRANSLATE_LEFT("WiiNunchuk_Motion_TranslateLeft");
const kToken aInputTokens::MOTION_WIINUNCHUK_TRANSLATE_RIGHT("WiiNunchuk_Motion_TranslateRight");
const kToken aInputTokens::MOTION_WIINUNCHUK_ROTATE_LEFT("WiiNunchuk_Motion_RotateLeft");
const kToken aInputTokens::MOTION_WIINUNCHUK_ROTATE_RIGHT("WiiNunchuk_Motion_RotateRight");

namespace
{
using tFamily = aInputName::tFamily;

// Defined after the tokens in this file, so it is built after them.
const aInputName NAMES[aInputName::COUNT] = {
    {&aInputTokens::KEY_BACKSPACE, tFamily::Key, 1, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_TAB, tFamily::Key, 2, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_ENTER, tFamily::Key, 3, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_ESCAPE, tFamily::Key, 4, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_SPACE, tFamily::Key, 5, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_INSERT, tFamily::Key, 6, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_DELETE, tFamily::Key, 7, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_HOME, tFamily::Key, 8, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_END, tFamily::Key, 9, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_PAGEUP, tFamily::Key, 10, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_PAGEDOWN, tFamily::Key, 11, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_UP, tFamily::Key, 12, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_DOWN, tFamily::Key, 13, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_LEFT, tFamily::Key, 14, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_RIGHT, tFamily::Key, 15, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_LSHIFT, tFamily::Key, 16, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_RSHIFT, tFamily::Key, 17, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_LCTRL, tFamily::Key, 18, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_RCTRL, tFamily::Key, 19, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_LALT, tFamily::Key, 20, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_RALT, tFamily::Key, 21, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_LWIN, tFamily::Key, 22, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_RWIN, tFamily::Key, 23, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_NUMPAD0, tFamily::Key, 24, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_NUMPAD1, tFamily::Key, 25, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_NUMPAD2, tFamily::Key, 26, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_NUMPAD3, tFamily::Key, 27, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_NUMPAD4, tFamily::Key, 28, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_NUMPAD5, tFamily::Key, 29, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_NUMPAD6, tFamily::Key, 30, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_NUMPAD7, tFamily::Key, 31, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_NUMPAD8, tFamily::Key, 32, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_NUMPAD9, tFamily::Key, 33, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_MULTIPLY, tFamily::Key, 34, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_ADD, tFamily::Key, 35, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_SUBTRACT, tFamily::Key, 36, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_DECIMAL, tFamily::Key, 37, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_DIVIDE, tFamily::Key, 38, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_F1, tFamily::Key, 39, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_F2, tFamily::Key, 40, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_F3, tFamily::Key, 41, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_F4, tFamily::Key, 42, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_F5, tFamily::Key, 43, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_F6, tFamily::Key, 44, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_F7, tFamily::Key, 45, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_F8, tFamily::Key, 46, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_F9, tFamily::Key, 47, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_F10, tFamily::Key, 48, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_F11, tFamily::Key, 49, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_F12, tFamily::Key, 50, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_CAPSLOCK, tFamily::Key, 51, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_SCROLLLOCK, tFamily::Key, 52, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_PAUSEBREAK, tFamily::Key, 53, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_PRINTSCREEN, tFamily::Key, 54, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_NUMLOCK, tFamily::Key, 55, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_A, tFamily::Key, 56, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_B, tFamily::Key, 57, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_C, tFamily::Key, 58, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_D, tFamily::Key, 59, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_E, tFamily::Key, 60, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_F, tFamily::Key, 61, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_G, tFamily::Key, 62, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_H, tFamily::Key, 63, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_I, tFamily::Key, 64, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_J, tFamily::Key, 65, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_K, tFamily::Key, 66, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_L, tFamily::Key, 67, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_M, tFamily::Key, 68, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_N, tFamily::Key, 69, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_O, tFamily::Key, 70, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_P, tFamily::Key, 71, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_Q, tFamily::Key, 72, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_R, tFamily::Key, 73, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_S, tFamily::Key, 74, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_T, tFamily::Key, 75, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_U, tFamily::Key, 76, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_V, tFamily::Key, 77, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_W, tFamily::Key, 78, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_X, tFamily::Key, 79, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_Y, tFamily::Key, 80, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_Z, tFamily::Key, 81, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_1, tFamily::Key, 82, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_2, tFamily::Key, 83, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_3, tFamily::Key, 84, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_4, tFamily::Key, 85, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_5, tFamily::Key, 86, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_6, tFamily::Key, 87, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_7, tFamily::Key, 88, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_8, tFamily::Key, 89, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_9, tFamily::Key, 90, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_0, tFamily::Key, 91, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_TILDE, tFamily::Key, 92, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_MINUS, tFamily::Key, 93, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_EQUALS, tFamily::Key, 94, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_BACKSLASH, tFamily::Key, 95, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_OPENBRACKET, tFamily::Key, 96, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_CLOSEBRACKET, tFamily::Key, 97, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_SEMICOLON, tFamily::Key, 98, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_QUOTE, tFamily::Key, 99, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_COMMA, tFamily::Key, 100, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_DOT, tFamily::Key, 101, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::KEY_FORWARDSLASH, tFamily::Key, 102, 0, K_CONTROLLER_KEYBOARD},
    {&aInputTokens::BUTTON_MOUSE_0, tFamily::Digital, 0, 0, K_CONTROLLER_MOUSE},
    {&aInputTokens::BUTTON_MOUSE_1, tFamily::Digital, 1, 0, K_CONTROLLER_MOUSE},
    {&aInputTokens::BUTTON_MOUSE_2, tFamily::Digital, 2, 0, K_CONTROLLER_MOUSE},
    {&aInputTokens::BUTTON_MOUSE_3, tFamily::Digital, 3, 0, K_CONTROLLER_MOUSE},
    {&aInputTokens::BUTTON_MOUSE_4, tFamily::Digital, 4, 0, K_CONTROLLER_MOUSE},
    {&aInputTokens::BUTTON_MOUSE_5, tFamily::Digital, 5, 0, K_CONTROLLER_MOUSE},
    {&aInputTokens::BUTTON_MOUSE_6, tFamily::Digital, 6, 0, K_CONTROLLER_MOUSE},
    {&aInputTokens::BUTTON_MOUSE_7, tFamily::Digital, 7, 0, K_CONTROLLER_MOUSE},
    {&aInputTokens::AXIS_MOUSE_X, tFamily::Axis, 0, 0, K_CONTROLLER_MOUSE},
    {&aInputTokens::AXIS_MOUSE_Y, tFamily::Axis, 1, 0, K_CONTROLLER_MOUSE},
    {&aInputTokens::AXIS_MOUSE_Z, tFamily::Axis, 2, 0, K_CONTROLLER_MOUSE},
    {&aInputTokens::BUTTON_360_BACK, tFamily::Digital, 8, 0, K_CONTROLLER_360},
    {&aInputTokens::BUTTON_360_START, tFamily::Digital, 9, 0, K_CONTROLLER_360},
    {&aInputTokens::BUTTON_360_A, tFamily::Digital, 10, 0, K_CONTROLLER_360},
    {&aInputTokens::BUTTON_360_B, tFamily::Digital, 11, 0, K_CONTROLLER_360},
    {&aInputTokens::BUTTON_360_X, tFamily::Digital, 12, 0, K_CONTROLLER_360},
    {&aInputTokens::BUTTON_360_Y, tFamily::Digital, 13, 0, K_CONTROLLER_360},
    {&aInputTokens::BUTTON_360_LEFT_SHOULDER, tFamily::Digital, 14, 0, K_CONTROLLER_360},
    {&aInputTokens::BUTTON_360_RIGHT_SHOULDER, tFamily::Digital, 15, 0, K_CONTROLLER_360},
    {&aInputTokens::BUTTON_360_DPADLEFT, tFamily::Digital, 16, 0, K_CONTROLLER_360},
    {&aInputTokens::BUTTON_360_DPADRIGHT, tFamily::Digital, 17, 0, K_CONTROLLER_360},
    {&aInputTokens::BUTTON_360_DPADDOWN, tFamily::Digital, 19, 0, K_CONTROLLER_360},
    {&aInputTokens::BUTTON_360_DPADUP, tFamily::Digital, 18, 0, K_CONTROLLER_360},
    {&aInputTokens::BUTTON_360_LEFT_THUMB, tFamily::Digital, 20, 0, K_CONTROLLER_360},
    {&aInputTokens::BUTTON_360_RIGHT_THUMB, tFamily::Digital, 21, 0, K_CONTROLLER_360},
    {&aInputTokens::BUTTON_360_LEFT_TRIGGER, tFamily::Trigger, 0, 0, K_CONTROLLER_360},
    {&aInputTokens::BUTTON_360_RIGHT_TRIGGER, tFamily::Trigger, 1, 0, K_CONTROLLER_360},
    {&aInputTokens::AXIS_360_LEFT_THUMBSTICK_HORIZONTAL, tFamily::Axis, 3, 0, K_CONTROLLER_360},
    {&aInputTokens::AXIS_360_LEFT_THUMBSTICK_VERTICAL, tFamily::Axis, 4, 0, K_CONTROLLER_360},
    {&aInputTokens::AXIS_360_RIGHT_THUMBSTICK_HORIZONTAL, tFamily::Axis, 5, 0, K_CONTROLLER_360},
    {&aInputTokens::AXIS_360_RIGHT_THUMBSTICK_VERTICAL, tFamily::Axis, 6, 0, K_CONTROLLER_360},
    {&aInputTokens::BUTTON_PS2_SELECT, tFamily::Digital, 22, 0, K_CONTROLLER_PS2},
    {&aInputTokens::BUTTON_PS2_START, tFamily::Digital, 23, 0, K_CONTROLLER_PS2},
    {&aInputTokens::BUTTON_PS2_TRIANGLE, tFamily::Digital, 24, 0, K_CONTROLLER_PS2},
    {&aInputTokens::BUTTON_PS2_CIRCLE, tFamily::Digital, 25, 0, K_CONTROLLER_PS2},
    {&aInputTokens::BUTTON_PS2_CROSS, tFamily::Digital, 26, 0, K_CONTROLLER_PS2},
    {&aInputTokens::BUTTON_PS2_SQUARE, tFamily::Digital, 27, 0, K_CONTROLLER_PS2},
    {&aInputTokens::BUTTON_PS2_LEFT1, tFamily::Digital, 28, 0, K_CONTROLLER_PS2},
    {&aInputTokens::BUTTON_PS2_RIGHT1, tFamily::Digital, 29, 0, K_CONTROLLER_PS2},
    {&aInputTokens::BUTTON_PS2_LEFT2, tFamily::Digital, 30, 0, K_CONTROLLER_PS2},
    {&aInputTokens::BUTTON_PS2_RIGHT2, tFamily::Digital, 31, 0, K_CONTROLLER_PS2},
    {&aInputTokens::BUTTON_PS2_DPADLEFT, tFamily::Digital, 32, 0, K_CONTROLLER_PS2},
    {&aInputTokens::BUTTON_PS2_DPADRIGHT, tFamily::Digital, 33, 0, K_CONTROLLER_PS2},
    {&aInputTokens::BUTTON_PS2_DPADUP, tFamily::Digital, 34, 0, K_CONTROLLER_PS2},
    {&aInputTokens::BUTTON_PS2_DPADDOWN, tFamily::Digital, 35, 0, K_CONTROLLER_PS2},
    {&aInputTokens::BUTTON_PS2_LEFT_THUMB, tFamily::Digital, 36, 0, K_CONTROLLER_PS2},
    {&aInputTokens::BUTTON_PS2_RIGHT_THUMB, tFamily::Digital, 37, 0, K_CONTROLLER_PS2},
    {&aInputTokens::AXIS_PS2_LEFT_THUMBSTICK_HORIZONTAL, tFamily::Axis, 7, 0, K_CONTROLLER_PS2},
    {&aInputTokens::AXIS_PS2_LEFT_THUMBSTICK_VERTICAL, tFamily::Axis, 8, 0, K_CONTROLLER_PS2},
    {&aInputTokens::AXIS_PS2_RIGHT_THUMBSTICK_HORIZONTAL, tFamily::Axis, 9, 0, K_CONTROLLER_PS2},
    {&aInputTokens::AXIS_PS2_RIGHT_THUMBSTICK_VERTICAL, tFamily::Axis, 10, 0, K_CONTROLLER_PS2},
    {&aInputTokens::BUTTON_WIIREMOTE_1, tFamily::Digital, 38, 0, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::BUTTON_WIIREMOTE_2, tFamily::Digital, 39, 0, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::BUTTON_WIIREMOTE_MINUS, tFamily::Digital, 40, 0, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::BUTTON_WIIREMOTE_PLUS, tFamily::Digital, 41, 0, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::BUTTON_WIIREMOTE_HOME, tFamily::None, 42, 0, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::BUTTON_WIIREMOTE_A, tFamily::Digital, 43, 0, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::BUTTON_WIIREMOTE_B, tFamily::Digital, 44, 0, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::BUTTON_WIIREMOTE_DPADLEFT, tFamily::Digital, 45, 0, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::BUTTON_WIIREMOTE_DPADRIGHT, tFamily::Digital, 46, 0, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::BUTTON_WIIREMOTE_DPADUP, tFamily::Digital, 47, 0, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::BUTTON_WIIREMOTE_DPADDOWN, tFamily::Digital, 48, 0, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::AXIS_WIIREMOTE_ORIENTATION_X, tFamily::Orientation, 0, 0, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::AXIS_WIIREMOTE_ORIENTATION_Y, tFamily::Orientation, 0, 1, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::AXIS_WIIREMOTE_ORIENTATION_Z, tFamily::Orientation, 0, 2, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::MOTION_WIIREMOTE_TRANSLATE_UP, tFamily::Motion, 0, 0, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::MOTION_WIIREMOTE_TRANSLATE_DOWN, tFamily::Motion, 0, 1, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::MOTION_WIIREMOTE_TRANSLATE_LEFT, tFamily::Motion, 0, 2, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::MOTION_WIIREMOTE_TRANSLATE_RIGHT, tFamily::Motion, 0, 3, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::MOTION_WIIREMOTE_ROTATE_LEFT, tFamily::Motion, 0, 4, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::MOTION_WIIREMOTE_ROTATE_RIGHT, tFamily::Motion, 0, 5, K_CONTROLLER_WIIREMOTE},
    {&aInputTokens::BUTTON_WIINUNCHUK_Z, tFamily::Digital, 49, 0, K_CONTROLLER_WIINUNCHUK},
    {&aInputTokens::BUTTON_WIINUNCHUK_C, tFamily::Digital, 50, 0, K_CONTROLLER_WIINUNCHUK},
    {&aInputTokens::AXIS_WIINUNCHUK_HORIZONTAL, tFamily::Axis, 11, 0, K_CONTROLLER_WIINUNCHUK},
    {&aInputTokens::AXIS_WIINUNCHUK_VERTICAL, tFamily::Axis, 12, 0, K_CONTROLLER_WIINUNCHUK},
    {&aInputTokens::AXIS_WIINUNCHUK_ORIENTATION_X, tFamily::Orientation, 1, 0, K_CONTROLLER_WIINUNCHUK},
    {&aInputTokens::AXIS_WIINUNCHUK_ORIENTATION_Y, tFamily::Orientation, 1, 1, K_CONTROLLER_WIINUNCHUK},
    {&aInputTokens::AXIS_WIINUNCHUK_ORIENTATION_Z, tFamily::Orientation, 1, 2, K_CONTROLLER_WIINUNCHUK},
    {&aInputTokens::MOTION_WIINUNCHUK_TRANSLATE_UP, tFamily::Motion, 1, 0, K_CONTROLLER_WIINUNCHUK},
    {&aInputTokens::MOTION_WIINUNCHUK_TRANSLATE_DOWN, tFamily::Motion, 1, 1, K_CONTROLLER_WIINUNCHUK},
    {&aInputTokens::MOTION_WIINUNCHUK_TRANSLATE_LEFT, tFamily::Motion, 1, 2, K_CONTROLLER_WIINUNCHUK},
    {&aInputTokens::MOTION_WIINUNCHUK_TRANSLATE_RIGHT, tFamily::Motion, 1, 3, K_CONTROLLER_WIINUNCHUK},
    {&aInputTokens::MOTION_WIINUNCHUK_ROTATE_LEFT, tFamily::Motion, 1, 4, K_CONTROLLER_WIINUNCHUK},
    {&aInputTokens::MOTION_WIINUNCHUK_ROTATE_RIGHT, tFamily::Motion, 1, 5, K_CONTROLLER_WIINUNCHUK},
};
} // namespace

// Maps a token to its row by a linear scan, so an unknown name costs a comparison with every row
// and late entries cost more than early ones. The result points into the static table: it stays
// valid after the call, must not be deleted, and is the same pointer for each lookup of the same
// name. Because the tokens are static objects, a call from the initialiser of a static in another
// source file may come before they are constructed, as the language fixes no order between the
// two.
const aInputName* aInputName::find(const kToken& name)
{
    // An empty token ends the search before any comparison. The caller gets the same nullptr as
    // for an unknown name, so an unset binding needs no separate check before the call.
    if (name.isEmpty())
        return nullptr;
    // Rows are tried in table order and the first match wins, so a second row with an equal name
    // would never be returned. For "Xbox360_DpadUp" the loop passes 102 key rows, 11 mouse rows
    // and 11 rows of the 360 pad, then stops at index 124 with family Digital, number 18 and
    // K_CONTROLLER_360. The loop variable has to be a reference: with a copy, the address returned
    // would belong to a local that is gone once the function ends. Each row's name pointer is
    // dereferenced without a test, so no row may lack one.
    for (const aInputName& entry : NAMES)
        if (*entry.name == name)
            return &entry;
    // Reached when no row matches, which includes the device names such as "Mouse". Callers have
    // to test for nullptr before reading a field.
    return nullptr;
}

// Gives access to all the rows, which are otherwise visible only inside this source file. The
// array becomes a plain pointer to its first row and loses its size, so a caller has to stop at
// aInputName::COUNT; there is no end marker. Subtracting this pointer from a result of find gives
// the row index, 1 for KEY_TAB, whose stored number is 2.
const aInputName* aInputName::getTable()
{
    // The rows are returned in place, not copied, and stay const. A caller that wants one device
    // or family has to filter while walking, since the families are interleaved: Digital and Axis
    // rows recur in several device groups.
    return NAMES;
}
