#pragma once
// aStartMusicState starts a streamed music track and hands the stream to
// the aStopMusicState named by "stopStateName", which lies lower in the
// same sequence; the stop state ends the music when it is uncovered. Both
// pop themselves in their first onFocus.
// Without a sound system, or when the stream cannot be opened, the handle
// is -1 and nothing plays.
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "game/GameStates/aGameStates_GameState.h"

class aStartMusicState : public aXmlGameState
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    bool initialise(const kXmlElement& element) override;
    using aGameState::initialise;

    void tick(float, aGameEngine&) override {}
    void render(const aGameEngine&) override {}
    void onFocus(aGameEngine& engine) override;
    void onDefocus(const aGameEngine&) override {}

private:
    kTokenPath m_file;
    kString m_stopStateName;
};

class aStopMusicState : public aXmlGameState
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    void tick(float, aGameEngine&) override {}
    void render(const aGameEngine&) override {}
    void onFocus(aGameEngine& engine) override;
    void onDefocus(const aGameEngine&) override {}

    void setStream(long stream) { m_stream = stream; }
    long getStream() const { return m_stream; }

private:
    long m_stream = -1;
};
