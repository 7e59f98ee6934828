#pragma once
// The interface of a system that takes key presses (the developer console).
#include "engine/InputSystem/kInputSystem_Enums.h"

class kABCKeyboardReceiver
{
public:
    virtual ~kABCKeyboardReceiver() = default;
    // modifiers: the modifier keys held with the key.
    virtual void onKeyPress(kKeyCode key, unsigned long modifiers) = 0;
};
