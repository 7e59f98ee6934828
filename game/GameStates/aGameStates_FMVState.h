#pragma once
// aFMVState: a full-screen movie. The movie starts when the state gains the
// focus and the state pops itself when the movie ends, when the player skips
// it (A or 2, unless skipping is off) or at once when the video system
// refuses it. The pads that skip are those of the players' active local
// controllers, or any pad while no player has one. The system menu stays
// closed while it is on the stack. Uncovered while its movie still plays,
// it lets the movie go on.
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/VideoSystem/kVideoSystem.h"
#include "game/GameStates/aGameStates_GameState.h"

class aFMVState : public aXmlGameState
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    aFMVState() = default;
    ~aFMVState() override;

    bool initialise(const kXmlElement& element) override;
    bool initialise(const kTokenPath& file, bool allowSkip);
    using aGameState::initialise;

    void tick(float seconds, aGameEngine& engine) override;
    void render(const aGameEngine& engine) override;
    void onFocus(aGameEngine& engine) override;
    void onDefocus(const aGameEngine&) override {}
    bool shouldRenderExclusively() override { return true; }
    bool permissionToEnterSystemMenu() override { return false; }

    bool inputTriggeredSkip() const;
    kVideoStreamHandle getStream() const { return m_stream; }

private:
    kTokenPath m_file;
    kVideoStreamHandle m_stream = -1;
    bool m_allowSkip = true;
};
