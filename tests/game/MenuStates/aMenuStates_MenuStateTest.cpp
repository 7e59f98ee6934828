// The root menu state: its file chain and what makes it fail, the menu
// table (first definition wins, the default screen class, siblings of any
// name), the start menu pushed on every focus and the root leaving when it
// cannot be pushed, sound levels in decibels with the floor at -80, the
// effects and music volumes, and the screens stacked around a level launch.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "aMenuStates_ScreenTestSupport.h"
#include "tests/game/MenuStates/aMenuStates_CampaignSupport.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/SoundSystem/kSoundSystem_Util.h"
#include "game/GameStates/aGameStates_FMVState.h"
#include "game/MenuStates/aMenuStates_LoadState.h"
#include "game/MenuStates/aMenuStates_MainMenuState.h"
#include "game/MenuStates/aMenuStates_ReconnectState.h"
#include "game/MenuStates/aMenuStates_SaveState.h"
#include "game/MenuStates/aMenuStates_TitleState.h"
#include "platform/Log/plLog_Sim.h"

namespace
{
using namespace menutest;

// Five presentation elements but four names: the second MAIN differs from the first in both file
// and type, so a lookup shows which of them was kept. EXTRA sits in a Screen element instead of a
// Presentation, ODD names a class that does not exist, and no element gives an attract movie.
const char* const kMenuStateMenu = R"(<Menu>
  <Presentations start="TITLE">
    <Presentation name="TITLE" file="MENU/TITLE.BNI" type="aTitleState"/>
    <Presentation name="MAIN" file="MENU/MAIN.BNI"/>
    <Presentation name="MAIN" file="MENU/A.BNI" type="aTitleState"/>
    <Screen name="EXTRA" file="MENU/B.BNI" type="aTitleState"/>
    <Presentation name="ODD" file="MENU/A.BNI" type="aNoSuchState"/>
  </Presentations>
  <Music file="MENU.OGG"/>
  <SoundEffects><Sound file="SOUND/MENU"/><Other file="SOUND/MORE"/></SoundEffects>
  <VoiceOvers><Voice file="LOUD.OGG"/></VoiceOvers>
  <CreditFMV file="MOVIES/CREDITS.THP"/>
  <StatusPresentation file="MENU/STATUS.BNI"/>
  <OptionsPresentation file="MENU/OPTIONS.BNI"/>
  <StoryPostGamePresentation file="MENU/POST1.BNI"/>
  <StoryPostGamePresentation2Users file="MENU/POST2.BNI"/>
  <DMPostGamePresentation file="MENU/DMPOST.BNI"/>
</Menu>)";

using MenuStateTest = MenuFixture;

TEST_F(MenuStateTest, MenuFileIsReadIntoTheTable)
{
    startMenus(kMenuStateMenu);
    EXPECT_EQ(root->getStartPresentation(), "TITLE");
    // Four rather than five, because the repeated MAIN adds no entry.
    EXPECT_EQ(root->getPresentationCount(), 4);
    const struct
    {
        const char* name;
        const char* file;
        const char* type;
    } entries[] = {
        {"TITLE", "MENU\\TITLE.BNI", "aTitleState"},
        {"MAIN", "MENU\\MAIN.BNI", "aMainMenuState"},
        {"EXTRA", "MENU\\B.BNI", "aTitleState"},
        {"ODD", "MENU\\A.BNI", "aNoSuchState"},
    };
    // Forward slashes in the XML become backslashes in the expected paths. MAIN has no type
    // attribute and gets aMainMenuState, while ODD keeps its unknown type as written: reading the
    // table does not check it, only pushing the menu does.
    for (const auto& e : entries)
    {
        const aMenuState::tPresentationInfo* info = root->findPresentation(kToken(e.name));
        ASSERT_NE(info, nullptr) << e.name;
        EXPECT_EQ(info->file, kTokenPath(e.file)) << e.name;
        EXPECT_EQ(info->type, e.type) << e.name;
    }
    EXPECT_EQ(root->getMusicPath(), kTokenPath("MENU.OGG"));
    ASSERT_EQ(root->getSoundBankPaths().getCount(), 2);
    // This path comes from the Other element, so a sound bank is read whatever its element is
    // called.
    EXPECT_EQ(root->getSoundBankPaths()[1], kTokenPath("SOUND\\MORE"));
    ASSERT_EQ(root->getVoiceClipPaths().getCount(), 1);
    // Voice clips get a folder put in front: LOUD.OGG is stored as DIALOG\US\LOUD.OGG. The music
    // path above stays as the file gives it.
    EXPECT_EQ(root->getVoiceClipPaths()[0], kTokenPath("DIALOG\\US\\LOUD.OGG"));
    EXPECT_TRUE(root->getAttractMoviePath().isEmpty());
    EXPECT_EQ(root->getCreditsMoviePath(), kTokenPath("MOVIES\\CREDITS.THP"));
    EXPECT_EQ(root->getStatusPresentationPath(), kTokenPath("MENU\\STATUS.BNI"));
    EXPECT_EQ(root->getStoryPostGame2UsersPresentationPath(), kTokenPath("MENU\\POST2.BNI"));
    EXPECT_EQ(root->getDmPostGamePresentationPath(), kTokenPath("MENU\\DMPOST.BNI"));
}

