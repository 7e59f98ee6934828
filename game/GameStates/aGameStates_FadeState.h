#pragma once
// aFadeState: a timed overlay. It renders (and, with tickThru, ticks) the
// state below it and pops itself once its duration is over. Created by code
// it is always translucent. It draws nothing of its own (fadeIn changes
// nothing on screen): the overlay shows the state below it.
#include "game/GameStates/aGameStates_GameState.h"

class aFadeState : public aXmlGameState
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    bool initialise(const kXmlElement& element) override;
    bool initialise(const kToken& name, bool fadeIn, bool tickThru, float duration);
    using aGameState::initialise;

    void tick(float seconds, aGameEngine& engine) override;
    void render(const aGameEngine& engine) override;
    void finalise(const aGameEngine& engine) override;
    void onFocus(aGameEngine&) override {}
    void onDefocus(const aGameEngine&) override {}

    bool isFadeIn() const { return m_fadeIn; }
    float getElapsed() const { return m_elapsed; }

private:
    bool m_tickThru = true;
    bool m_fadeIn = true;
    float m_elapsed = 0.0f;
    float m_duration = 1.0f;
};
