#pragma once
// The HOME-button menu over the host's stand-ins: a scripted Wii Remote at
// port 0, a frozen clock moved frame by frame, the menu's files on the
// in-memory disc, and the ways out of the program caught by an exit hook
// that unwinds back to the test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Application/kApplication.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/ErrorSystem/kErrorSystemWii.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/Foundation/kFoundation_Timer.h"
#include "engine/InputSystem/kInputSystem.h"
#include "engine/InputSystem/kInputSystemWii.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/SystemMenu/kSystemMenu.h"
#include "engine/SystemMenu/kSystemMenuWii.h"
#include "platform/Disc/plDisc_Drive.h"
#include "platform/Graphics/plGraphics_State.h"
#include "platform/HomeMenu/plHomeMenu_Library.h"
#include "platform/Input/plInput_Wpad.h"
#include "platform/Movie/plMovie_Player.h"
#include "platform/System/plSystem_Config.h"
#include "platform/System/plSystem_Power.h"
#include "platform/Time/plTime_Clock.h"
#include "platform/Tpl/plTpl_Palette.h"
#include "platform/Video/plVideo_Interface.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/Video/plVideo_Sim.h"
#include "platform/Input/plInput_Sim.h"
#include "platform/Disc/plDisc_Sim.h"
#include "platform/HomeMenu/plHomeMenu_Sim.h"
#include "platform/System/plSystem_Sim.h"
#include "platform/Time/plTime_Sim.h"

struct tExit
{
    pl::SystemExit how;
    std::uint32_t code;
};

class tMenuApp : public kApplication
{
public:
    bool onInitialise() override { return true; }
    void onKill() override {}
    bool onHeartBeat() override { return false; }
    void render() override {}
    bool permissionToEnterSystemMenu() override
    {
        ++asked;
        return permit;
    }
    bool permit = true;
    int asked = 0;
};

inline void putBig32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t w)
{
    v[at] = static_cast<std::uint8_t>(w >> 24);
    v[at + 1] = static_cast<std::uint8_t>(w >> 16);
    v[at + 2] = static_cast<std::uint8_t>(w >> 8);
    v[at + 3] = static_cast<std::uint8_t>(w);
}

// A palette of one 8 x 8 I8 image whose texels count up from 0.
inline std::vector<std::uint8_t> makeIconPalette()
{
    constexpr std::uint32_t imageHeader = pl::TPL_HEADER_SIZE + pl::TPL_TABLE_ENTRY_SIZE;
    constexpr std::uint32_t data = 64;
    std::vector<std::uint8_t> v(data + 64, 0);
    putBig32(v, 0, pl::TPL_MARK);
    putBig32(v, 4, 1);
    putBig32(v, 8, pl::TPL_HEADER_SIZE);
    putBig32(v, pl::TPL_HEADER_SIZE, imageHeader);
    v[imageHeader + 1] = 8; // height
    v[imageHeader + 3] = 8; // width
    putBig32(v, imageHeader + 4, pl::TPL_FORMAT_I8);
    putBig32(v, imageHeader + 8, data);
    for (std::uint32_t i = 0; i < 64; ++i)
        v[data + i] = static_cast<std::uint8_t>(i);
    return v;
}

// A movie of one 16 x 16 frame without sound, enough for the player to open.
inline std::vector<std::uint8_t> makeMovie()
{
    std::vector<std::uint8_t> v(128, 0);
    std::memcpy(v.data(), "THP", 4);
    putBig32(v, 4, 0x00010000);
    putBig32(v, 8, 32); // largest frame
    putBig32(v, 12, 0);
    const float rate = 30.0f;
    std::uint32_t rateBits;
    std::memcpy(&rateBits, &rate, 4);
    putBig32(v, 16, rateBits);
    putBig32(v, 20, 1);  // frames
    putBig32(v, 24, 32); // first frame size
    putBig32(v, 28, 32); // all frames
    putBig32(v, 32, 48); // component table
    putBig32(v, 40, 96); // first frame
    putBig32(v, 44, 96); // last frame
    putBig32(v, 48, 1);  // one component: video
    v[52] = 0;
    for (int i = 53; i < 68; ++i)
        v[i] = 0xFF;
    putBig32(v, 68, 16);
    putBig32(v, 72, 16);
    putBig32(v, 76, 0);
    putBig32(v, 96, 32);  // next record
    putBig32(v, 100, 32); // previous record
    putBig32(v, 104, 1);  // video bytes
    v[108] = 0xAB;
    return v;
}

struct SystemMenuFixture : ::testing::Test
{
    static constexpr std::uint64_t SECOND = pl::TIME_BASE_TICKS_PER_SECOND;