TEST_F(MenuStateTest, FailuresAlongTheFileChain)
{
    // All the good and bad files share one disc, and each case below picks its entry point by
    // name. Most of the bad ones differ from GOOD/MAIN.XML in a single link of the chain, so a
    // failure points at that link.
    startWith({
        file("GOOD/MAIN.XML", text(R"(<MainMenu><Menu file="M.XML"/><Levels file="L.XML"/></MainMenu>)")),
        file("M.XML", text(kMenuStateMenu)),
        file("L.XML", text(kLevels)),
        file("NOTIER.XML", text("<Levels><Chapter/></Levels>")),
        file("WRONGROOT.XML", text("<Menu/>")),
        file("BROKEN.XML", text("<MainMenu><Menu file='M.XML'>\n</MainMenu>")),
        file("NOMENU.XML", text(R"(<MainMenu><Levels file="L.XML"/></MainMenu>)")),
        file("NOLEVELS.XML", text(R"(<MainMenu><Menu file="M.XML"/></MainMenu>)")),
        file("MISSINGMENU.XML", text(R"(<MainMenu><Menu file="X.XML"/><Levels file="L.XML"/></MainMenu>)")),
        file("BADLEVELS.XML",
             text(R"(<MainMenu><Menu file="M.XML"/><Levels file="WRONGROOT.XML"/></MainMenu>)")),
        file("TIERLESS.XML", text(R"(<MainMenu><Menu file="M.XML"/><Levels file="NOTIER.XML"/></MainMenu>)")),
        file("MENUROOT.XML", text(R"(<MainMenu><Menu file="L.XML"/><Levels file="L.XML"/></MainMenu>)")),
        file("EMPTYMENU.XML", text(R"(<MainMenu><Menu file="E.XML"/><Levels file="L.XML"/></MainMenu>)")),
        file("E.XML", text("<Menu/>")),
    });
    // A missing or malformed file, a wrong root element, or a main file without its Menu or Levels
    // link fails the whole parse. So does a levels file that holds only a Chapter element. A bare
    // Menu element without presentations is still accepted, which is why EMPTYMENU.XML expects
    // true.
    const struct
    {
        const char* file;
        bool ok;
    } cases[] = {
        {"GOOD/MAIN.XML", true},    {"NOSUCH.XML", false},    {"WRONGROOT.XML", false},
        {"BROKEN.XML", false},      {"NOMENU.XML", false},    {"NOLEVELS.XML", false},
        {"MISSINGMENU.XML", false}, {"BADLEVELS.XML", false}, {"TIERLESS.XML", false},
        {"MENUROOT.XML", false},    {"EMPTYMENU.XML", true},
    };
    for (const auto& c : cases)
    {
        // A fresh state for each case, so nothing read from an earlier file can carry over.
        aMenuState state;
        EXPECT_EQ(state.parseMainMenuXml(kString(c.file)), c.ok) << c.file;
    }
    // From a boot sequence's element: a failure makes no state.
    for (const auto& c : cases)
    {
        kXmlDocument doc;
        kString xml;
        // The attributes use single quotes so that the format string needs no escapes.
        xml.printf("<GameState type='aMenuState' name='Menus' file='%s'/>", c.file);
        doc.Parse(xml.c_str());
        // Takes the same files through the factory, which picks the class from the type attribute.
        // A failed parse must come back as null, not as a half-filled state.
        aXmlGameState* state = aXmlGameState::createXmlGameState(doc.RootElement(), heap());
        EXPECT_EQ(state != nullptr, c.ok) << c.file;
        // The state is never pushed on the engine, so the test frees it. Deleting null in the
        // failing cases does nothing.
        delete state;
    }
}

