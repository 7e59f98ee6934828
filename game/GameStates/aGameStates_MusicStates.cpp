/*
 * Focus drives both halves of the music: one state primes and starts a stream when focused, the
 * other stops it when focused. The start state looks up the stop state by name through the engine
 * and stores the stream handle in it, and that handle is all the two share. The stop state must
 * therefore be known to the engine before the start state gets its focus.
 */
#include "game/GameStates/aGameStates_MusicStates.h"

#include "engine/SoundSystem/kSoundSystem.h"
#include "game/GameStates/aGameStates_GameEngine.h"

TESSAN_DEFINE_TYPEINFO(aStartMusicState, aXmlGameState)
TESSAN_DEFINE_TYPEINFO(aStopMusicState, aXmlGameState)
TESSAN_DEFINE_FACTORY(aStartMusicState, aXmlGameState)
TESSAN_DEFINE_FACTORY(aStopMusicState, aXmlGameState)

namespace
{
// Without a sound system (tools, some tests) nothing plays.
long startMusicStream(const kTokenPath& file)
{
    kSoundSystem* sound = kSoundSystem::get();
    if (!sound)
        return -1;
    const kStreamHandle stream = sound->primeStream(file, false, true);
    // Starting needs a primed stream with a real handle; -1 skips this step and is returned
    // unchanged.
    if (stream != -1)
        sound->startStream(stream);
    return stream;
}

void stopMusicStream(long stream)
{
    if (kSoundSystem* sound = kSoundSystem::get())
        sound->stopStream(static_cast<kStreamHandle>(stream));
}
} // namespace

bool aStartMusicState::initialise(const kXmlElement& element)
{
    if (!aXmlGameState::initialise(element))
        return false;
    const char* file = element.Attribute("file");
    const char* stop = element.Attribute("stopStateName");
    m_file = kTokenPath(file ? file : "");
    m_stopStateName = stop ? stop : "";
    return !m_file.isEmpty() && !m_stopStateName.isEmpty();
}

void aStartMusicState::onFocus(aGameEngine& engine)
{
    const long stream = startMusicStream(m_file);
    // Only the exact class takes the stream: a state of another class that
    // happens to carry the name is left alone.
    aGameState* stop = engine.getGameState(m_stopStateName);
    if (stop && stop->typeinfo() == &aStopMusicState::s_typeinfo)
        static_cast<aStopMusicState*>(stop)->setStream(stream);
    engine.popState(*this);
}

void aStopMusicState::onFocus(aGameEngine& engine)
{
    // Still -1 when no start state handed over a stream or the stream did not open.
    if (m_stream != -1)
        stopMusicStream(m_stream);
    engine.popState(*this);
}
