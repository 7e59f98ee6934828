/*
 * Runs a timer and forwards the frame's calls to the state one place lower on the stack. Both
 * initialise forms set the same fields, but the element form takes the translucent flag from the
 * data, where it is off by default, while the other forces it on.
 */
#include "game/GameStates/aGameStates_FadeState.h"

#include "framework/BrevindoCommon/kBrevindoCommon_XMLUtil.h"
#include "game/GameStates/aGameStates_GameEngine.h"

TESSAN_DEFINE_TYPEINFO(aFadeState, aXmlGameState)
TESSAN_DEFINE_FACTORY(aFadeState, aXmlGameState)

bool aFadeState::initialise(const kXmlElement& element)
{
    if (!aXmlGameState::initialise(element))
        return false;
    kXMLUtil::parseXMLBool(element, "tickThru", m_tickThru, true);
    kXMLUtil::parseXMLBool(element, "fadeIn", m_fadeIn, true);
    kXMLUtil::parseXMLFloat(element, "duration", m_duration, 1.0f);
    m_elapsed = 0.0f;
    return true;
}

bool aFadeState::initialise(const kToken& name, bool fadeIn, bool tickThru, float duration)
{
    aGameState::initialise(name, true);
    m_fadeIn = fadeIn;
    m_tickThru = tickThru;
    m_elapsed = 0.0f;
    m_duration = duration;
    return true;
}

void aFadeState::tick(float seconds, aGameEngine& engine)
{
    if (m_tickThru)
        if (aGameState* parent = engine.getParentState(*this))
            parent->tick(seconds, engine);
    // A duration of 1.0 with ticks of 0.4 seconds pops on the third tick, at 1.2; a duration of
    // zero pops on the first.
    m_elapsed += seconds;
    if (m_elapsed >= m_duration)
        engine.popState(*this);
}

void aFadeState::render(const aGameEngine& engine)
{
    if (aGameState* parent = engine.getParentState(*this))
        parent->render(engine);
}

void aFadeState::finalise(const aGameEngine& engine)
{
    if (aGameState* parent = engine.getParentState(*this))
        parent->finalise(engine);
}