TEST_F(MenuStateTest, ScreensByNameAndTheStartMenuOnEveryFocus)
{
    startMenus(kMenuStateMenu);
    step();
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->typeinfo(), &aTitleState::s_typeinfo);
    EXPECT_EQ(top()->getName(), "TITLE");
    EXPECT_EQ(top()->getPresentationPath(), kTokenPath("MENU\\TITLE.BNI"));
    EXPECT_EQ(top()->getMenuService(), root);
    // pushMenu() looks the name up in the table read from the file and reports through its result
    // whether a screen was pushed.
    EXPECT_TRUE(root->pushMenu(kToken("MAIN"), engine, false));
    step();
    EXPECT_EQ(top()->typeinfo(), &aMainMenuState::s_typeinfo) << "no type: the main menu";
    // Emptied here so that the records searched below come from the two refused pushes alone.
    pl::clearLogRecords();
    EXPECT_FALSE(root->pushMenu(kToken("ODD"), engine, true)) << "unknown class";
    EXPECT_FALSE(root->pushMenu(kToken("NONE"), engine, true)) << "unknown name";
    // A refused push must not leave a menu sound behind either.
    EXPECT_TRUE(root->sounds.empty());
    // Each refusal names the menu asked for; the main menu stays on top.
    std::string said;
    for (const pl::LogRecord& record : pl::getLogRecords())
        said += record.text;
    EXPECT_NE(said.find("\"ODD\""), std::string::npos) << said;
    EXPECT_NE(said.find("no menu is named \"NONE\""), std::string::npos) << said;
    step();
    EXPECT_EQ(top()->getName(), "MAIN");
    // Takes off every screen above the root. The next step gives the root the focus again, and it
    // answers by pushing its start menu, so the count of 2 is the root and a new TITLE.
    engine.popTo(*root);
    step();
    EXPECT_EQ(engine.getCount(), 2) << "the start menu is back";
    EXPECT_EQ(top()->getName(), "TITLE");
}

