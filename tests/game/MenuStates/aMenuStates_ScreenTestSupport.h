#pragma once
// Menu screens on a stack over an in-memory disc: the GUI system's
// presentation stores stand in for the presentations, the four pads are
// scripted Wii Remotes with Nunchuks read through a menu mapping, and the
// clock moves only by hand.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Foundation/kFoundation_Language.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/ControllerSystem/aControllerSystem_TestPads.h"
#include "game/GameEngine/aGameEngine_RegisterStateClasses.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/LanguageSystem/aLanguageSystem.h"
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"
#include "scenegraph/system/NiSystem_Allocator.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"
#include "support/kTestSupport_GuiFont.h"
#include "support/kTestSupport_Presentation.h"

namespace menutest
{
using assettest::text;
using disctest::file;

// The menu actions on a Remote with a Nunchuk.
inline const std::string kMenuMapping =
    R"(<Controller name="Menus" priority="1" devices="WiiRemote WiiNunchuk">
  <Action name="MENU_SELECT" input="WiiRemote_A"/>
  <Action name="MENUSKIP" input="WiiRemote_A"/>
  <Action name="MENUBACK" input="WiiRemote_B"/>
  <Action name="START" input="WiiRemote_Plus"/>
  <Action name="MENU_UP_DPAD" input="WiiRemote_DpadUp"/>
  <Action name="MENU_DOWN_DPAD" input="WiiRemote_DpadDown"/>
  <Action name="MENU_LEFT_DPAD" input="WiiRemote_DpadLeft"/>
  <Action name="MENU_RIGHT_DPAD" input="WiiRemote_DpadRight"/>
  <Action name="MENU_UP_STICK" input="WiiNunchuk_Vertical GT 0.5"/>
  <Action name="MENU_DOWN_STICK" input="WiiNunchuk_Vertical LT -0.5"/>
  <Action name="MENU_LEFT_STICK" input="WiiNunchuk_Horizontal LT -0.5"/>
  <Action name="MENU_RIGHT_STICK" input="WiiNunchuk_Horizontal GT 0.5"/>
  <Action name="UP_ATTACK" input="WiiRemote_1"/>
  <Action name="SWAP_CHARACTER" input="WiiRemote_2"/>
</Controller>)";

// Buttons of the mapping above.
constexpr std::uint32_t SELECT = pl::PAD_BUTTON_A;
constexpr std::uint32_t BACK = pl::PAD_BUTTON_B;
constexpr std::uint32_t START = pl::PAD_BUTTON_PLUS;
constexpr std::uint32_t UP = pl::PAD_BUTTON_UP;
constexpr std::uint32_t DOWN = pl::PAD_BUTTON_DOWN;
constexpr std::uint32_t LEFT = pl::PAD_BUTTON_LEFT;
constexpr std::uint32_t RIGHT = pl::PAD_BUTTON_RIGHT;
constexpr std::uint32_t OPTION = pl::PAD_BUTTON_1;
constexpr std::uint32_t SPECIAL = pl::PAD_BUTTON_2;

// What a pad sends every frame: buttons and stick held, and buttons
// pressed for the next frame only.
struct tPadState
{
    std::uint32_t held = 0;
    std::uint32_t tapped = 0;
    float x = 0.0f;
    float y = 0.0f;
};

inline const char* const kLanguages = R"(<ROOT>
  <LANGUAGE NAME="American English" COLLECTION_PATH="TEXT/US/" DIALOG_PATH="DIALOG/US"/>
</ROOT>)";

inline const char* const kDialogs = R"(<ROOT>
  <STRING ID="0" VALUE="Yes"/>
  <STRING ID="1" VALUE="No"/>
  <STRING ID="28" VALUE="Tutorial"/>
  <STRING ID="29" VALUE="Play the tutorial first?"/>
</ROOT>)";

// The screens' presentation: one contract of each class the screens talk
// to, so what they set can be read back.
inline std::vector<std::uint8_t> screenPresentation()
{
    std::vector<presentationtest::Contract> contracts;
    for (const char* c : {"UIContract", "BattleContract", "CharacterSelectContract", "CheatsContract",
                          "DebugContract", "LayerControlContract", "OptionsContract", "PostGameStatsContract",
                          "TrophyRoomContract", "LevelUnlock"})
        contracts.push_back(presentationtest::Contract{c, {}});
    return presentationtest::presentation(contracts);
}

