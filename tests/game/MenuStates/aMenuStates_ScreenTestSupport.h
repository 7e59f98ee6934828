#pragma once
// Menu screens on a stack over an in-memory disc: the GUI system's
// presentation stores stand in for the presentations, controllers are
// scripted per frame, and the clock moves only by hand.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/AssetSystem/kAssetSystem_TestSupport.h"
#include "engine/Foundation/kFoundation_Language.h"
#include "engine/Foundation/kFoundation_Timer.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/GameEngine/aGameEngine.h"
#include "game/LanguageSystem/aLanguageSystem.h"
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"
#include "platform/Time/plTime_Sim.h"

namespace menutest
{
using assettest::text;
using disctest::file;

// A controller whose held and just-triggered actions the test sets.
class tPad : public aiController
{
public:
    bool isInputTriggered(kToken action) const override { return triggered.count(action.str()) != 0; }
    bool isInputActive(kToken action) const override
    {
        return held.count(action.str()) != 0 || triggered.count(action.str()) != 0;
    }
    bool isInputReleased(kToken) const override { return false; }
    bool isConnected() const override { return connected; }
    std::set<std::string> triggered;
    std::set<std::string> held;
    bool connected = true;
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

struct ScreenFixture : assettest::AssetFixture
{
    void SetUp() override
    {
        AssetFixture::SetUp();
        registerQuorvelClasses();
        kLanguage::overrideLanguage(LANGUAGE_ENGLISH);
        pl::setManualTimeBase(1000000);
    }
    // Mounts the files with the language tables and the presentations every
    // fixture uses, then creates the systems the screens talk to.
    void startWith(std::vector<pakformat::File> files)
    {
        for (const char* bni : {"MENU/A.BNI", "MENU/B.BNI", "MENU/TITLE.BNI", "MENU/MAIN.BNI"})
            files.push_back(file(bni, text("presentation")));
        files.push_back(file("LANG.XML", text(kLanguages)));
        files.push_back(file("TEXT/US/MENU_DIALOGS.XML", text(kDialogs)));
        start(files);
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_TRUE(kGuiSystem::create(kString("kGuiSystem"), heap));
        ASSERT_TRUE(aControllerSystem::create("aControllerSystem", heap));
        ASSERT_TRUE(aLanguageSystem::create("aLanguageSystem", heap));
        aLanguageSystem::get()->initialise("LANG.XML");
        for (int port = 0; port < 4; ++port)
            controllers().setLocalController(port, &pads[port]);
    }
    void TearDown() override
    {
        engine.release();
        aLanguageSystem::destroy();
        aControllerSystem::destroy();
        kGuiSystem::destroy();
        kLanguage::overrideLanguage(LANGUAGE_NONE);
        pl::useSteadyTimeBase();
        AssetFixture::TearDown();
    }

    static aControllerSystem& controllers() { return *aControllerSystem::get(); }
    static kGuiSystem& gui() { return *kGuiSystem::get(); }
    static kABCHeap& heap() { return *kMemorySystem::get().getDefaultHeap(); }

    // One frame of the stack; the pads' triggers last one frame.
    void step(float seconds = 1.0f / 60.0f)
    {
        engine.tick(seconds);
        engine.render();
        engine.finalise();
        for (tPad& pad : pads)
            pad.triggered.clear();
    }
    static void advanceClock(double seconds)
    {
        pl::advanceTimeBase(
            static_cast<std::uint64_t>(seconds * static_cast<double>(kTimer::getTimeBaseFrequency())));
    }
    // The presentation of a screen fires a callback with an optional "arg".
    static bool callback(const aBaseUiFaceState& screen, const char* name, const char* arg = nullptr)
    {
        kUiFaceEvent event{kString(name)};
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
    tPad pads[4];
};

} // namespace menutest

#include "game/MenuStates/aMenuStates_MenuState.h"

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

struct MenuFixture : ScreenFixture
{
    // Mounts the main-menu, levels and menu files (menuXml) and pushes a
    // recording root state read from them.
    void startMenus(const char* menuXml, std::vector<pakformat::File> more = {})
    {
        more.push_back(file("MENU/MAINMENU.XML", text(kMainMenu)));
        more.push_back(file("MENU/LEVELS.XML", text(kLevels)));
        more.push_back(file("MENU/MENU.XML", text(menuXml)));
        startWith(more);
        root = new (heap()) tRecordingMenuState();
        ASSERT_TRUE(root->parseMainMenuXml(kString("MENU/MAINMENU.XML")));
        engine.pushState(root);
    }
    // The top state as a screen (null when it is not one).
    aBaseUiFaceState* top() const { return dynamic_cast<aBaseUiFaceState*>(engine.getTop()); }

    tRecordingMenuState* root = nullptr;
};
} // namespace menutest
