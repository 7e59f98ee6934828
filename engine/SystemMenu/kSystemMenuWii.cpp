/*
 * Runs the console's HOME-button menu over the program: tick looks for a HOME press, opens the
 * library's menu or starts the prohibited-sign icon, and steps an open menu with fresh controller
 * samples. initialise must come first, as it loads the archives and allocates the sample buffers.
 * Entering and leaving form a pair that hands the input and error systems over and back, holds the
 * work memory and starts the sound fades, which updateSound carries on in later ticks. Drawing is
 * wrapped in setupGraphicsState and restoreGraphicsState, which share one set of saved values.
 */
#include "engine/SystemMenu/kSystemMenuWii.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/ErrorSystem/kErrorSystemWii.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/InputSystem/kInputSystem.h"
#include "engine/InputSystem/kInputSystemWii.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "platform/Input/plInput_Wpad.h"
#include "platform/Movie/plMovie_Player.h"
#include "platform/Video/plVideo_Interface.h"
#include "platform/System/plSystem_Config.h"
#include "scenegraph/renderer/NiRenderer_NGCRenderer.h"
#include "scenegraph/renderer/NiRenderer_NGCSimpleStates.h"
#include "platform/Log/plLog_Channel.h"

// Indexed by the console's language number, so the order of the entries matters; entry 0 also
// serves numbers outside the table.
const char* const kSystemMenuWii::LAYOUT_ARCHIVES[LAYOUT_LANGUAGES] = {
    "/homeBtn.arc",     "/homeBtn_ENG.arc", "/homeBtn_GER.arc", "/homeBtn_FRA.arc",
    "/homeBtn_SPA.arc", "/homeBtn_ITA.arc", "/homeBtn_NED.arc",
};

