#include "game/GameStates/aGameStates_SplashState.h"

#include "framework/BrevindoCommon/kBrevindoCommon_XMLUtil.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/GameEngine/aGameEngine.h"
#include "game/GameStates/aGameStates_FadeState.h"

TESSAN_DEFINE_TYPEINFO(aSplashState, aXmlGameState)
TESSAN_DEFINE_FACTORY(aSplashState, aXmlGameState)

const kToken aSplashState::SKIP_BUTTON("MENUSKIP");

bool aSplashState::initialise(const kXmlElement& element)
{
    if (!aXmlGameState::initialise(element))
        return false;
    kXMLUtil::parseXMLFloat(element, "duration", m_duration, 0.0f);
    // The image is not kept, but a splash without one is a data fault.
    return element.Attribute("file") != nullptr;
}

void aSplashState::insertFade(aGameEngine& engine, bool fadeIn)
{
    aFadeState* fade = new (getHeap()) aFadeState();
    if (!fade)
        return;
    fade->initialise(kToken("Fade"), fadeIn, true, FADE_TIME);
    engine.pushStateAbove(fade, *this);
}

void aSplashState::onFocus(aGameEngine& engine)
{
    insertFade(engine, true);
}

void aSplashState::tick(float seconds, aGameEngine& engine)
{
    m_elapsed += seconds;
    const aControllerSystem* controllers = aControllerSystem::get();
    const bool skip = m_skipRequested || (controllers && controllers->isInputTriggered(SKIP_BUTTON));
    m_skipRequested = false;
    if (m_elapsed > m_duration)
    {
        engine.popState(*this);
    }
    else if (!m_fadingOut && (m_elapsed > m_duration - FADE_TIME || skip))
    {
        insertFade(engine, false);
        m_fadingOut = true;
        m_elapsed = m_duration - FADE_TIME;
    }
}
