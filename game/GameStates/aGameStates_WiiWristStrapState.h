#pragma once
// aWiiWristStrapState: the console's safety notice about the Wii Remote
// strap, shown at boot. Its presentation is chosen by the console's language
// (in the folder of the element's "file"; a Spanish console gets the
// American or the European text by its television format) and has two
// slides, A and B, laid out for 4:3 and for 16:9; the console's aspect
// setting picks the layout's events. The notice fades in, changes slide every
// 5 s, may be skipped with any Remote or Nunchuk button but HOME once 1.5 s
// have passed, fades out by itself at 20.5 s and pops itself when the
// 0.5 s fade-out is over. The system menu's refused-entry icon is off while
// the notice fades in.
#include <cstdint>

#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "game/GameStates/aGameStates_GameState.h"

class aWiiWristStrapState : public aXmlGameState
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    enum eEvent : std::int32_t
    {
        FADE_ON = 0,
        FADE_OFF = 1,
        MOVE = 2
    };
    static constexpr float FADE_TIME = 0.5f;
    static constexpr float FADE_IN_TIME = 1.5f;
    static constexpr float SLIDE_PERIOD = 5.0f;
    static constexpr float AUTO_FADE_OUT_TIME = 20.5f;
    static const kToken UICONTRACT;

    aWiiWristStrapState() = default;
    ~aWiiWristStrapState() override;

    bool initialise(const kXmlElement& element) override;
    using aGameState::initialise;
    void tick(float seconds, aGameEngine& engine) override;
    void render(const aGameEngine& engine) override;
    void onFocus(aGameEngine& engine) override;
    void onDefocus(const aGameEngine& engine) override;
    bool permissionToEnterSystemMenu() override { return aXmlGameState::permissionToEnterSystemMenu(); }

    // The presentation's file name for a console language and television
    // format.
    static const char* presentationName(std::int32_t consoleLanguage, std::int32_t tvFormat);
    // The event name for an event, slide (0 A, 1 B) and layout.
    static const kToken& eventName(eEvent event, long slide, bool wideScreen);
    void fireEvent(eEvent event);

    const kTokenPath& getPresentationPath() const { return m_strapPresentationPath; }
    kUiFacePresentationHandle getPresentationHandle() const { return m_strapPresentationHandle; }
    bool isPresentationLoaded() const { return m_strapPresentationLoaded; }
    long getPhase() const { return m_strapPhase; }
    long getCurrentSlide() const { return m_currentSlide; }

private:
    void unload();
    static bool anyButtonPressed();

    kTokenPath m_strapPresentationPath;
    kUiFacePresentationHandle m_strapPresentationHandle = -1;
    bool m_strapPresentationLoaded = false;
    bool m_wideScreen = false;
    long m_strapPhase = 0;
    float m_strapElapsed = 0.0f;
    float m_fadeOutStart = 0.0f;
    long m_currentSlide = 0;
    float m_lastSlideChange = 0.5f;
};
