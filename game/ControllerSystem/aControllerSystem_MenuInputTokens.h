#pragma once
// aMenuInputTokens: the named input actions the menus read (actions of the
// controller mapping) and the sound cues of the menu sound banks.
#include "engine/Foundation/kFoundation_Token.h"

class aMenuInputTokens
{
public:
    static const kToken INPUT_START, INPUT_ACCEPT, INPUT_BACK, INPUT_OTHER, INPUT_OPTION;
    static const kToken INPUT_LEFT_PAD, INPUT_LEFT_STICK, INPUT_RIGHT_PAD, INPUT_RIGHT_STICK;
    static const kToken INPUT_UP_PAD, INPUT_UP_STICK, INPUT_DOWN_PAD, INPUT_DOWN_STICK, INPUT_SPECIAL;
    static const kToken SOUND_PROCEED, SOUND_BACK, SOUND_FOCUS, SOUND_TOGGLE, SOUND_OPTION, SOUND_FIREWORKS;
};