struct ScreenFixture : padtest::PadFixture
{
    void SetUp() override
    {
        PadFixture::SetUp();
        registerQuorvelClasses();
        kLanguage::overrideLanguage(LANGUAGE_ENGLISH);
    }
    // Mounts the files with the mapping, the language tables and the
    // presentations every fixture uses, attaches four pads and creates the
    // systems the screens talk to.
    void startWith(std::vector<pakformat::File> files)
    {
        for (const char* bni : {"MENU/A.BNI", "MENU/B.BNI", "MENU/TITLE.BNI", "MENU/MAIN.BNI"})
            files.push_back(file(bni, screenPresentation()));
        files.push_back(file("LANG.XML", text(kLanguages)));
        files.push_back(file("TEXT/US/MENU_DIALOGS.XML", text(kDialogs)));
        const std::string mapping = padtest::mappingFile({kMenuMapping});
        files.push_back(file("INPUTMAP.XML", text(mapping.c_str())));
        // The scene graph, as the renderer starts it in the game: the UI
        // face draws presentations into it (and the GUI font's image is
        // made with it).
        NiStaticDataManager::Init(&sceneGraphOptions);
        files.push_back(file("UI/FONT.NIF", guifonttest::image()));
        files.push_back(file("UI/FONT.XML", guifonttest::xml()));
        ASSERT_NO_FATAL_FAILURE(start(files));
        for (int port = 0; port < 4; ++port)
            attach(port, true);
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_TRUE(kGuiSystem::create(kString("kGuiSystem"), heap));
        ASSERT_TRUE(gui().initialise(kTokenPath("UI/FONT.NIF"), kTokenPath("UI/FONT.XML")));
        ASSERT_TRUE(aControllerSystem::create("aControllerSystem", heap));
        controllers().initialize("INPUTMAP.XML");
        ASSERT_TRUE(aLanguageSystem::create("aLanguageSystem", heap));
        aLanguageSystem::get()->initialise("LANG.XML");
    }
    void TearDown() override
    {
        engine.release();
        aLanguageSystem::destroy();
        aControllerSystem::destroy();
        kGuiSystem::destroy();
        if (NiStaticDataManager::ms_bInitialized)
            NiStaticDataManager::Shutdown();
        kLanguage::overrideLanguage(LANGUAGE_NONE);
        PadFixture::TearDown();
    }

    static aControllerSystem& controllers() { return *aControllerSystem::get(); }
    static kGuiSystem& gui() { return *kGuiSystem::get(); }
    static kABCHeap& heap() { return *kMemorySystem::get().getDefaultHeap(); }

    // One frame as the heartbeat runs it: the pads send their state, the
    // input and controller systems read it, then the stack runs.
    void step(float seconds = 1.0f / 60.0f)
    {
        for (int port = 0; port < 4; ++port)
            send(port, pads[port].held | pads[port].tapped, pads[port].x, pads[port].y);
        inputFrame();
        controllers().tick(seconds);
        gui().tick(seconds);
        engine.tick(seconds);
        engine.render();
        engine.finalise();
        for (tPadState& pad : pads)
            pad.tapped = 0;
    }
    static void advanceClock(double seconds)
    {
        pl::advanceTimeBase(
            static_cast<std::uint64_t>(seconds * static_cast<double>(kTimer::getTimeBaseFrequency())));
    }
    // The presentation of a screen fires a callback with an optional "arg".
    static bool callback(const aBaseUiFaceState& screen, const char* name, const char* arg = nullptr)
    {
        kUiFaceEventValues event{kString(name)};
        if (arg)
            event.set(kToken("arg"), kUiFaceValue::of(kString(arg)));
        return gui().raiseEvent(screen.getPresentationHandle(), event);
    }
    // What a screen's presentation has been sent, as "contract:event" for
    // events and "contract.property=value" for properties.
    static std::vector<std::string> received(const aBaseUiFaceState& screen)
    {
        std::vector<std::string> out;
        if (const auto* all = gui().getReceived(screen.getPresentationHandle()))
            for (const kGuiSystem::tReceived& r : *all)
                out.push_back(std::string(r.contract.str()) + (r.isEvent ? ":" : ".") + r.name.str() +
                              (r.isEvent ? "" : std::string("=") + r.value.c_str()));
        return out;
    }
    // The events only, without contract.
    static std::vector<std::string> events(const aBaseUiFaceState& screen)
    {
        std::vector<std::string> out;
        if (const auto* all = gui().getReceived(screen.getPresentationHandle()))
            for (const kGuiSystem::tReceived& r : *all)
                if (r.isEvent)
                    out.push_back(r.name.str());
        return out;
    }

    aGameEngine engine;
    tPadState pads[4];
    NiStandardAllocator sceneGraphAllocator;
    NiInitOptions sceneGraphOptions{&sceneGraphAllocator};
};

} // namespace menutest

#include <cstring>

#include "game/MenuStates/aMenuStates_MenuState.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayStatistics.h"

namespace menutest
{
inline const char* const kMainMenu = R"(<MainMenu>
  <Menu file="MENU/MENU.XML"/>
  <Levels file="MENU/LEVELS.XML"/>
  <Cheats file="MENU/CHEATS.XML"/>
</MainMenu>)";