TEST_F(MenuStateTest, RootLeavesWhenItsStartMenuCannotBeMade)
{
    startMenus(kMenuStateMenu, {file("MENU/NOSTART.XML", text(R"(<MainMenu><Menu file="MENU/M2.XML"/>
                                                              <Levels file="MENU/LEVELS.XML"/></MainMenu>)")),
                                file("MENU/M2.XML", text(R"(<Menu><Presentations start="MISSING">
                           <Presentation name="TITLE" file="MENU/TITLE.BNI" type="aTitleState"/>
                           </Presentations></Menu>)"))});
    // Clears out the root that startMenus() set up, so that the count at the end concerns only the
    // state pushed below.
    engine.release();
    auto* lost = new (heap()) tRecordingMenuState();
    // The parse succeeds although the start name MISSING is not in the table. The name is looked
    // up only when the root gets the focus.
    ASSERT_TRUE(lost->parseMainMenuXml(kString("MENU/NOSTART.XML")));
    engine.pushState(lost);
    step();
    // Zero means that the root itself has left the stack, since it had no start menu to show.
    EXPECT_EQ(engine.getCount(), 0);
}

TEST_F(MenuStateTest, SoundLevelsInDecibels)
{
    // The level is 20 * log10(amplitude): 0.5 gives -6.0206 and 0.1 gives -20. An amplitude of
    // 0.0001 lands exactly on -80, the floor. 1.0e-5 would be -100 and is raised to -80, and zero,
    // which has no logarithm, gives the floor as well.
    const struct
    {
        float amplitude;
        float db;
    } cases[] = {{1.0f, 0.0f},      {0.5f, -6.0206f},  {0.1f, -20.0f},    {0.0f, -80.0f},
                 {1.0e-7f, -80.0f}, {1.0e-5f, -80.0f}, {0.0001f, -80.0f}, {0.7f, -3.0980f}};
    for (const auto& c : cases)
        EXPECT_NEAR(kSoundUtil::amplitudeToDecibels(c.amplitude), c.db, 1e-3f) << c.amplitude;
}

TEST_F(MenuStateTest, EffectsAndMusicLevelsSetTheVolumes)
{
    // A start name with no presentations behind it is enough here: the state is parsed but never
    // pushed, so no screen is needed.
    startWith({file("MENU/MAINMENU.XML", text(kMainMenu)), file("MENU/LEVELS.XML", text(kLevels)),
               file("MENU/CHEATS.XML", text(kCheats)),
               file("MENU/MENU.XML", text("<Menu><Presentations start='NONE'/></Menu>"))});
    ASSERT_TRUE(kSoundSystem::create(kString("kSoundSystem"), heap()));
    ASSERT_TRUE(kSoundSystem::get()->initialise());
    {
        // Declared inside a block so that the menu state is destroyed before
        // kSoundSystem::destroy() runs below.
        aMenuState menus;
        ASSERT_TRUE(menus.parseMainMenuXml(kString("MENU/MAINMENU.XML")));
        const struct
        {
            int level;
            float db;
        } cases[] = {{10, 0.0f}, {5, -6.0206f}, {1, -20.0f}, {0, -80.0f}};
        // The effects level divided by ten is the amplitude: level 5 becomes 0.5, or -6.0206 dB,
        // level 1 becomes 0.1, or -20 dB, and level 0 hits the floor of -80 dB.
        for (const auto& c : cases)
        {
            menus.getMenuOptions().setEffectsLevel(c.level);
            menus.updateMenuMusic();
            EXPECT_NEAR(kSoundSystem::get()->getMasterSoundVolume(), c.db, 1e-3f) << c.level;
        }
        // Without a music file and banks nothing plays, but the banks count
        // as loaded until the music stops.
        menus.startMenuMusic();
        // -1 is the stream value while no music plays.
        EXPECT_EQ(menus.getMusicStream(), -1);
        EXPECT_TRUE(menus.areSoundBanksLoaded());
        menus.stopMenuMusic();
        EXPECT_FALSE(menus.areSoundBanksLoaded());
    }
    kSoundSystem::destroy();
}

TEST_F(MenuStateTest, CreditsMovieStopsTheMenuSoundUntilTheNextScreenLoads)
{
    startMenus(kMenuStateMenu);
    ASSERT_TRUE(kSoundSystem::create(kString("kSoundSystem"), heap()));
    ASSERT_TRUE(kSoundSystem::get()->initialise());
    // The qualified name calls aMenuState's own function, past any override in the recording class
    // that root is made from, so the real bank loading runs.
    root->aMenuState::startMenuMusic();
    EXPECT_TRUE(root->areSoundBanksLoaded());
    // Showing the credits pushes the movie state and also stops the menu sound, which the two
    // checks after the cast confirm: banks no longer loaded and no music stream.
    root->showCredits(engine);
    step();
    auto* movie = dynamic_cast<aFMVState*>(engine.getTop());
    ASSERT_NE(movie, nullptr);
    EXPECT_FALSE(root->areSoundBanksLoaded());
    EXPECT_EQ(root->getMusicStream(), -1);
    root->aMenuState::startMenuMusic();
    EXPECT_TRUE(root->areSoundBanksLoaded()) << "the next screen to load starts them again";
    // The states go before the sound system does.
    engine.release();
    kSoundSystem::destroy();
}

// The save and results screens are the root menu state's own, made without
// the screens' factory.
TEST_F(MenuStateTest, LaunchStacksSaveAndResultsUnderTheLevelOrNothingOnFailure)
{
    startMenus(kMenuStateMenu);
    step();
    // The stack height before a launch, with the root and its title screen on it. Every launch
    // below is measured against this height and unwound to it.
    const std::int32_t base = engine.getCount();
    aMenuOptions& options = root->getMenuOptions();
    // Without a level state maker nothing can launch, and neither screen
    // stays.
    EXPECT_FALSE(root->loadSingleLevel(kToken("TRAINING"), options, engine));
    EXPECT_EQ(engine.getCount(), base);

    tLevelMaker maker;
    // Handed over by address, so setting maker.refuse further down changes how later launches go.
    root->getMediator().setLevelStateMaker(&maker);
    // The names run from the lowest new state to the top. Mode 0 stacks a save screen and a
    // results screen below the level, and the player count picks the results file: POST1 for one
    // player, POST2 for two. Mode 2 has no save screen and uses the deathmatch results.
    const struct
    {
        int mode;
        int players;
        std::vector<std::string> names;
        const char* resultsFile;
    } cases[] = {
        {0, 1, {"SAVESTATE aSaveState", "POSTGAME aPostGameState", "level"}, "MENU\\POST1.BNI"},
        {0, 2, {"SAVESTATE aSaveState", "POSTGAME aPostGameState", "level"}, "MENU\\POST2.BNI"},
        {2, 2, {"DMPOSTGAME aDMPostGameState", "level"}, "MENU\\DMPOST.BNI"},
    };
    for (const auto& c : cases)
    {
        options.m_gameMode = c.mode;
        options.setNumPlayers(c.players);
        ASSERT_TRUE(root->loadSingleLevel(kToken("C1A1"), options, engine)) << c.mode;
        std::vector<std::string> above;
        aGameState* s = engine.getTop();
        // Walks down from the top through the parents and stops at the first state that was there
        // before the launch. With a base of 2, the new states are those from index 2 up.
        while (s && s != root && engine.getStackIndex(*s) >= base)
        {
            above.insert(above.begin(), dynamic_cast<tLevelStandIn*>(s)
                                            ? std::string("level")
                                            : std::string(s->getName().str()) + " " + s->typeinfo()->getName());
            s = engine.getParentState(*s);
        }
        EXPECT_EQ(above, c.names) << c.mode << "/" << c.players;
        // The state right below the level is the results screen in all three cases, so one cast
        // serves both kinds.
        auto* results = static_cast<aBaseUiFaceState*>(engine.getParentState(*engine.getTop()));
        EXPECT_EQ(results->getPresentationPath(), kTokenPath(c.resultsFile));
        EXPECT_EQ(results->getMenuService(), root);
        // The save screen is made on the root's mediator, its campaign.
        if (c.mode != 2)
        {
            // The save screen lies directly below the results screen. Deathmatch has none, hence
            // the check of the mode.
            auto* save = dynamic_cast<aSaveState*>(engine.getParentState(*results));
            ASSERT_NE(save, nullptr);
            EXPECT_EQ(save->getCampaignModel(), &root->getMediator());
        }
        kToken played;
        // A successful launch also leaves its act behind as the last level played.
        root->lastLevelPlayed(played);
        EXPECT_EQ(played, "C1A1");
        // Back to the height before the launch, so that the next case starts from the same stack.
        // The step then lets the engine act on the change.
        while (engine.getCount() > base)
            engine.pop();
        step();
    }
    // An act the campaign does not know, or a level state that cannot be
    // made: neither screen stays.
    options.m_gameMode = 0;
    EXPECT_FALSE(root->loadSingleLevel(kToken("NOWHERE"), options, engine));
    step();
    EXPECT_EQ(engine.getCount(), base);
    maker.refuse = true;
    EXPECT_FALSE(root->loadSingleLevel(kToken("C1A1"), options, engine));
    step();
    EXPECT_EQ(engine.getCount(), base);
    // Three successful launches plus the refused one make four. TRAINING was tried before the
    // maker was set, and NOWHERE was turned down without asking the maker for a state.
    EXPECT_EQ(maker.calls, 4);

    // The reconnect prompt too is made on the mediator.
    root->displayReconnectPrompt(engine);
    auto* reconnect = dynamic_cast<aReconnectState*>(engine.getTop());
    ASSERT_NE(reconnect, nullptr);
    EXPECT_EQ(reconnect->getCampaignModel(), &root->getMediator());
    while (engine.getCount() > base)
        engine.pop();
    step();
}
// The demo disc's menu files, read from the data folder onto the in-memory
// disc under their own names, open the title screen and from it the main
// menu on their presentations.
// The demo disc's menu files, read from the data folder, under their names
// on the disc.
void demoMenuFiles(std::vector<pakformat::File>& files)
{
    // The ASSERT macros return from the function they stand in, so this one is void and hands its
    // result back through files. A failure here does not end the calling test by itself, so
    // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    const char* data = std::getenv("QUORVEL_DATA");
    ASSERT_NE(data, nullptr) << "QUORVEL_DATA names the demo data folder (ctest sets it)";
    for (const char* name : {"MAINMENU.XML", "MENU.XML", "LEVELS.XML", "ACHIEVEMENTS.XML", "INGAMEMENU.XML",
                             "SKINS.XML", "STATUES.XML", "CHEATS.XML"})
    {
        // Opened in binary mode so that the bytes reach the in-memory disc without any translation
        // of line ends.
        std::ifstream in(std::string(data) + "/main/GAMEDATA/MENUS/" + name, std::ios::binary);
        ASSERT_TRUE(in.good()) << name;
        std::stringstream contents;
        contents << in.rdbuf();
        // The temporary string from str() lives until the end of this statement, so the pointer
        // from c_str() stays valid while text() uses it.
        files.push_back(file(std::string("GAMEDATA/MENUS/") + name, text(contents.str().c_str())));
    }
}

TEST_F(MenuStateTest, DemoDiscMenusOpenTheMainMenu)
{
    std::vector<pakformat::File> files;
    ASSERT_NO_FATAL_FAILURE(demoMenuFiles(files));
    // The in-game menu's presentation, which INGAMEMENU.XML names.
    files.push_back(file("GAMEDATA/MENUS/PAUSE.BNI", screenPresentation()));
    files.push_back(file("UI/TITLE.BNI", screenPresentation()));
    files.push_back(file("UI/MENU.BNI", screenPresentation()));
    files.push_back(file("UI/OPTIONS.BNI", screenPresentation()));
    files.push_back(file("UI/LOAD.BNI", screenPresentation()));
    startWith(files);
    root = new (heap()) tRecordingMenuState();
    ASSERT_TRUE(root->parseMainMenuXml(kString("GAMEDATA/MENUS/MAINMENU.XML")));
    // An empty report means that every file the menus name was found. The text is printed on
    // failure so that the log shows what was missing.
    EXPECT_TRUE(root->getMediator().getSetupReport().isEmpty())
        << root->getMediator().getSetupReport().c_str();
    EXPECT_EQ(root->getMediator().getLevels().getCount(), 23);
    EXPECT_EQ(root->getMediator().getSkins().getCount(), 2) << "read through Skins_WII";
    EXPECT_EQ(root->getMusicPath(), kTokenPath("MENU.OGG"));
    engine.pushState(root);
    // One step is enough to bring the start menu onto the stack; the second comes before the check
    // that its presentation has loaded. The pushes below follow the same pattern.
    step();
    step();
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->typeinfo(), &aTitleState::s_typeinfo);
    EXPECT_EQ(top()->getPresentationPath(), kTokenPath("UI\\TITLE.BNI"));
    EXPECT_TRUE(top()->isPresentationLoaded());
    // Opening the title screen starts the menu music once, not once per step.
    EXPECT_EQ(root->musicStarts, 1);
    // The title screen opens "LOAD", the load screen, which opens
    // "MAINMENU", the main menu.
    ASSERT_TRUE(root->pushMenu(kToken("LOAD"), engine, false));
    step();
    step();
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->typeinfo(), &aLoadState::s_typeinfo);
    EXPECT_EQ(top()->getPresentationPath(), kTokenPath("UI\\LOAD.BNI"));
    ASSERT_TRUE(root->pushMenu(kToken("MAINMENU"), engine, false));
    step();
    step();
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->typeinfo(), &aMainMenuState::s_typeinfo);
    EXPECT_EQ(top()->getPresentationPath(), kTokenPath("UI\\MENU.BNI"));
    EXPECT_TRUE(top()->isPresentationLoaded());
    // The main menu's script asks for "OPTIONS" (data/ui/MENU.xml): the
    // disc's menu file has it.
    ASSERT_TRUE(root->pushMenu(kToken("OPTIONS"), engine, false));
    step();
    step();
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->getName(), "OPTIONS");
    EXPECT_EQ(top()->getPresentationPath(), kTokenPath("UI\\OPTIONS.BNI"));
    EXPECT_TRUE(top()->isPresentationLoaded());
}

