/*
 * Turns a participant's input into 0 or 1 per call. Each rule has the participant refresh
 * m_controller, answers 1 at once when the override is raised, and otherwise examines the values.
 * The sequence and wiggle rules also compare them with a memory kept between calls, which moves on
 * when a press counts.
 */
#include "game/TOWSystem/aTOWSystem_InputMechanic.h"

#include "game/InterfaceSystem/aInterfaceSystem_TOWParticipant.h"

// ------------------------------------------------------------ button

float aTOWInputMechanic_Button::calculateInputDelta(aiTOWParticipant* participant)
{
    participant->updateTOWButtonController(m_controller);
    if (m_controller.getInputOverride())
        return 1.0f;
    for (const aTOWController_Button::tButtonValue& value : m_controller.getValues())
        if (value.triggered)
            return 1.0f;
    return 0.0f;
}

// ------------------------------------------------------------ sequence

float aTOWInputMechanic_ButtonSequence::calculateInputDelta(aiTOWParticipant* participant)
{
    ktArray<aTOWController_Button::tButtonValue>& values = m_controller.getValues();
    if (!m_started)
    {
        m_cursor = values.getCount();
        m_started = true;
    }
    participant->updateTOWButtonController(m_controller);
    if (m_controller.getInputOverride())
        return 1.0f;
    if (values.isEmpty())
        return 0.0f;
    // Reached on the first call, where the cursor was set to the count, and after the last entry:
    // with two entries it goes 0, 1, 2 and then back to 0.
    if (m_cursor >= values.getCount())
        m_cursor = 0;
    if (!values[m_cursor].triggered)
        return 0.0f;
    ++m_cursor;
    return 1.0f;
}

// ------------------------------------------------------------ wiggle

float aTOWInputMechanic_AnalogWiggle::calculateInputDelta(aiTOWParticipant* participant)
{
    participant->updateTOWAnalogController(m_controller);
    if (m_controller.getInputOverride())
        return 1.0f;
    const float t = m_threshold;
    std::int32_t memory = 0;
    for (const aTOWController_Analog::tAnalogValue& entry : m_controller.getValues())
    {
        // An axis seen for the first time is stored with its present value, so the test below
        // finds no change and cannot count it.
        if (memory >= m_lastExtremes.getCount() && !m_lastExtremes.add(entry))
            return 0.0f;
        aTOWController_Analog::tAnalogValue& last = m_lastExtremes[memory];
        const float v = entry.value;
        // With t at 0.75 and a last value of 0.0, a reading of 0.8 counts and is stored. Falling
        // back to 0.0 and rising to 0.9 does not count, but -0.8 does.
        if ((v >= t && last.value < t) || (v <= -t && last.value > -t))
        {
            last.value = v;
            return 1.0f;
        }
        ++memory;
    }
    return 0.0f;
}

aTOWInputMechanic* aTOWInputMechanic_AnalogWiggle::clone() const
{
    aTOWInputMechanic_AnalogWiggle* copy = copyController();
    if (copy)
    {
        // The copy takes over the swing memory too, so it continues from this rule's last counted
        // values.
        copy->m_lastExtremes = m_lastExtremes;
        copy->m_threshold = m_threshold;
    }
    return copy;
}
