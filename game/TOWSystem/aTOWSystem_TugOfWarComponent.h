#pragma once
// aTugOfWarComponent: the tug-of-war part every player holds: whether it may
// enter a contest, entering and leaving one, and letting the player's
// controller fill the contest's input controllers.
// Limitations: entering and leaving raise no state-engine events yet (the
// tug-of-war states and their event names do not exist yet).
#include "game/AvatarSystem/aAvatarSystem_AvatarController.h"
#include "game/TOWSystem/aTOWSystem_TOWController.h"

class aControlManager;
class kStateEngine;

class aTugOfWarComponent
{
public:
    bool initialise() { return true; }
    bool canEnterTugOfWar() const { return true; }
    void onEnterTOW(kStateEngine*, aControlManager&) {}
    void onExitTOW(kStateEngine*, aControlManager&) {}
    void updateTOWAnalogController(aTOWController_Analog& analog, const aiAvatarController& controller) const
    {
        aTOWController_Button none;
        controller.updateTOWController(analog, none);
    }
    void updateTOWButtonController(aTOWController_Button& button, const aiAvatarController& controller) const
    {
        aTOWController_Analog none;
        controller.updateTOWController(none, button);
    }
};
