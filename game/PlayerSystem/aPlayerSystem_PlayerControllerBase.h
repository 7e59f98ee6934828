#pragma once
// aPlayerControllerBase: the base of every controller a person drives with
// a pad. The play states hand the player a pad (assignController); the
// controller switches to it at its next tick, resetting the pad it gives
// up, and tells the derived class when no pad is left. While a pad is in
// use the derived class turns its actions into commands in two hooks, the
// analog states first and the button states second. It also rumbles the pad
// of a living player and fills the tug-of-war input controllers.
#include <cstdint>

#include "game/AvatarSystem/aAvatarSystem_AvatarController.h"

class aiController;

class aPlayerControllerBase : public aAvatarControllerBase
{
public:
    aPlayerControllerBase() = default;
    ~aPlayerControllerBase() override = default;

    bool initialise(aControllerCommandStructure& record, kString& error);

    // aiAvatarController.
    void processResetMessage(bool keep, aControllerCommandStructure& record) override;
    void tick(float seconds, const kTransform& avatarTransform, aControllerCommandStructure& record) override;
    // Every listed action of both input controllers from the pad in use;
    // without one the values are false and 0.
    void updateTOWController(aTOWController_Analog& analog, aTOWController_Button& button) const override;

    // The pad in use follows the assigned one at the next tick.
    void assignController(aiController* pad) { m_assignedPad = pad; }
    aiController* getAssignedController() const { return m_padInUse; }
    // The pad in use (or, before the first tick, the assigned one); the
    // assignment is dropped and the pad in use given up at the next tick.
    aiController* relinquishController();
    bool isUnderHumanControl() const { return m_assignedPad != nullptr; }

    // Rumbles the pad in use while the controlled player lives.
    void shakeMyController(float strength, float duration);
    void shakeBothControllers(float, float) {}

    // The player writes its logical number (-1: none) before each tick.
    void setPlayerNumber(std::int32_t number) { m_playerNumber = number; }
    std::int32_t getPlayerNumber() const { return m_playerNumber; }

    // The hooks of the derived classes; nothing here.
    virtual void handleHumanControlLost(aControllerCommandStructure&) {}
    virtual void processAnalogStates(float, aControllerCommandStructure&) {}
    virtual void processButtonStates(float, aControllerCommandStructure&) {}

protected:
    // false (the full reset) forgets both pads.
    void reset(bool keep, aControllerCommandStructure& record);
    void handleGamePadControllerSwapping(aControllerCommandStructure& record);

    aiController* m_padInUse = nullptr;
    aiController* m_assignedPad = nullptr;
    std::int32_t m_playerNumber = -1;
};
