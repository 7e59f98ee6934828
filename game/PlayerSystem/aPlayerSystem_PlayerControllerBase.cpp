/*
 * Moves a player's controller from one pad to another at a fixed point in the frame. Callers
 * change only the assigned pad; tick compares it with the pad in use, performs the swap and then
 * lets the derived class read input. Between a change and the next tick the two pointers may
 * differ, and the rumble and tug-of-war code still follow the pad in use.
 */
#include "game/PlayerSystem/aPlayerSystem_PlayerControllerBase.h"

#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "game/ControllerSystem/aControllerSystem_LocalController.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerInterface.h"
#include "game/TOWSystem/aTOWSystem_TOWController.h"

bool aPlayerControllerBase::initialise(aControllerCommandStructure& record, kString& error)
{
    if (!aAvatarControllerBase::initialise(record, error))
        return false;
    // A full reset, so a pad assigned before this call is forgotten and has to be assigned again.
    reset(false, record);
    return true;
}

void aPlayerControllerBase::processResetMessage(bool keep, aControllerCommandStructure& record)
{
    aAvatarControllerBase::processResetMessage(keep, record);
    reset(keep, record);
}

void aPlayerControllerBase::reset(bool keep, aControllerCommandStructure&)
{
    if (keep)
        return;
    // Both pointers are cleared together, so the next tick sees no difference and does not report
    // lost control.
    m_padInUse = nullptr;
    m_assignedPad = nullptr;
}

aiController* aPlayerControllerBase::relinquishController()
{
    aiController* pad = m_padInUse ? m_padInUse : m_assignedPad;
    // m_padInUse stays set so that the next tick still finds a pad to reset. Until then
    // isUnderHumanControl is already false while getAssignedController still returns the old pad.
    m_assignedPad = nullptr;
    return pad;
}

void aPlayerControllerBase::handleGamePadControllerSwapping(aControllerCommandStructure& record)
{
    if (m_padInUse == m_assignedPad)
        return;
    // Held inputs of the pad given up must not carry over to its next owner.
    if (m_padInUse)
        m_padInUse->processResetMessage();
    m_padInUse = m_assignedPad;
    // The hook runs once per loss: on the next tick both pointers are null and the method returns
    // at the top.
    if (!m_padInUse)
        handleHumanControlLost(record);
}

void aPlayerControllerBase::tick(float seconds, const kTransform& avatarTransform, aControllerCommandStructure& record)
{
    aAvatarControllerBase::tick(seconds, avatarTransform, record);
    // The swap comes before the input hooks, so a newly assigned pad already drives this tick and
    // a pad given up no longer does.
    handleGamePadControllerSwapping(record);
    if (!m_padInUse)
        return;
    processAnalogStates(seconds, record);
    processButtonStates(seconds, record);
}

void aPlayerControllerBase::shakeMyController(float strength, float duration)
{
    if (!m_padInUse || !m_level)
        return;
    const aiPlayer* player = aiPlayer::fromObject(m_level->getLogicalPlayer(m_playerNumber));
    if (player && !player->isPlayerDead())
        m_padInUse->rumble(strength, duration);
}

void aPlayerControllerBase::updateTOWController(aTOWController_Analog& analog, aTOWController_Button& button) const
{
    for (aTOWController_Button::tButtonValue& value : button.getValues())
    {
        // Without a pad the flags are written as false instead of being left alone, so a press
        // from an earlier call cannot linger.
        value.triggered = m_padInUse && m_padInUse->isInputTriggered(value.inputAction);
        value.active = m_padInUse && m_padInUse->isInputActive(value.inputAction);
        value.released = m_padInUse && m_padInUse->isInputReleased(value.inputAction);
    }
    for (aTOWController_Analog::tAnalogValue& value : analog.getValues())
        value.value = m_padInUse ? m_padInUse->getInputValue(value.inputAction) : 0.0f;
}