namespace
{
// One step of the directional pad, straight and diagonal (the same length).
constexpr float CURSOR_STEP = 0.03515625f;
// About CURSOR_STEP divided by the square root of 2: moving 0.02486 on both axes covers about
// 0.03516.
constexpr float CURSOR_DIAGONAL_STEP = 0.024858983f;
// Stick units per cursor unit.
constexpr float STICK_SCALE = 28.444445f;

// Wide and narrow adjustments of the library's layout.
constexpr float ADJUST_WIDE_X = 1.3684211f;
constexpr float FRAME_DELTA_NTSC = 1.0f;
constexpr float FRAME_DELTA_PAL = 1.2f;

// The menu's projection: 608 or 832 units wide (4:3 or 16:9), 456 high.
constexpr float PROJECTION_TOP = 228.0f;
constexpr float PROJECTION_HALF_WIDTH_NARROW = 304.0f;
// 416 / 304 is 1.3684211, the same ratio as ADJUST_WIDE_X, so the two must change together.
constexpr float PROJECTION_HALF_WIDTH_WIDE = 416.0f;
constexpr float PROJECTION_FAR = 500.0f;

// The icon's vertex format and its quad.
constexpr std::uint32_t ICON_VTXFMT = 5;
// In projection units the icon is 56 by 56 and sits at the upper left: its top is 40 below the
// upper edge (228 - 188), its left side 48 from the edge in the narrow picture and 160 in the wide
// one.
constexpr std::int16_t ICON_LEFT = -256;
constexpr std::int16_t ICON_RIGHT = -200;
constexpr std::int16_t ICON_BOTTOM = 132;
constexpr std::int16_t ICON_TOP = 188;

float clampUnit(float v)
{
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

// Decibels to a linear factor: 0 dB gives 1 and -20 dB gives 0.1. The fades work on this factor,
// which can reach 0.
float amplitude(float db)
{
    return std::pow(10.0f, 0.05f * db);
}

// The inverse of amplitude, with a floor. Factors near 0 are answered directly because the
// logarithm of 0 is minus infinity; 0.5 gives about -6.02 before the floor is applied.
float decibels(float amplitude)
{
    if (amplitude < FLT_EPSILON)
        return kSystemMenuWii::SILENT_DB;
    const float db = 20.0f * std::log10(amplitude);
    return db > kSystemMenuWii::SILENT_DB ? db : kSystemMenuWii::SILENT_DB;
}

// 255 * fraction, truncated; fractions outside 0..1 are held at its ends.
std::uint8_t alphaOf(float fraction)
{
    const float a = 255.0f * fraction;
    // The negated test also catches NaN, whose conversion to an integer would be undefined. A
    // fraction of 0.5 gives 127.5 and is returned as 127.
    if (!(a > 0.0f))
        return 0;
    if (a >= 255.0f)
        return 255;
    return static_cast<std::uint8_t>(a);
}

// The static_cast holds as long as the platform input system is a kInputSystemWii; callers must
// test for null.
kInputSystemWii* wiiInput()
{
    kInputSystem* input = kInputSystem::get();
    return input ? static_cast<kInputSystemWii*>(input->getPlatformInputSystem()) : nullptr;
}

kErrorSystemWii* wiiErrorSystem()
{
    return static_cast<kErrorSystemWii*>(kErrorSystem::get());
}

// The probe answers after which a channel is still read: a controller, or
// one that is busy or briefly unreadable.
bool probeReadable(std::int32_t result)
{
    return result == pl::PAD_OK || result == pl::PAD_BUSY || result == pl::PAD_TRANSFER_ERROR ||
           result == pl::PAD_ERR_NOT_READY || result == pl::PAD_ERR_CORRUPTED;
}
} // namespace

bool calcDigitalCursorPos(unsigned long buttons, pl::Vec2* pos)
{
    // The mask drops the other buttons, so one held together with UP does not spoil the match.
    // Opposite directions, or three at once, match no case: pos stays as it is and the answer is
    // false.
    const unsigned long pad = buttons & (pl::KPAD_CL_BUTTON_UP | pl::KPAD_CL_BUTTON_LEFT |
                                         pl::KPAD_CL_BUTTON_DOWN | pl::KPAD_CL_BUTTON_RIGHT);
    float dx = 0.0f;
    float dy = 0.0f;
    switch (pad)
    {
    case pl::KPAD_CL_BUTTON_UP:
        dy = -CURSOR_STEP;
        break;
    case pl::KPAD_CL_BUTTON_LEFT:
        dx = -CURSOR_STEP;
        break;
    case pl::KPAD_CL_BUTTON_DOWN:
        dy = CURSOR_STEP;
        break;
    case pl::KPAD_CL_BUTTON_RIGHT:
        dx = CURSOR_STEP;
        break;
    case pl::KPAD_CL_BUTTON_UP | pl::KPAD_CL_BUTTON_LEFT:
        dx = -CURSOR_DIAGONAL_STEP;
        dy = -CURSOR_DIAGONAL_STEP;
        break;
    case pl::KPAD_CL_BUTTON_UP | pl::KPAD_CL_BUTTON_RIGHT:
        dx = CURSOR_DIAGONAL_STEP;
        dy = -CURSOR_DIAGONAL_STEP;
        break;
    case pl::KPAD_CL_BUTTON_DOWN | pl::KPAD_CL_BUTTON_LEFT:
        dx = -CURSOR_DIAGONAL_STEP;
        dy = CURSOR_DIAGONAL_STEP;
        break;
    case pl::KPAD_CL_BUTTON_DOWN | pl::KPAD_CL_BUTTON_RIGHT:
        dx = CURSOR_DIAGONAL_STEP;
        dy = CURSOR_DIAGONAL_STEP;
        break;
    default:
        return false;
    }
    // The cursor runs from -1 to 1 on both axes; at 0.03515625 a call, crossing it takes 57 calls.
    pos->x = clampUnit(pos->x + dx);
    pos->y = clampUnit(pos->y + dy);
    return true;
}

bool calcAnalogCursorPos(float x, float y, pl::Vec2* pos)
{
    // A stick value of 1 gives 1 / 28.444445, about 0.0352, which equals one step of the
    // directional pad. The false answer for a stick at exact zero lets the caller use the pointer
    // instead.
    const float dx = clampUnit(x / STICK_SCALE);
    const float dy = clampUnit(y / STICK_SCALE);
    if (dx == 0.0f && dy == 0.0f)
        return false;
    // The stick's y grows upward, the cursor's downward.
    pos->x = clampUnit(pos->x + dx);
    pos->y = clampUnit(pos->y - dy);
    return true;
}

kSystemMenuWii::~kSystemMenuWii()
{
    // The library goes first because it was created with pointers to the buffers freed below.
    if (m_libraryCreated)
        pl::homeMenuDelete();
    m_libraryCreated = false;
    kMemorySystem& memory = kMemorySystem::get();
    if (m_soundMemory)
        memory.free(m_soundMemory);
    if (m_soundArchive)
        memory.free(m_soundArchive);
    releaseBuffer(m_dataInfo.layoutBuf);
    releaseBuffer(m_dataInfo.spkSeBuf);
    releaseBuffer(m_dataInfo.msgBuf);
    releaseBuffer(m_dataInfo.configBuf);
    if (m_dataInfo.mem)
        memory.free(m_dataInfo.mem);
    if (m_iconPalette)
        memory.free(m_iconPalette);
    for (pl::KPADStatus*& samples : m_samples)
    {
        kPooledObject::deleteArray(samples);
        samples = nullptr;
    }
}

// Takes the pointer by reference so that the field in the library's structure becomes null and a
// second release does nothing. The cast is there because those fields point to const data.
void kSystemMenuWii::releaseBuffer(const void*& buffer)
{
    if (buffer)
        kMemorySystem::get().free(const_cast<void*>(buffer));
    buffer = nullptr;
}

float kSystemMenuWii::now() const
{
    // Without a host the clock stands at 0, so no fade advances.
    return m_host ? m_host->getCurrentTime() : 0.0f;
}

// May be called again: sample buffers already present are kept and the files are loaded anew. It
// fails just for a sample buffer that cannot be allocated; missing files leave null pointers and
// still give true.
bool kSystemMenuWii::initialise(kSystemMenuHost* host)
{
    m_host = host;
    for (pl::KPADStatus*& samples : m_samples)
    {
        if (!samples)
            samples = kPooledObject::newArray<pl::KPADStatus>(SAMPLES_PER_CHANNEL, getHeap());
        if (!samples)
            return false;
    }
    InitControllerData();
    InitHomeButtonInfo();
    m_dataInfo.messageFlag = 0;
    SetAdjustValue();
    return true;
}

// Reads a whole file into a block on the default heap, which the caller must free through
// kMemorySystem. A missing, empty or incompletely read file gives null, and *size is then left
// untouched.
void* kSystemMenuWii::ReadDvdFile(const char* path, unsigned long* size)
{
    kFileSystem* fs = kFileSystem::get();
    if (!fs || !path)
        return nullptr;
    kFile* file = fs->open(kTokenPath(path), FILE_OPEN_READ, FILE_OPEN_MODE);
    if (!file)
        return nullptr;
    const std::int64_t length = file->size();
    void* buffer = nullptr;
    // The upper bound keeps the length within the signed 32-bit count that read answers. The block
    // is aligned to 32 bytes, the unit in which the console's hardware moves data.
    if (length > 0 && length <= 0x7FFFFFFF)
        buffer = kMemorySystem::get().malloc(static_cast<std::size_t>(length), 32,
                                             kMemorySystem::get().getDefaultHeap());
    if (!buffer)
    {
        delete file;
        return nullptr;
    }
    const std::int32_t got = file->read(buffer, static_cast<unsigned long>(length));
    // A short read counts as failure, since a partly filled archive would otherwise be handed on
    // as complete.
    if (got != length)
    {
        kMemorySystem::get().free(buffer);
        delete file;
        return nullptr;
    }
    if (size)
        *size = static_cast<unsigned long>(length);
    file->close();
    delete file;
    return buffer;
}

void kSystemMenuWii::InitHomeButtonInfo()
{
    // The console's own language, not the engine's override: the menu
    // belongs to the console.
    std::int32_t language = pl::getConsoleLanguage();
    if (language < 0 || language >= LAYOUT_LANGUAGES)
        language = 0;
    // Stored after the correction, so the region and the archive loaded below agree.
    m_dataInfo.region = language;

    // Shared by the reads below and left holding the last name built, which is the icon's when the
    // warning prints it.
    char path[64];
    auto read = [&](const char* name, unsigned long* size) -> void*
    {
        std::snprintf(path, sizeof path, "%s%s", RESOURCE_FOLDER, name);
        return ReadDvdFile(path, size);
    };
    // A second initialise reloads the files.
    releaseBuffer(m_dataInfo.layoutBuf);
    releaseBuffer(m_dataInfo.spkSeBuf);
    releaseBuffer(m_dataInfo.msgBuf);
    releaseBuffer(m_dataInfo.configBuf);
    m_dataInfo.layoutBuf = read(LAYOUT_ARCHIVES[language], nullptr);
    m_dataInfo.spkSeBuf = read(SPEAKER_SOUND_ARCHIVE, nullptr);
    m_dataInfo.msgBuf = read(MESSAGE_DATA, nullptr);
    // Set to 0 beforehand because a failed read does not write it.
    unsigned long configSize = 0;
    m_dataInfo.configBuf = read(CONFIGURATION, &configSize);
    m_dataInfo.configBufSize = static_cast<std::uint32_t>(configSize);
    m_dataInfo.soundCallback = nullptr;
    m_dataInfo.backFlag = 0;
    m_dataInfo.cursor = 0;

    if (m_iconPalette)
        kMemorySystem::get().free(m_iconPalette);
    // The binding is dropped together with the old palette, so DrawBanIcon cannot use freed memory
    // when the reload fails.
    m_iconBound = false;
    m_iconTpl = pl::TplPalette();
    unsigned long iconSize = 0;
    m_iconPalette = read(ICON_PALETTE, &iconSize);
    if (m_iconPalette)
    {
        std::string error;
        m_iconBound = pl::tplBind(m_iconPalette, iconSize, m_iconTpl, &error);
        if (!m_iconBound)
            pl::logLine(pl::LogLevel::Warning, "SystemMenu", "quorvel: HOME-button icon not usable: %s: %s\n",
                        path, error.c_str());
    }
}

void kSystemMenuWii::InitControllerData()
{
    // Cursors start in the middle of their -1 to 1 range.
    for (pl::HBMKPadData& pad : m_controllerData.wiiCon)
    {
        pad.pos = {0.0f, 0.0f};
        pad.useDevType = 0;
    }
}

void kSystemMenuWii::SetAdjustValue()
{
    // Setting 0 is the narrow picture, which needs no stretch; other values take the wide factor.
    if (pl::getAspectRatioSetting() == 0)
        m_dataInfo.adjust = {1.0f, 1.0f};
    else
        m_dataInfo.adjust = {ADJUST_WIDE_X, 1.0f};
    m_dataInfo.frameDelta = pl::viGetTvFormat() == pl::VI_TVFORMAT_NTSC ? FRAME_DELTA_NTSC : FRAME_DELTA_PAL;
}

// Opening, stepping and closing follow in that order, so a menu opened in this tick also gets its
// first step in it. The way out is reported just in the tick in which the choice is made, so the
// caller must act on it then.
bool kSystemMenuWii::tick()
{
    if (!m_inMenu)
    {
        bool homePressed = false;
        if (kInputSystem* input = kInputSystem::get())
        {
            const long slots = input->getNumControllerSlots();
            // The search ends at the first slot whose HOME button is pressed; a slot without a
            // controller is passed over.
            for (long slot = 0; slot < slots && !homePressed; ++slot)
            {
                kInputController* controller = input->getController(slot);
                homePressed = controller && controller->isButtonPressed(K_BUTTON_WIIREMOTE_HOME);
            }
        }
        if (homePressed && m_host)
        {
            if (m_host->permissionToEnterSystemMenu())
            {
                // When entering fails, m_inMenu stays false and a later press tries again.
                if (enteringHomeMenu())
                    m_inMenu = true;
            }
            else if (m_disabledIconEnabled)
            {
                // A further refused press starts the icon over from its fade-in, even while it is
                // showing.
                m_iconState = ICON_FADING_IN;
                m_iconStartTime = now();
            }
        }
    }

    bool wayOut = false;
    if (m_inMenu)
    {
        updateHomeMenuInput();
        // A result of 0 or more means the menu has finished; a negative one keeps it open. The
        // chosen button has to be read before leavingHomeMenu deletes the library.
        const bool finished = pl::homeMenuCalc(&m_controllerData) >= 0;
        if (finished)
        {
            // The error system takes the way out once the main loop has
            // ended and the program has been released.
            switch (pl::homeMenuGetSelectBtnNum())
            {
            case pl::HOME_MENU_SELECT_BUTTON1:
                kErrorSystemWii::requestExit(kErrorSystemWii::EXIT_RETURN_TO_MENU);
                wayOut = true;
                break;
            case pl::HOME_MENU_SELECT_BUTTON2:
                kErrorSystemWii::requestExit(kErrorSystemWii::EXIT_RESTART);
                wayOut = true;
                break;
            // Another selection closes the menu and lets the program go on.
            default:
                break;
            }
        }
        // Comes before leavingHomeMenu, which deletes the sound this call works on.
        pl::homeMenuUpdateSound();
        if (finished)
        {
            leavingHomeMenu();
            m_inMenu = false;
        }
    }

    // These run with the menu closed too, because the icon appears without it and the fade-in
    // begins after it has closed.
    updateProhibitedIconState();
    updateSound();
    return wayOut;
}

// Hands over the error and input systems, starts the fade-out and creates the library between a
// setup and a restore of the graphics state. False means that the work memory was not to be had
// and that both systems have been handed back.
bool kSystemMenuWii::enteringHomeMenu()
{
    if (kErrorSystemWii* errors = wiiErrorSystem())
        errors->enteringHomeMenu();
    if (kInputSystemWii* input = wiiInput())
        input->startUsingHomeMenu();

    // A fade-in still running keeps the volumes of the first opening.
    if (m_soundFadeState == SOUND_FADE_NONE)
    {
        if (kSoundSystem* sound = kSoundSystem::get())
        {
            // Kept as linear factors, which updateSound can scale. Read in the middle of a fade
            // they would be the reduced levels, and the program would come back quieter than
            // before.
            m_keptSoundAmplitude = amplitude(sound->getMasterSoundVolume());
            m_keptStreamAmplitude = amplitude(sound->getMasterStreamVolume());
        }
    }
    m_keptMovieVolume = m_currentMovieVolume = getTHPVolume();
    m_soundFadeState = SOUND_FADE_OUT;
    m_fadeStartTime = now();
    // Goes round in fours: initialise sets 0, so successive openings use 1, 2, 3, 0 and 1 again.
    m_dataInfo.messageFlag = (m_dataInfo.messageFlag + 1) % 4;

    setupGraphicsState();

    m_dataInfo.mem = kMemorySystem::get().malloc(WORK_MEMORY_SIZE, 32, kMemorySystem::get().getDefaultHeap());
    if (!m_dataInfo.mem)
    {
        // Without its work memory the library cannot run: the menu stays
        // closed and everything entering changed goes back.
        restoreGraphicsState();
        if (kInputSystemWii* input = wiiInput())
            input->stopUsingHomeMenu();
        if (kErrorSystemWii* errors = wiiErrorSystem())
            errors->leavingHomeMenu();
        m_soundFadeState = SOUND_FADE_IN;
        m_fadeStartTime = now();
        return false;
    }
    m_dataInfo.memSize = WORK_MEMORY_SIZE;
    m_dataInfo.pAllocator = nullptr;

    // The structure must be complete by now, work memory included, since the library receives its
    // set-up through it.
    pl::homeMenuCreate(&m_dataInfo);
    pl::homeMenuInit();
    pl::homeMenuSetAdjustFlag(true);
    // From here on the destructor has to delete the library if the menu is still open.
    m_libraryCreated = true;

    InitSound();
    restoreGraphicsState();
    return true;
}

void kSystemMenuWii::InitSound()
{
    char path[64];
    std::snprintf(path, sizeof path, "%s%s", RESOURCE_FOLDER, SOUND_ARCHIVE);
    // leavingHomeMenu repeats the test on archive and memory, so the sound is deleted just when it
    // was created.
    m_soundArchive = ReadDvdFile(path, nullptr);
    m_soundMemory = kMemorySystem::get().malloc(SOUND_MEMORY_SIZE, 32, kMemorySystem::get().getDefaultHeap());
    // Without its archive or memory the menu runs silent.
    if (m_soundArchive && m_soundMemory)
        pl::homeMenuCreateMemorySound(m_soundArchive, m_soundMemory, SOUND_MEMORY_SIZE);
}

// Takes down the sound and then the library, each before the memory it was given is freed. The
// pointers are set to null so that the destructor does not free them again. Then the input and
// error systems are handed back and the fade-in starts.
void kSystemMenuWii::leavingHomeMenu()
{
    kMemorySystem& memory = kMemorySystem::get();
    if (m_soundArchive && m_soundMemory)
        pl::homeMenuDeleteSound();
    if (m_soundMemory)
        memory.free(m_soundMemory);
    m_soundMemory = nullptr;
    if (m_soundArchive)
        memory.free(m_soundArchive);
    m_soundArchive = nullptr;
    pl::homeMenuDelete();
    m_libraryCreated = false;
    if (m_dataInfo.mem)
        memory.free(m_dataInfo.mem);
    m_dataInfo.mem = nullptr;
    if (kInputSystemWii* input = wiiInput())
        input->stopUsingHomeMenu();
    if (kErrorSystemWii* errors = wiiErrorSystem())
        errors->leavingHomeMenu();
    m_soundFadeState = SOUND_FADE_IN;
    m_fadeStartTime = now();
}

void kSystemMenuWii::updateHomeMenuInput()
{
    for (std::int32_t channel = 0; channel < NUM_CHANNELS; ++channel)
    {
        pl::HBMKPadData& pad = m_controllerData.wiiCon[channel];
        const std::int32_t probe = pl::padProbe(channel, &pad.useDevType);
        pl::KPADStatus* samples = m_samples[channel];
        // Read whatever the probe answered; the test below decides whether the samples are passed
        // on.
        if (samples)
            pl::homeMenuPadRead(channel, samples, SAMPLES_PER_CHANNEL);
        if (!samples || !probeReadable(probe))
        {
            // A null kpad tells the library that the channel has nothing to offer. pos is kept, so
            // the cursor goes on from its old place when the controller returns.
            pad.kpad = nullptr;
            continue;
        }
        pad.kpad = &samples[0];
        // Both are called before either is tested, so pad and stick movements add up. The pointer
        // sets the position outright and is used just when neither moved it; otherwise it would
        // cancel their steps in the same tick.
        const bool digital = calcDigitalCursorPos(pad.kpad->classicHeld, &pad.pos);
        const bool analog = calcAnalogCursorPos(pad.kpad->classicStickX, pad.kpad->classicStickY, &pad.pos);
        if (!digital && !analog && pad.kpad->pointerValid > 0)
            pad.pos = pad.kpad->pointer;
    }
}

void kSystemMenuWii::updateProhibitedIconState()
{
    const float t = now();
    const float t0 = m_iconStartTime;
    // Limits are measured from the one start time, so a late tick does not stretch the sequence.
    // While fading in, a quarter of ICON_FADE_LENGTH after the start gives 255 * 0.25, an alpha of
    // 63.
    switch (m_iconState)
    {
    case ICON_FADING_IN:
        if (t > t0 + ICON_FADE_IN_END)
        {
            m_iconState = ICON_SHOWN;
            m_iconAlpha = 255;
        }
        else
            m_iconAlpha = alphaOf((t - t0) / ICON_FADE_LENGTH);
        break;
    // The alpha stays at 255 here, also in the tick that moves on to fading out.
    case ICON_SHOWN:
        if (t > t0 + ICON_SHOWN_END)
            m_iconState = ICON_FADING_OUT;
        break;
    // The fraction falls from 1, counted from ICON_SHOWN_END: half a fade length later it is 0.5,
    // an alpha of 127.
    case ICON_FADING_OUT:
        if (t > t0 + ICON_FADE_OUT_END)
        {
            m_iconState = ICON_HIDDEN;
            m_iconAlpha = 0;
        }
        else
            m_iconAlpha = alphaOf(1.0f - (t - (t0 + ICON_SHOWN_END)) / ICON_FADE_LENGTH);
        break;
    default:
        break;
    }
}

void kSystemMenuWii::updateSound()
{
    const float t = now();
    // A movie whose volume was changed meanwhile comes back at its new level.
    const std::int32_t movie = getTHPVolume();
    // m_currentMovieVolume holds the last level noted here, so a different reading was set
    // elsewhere.
    if (movie != m_currentMovieVolume)
        m_keptMovieVolume = movie;

    kSoundSystem* sound = kSoundSystem::get();
    // Scales the kept levels by f, from 0 for silence to 1 for full. With a kept sound level of 0
    // dB, f = 0.5 sets about -6.02 dB, and a kept movie volume of 100 becomes 50.
    auto apply = [&](float f)
    {
        if (sound)
        {
            sound->setMasterSoundVolume(decibels(m_keptSoundAmplitude * f));
            sound->setMasterStreamVolume(decibels(m_keptStreamAmplitude * f));
        }
        setTHPVolume(static_cast<std::int32_t>(static_cast<float>(m_keptMovieVolume) * f));
    };

    switch (m_soundFadeState)
    {
    case SOUND_FADE_OUT:
        // Past the end just the state changes; silence itself is set from the next tick on.
        if (t > m_fadeStartTime + SOUND_FADE_LENGTH)
            m_soundFadeState = SOUND_FADE_SILENT;
        else
            apply(1.0f - (t - m_fadeStartTime) / SOUND_FADE_LENGTH);
        break;
    case SOUND_FADE_SILENT:
        // Set anew in each tick of this state, so a volume the program changes meanwhile is
        // overridden.
        if (sound)
        {
            sound->setMasterSoundVolume(decibels(0.0f));
            sound->setMasterStreamVolume(decibels(0.0f));
        }
        setTHPVolume(0);
        break;
    case SOUND_FADE_IN:
        // The last faded step may stop short of 1, so the kept levels are set in full at the end.
        // With SOUND_FADE_NONE this function leaves the volumes alone, and the next opening may
        // read them again.
        if (t > m_fadeStartTime + SOUND_FADE_LENGTH)
        {
            if (sound)
            {
                sound->setMasterSoundVolume(decibels(m_keptSoundAmplitude));
                sound->setMasterStreamVolume(decibels(m_keptStreamAmplitude));
            }
            setTHPVolume(m_keptMovieVolume);
            m_soundFadeState = SOUND_FADE_NONE;
        }
        else
            apply((t - m_fadeStartTime) / SOUND_FADE_LENGTH);
        break;
    default:
        break;
    }
}

// A negative answer from the player counts as 0, so the fades do not scale a negative level.
std::int32_t kSystemMenuWii::getTHPVolume()
{
    const std::int32_t volume = pl::moviePlayerGetVolume();
    return volume < 0 ? 0 : volume;
}

void kSystemMenuWii::setTHPVolume(std::int32_t volume)
{
    const std::int32_t current = pl::moviePlayerGetVolume();
    // A negative current volume leaves the player untouched. The noted level changes just together
    // with the player's, because updateSound compares the two.
    if (current >= 0 && current != volume)
    {
        pl::moviePlayerSetVolume(volume, 0);
        m_currentMovieVolume = volume;
    }
}

void kSystemMenuWii::render()
{
    if (m_inMenu)
    {
        setupGraphicsState();
        pl::homeMenuDraw();
        restoreGraphicsState();
    }
    if (m_iconState != ICON_HIDDEN)
        DrawBanIcon();
}

pl::GxRenderMode kSystemMenuWii::getRenderMode()
{
    // The scene-graph renderer's own mode, whose copy filter (anti-aliasing,
    // sample pattern, vertical filter) every frame of the game is copied
    // with: a restore to any other filter would change the game's pictures
    // from the first drawing of the menu or its icon on.
    if (const auto* scene = dynamic_cast<const NiNGCRenderer*>(NiRenderer::ms_pkRenderer))
        if (const pl::GxRenderMode* own = scene->GetRenderMode())
            return *own;
    pl::GxRenderMode mode;
    // The fallback: a default mode with the back buffer's size filled in, if there is a renderer
    // to ask.
    if (kABCRenderer* renderer = kRenderer::get())
    {
        mode.fbWidth = static_cast<std::uint16_t>(renderer->getBackBufferWidth());
        mode.efbHeight = static_cast<std::uint16_t>(renderer->getBackBufferHeight());
    }
    return mode;
}

// The old values go into single members, so each call needs its restoreGraphicsState before the
// next one; a nested call would save the menu's settings over the program's.
void kSystemMenuWii::setupGraphicsState()
{
    const pl::GxRenderMode mode = getRenderMode();
    pl::gxSetColorUpdate(true);
    pl::gxGetScissor(&m_savedScissor[0], &m_savedScissor[1], &m_savedScissor[2], &m_savedScissor[3]);
    pl::gxSetScissor(0, 0, mode.fbWidth, mode.efbHeight);
    pl::gxSetScissorBoxOffset(0, 0);
    pl::gxGetViewportv(m_savedViewport);
    pl::gxSetViewport(0.0f, 0.0f, mode.fbWidth, mode.efbHeight, 0.0f, 1.0f);

    // x runs over this half width to either side of 0 and y from -228 to 228, growing upward; the
    // icon's corners are given in these units.
    const float halfWidth =
        pl::getAspectRatioSetting() == 0 ? PROJECTION_HALF_WIDTH_NARROW : PROJECTION_HALF_WIDTH_WIDE;
    float projection[4][4];
    pl::gxOrthoMatrix(projection, PROJECTION_TOP, -PROJECTION_TOP, -halfWidth, halfWidth, 0.0f,
                      PROJECTION_FAR);
    pl::gxSetProjection(projection, pl::GX_ORTHOGRAPHIC);

    // Anti-aliasing is off in the filter while the menu draws; restoreGraphicsState puts the
    // mode's own setting back.
    pl::gxSetCopyFilter(false, mode.samplePattern, true, mode.verticalFilter);

    pl::gxGetCullMode(&m_savedCullMode);
    pl::gxSetCullMode(pl::GX_CULL_NONE);

    // There is no scene-graph renderer on the host yet: its cached states
    // mirror what the graphics processor holds, so those are kept.
    const pl::GxState& gx = pl::gxGetState();
    // Blending and depth are not changed here but by the drawing that follows, so they have to be
    // recorded now.
    m_savedZState.m_ucUpdateEnable = gx.zUpdate ? 1 : 0;
    m_savedZState.m_ucCompareEnable = gx.zCompare ? 1 : 0;
    m_savedZState.m_uiCompareFunction = gx.zFunction;
    m_savedAlphaState.m_uiSrcBlend = gx.blendSource;
    m_savedAlphaState.m_uiDestBlend = gx.blendDestination;
    m_savedAlphaState.m_bBlendEnabled = gx.blendMode == pl::GX_BM_BLEND;
}

// Puts back the saved blending, depth, culling, scissor and viewport. The swap tables and vertex
// formats are not saved anywhere: they are set to the fixed values the scene-graph renderer works
// with.
void kSystemMenuWii::restoreGraphicsState()
{
    const pl::GxRenderMode mode = getRenderMode();
    m_savedAlphaState.RestoreState();
    pl::gxSetZMode(m_savedZState.m_ucCompareEnable != 0,
                   static_cast<pl::GxCompare>(m_savedZState.m_uiCompareFunction),
                   m_savedZState.m_ucUpdateEnable != 0);
    NiNGCSetStandardSwapTables();
    pl::gxSetCullMode(m_savedCullMode);
    pl::gxSetDispCopyGamma(pl::GX_GM_1_0);
    pl::gxSetScissor(m_savedScissor[0], m_savedScissor[1], m_savedScissor[2], m_savedScissor[3]);
    pl::gxSetViewport(m_savedViewport[0], m_savedViewport[1], m_savedViewport[2], m_savedViewport[3],
                      m_savedViewport[4], m_savedViewport[5]);
    pl::gxSetCopyFilter(mode.antiAliasing, mode.samplePattern, true, mode.verticalFilter);

    // Vertex formats 0 and 1 as the scene-graph renderer declares them.
    for (std::uint32_t format = 0; format < 2; ++format)
    {
        pl::gxSetVtxAttrFmt(format, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_F32, 0);
        pl::gxSetVtxAttrFmt(format, pl::GX_VA_CLR0, pl::GX_CLR_RGBA, pl::GX_RGBA8, 0);
        for (std::uint32_t coord = 0; coord < 8; ++coord)
            pl::gxSetVtxAttrFmt(format, pl::GX_VA_TEX0 + coord, pl::GX_TEX_ST, pl::GX_F32, 0);
    }
    // The two formats differ in their normals: format 0 has a plain normal, format 1 a normal with
    // binormal and tangent.
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_NRM, pl::GX_NRM_XYZ, pl::GX_F32, 0);
    pl::gxSetVtxAttrFmt(1, pl::GX_VA_NBT, pl::GX_NRM_NBT, pl::GX_F32, 0);
}

