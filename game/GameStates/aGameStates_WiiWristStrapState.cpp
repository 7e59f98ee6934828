/*
 * Loads a notice in the background, then plays it through a small phase machine. Focus starts the
 * load, and tick polls it, completes it and from then on steps through fade-in, slides and
 * fade-out, firing presentation events named for the current slide and screen shape. The handle
 * and the loaded flag together tell the load state: -1 means no load, a handle without the flag
 * means a load under way, and both mean a presentation that can be drawn. Losing focus unloads a
 * finished presentation, so a later focus loads it again and starts over.
 */
#include "game/GameStates/aGameStates_WiiWristStrapState.h"

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/InputSystem/kInputSystem.h"
#include "engine/SystemMenu/kSystemMenu.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "platform/System/plSystem_Config.h"
#include "platform/Video/plVideo_Interface.h"

TESSAN_DEFINE_TYPEINFO(aWiiWristStrapState, aXmlGameState)
TESSAN_DEFINE_FACTORY(aWiiWristStrapState, aXmlGameState)

const kToken aWiiWristStrapState::UICONTRACT("UIContract");

namespace
{
// [event][slide][wide screen]
const kToken EVENTS[3][2][2] = {
    {{kToken("moveToSlideAFadeOnNormalScreen"), kToken("moveToSlideAFadeOnWideScreen")},
     {kToken("moveToSlideBFadeOnNormalScreen"), kToken("moveToSlideBFadeOnWideScreen")}},
    {{kToken("moveToSlideAFadeOffNormalScreen"), kToken("moveToSlideAFadeOffWideScreen")},
     {kToken("moveToSlideBFadeOffNormalScreen"), kToken("moveToSlideBFadeOffWideScreen")}},
    {{kToken("moveToSlideANormalScreen"), kToken("moveToSlideAWideScreen")},
     {kToken("moveToSlideBNormalScreen"), kToken("moveToSlideBWideScreen")}},
};

// The console's language codes that have a notice of their own.
constexpr std::int32_t LANGUAGE_GERMAN = 2;
constexpr std::int32_t LANGUAGE_FRENCH = 3;
constexpr std::int32_t LANGUAGE_SPANISH = 4;
constexpr std::int32_t LANGUAGE_ITALIAN = 5;
constexpr std::int32_t LANGUAGE_DUTCH = 6;
// The 16:9 aspect setting.
constexpr int ASPECT_16_9 = 1;

// The buttons that skip the notice (HOME is the system menu's).
const keDigitalButton SKIP_BUTTONS[] = {
    K_BUTTON_WIIREMOTE_1,        K_BUTTON_WIIREMOTE_2,         K_BUTTON_WIIREMOTE_MINUS,
    K_BUTTON_WIIREMOTE_PLUS,     K_BUTTON_WIIREMOTE_A,         K_BUTTON_WIIREMOTE_B,
    K_BUTTON_WIIREMOTE_DPADLEFT, K_BUTTON_WIIREMOTE_DPADRIGHT, K_BUTTON_WIIREMOTE_DPADUP,
    K_BUTTON_WIIREMOTE_DPADDOWN, K_BUTTON_WIINUNCHUK_Z,        K_BUTTON_WIINUNCHUK_C,
};
} // namespace

aWiiWristStrapState::~aWiiWristStrapState()
{
    // For a finished load this also resets the handle to -1, so the check below cannot release the
    // same presentation twice.
    unload();
    // A load still under way holds a presentation record as well.
    if (m_strapPresentationHandle != -1)
        if (kGuiSystem* gui = kGuiSystem::get())
            gui->unloadPresentation(m_strapPresentationHandle);
}

const char* aWiiWristStrapState::presentationName(std::int32_t consoleLanguage, std::int32_t tvFormat)
{
    switch (consoleLanguage)
    {
    case LANGUAGE_GERMAN:
        return "GERMAN";
    case LANGUAGE_FRENCH:
        return "FRENCH";
    case LANGUAGE_SPANISH:
        return tvFormat == pl::VI_TVFORMAT_NTSC ? "SPANISH_US" : "SPANISH_EU";
    case LANGUAGE_ITALIAN:
        return "ITALIAN";
    case LANGUAGE_DUTCH:
        return "DUTCH";
    // English serves every language code without a case of its own.
    default:
        return "ENGLISH";
    }
}

const kToken& aWiiWristStrapState::eventName(eEvent event, long slide, bool wideScreen)
{
    // The event is used directly as an index and must be one of the three enum values, while any
    // slide other than 0 counts as B. MOVE with slide 1 on a wide screen reads EVENTS[2][1][1],
    // which is moveToSlideBWideScreen.
    return EVENTS[event][slide == 0 ? 0 : 1][wideScreen ? 1 : 0];
}

bool aWiiWristStrapState::initialise(const kXmlElement& element)
{
    if (!aXmlGameState::initialise(element))
        return false;
    const char* file = element.Attribute("file");
    m_strapPresentationPath = kTokenPath(file ? file : "");
    const char* name = presentationName(pl::getConsoleLanguage(), pl::viGetTvFormat());
    // Replaces the file name given in the element, so only its folder matters.
    m_strapPresentationPath.setFilename(name);
    m_strapPresentationPath.setExtension("bni");
    return true;
}

