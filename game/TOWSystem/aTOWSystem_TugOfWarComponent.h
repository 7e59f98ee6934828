#pragma once
// aTugOfWarComponent: the tug-of-war part every player holds: whether it may
// enter a contest, entering and leaving one, and letting the player's
// controller fill the contest's input controllers. Entering and leaving
// raise "TOW_STARTED" and "TOW_FINISHED" in the player's state engine,
// whose data decides what they do.
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/AvatarSystem/aAvatarSystem_AvatarController.h"
#include "game/TOWSystem/aTOWSystem_TOWController.h"

class aControlManager;

class aTugOfWarComponent
{
public:
    static inline const kToken TOW_STARTED_EVENT{"TOW_STARTED"};
    static inline const kToken TOW_FINISHED_EVENT{"TOW_FINISHED"};

    bool initialise() { return true; }
    bool canEnterTugOfWar() const { return true; }
    void onEnterTOW(kStateEngine* engine, aControlManager&)
    {
        if (engine)
            engine->setEvent(TOW_STARTED_EVENT);
    }
    void onExitTOW(kStateEngine* engine, aControlManager&)
    {
        if (engine)
            engine->setEvent(TOW_FINISHED_EVENT);
    }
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