void kSystemMenuWii::DrawBanIcon()
{
    // The icon is a texture: without a usable palette there is nothing to
    // draw.
    pl::TplImage image;
    // Tested before the graphics state is touched, so this return has nothing to restore.
    if (!m_iconBound || !pl::tplGetImage(m_iconTpl, 0, image))
        return;

    setupGraphicsState();

    const float identity[3][4] = {
        {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
    // The corners are already in projection units, so the position matrix is the identity.
    pl::gxLoadPosMtxImm(identity, pl::GX_PNMTX3);
    pl::gxSetCurrentMtx(pl::GX_PNMTX3);
    pl::gxSetCullMode(pl::GX_CULL_NONE);

    pl::gxClearVtxDesc();
    pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_DIRECT);
    pl::gxSetVtxDesc(pl::GX_VA_TEX0, pl::GX_DIRECT);
    // The icon has a format of its own, which leaves 0 and 1 to the scene-graph renderer. With no
    // fraction bits, a texture coordinate of 1 is the far edge of the picture.
    pl::gxSetVtxAttrFmt(ICON_VTXFMT, pl::GX_VA_POS, pl::GX_POS_XY, pl::GX_S16, 0);
    pl::gxSetVtxAttrFmt(ICON_VTXFMT, pl::GX_VA_TEX0, pl::GX_TEX_ST, pl::GX_S16, 0);

    pl::gxSetNumChans(1);
    pl::gxSetChanCtrl(pl::GX_COLOR0A0, false, pl::GX_SRC_REG, pl::GX_SRC_VTX, 0, pl::GX_DF_NONE,
                      pl::GX_AF_NONE);
    pl::gxSetNumTexGens(1);
    pl::gxSetTexCoordGen(pl::GX_TEXCOORD0, pl::GX_TG_MTX2x4, pl::GX_TG_TEX0, pl::GX_IDENTITY);

    // Colour from the texture; alpha is the texture's times the icon's,
    // which the first colour register carries.
    pl::gxSetNumTevStages(1);
    pl::gxSetTevOrder(0, pl::GX_TEXCOORD0, pl::GX_TEXMAP0, pl::GX_COLOR0A0);
    pl::gxSetTevColorIn(0, pl::GX_CC_ZERO, pl::GX_CC_ZERO, pl::GX_CC_ZERO, pl::GX_CC_TEXC);
    // The stage computes d + (1 - c) * a + c * b; with a and d zero that is the texture's alpha
    // times A0. An icon alpha of 127 thus shows an opaque texel at about half strength.
    pl::gxSetTevAlphaIn(0, pl::GX_CA_ZERO, pl::GX_CA_TEXA, pl::GX_CA_A0, pl::GX_CA_ZERO);
    pl::gxSetTevColorOp(0, pl::GX_TEV_ADD, pl::GX_TB_ZERO, pl::GX_CS_SCALE_1, true, pl::GX_TEVPREV);
    pl::gxSetTevAlphaOp(0, pl::GX_TEV_ADD, pl::GX_TB_ZERO, pl::GX_CS_SCALE_1, true, pl::GX_TEVPREV);
    pl::gxSetTevColor(pl::GX_TEVREG0, {255, 255, 255, m_iconAlpha});

    pl::gxSetBlendMode(pl::GX_BM_BLEND, pl::GX_BL_SRCALPHA, pl::GX_BL_INVSRCALPHA, pl::GX_LO_NOOP);
    // Depth is neither tested nor written, so the icon lies over whatever has been drawn.
    pl::gxSetZMode(false, pl::GX_LEQUAL, false);

    pl::GxTexObj texture;
    pl::gxInitTexObj(&texture, image.data, image.width, image.height, image.format);
    pl::gxLoadTexObj(&texture, pl::GX_TEXMAP0);

    // y grows upward but the texture's second coordinate grows downward, so the bottom corners
    // take 1 and the top corners 0.
    pl::gxBegin(pl::GX_QUADS, ICON_VTXFMT, 4);
    pl::gxPosition2s16(ICON_LEFT, ICON_BOTTOM);
    pl::gxTexCoord2s16(0, 1);
    pl::gxPosition2s16(ICON_LEFT, ICON_TOP);
    pl::gxTexCoord2s16(0, 0);
    pl::gxPosition2s16(ICON_RIGHT, ICON_TOP);
    pl::gxTexCoord2s16(1, 0);
    pl::gxPosition2s16(ICON_RIGHT, ICON_BOTTOM);
    pl::gxTexCoord2s16(1, 1);
    pl::gxEnd();

    restoreGraphicsState();
}