// A presentation that the in-game menu's file names but the disc lacks is
// reported with the file, its line and the missing file's name, and the
// menus still open.
TEST_F(MenuStateTest, AnInGameMenuPresentationMissingFromTheDiscIsReported)
{
    std::vector<pakformat::File> files;
    ASSERT_NO_FATAL_FAILURE(demoMenuFiles(files));
    // PAUSE.BNI is left out on purpose: it is the file that the report must name.
    files.push_back(file("UI/TITLE.BNI", screenPresentation()));
    files.push_back(file("UI/MENU.BNI", screenPresentation()));
    startWith(files);
    root = new (heap()) tRecordingMenuState();
    // The engine owns the state from here, as in the game.
    engine.pushState(root);
    // Still true: a missing in-game presentation goes into the setup report and does not fail the
    // parse.
    ASSERT_TRUE(root->parseMainMenuXml(kString("GAMEDATA/MENUS/MAINMENU.XML")));
    const std::string report = root->getMediator().getSetupReport().c_str();
    // Searches for the message instead of comparing the whole report, so other entries in it do
    // not matter.
    EXPECT_NE(report.find("INGAMEMENU.XML, line 4: the presentation \"PAUSE\" is GAMEDATA/MENUS/PAUSE.BNI, "
                          "which is not on the disc"),
              std::string::npos)
        << report;
    // The same number of levels as with the complete disc, so the missing presentation cost
    // nothing else.
    EXPECT_EQ(root->getMediator().getLevels().getCount(), 23);
}
} // namespace
