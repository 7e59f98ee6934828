#pragma once
// aTugOfWarComponent: the tug-of-war part every player holds: whether it may
// enter a contest, entering and leaving one, and letting the player's
// controller fill the contest's input controllers. Entering and leaving
// raise "TOW_STARTED" and "TOW_FINISHED" in the player's state engine,
// whose data decides what they do. The player places itself and plays the
// contest's animations itself: the component's operations for those do
// nothing.
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/AvatarSystem/aAvatarSystem_AvatarController.h"
#include "game/TOWSystem/aTOWSystem_TOWController.h"

class aControlManager;
class aVisualsComponent;
class kTransform;

class aTugOfWarComponent : public kPooledObject
{
public:
    static inline const kToken TOW_STARTED_EVENT{"TOW_STARTED"};
    static inline const kToken TOW_FINISHED_EVENT{"TOW_FINISHED"};

    aTugOfWarComponent() = default;
    virtual ~aTugOfWarComponent() = default;
    aTugOfWarComponent(const aTugOfWarComponent&) = delete;
    aTugOfWarComponent& operator=(const aTugOfWarComponent&) = delete;

    bool initialise() { return true; }

    virtual bool canEnterTugOfWar() const { return true; }
    virtual void transformOverTime(const kTransform&, float) {}
    virtual void onEnterTOW(kStateEngine& engine, aControlManager&) { engine.setEvent(TOW_STARTED_EVENT); }
    virtual void onExitTOW(kStateEngine& engine, aControlManager&) { engine.setEvent(TOW_FINISHED_EVENT); }
    virtual void startTOWAnim(aVisualsComponent&, const kToken&, bool) {}
    virtual void setTOWAnimTime(aVisualsComponent&, float) {}
    virtual void updateTOWAnalogController(aTOWController_Analog& analog,
                                           const aiAvatarController& controller) const
    {
        aTOWController_Button none;
        controller.updateTOWController(analog, none);
    }
    virtual void updateTOWButtonController(aTOWController_Button& button,
                                           const aiAvatarController& controller) const
    {
        aTOWController_Analog none;
        controller.updateTOWController(none, button);
    }
};
