#pragma once
// The console's HOME-button menu. Each frame it watches for HOME, asks the
// application whether the menu may open, runs the platform's HOME-button
// menu library while it is open (feeding it the controllers and drawing it
// over the game), fades the game's sound and movie volume out and back in,
// and saves and restores the graphics state around the library's drawing.
// A HOME press the application refuses shows an animated prohibited-sign
// icon instead, when the icon is enabled.
#include <cstdint>

#include "engine/SystemMenu/kSystemMenu.h"
#include "platform/Graphics/plGraphics_State.h"
#include "platform/HomeMenu/plHomeMenu_Library.h"
#include "platform/Tpl/plTpl_Palette.h"
#include "scenegraph/renderer/NiRenderer_NGCAlphaState.h"
#include "scenegraph/renderer/NiRenderer_NGCZBufferState.h"

// Cursor moves of the Classic Controller: the directional pad (its held
// buttons) and the left stick. Each answers whether it moved the cursor;
// the cursor stays within -1..1 on both axes.
bool calcDigitalCursorPos(unsigned long buttons, pl::Vec2* pos);
bool calcAnalogCursorPos(float x, float y, pl::Vec2* pos);

class kSystemMenuWii : public kPlatformSystemMenu
{
public:
    static constexpr std::int32_t NUM_CHANNELS = pl::PAD_PORT_COUNT;
    static constexpr std::uint32_t SAMPLES_PER_CHANNEL = 16;
    static constexpr std::uint32_t WORK_MEMORY_SIZE = 0x80000;
    static constexpr std::uint32_t SOUND_MEMORY_SIZE = 0x80000;

    // The prohibited-sign icon: fade in, shown, fade out (seconds from the
    // press).
    static constexpr float ICON_FADE_IN_END = 0.25f;
    static constexpr float ICON_SHOWN_END = 1.25f;
    static constexpr float ICON_FADE_OUT_END = 1.5f;
    static constexpr float ICON_FADE_LENGTH = 0.25f;
    // The sound fade, out and in.
    static constexpr float SOUND_FADE_LENGTH = 0.3f;
    static constexpr float SILENT_DB = -80.0f;

    enum eIconState : std::int32_t
    {
        ICON_HIDDEN = 0,
        ICON_FADING_IN = 1,
        ICON_SHOWN = 2,
        ICON_FADING_OUT = 3,
    };

    enum eSoundFadeState : std::int32_t
    {
        SOUND_FADE_NONE = 0,
        SOUND_FADE_OUT = 1,
        SOUND_FADE_SILENT = 2,
        SOUND_FADE_IN = 3,
    };

    // The folder of the menu's files on the disc and the layout archive of
    // each console language (0 Japanese to 6 Dutch).
    static constexpr const char* RESOURCE_FOLDER = "HomeButton2";
    static constexpr std::int32_t LAYOUT_LANGUAGES = 7;
    static const char* const LAYOUT_ARCHIVES[LAYOUT_LANGUAGES];
    static constexpr const char* SPEAKER_SOUND_ARCHIVE = "/SpeakerSe.arc";
    static constexpr const char* MESSAGE_DATA = "/home.csv";
    static constexpr const char* CONFIGURATION = "/config.cfg";
    static constexpr const char* ICON_PALETTE = "/homeBtnIcon.tpl";
    static constexpr const char* SOUND_ARCHIVE = "/HomeButtonSe.brsar";

    kSystemMenuWii() = default;
    ~kSystemMenuWii() override;

    // Stores the host (the application) and loads the menu's files. False only when
    // the controller sample buffers cannot be allocated.
    bool initialise(kSystemMenuHost* host) override;
    // True only in the frame in which the player chose a way out: the menu
    // has closed, and the error system holds the way out for the end of
    // the main loop.
    bool tick() override;
    void render() override;
    bool isInSystemMenu() override { return m_inMenu; }
    void enableDisabledIcon(bool enabled) override { m_disabledIconEnabled = enabled; }

