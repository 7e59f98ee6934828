#pragma once
// aSplashState: a timed screen with a half-second fade-in at its start and
// a half-second fade-out at its end, both fade states inserted directly
// above it. The player may cut it short with "MENUSKIP" on any pad, which
// starts the fade-out at once.
// Limitations: no image is drawn.
#include "game/GameStates/aGameStates_GameState.h"

class aSplashState : public aXmlGameState
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    static constexpr float FADE_TIME = 0.5f;
    static const kToken SKIP_BUTTON;

    bool initialise(const kXmlElement& element) override;
    using aGameState::initialise;

    void tick(float seconds, aGameEngine& engine) override;
    void render(const aGameEngine&) override {}
    void onFocus(aGameEngine& engine) override;
    void onDefocus(const aGameEngine&) override {}

    // The player asked to skip; read by tick.
    void skip() { m_skipRequested = true; }
    float getElapsed() const { return m_elapsed; }
    bool isFadingOut() const { return m_fadingOut; }

private:
    void insertFade(aGameEngine& engine, bool fadeIn);

    float m_elapsed = 0.0f;
    float m_duration = 0.0f;
    bool m_fadingOut = false;
    bool m_skipRequested = false;
};