    void SetUp() override
    {
        pl::setManualTimeBase(1000 * SECOND);
        kTimer::initialise();
        pl::padSetSource(&source);
        pl::homeMenuReset();
        pl::gxResetState();
        pl::discRemoveAllFiles();
        pl::resetPowerState();
        pl::viReset();
        pl::setSystemExitHook(&throwExit);
        pl::setConsoleLanguage(1);
        pl::setAspectRatioSetting(0);
        pl::viSetTvFormat(pl::VI_TVFORMAT_NTSC);
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_NE(kErrorSystem::create(), nullptr);
        ASSERT_TRUE(kSoundSystem::create(kString("kSoundSystem"), heap));
        ASSERT_TRUE(kFileSystem::create(kString("kFileSystem"), heap));
        ASSERT_TRUE(kRenderer::create(heap));
        ASSERT_TRUE(kInputSystem::create(kString("kInputSystem"), heap));
        ASSERT_TRUE(kInputSystem::get()->initialise());
        addResources();
        source.attach(0);
        app.getSystems().heartBeat();
        static_cast<kABCTemporalSystem*>(kInputSystem::get())->tick(0.0f); // sees the Remote
    }

    void TearDown() override
    {
        kSystemMenu::destroy();
        kInputSystem::destroy();
        pl::padSetSource(nullptr);
        pl::padShutdown();
        kRenderer::destroy();
        kFileSystem::destroy();
        kSoundSystem::destroy();
        kErrorSystem::destroy();
        if (pl::moviePlayerIsInit())
            pl::moviePlayerQuit();
        pl::discRemoveAllFiles();
        pl::resetPowerState();
        pl::viReset();
        pl::homeMenuReset();
        pl::gxResetState();
        pl::setConsoleLanguage(1);
        pl::setAspectRatioSetting(0);
        pl::viSetTvFormat(pl::VI_TVFORMAT_NTSC);
        pl::useSteadyTimeBase();
    }

    [[noreturn]] static void throwExit(pl::SystemExit how, std::uint32_t code) { throw tExit{how, code}; }

    // Each file holds its own name, so tests can tell which one was read.
    static void addFile(const std::string& path, const std::string& text)
    {
        ASSERT_TRUE(pl::discAddFile(path.c_str(), text.data(), text.size()));
    }
    static void addResources()
    {
        for (const char* name : kSystemMenuWii::LAYOUT_ARCHIVES)
            addFile(std::string("HomeButton2") + name, name);
        addFile("HomeButton2/SpeakerSe.arc", "speaker");
        addFile("HomeButton2/home.csv", "messages");
        addFile("HomeButton2/config.cfg", "configuration!");
        addFile("HomeButton2/HomeButtonSe.brsar", "sound archive");
        const std::vector<std::uint8_t> icon = makeIconPalette();
        ASSERT_TRUE(pl::discAddFile("HomeButton2/homeBtnIcon.tpl", icon.data(), icon.size()));
    }
    static std::string text(const void* buffer, std::size_t size)
    {
        return buffer ? std::string(static_cast<const char*>(buffer), size) : std::string("(null)");
    }

    void start()
    {
        ASSERT_TRUE(kSystemMenu::create(kString("kSystemMenu"), *kMemorySystem::get().getDefaultHeap()));
        system = kSystemMenu::get();
        ASSERT_TRUE(system->initialise(&app));
        menu = static_cast<kSystemMenuWii*>(system->getPlatformSystemMenu());
        ASSERT_NE(menu, nullptr);
    }

    // One frame of the main loop: time passes, port 0 sends one record with
    // the buttons held, the input system ticks, then the menu.
    bool frame(double seconds = 1.0 / 64.0, std::uint32_t held = 0)
    {
        pl::advanceTimeBase(static_cast<std::uint64_t>(seconds * static_cast<double>(SECOND)));
        app.getSystems().heartBeat();
        source.pushRecord(0, pl::ScriptedPadSource::restingRecord(held));
        static_cast<kABCTemporalSystem*>(kInputSystem::get())->tick(static_cast<float>(seconds));
        return system->tick();
    }
    // A press is a change: the Remote first reports HOME up (a frame that
    // takes no time), then down.
    bool pressHome(double seconds = 1.0 / 64.0)
    {
        frame(0.0);
        return frame(seconds, pl::PAD_BUTTON_HOME);
    }

    // The way out a frame takes (it must take one).
    tExit exitOf(double seconds = 1.0 / 64.0)
    {
        try
        {
            frame(seconds);
        }
        catch (const tExit& e)
        {
            return e;
        }
        ADD_FAILURE() << "the frame returned";
        return {pl::SystemExit::Shutdown, 0xFFFFFFFFu};
    }

    static kSoundSystem& sound() { return *kSoundSystem::get(); }
    static kErrorSystemWii& errors() { return *static_cast<kErrorSystemWii*>(kErrorSystem::get()); }
    static kInputSystemWii& input()
    {
        return *static_cast<kInputSystemWii*>(kInputSystem::get()->getPlatformInputSystem());
    }

    pl::ScriptedPadSource source;
    tMenuApp app;
    kSystemMenu* system = nullptr;
    kSystemMenuWii* menu = nullptr;
};
