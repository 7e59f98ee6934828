/*
 * Gives the menu constants their texts, which are what gets compared, so each must equal the
 * action or cue name used in the data, whatever the constant is called.
 */
#include "game/ControllerSystem/aControllerSystem_MenuInputTokens.h"

const kToken aMenuInputTokens::INPUT_START("START");
const kToken aMenuInputTokens::INPUT_ACCEPT("MENU_SELECT");
// Written without the underscore that the other MENU_ names have.
const kToken aMenuInputTokens::INPUT_BACK("MENUBACK");
const kToken aMenuInputTokens::INPUT_OTHER("MENU_OTHER");
// Shares its action name with UP_ATTACK, so whatever is bound to that action also drives this menu
// input.
const kToken aMenuInputTokens::INPUT_OPTION("UP_ATTACK");
const kToken aMenuInputTokens::INPUT_LEFT_PAD("MENU_LEFT_DPAD");
const kToken aMenuInputTokens::INPUT_LEFT_STICK("MENU_LEFT_STICK");
const kToken aMenuInputTokens::INPUT_RIGHT_PAD("MENU_RIGHT_DPAD");
const kToken aMenuInputTokens::INPUT_RIGHT_STICK("MENU_RIGHT_STICK");
const kToken aMenuInputTokens::INPUT_UP_PAD("MENU_UP_DPAD");
const kToken aMenuInputTokens::INPUT_UP_STICK("MENU_UP_STICK");
const kToken aMenuInputTokens::INPUT_DOWN_PAD("MENU_DOWN_DPAD");
const kToken aMenuInputTokens::INPUT_DOWN_STICK("MENU_DOWN_STICK");
const kToken aMenuInputTokens::INPUT_SPECIAL("SWAP_CHARACTER");
// Cue names from here on, not input actions.
const kToken aMenuInputTokens::SOUND_PROCEED("SELECT");
const kToken aMenuInputTokens::SOUND_BACK("BACK");
const kToken aMenuInputTokens::SOUND_FOCUS("FOCUS");
const kToken aMenuInputTokens::SOUND_TOGGLE("TOGGLE");
const kToken aMenuInputTokens::SOUND_OPTION("OPTION");
const kToken aMenuInputTokens::SOUND_FIREWORKS("FIREWORKS");
