/*
 * Renews the answers of the action nodes for one frame. A tick enters at the root and goes down to
 * the leaves, which copy what the controller reports; the composites then derive their own answers
 * from their children, so children must be ticked first. Triggered and released describe a single
 * frame, while the active flag of AND, OR and orientation nodes is remembered and changes only on
 * an edge. Each tick therefore has to happen exactly once a frame.
 */
#include "game/ControllerSystem/aControllerSystem_InputAction.h"

void aKey::tick(kInputController& controller)
{
    m_state.triggered = controller.isKeyPressed(m_key);
    m_state.active = controller.isKeyDown(m_key);
    m_state.released = controller.isKeyReleased(m_key);
}

void aDigitalButton::tick(kInputController& controller)
{
    m_state.triggered = controller.isButtonPressed(m_button);
    m_state.active = controller.isButtonDown(m_button);
    m_state.released = controller.isButtonReleased(m_button);
}

void aAnalogButton::initialiseToDefaultState()
{
    m_state.clear();
    m_value = 0.0f;
}

void aAnalogButton::tick(kInputController& controller)
{
    m_state.triggered = controller.isButtonPressed(m_button);
    m_state.active = controller.isButtonDown(m_button);
    m_state.released = controller.isButtonReleased(m_button);
    m_value = controller.getAnalogButtonValue(m_button);
}

void aAnalogAxis::tick(kInputController& controller)
{
    m_value = controller.getAnalogAxisValue(m_axis);
}

void aInputMotion::initialiseToDefaultState()
{
    m_triggered = false;
    m_released = false;
}

void aInputMotion::tick(kInputController& controller)
{
    // A recognition lasts one frame: the frame after it reports the release,
    // unless the motion is recognised again then.
    if (m_triggered)
    {
        m_triggered = false;
        m_released = true;
    }
    else
        m_released = false;
    // The list outlives the frame, so it is emptied first to keep an earlier recognition from
    // counting again.
    m_motions.clear();
    controller.getMotions(m_accelerometer, m_motions);
    for (keInputMotion motion : m_motions)
        if (motion == m_motion)
        {
            m_triggered = true;
            break;
        }
}

void aDeviceOrientation::initialiseToDefaultState()
{
    m_state.clear();
    m_value = 0.0f;
}

void aDeviceOrientation::tick(kInputController& controller)
{
    m_state.triggered = false;
    m_state.released = false;
    kVectorF3 gravity(0.0f, 0.0f, 0.0f);
    const bool reported = controller.getDeviceOrientation(m_accelerometer, gravity);
    m_value = 0.0f;
    // An axis other than 0, 1 or 2 reads as 0.
    if (reported)
        m_value = m_axis == 0 ? gravity.x : m_axis == 1 ? gravity.y : m_axis == 2 ? gravity.z : 0.0f;
    // The controller gives only a reading or none, so press and release are worked out by
    // comparing that with the remembered active flag.
    if (m_state.active && !reported)
    {
        m_state.active = false;
        m_state.released = true;
    }
    else if (!m_state.active && reported)
    {
        m_state.active = true;
        m_state.triggered = true;
    }
}

void aLogicInputAction::initialiseToDefaultState()
{
    initialiseBoth();
    m_state.clear();
    m_value = 0.0f;
}

void aLogicInputAction::tick(kInputController& controller)
{
    // Only the one-frame flags are cleared. Active must survive, because combine() touches it only
    // when a side is pressed or released.
    m_state.triggered = false;
    m_state.released = false;
    tickBoth(controller);
    combine(*m_first, *m_second);
}

void aAndInputAction::combine(const aInputAction& a, const aInputAction& b)
{
    // One side must be newly pressed while the other is held. An axis counts as held but never
    // triggers, so joined with a button it leaves the press to the button.
    if ((a.isInputTriggered() && b.isInputActive()) || (b.isInputTriggered() && a.isInputActive()))
    {
        m_state.triggered = true;
        m_state.active = true;
    }
    // Tested after the press, so when both happen in one frame active ends up false.
    if ((a.isInputReleased() && (b.isInputActive() || b.isInputReleased())) ||
        (b.isInputReleased() && (a.isInputActive() || a.isInputReleased())))
    {
        m_state.released = true;
        m_state.active = false;
    }
    m_value = m_state.active ? a.getInputValue() : 0.0f;
}

void aOrInputAction::combine(const aInputAction& a, const aInputAction& b)
{
    // Pressing one side while the other is already held is no new trigger, and letting one go
    // releases nothing while the other stays held.
    if ((a.isInputTriggered() && (!b.isInputActive() || b.isInputTriggered())) ||
        (b.isInputTriggered() && (!a.isInputActive() || a.isInputTriggered())))
    {
        m_state.triggered = true;
        m_state.active = true;
    }
    if ((a.isInputReleased() && !b.isInputActive()) || (b.isInputReleased() && !a.isInputActive()))
    {
        m_state.released = true;
        m_state.active = false;
    }
    m_value = a.getInputValue();
}

aResettableInputAction::aResettableInputAction(ktAutoPtr<aInputAction>& inner) : m_inner(inner)
{
    m_blocked = !m_inner->isAlwaysActive();
}

void aResettableInputAction::initialiseToDefaultState()
{
    m_inner->initialiseToDefaultState();
    m_blocked = !m_inner->isAlwaysActive();
}

void aResettableInputAction::tick(kInputController& controller)
{
    m_inner->tick(controller);
    // The block is lifted after the inner tick, so the press that lifts it is already visible to
    // queries in the same frame.
    if (m_blocked && m_inner->isInputTriggered())
        m_blocked = false;
}

void aResettableInputAction::reset()
{
    // An idle input is not blocked here, since its next activation will be a fresh press anyway.
    if (!m_inner->isAlwaysActive() && m_inner->isInputActive())
        m_blocked = true;
}