void aWiiWristStrapState::onFocus(aGameEngine&)
{
    // A load still under way from an earlier focus keeps its handle and is picked up again instead
    // of being started twice.
    if (!m_strapPresentationLoaded && m_strapPresentationHandle == -1)
        if (kGuiSystem* gui = kGuiSystem::get())
            m_strapPresentationHandle = gui->startLoadPresentationAsynchronous(m_strapPresentationPath);
    m_wideScreen = pl::getAspectRatioSetting() == ASPECT_16_9;
}

void aWiiWristStrapState::onDefocus(const aGameEngine&)
{
    unload();
}

void aWiiWristStrapState::unload()
{
    // A load that has not finished is left alone here; its handle stays valid for the next focus
    // or for the destructor.
    if (!m_strapPresentationLoaded)
        return;
    if (kGuiSystem* gui = kGuiSystem::get())
        gui->unloadPresentation(m_strapPresentationHandle);
    m_strapPresentationHandle = -1;
    m_strapPresentationLoaded = false;
}

void aWiiWristStrapState::fireEvent(eEvent event)
{
    if (kGuiSystem* gui = kGuiSystem::get())
        gui->fireEvent(m_strapPresentationHandle, UICONTRACT, eventName(event, m_currentSlide, m_wideScreen));
}

bool aWiiWristStrapState::anyButtonPressed()
{
    const kInputSystem* input = kInputSystem::get();
    if (!input)
        return false;
    const long slots = input->getNumControllerSlots();
    // Each slot is checked, so any player can skip the notice; slots without a controller are
    // passed over.
    for (long port = 0; port < slots; ++port)
        if (const kInputController* controller = input->getController(port))
            for (keDigitalButton button : SKIP_BUTTONS)
                if (controller->isButtonPressed(button))
                    return true;
    return false;
}

void aWiiWristStrapState::tick(float seconds, aGameEngine& engine)
{
    if (!m_strapPresentationLoaded)
    {
        kGuiSystem* gui = kGuiSystem::get();
        // Polled once per tick without blocking; until the load is done no notice time is counted.
        if (!gui || m_strapPresentationHandle == -1 || !gui->isPresentationLoaded(m_strapPresentationHandle))
            return;
        // Held to the end of this block, so it covers finishing the load, activation and the first
        // GUI tick, and it is released on the failure return as well.
        kRendererSuspendBlock suspend;
        if (!gui->finishLoadPresentationAsynchronous(m_strapPresentationHandle))
        {
            // Inert until the next focus starts a new load.
            m_strapPresentationHandle = -1;
            return;
        }
        gui->activatePresentation(m_strapPresentationHandle);
        // Phase and slide are reset because the state may have run before and lost its focus.
        m_strapPhase = 0;
        m_strapPresentationLoaded = true;
        m_currentSlide = 0;
        m_lastSlideChange = 0.5f;
        // Gives the newly activated presentation one tick before phase 0 fires its first event
        // further down in this same call.
        gui->tick(seconds);
    }
    m_strapElapsed += seconds;
    kSystemMenu* systemMenu = kSystemMenu::get();
    switch (m_strapPhase)
    {
    case 0:
        fireEvent(FADE_ON);
        m_strapPhase = 1;
        // Restarts the clock at the fade-in, so the times below count from the moment the notice
        // appears.
        m_strapElapsed = 0.0f;
        if (systemMenu)
            systemMenu->enableDisabledIcon(false);
        break;
    case 1:
        if (m_strapElapsed >= FADE_IN_TIME)
        {
            m_strapPhase = 2;
            if (systemMenu)
                systemMenu->enableDisabledIcon(true);
        }
        break;
    case 2:
        // The last change starts out as 0.5, so the slides change just after 5.5, 10.5 and 15.5 s.
        // Each change is recorded at the actual tick time, which puts a fourth one slightly beyond
        // 20.5 s, where the automatic fade-out normally comes first. A slide change takes
        // precedence over a button press in the same tick.
        if (m_strapElapsed > m_lastSlideChange + SLIDE_PERIOD)
        {
            // The slide must be switched before the event is fired, because fireEvent builds the
            // name from m_currentSlide.
            m_currentSlide = m_currentSlide == 0 ? 1 : 0;
            fireEvent(MOVE);
            m_lastSlideChange = m_strapElapsed;
        }
        else if (m_strapElapsed >= AUTO_FADE_OUT_TIME || anyButtonPressed())
        {
            fireEvent(FADE_OFF);
            m_strapPhase = 3;
            // The fade-out may begin at any time after phase 1, so its end is measured from here.
            m_fadeOutStart = m_strapElapsed;
        }
        break;
    case 3:
        if (m_strapElapsed >= m_fadeOutStart + FADE_TIME)
            engine.popState(*this);
        break;
    default:
        break;
    }
}

void aWiiWristStrapState::render(const aGameEngine&)
{
    // Nothing is drawn while the presentation is still loading or after it was unloaded.
    if (m_strapPresentationLoaded)
        renderUiFacePass();
}
