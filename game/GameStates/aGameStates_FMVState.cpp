#include "game/GameStates/aGameStates_FMVState.h"

#include "engine/InputSystem/kInputSystem.h"
#include "framework/BrevindoCommon/kBrevindoCommon_XMLUtil.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/GameStates/aGameStates_GameEngine.h"

TESSAN_DEFINE_TYPEINFO(aFMVState, aXmlGameState)
TESSAN_DEFINE_FACTORY(aFMVState, aXmlGameState)

bool aFMVState::initialise(const kXmlElement& element)
{
    if (!aXmlGameState::initialise(element))
        return false;
    const char* file = element.Attribute("file");
    m_file = kTokenPath(file ? file : "");
    kXMLUtil::parseXMLBool(element, "allowSkip", m_allowSkip, true);
    return !m_file.isEmpty();
}

bool aFMVState::initialise(const kTokenPath& file, bool allowSkip)
{
    m_file = file;
    m_allowSkip = allowSkip;
    return true;
}

aFMVState::~aFMVState()
{
    // A movie state deleted mid-movie (the stack released) ends its movie.
    kVideoSystem* video = kVideoSystem::get();
    if (video && m_stream != -1 && video->getStreamState(m_stream) != VIDEO_STREAM_FINISHED)
        video->stopStream(m_stream);
}

void aFMVState::onFocus(aGameEngine&)
{
    kVideoSystem* video = kVideoSystem::get();
    // Uncovered while its movie still plays: the movie goes on. Asking for a
    // new stream would be refused (one movie at a time) and pop the state
    // with the movie left running.
    if (video && m_stream != -1 && video->getStreamState(m_stream) != VIDEO_STREAM_FINISHED)
        return;
    m_stream = video ? video->playStream(m_file, false) : -1;
}

void aFMVState::tick(float, aGameEngine& engine)
{
    if (m_stream == -1)
    {
        engine.popState(*this);
        return;
    }
    kVideoSystem* video = kVideoSystem::get();
    if (!video || video->getStreamState(m_stream) == VIDEO_STREAM_FINISHED || inputTriggeredSkip())
    {
        if (video)
            video->stopStream(m_stream);
        engine.popState(*this);
    }
}

void aFMVState::render(const aGameEngine&)
{
    kVideoSystem* video = kVideoSystem::get();
    if (video && m_stream != -1 && video->getStreamState(m_stream) != VIDEO_STREAM_FINISHED)
        video->render();
}

bool aFMVState::inputTriggeredSkip() const
{
    const kInputSystem* input = kInputSystem::get();
    if (!m_allowSkip || !input)
        return false;
    // Once players have their controllers, only their pads skip; before
    // that (the start-up movies) any pad does.
    ktArray<std::int32_t> ports;
    if (const aControllerSystem* controllers = aControllerSystem::get())
        controllers->getLocalActiveControllerPorts(ports);
    for (long slot = 0; slot < input->getNumControllerSlots(); ++slot)
    {
        if (ports.getCount() > 0 && !ports.exists(static_cast<std::int32_t>(slot)))
            continue;
        const kInputController* pad = input->getController(slot);
        if (pad && (pad->isButtonPressed(K_BUTTON_WIIREMOTE_2) || pad->isButtonPressed(K_BUTTON_WIIREMOTE_A)))
            return true;
    }
    return false;
}
