#pragma once
// aSplashState: a timed screen with a half-second fade-in at its start and
// a half-second fade-out at its end, both fade states inserted directly
// above it. The player may cut it short with "MENUSKIP" on any pad, which
// starts the fade-out at once.
//
// Its picture is the image "<file>.NIF" (a model stream of one pixel
// image), drawn at its own size in pixels of an 800 x 600 screen, centred,
// from the splash's first focus to its end; a splash whose picture cannot
// be read says so on standard error and stays black.
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "game/GameStates/aGameStates_GameState.h"

class aSplashState : public aXmlGameState
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    static constexpr float FADE_TIME = 0.5f;
    static const kToken SKIP_BUTTON;

    bool initialise(const kXmlElement& element) override;
    using aGameState::initialise;

    ~aSplashState() override;

    void tick(float seconds, aGameEngine& engine) override;
    void render(const aGameEngine&) override;
    void onFocus(aGameEngine& engine) override;
    void onDefocus(const aGameEngine&) override {}

    // The player asked to skip; read by tick.
    void skip() { m_skipRequested = true; }
    float getElapsed() const { return m_elapsed; }
    bool isFadingOut() const { return m_fadingOut; }

    // The picture's screen texture; null before the first focus and when
    // the picture could not be read.
    const kABCScreenTexture* getPicture() const { return m_picture; }

private:
    void insertFade(aGameEngine& engine, bool fadeIn);
    void loadPicture();

    kTokenPath m_file;
    kABCTextureData* m_texture = nullptr;
    kABCScreenTexture* m_picture = nullptr;

    float m_elapsed = 0.0f;
    float m_duration = 0.0f;
    bool m_fadingOut = false;
    bool m_skipRequested = false;
};