    // The steps of tick and render. enteringHomeMenu answers false (and
    // leaves the menu closed, the sound fading back in) when the library's
    // work memory cannot be had.
    bool enteringHomeMenu();
    void leavingHomeMenu();
    void updateHomeMenuInput();
    void updateProhibitedIconState();
    void updateSound();
    void setupGraphicsState();
    void restoreGraphicsState();
    void DrawBanIcon();
    // The movie player's volume, 0 when no movie is open.
    std::int32_t getTHPVolume();
    // Sets the movie's volume when a movie is open and its volume differs.
    void setTHPVolume(std::int32_t volume);
    void InitHomeButtonInfo();
    void InitControllerData();
    void InitSound();
    void SetAdjustValue();
    // The whole file, 32-byte aligned on the default heap (free it with
    // kMemorySystem::free); null when it cannot be opened, allocated or read
    // whole. Its size goes to size when given.
    void* ReadDvdFile(const char* path, unsigned long* size);

    // The render mode the menu draws for: the scene-graph renderer's; with
    // none, the display renderer's back buffer with the default filter and
    // without anti-aliasing.
    static pl::GxRenderMode getRenderMode();

    // State, for tests.
    std::int32_t getIconState() const { return m_iconState; }
    std::uint8_t getIconAlpha() const { return m_iconAlpha; }
    float getIconStartTime() const { return m_iconStartTime; }
    std::int32_t getSoundFadeState() const { return m_soundFadeState; }
    float getKeptSoundAmplitude() const { return m_keptSoundAmplitude; }
    float getKeptStreamAmplitude() const { return m_keptStreamAmplitude; }
    std::int32_t getKeptMovieVolume() const { return m_keptMovieVolume; }
    std::int32_t getCurrentMovieVolume() const { return m_currentMovieVolume; }
    float getFadeStartTime() const { return m_fadeStartTime; }
    bool isLibraryCreated() const { return m_libraryCreated; }
    bool isDisabledIconEnabled() const { return m_disabledIconEnabled; }
    const pl::HBMDataInfo& getDataInfo() const { return m_dataInfo; }
    const pl::HBMControllerData& getControllerData() const { return m_controllerData; }
    pl::HBMControllerData& getControllerData() { return m_controllerData; }
    bool isIconPaletteBound() const { return m_iconBound; }
    const pl::KPADStatus* getSampleBuffer(std::int32_t channel) const
    {
        return channel >= 0 && channel < NUM_CHANNELS ? m_samples[channel] : nullptr;
    }

private:
    float now() const;
    void releaseBuffer(const void*& buffer);

    bool m_inMenu = false;
    kSystemMenuHost* m_host = nullptr;
    std::int32_t m_iconState = ICON_HIDDEN;
    std::uint8_t m_iconAlpha = 0;
    float m_iconStartTime = 0.0f;
    std::int32_t m_soundFadeState = SOUND_FADE_NONE;
    float m_keptSoundAmplitude = 1.0f;
    float m_keptStreamAmplitude = 1.0f;
    std::int32_t m_keptMovieVolume = 0;
    std::int32_t m_currentMovieVolume = 0;
    float m_fadeStartTime = 0.0f;
    bool m_libraryCreated = false;
    pl::HBMDataInfo m_dataInfo;
    pl::HBMControllerData m_controllerData;
    void* m_soundArchive = nullptr;
    void* m_soundMemory = nullptr;
    bool m_disabledIconEnabled = false;
    // The icon's palette file and, once bound, its view.
    void* m_iconPalette = nullptr;
    pl::TplPalette m_iconTpl;
    bool m_iconBound = false;
    // Graphics state saved around the menu's drawing.
    float m_savedViewport[6] = {};
    std::uint32_t m_savedScissor[4] = {};
    pl::GxCullMode m_savedCullMode = pl::GX_CULL_BACK;
    NiNGCZBufferState m_savedZState;
    NiNGCAlphaState m_savedAlphaState;
    pl::KPADStatus* m_samples[NUM_CHANNELS] = {};
};