inline const char* const kLevels = R"(<Levels>
  <Tier num="1">
    <Chapter number="1">
      <Players><Player name="RUKO"/></Players>
      <Act ref="TRAINING" number="1" sequence="0"><World file="WORLDS/DEMO.TBW"/></Act>
      <Act ref="C1A1" number="2" sequence="1"><World file="WORLDS/DEMO.TBW"/></Act>
    </Chapter>
  </Tier>
</Levels>)";

// The cheat table: a repeated sequence (TWIN), a word outside the table
// (BROKEN, left out), a sequence cut short by a stray character (CUT: DOWN,
// LEFT) and one of nine inputs (NINE: only the last eight count).
inline const char* const kCheats = R"(<Cheats>
  <Cheat name="INVINCIBLE" sequence="UP, UP, DOWN, DOWN"/>
  <Cheat name="DEVELOPER_LEVEL_UNLOCK" sequence="LEFT,RIGHT LEFT , RIGHT, SPECIAL"/>
  <Cheat name="TWIN" sequence="UP, UP, DOWN, DOWN"/>
  <Cheat name="BROKEN" sequence="UP, JUMP, DOWN"/>
  <Cheat name="CUT" sequence="DOWN, LEFT; RIGHT"/>
  <Cheat name="NINE" sequence="SPECIAL, RIGHT, LEFT, RIGHT, LEFT, UP, UP, UP, SPECIAL"/>
</Cheats>)";

// The root menu state with its sound effects and music starts recorded
// instead of played.
class tRecordingMenuState : public aMenuState
{
public:
    void playSoundEffect(const kToken& cue) override { sounds.push_back(cue.str()); }
    void startMenuMusic() override { ++musicStarts; }
    bool loadSingleLevel(const kToken& level, const aMenuOptions& options, aGameEngine& engine) override
    {
        launches.push_back(level.str());
        launchOptions = options.m_gameMode * 1000 + options.m_difficulty * 100 +
                        options.getNumPlayers() * 10 + options.getNumberOfSelectedCharacters();
        return aMenuState::loadSingleLevel(level, options, engine);
    }
    std::vector<std::string> sounds;
    int musicStarts = 0;
    std::vector<std::string> launches;
    // Mode, difficulty, players and selected characters of the last launch
    // as the digits of one number.
    int launchOptions = -1;
};

// The statistics know a statistic only by a name the achievements file
// declares; these are the ones the results screens read.
inline void declareStatistics(aGamePlayStatistics& statistics)
{
    static const char* const xml = R"(<Achievements>
  <Token name="COINS"/><Token name="VELTRIUM"/><Token name="KILLS"/><Token name="DEATHS"/>
  <Token name="COMBO"/><Token name="TIME"/><Token name="ACCURACY"/><Token name="PLAYER_SHOTS"/>
  <Token name="PLAYER_SHOTS_CONNECTED"/><Token name="PLAYER"/><Token name="ENEMY"/><Token name="OTHER"/>
</Achievements>)";
    kXmlDocument doc;
    ASSERT_TRUE(doc.LoadMemory(static_cast<unsigned long>(std::strlen(xml)), xml));
    statistics.initialiseAchievementData(*doc.RootElement());
}

struct MenuFixture : ScreenFixture
{
    // Mounts the main-menu, levels and menu files (menuXml) and pushes a
    // recording root state read from them (made by make, when given).
    void startMenus(const char* menuXml, std::vector<pakformat::File> more = {},
                    tRecordingMenuState* (*make)() = nullptr)
    {
        more.push_back(file("MENU/MAINMENU.XML", text(kMainMenu)));
        more.push_back(file("MENU/CHEATS.XML", text(kCheats)));
        more.push_back(file("MENU/LEVELS.XML", text(kLevels)));
        more.push_back(file("MENU/MENU.XML", text(menuXml)));
        startWith(more);
        root = make ? make() : new (heap()) tRecordingMenuState();
        ASSERT_TRUE(root->parseMainMenuXml(kString("MENU/MAINMENU.XML")));
        engine.pushState(root);
    }
    // The named menu pushed and given two frames to load; null when it is
    // not a SCREEN.
    template <class SCREEN>
    SCREEN* openMenu(const char* name)
    {
        EXPECT_TRUE(root->pushMenu(kToken(name), engine, false)) << name;
        step();
        step();
        return dynamic_cast<SCREEN*>(engine.getTop());
    }
    // The top state as a screen (null when it is not one).
    aBaseUiFaceState* top() const { return dynamic_cast<aBaseUiFaceState*>(engine.getTop()); }

    tRecordingMenuState* root = nullptr;
};
} // namespace menutest
