// The in-game menu: its settings copy (levels gathered and applied, clamps,
// inversions, the split), the screens' input tables, edits dropped by BACK
// and written by confirmation, and what is built of texts and geometry.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/AssetSystem/kAssetSystem_TestSupport.h"
#include "engine/Foundation/kFoundation_Language.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/ControllerSystem/aControllerSystem_TestPads.h"
#include "game/PlayStates/aPlayStates_IngameMenuComponent.h"
#include "game/PlayStates/aPlayStates_LevelOptions.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "game/PlayStates/aPlayStates_TestSupport.h"
#include "game/PlayStates/aPlayStates_ViewportUtility.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayStatistics.h"
#include "support/kTestSupport_WorldRecordingRenderer.h"

namespace
{
using tPad = playtest::tController;

// The state the menu works on, a chain of objects handed to one another. Members are built in the
// order they are declared: game takes stats, levelData takes game, working takes levelData and
// playOptions takes options, so a new order could pass on an object that is not built yet. The
// chain is live: applySound on working changes the volumes in game, and applyInput on playOptions
// changes the preferences in options, which is where the tests read the results.
struct tMenuData
{
    aGamePlayStatistics stats;
    aGameWorkingData game{stats};
    aLevelWorkingData levelData{game};
    aPlayWorkingData working{levelData};
    aLevelOptions options{kToken("Act"), kTokenPath("ACT.TBW"), 0, 0, 0, 0};
    aPlayOptions playOptions{options};
};

// Drives the menu with one fake pad, one action per frame, with no language system and no disc. A
// test begins on the main screen with Resume selected; frame and frames feed it actions, where
// tells the place reached, and the four flags hold what the last tick reported.
class IngameMenuTest : public ::testing::Test, protected tMenuData
{
protected:
    // The GUI system must stand before the menu loads, as the menu's texts live in it. The closing
    // frame ticks once without input, so the first screen is up before a test sends its first
    // action.
    void SetUp() override
    {
        ASSERT_TRUE(kGuiSystem::create(kString("kGuiSystem"), *kMemorySystem::get().getDefaultHeap()));
        controllers.activateController(pad);
        options.m_players.addPlayer("Hero", true);
        menu.startLoad(0.0f);
        menu.setController(0);
        menu.onActivate();
        frame();
    }
    // The menu is a member and outlives this method, so it has to give up its texts and geometry
    // here, while the GUI system still exists.
    void TearDown() override
    {
        menu.releaseAll();
        kGuiSystem::destroy();
    }
    // One frame with the action pressed (none for an empty name).
    void frame(const char* action = "", float dt = 1.0f / 60.0f)
    {
        // What the frame before pressed must go, or its action would act again in this one.
        pad.pressed.clear();
        if (*action)
            pad.pressed.insert(action);
        // Cleared before the tick, so after a run of frames the flags tell only of the last: after
        // DOWN, DOWN, ACCEPT they hold what ACCEPT caused.
        closed = quit = volumes = preferences = false;
        menu.tick(dt, working, playOptions, closed, quit, volumes, preferences, 0.0f);
    }
    // The same action twice in a row counts as two steps, since each gets its own frame.
    void frames(std::vector<const char*> actions)
    {
        for (const char* a : actions)
            frame(a);
    }
    // Screen and row in one value, so a failed check prints both. The screens met here are 0 main,
    // 1 information, 2 options, 3 sound, 4 the two-player split, 5 controls, 6 the quit question
    // and 7 after its Yes.
    std::pair<int, int> where() const { return {menu.getScreen(), menu.getSelection()}; }

    aControllerSystem controllers;
    tPad pad;
    aIngameMenuComponent menu;
    bool closed = false, quit = false, volumes = false, preferences = false;
};

// The direction names mix pad and stick, so the tests pass through both kinds of input.
constexpr const char* ACCEPT = "MENU_SELECT";
constexpr const char* BACK = "MENU_DESELECT";
constexpr const char* UP = "MENU_UP_DPAD";
constexpr const char* DOWN = "MENU_DOWN_STICK";
constexpr const char* LEFT = "MENU_LEFT_STICK";
constexpr const char* RIGHT = "MENU_RIGHT_DPAD";

TEST(IngameMenuData, LevelsAreGatheredRoundedAndAppliedInTenths)
{
    tMenuData d;
    struct tCase
    {
        float volume;
        std::int32_t level;
    };
    const tCase cases[] = {{0.35f, 4}, {0.75f, 8}, {1.0f, 10}, {0.04f, 0}, {0.06f, 1}, {0.0f, 0}};
    for (const tCase& c : cases)
    {
        d.game.m_musicVolume = c.volume;
        d.game.m_speechVolume = c.volume;
        d.game.m_soundEffectsVolume = c.volume;
        aIngameMenuComponentData data;
        // Player -1 stands for nobody, yet the volumes are gathered all the same: they belong to
        // the game, not to a player.
        data.gatherData(d.working, d.playOptions, -1);
        EXPECT_EQ(data.m_musicLevel, c.level) << c.volume;
        EXPECT_EQ(data.m_speechLevel, c.level) << c.volume;
        EXPECT_EQ(data.m_effectsLevel, c.level) << c.volume;
    }
    aIngameMenuComponentData data;
    data.m_musicLevel = 3;
    data.m_speechLevel = 10;
    data.m_effectsLevel = 0;
    data.applySound(d.working);
    EXPECT_FLOAT_EQ(d.game.m_musicVolume, 0.3f);
    EXPECT_FLOAT_EQ(d.game.m_speechVolume, 1.0f);
    EXPECT_FLOAT_EQ(d.game.m_soundEffectsVolume, 0.0f);
}

TEST(IngameMenuData, LevelsStayWithinZeroToTen)
{
    aIngameMenuComponentData data;
    data.m_musicLevel = 9;
    data.m_speechLevel = 1;
    data.m_effectsLevel = 5;
    // The steps are for music, speech and effects in that order. 9 + 5 = 14 is held at 10, 1 - 5 =
    // -4 is held at 0, and 5 + 1 = 6 passes unchanged.
    APSIMC_incrementSound(5, -5, 1, data);
    EXPECT_EQ(data.m_musicLevel, 10);
    EXPECT_EQ(data.m_speechLevel, 0);
    EXPECT_EQ(data.m_effectsLevel, 6);
}

// The marks have three states: 1 on, 0 off, and -1 for a value that was not gathered or does not
// apply. For the split, 0 is stacked and 1 is side by side.
TEST(IngameMenuData, InversionsAndTheSplit)
{
    tMenuData d;
    d.options.m_players.addPlayer("Hero", true);
    // The three values are invertX, invertY and vibrate, in that order.
    d.options.m_players.setPlayerPreferences(0, aPlayerData::tPlayerPreferences{true, false, false});
    aIngameMenuComponentData data;
    // Player -1 reads no preferences; a single view has no split.
    aViewportUtility::makeSingleViewport(d.working.m_viewports);
    data.gatherData(d.working, d.playOptions, -1);
    EXPECT_EQ(data.m_invertX, -1);
    EXPECT_EQ(data.m_split, -1);
    aViewportUtility::makeDoubleHorizontalViewport(d.working.m_viewports);
    data.gatherData(d.working, d.playOptions, 0);
    EXPECT_EQ(data.m_invertX, 1);
    EXPECT_EQ(data.m_invertY, 0);
    // Vibrate stays -1 even for a real player whose preference is known to be false: gathering
    // leaves it out, so applying has nothing to write for it.
    EXPECT_EQ(data.m_vibrate, -1);
    EXPECT_EQ(data.m_split, 0);

    // The vibrate value -1 leaves the preference; -1 writes nothing at all.
    data.m_invertX = 0;
    data.m_invertY = 1;
    // For player -1 the edit to invertX (now 0) must not reach player 0, whose preference is still
    // true afterwards.
    data.applyInput(d.playOptions, -1);
    EXPECT_TRUE(d.options.m_players.getPlayerPreferences(0).invertX);
    data.applyInput(d.playOptions, 0);
    const aPlayerData::tPlayerPreferences& now = d.options.m_players.getPlayerPreferences(0);
    EXPECT_FALSE(now.invertX);
    EXPECT_TRUE(now.invertY);
    EXPECT_FALSE(now.vibrate);

    // Applying the split does two things that have to agree: it lays out the viewports anew and
    // notes the choice in the game's m_verticalSplit.
    data.m_split = 1;
    data.applyMulti(d.working);
    EXPECT_TRUE(aViewportUtility::isDoubleVerticalViewport(d.working.m_viewports));
    EXPECT_TRUE(d.game.m_verticalSplit);
    data.m_split = 0;
    data.applyMulti(d.working);
    EXPECT_TRUE(aViewportUtility::isDoubleHorizontalViewport(d.working.m_viewports));
    EXPECT_FALSE(d.game.m_verticalSplit);
}

// The main screen's rows are 0 Resume, 1 Options, 2 Level and 3 Quit, and the selection wraps, so
// UP from row 0 lands on Quit. The quit question opens on row 0, Yes; row 1 is No.
TEST_F(IngameMenuTest, ResumeAndQuit)
{
    EXPECT_EQ(where(), std::make_pair(0, 0));
    frames({UP, UP, UP}); // 0 -> 3 -> 2 -> 1
    EXPECT_EQ(where(), std::make_pair(0, 1));
    frames({DOWN, DOWN, ACCEPT});
    EXPECT_EQ(where(), std::make_pair(6, 0));
    frames({DOWN});
    EXPECT_EQ(where(), std::make_pair(6, 1));
    frames({ACCEPT}); // no: back to the main screen
    EXPECT_EQ(where(), std::make_pair(0, 0));
    frames({UP, ACCEPT, ACCEPT});
    EXPECT_TRUE(quit);
    EXPECT_EQ(menu.getScreen(), 7);

    // Activating leaves screen 7 for the main screen with Resume selected, so ACCEPT closes the
    // menu at once. BACK on the main screen closes it in the same way.
    menu.onActivate();
    frame(ACCEPT);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(quit);
    menu.onActivate();
    frame(BACK);
    EXPECT_TRUE(closed);
}

TEST_F(IngameMenuTest, BackDropsTheSoundEditsAndConfirmationWritesThem)
{
    // Set before the options open, because that is when the menu takes its copy: 0.5 becomes level
    // 5, and two steps right make it 7.
    game.m_musicVolume = 0.5f;
    frames({DOWN, ACCEPT}); // options, settings gathered
    EXPECT_EQ(where(), std::make_pair(2, 0));
    frames({ACCEPT, RIGHT, RIGHT});
    EXPECT_EQ(where(), std::make_pair(3, 0));
    EXPECT_EQ(menu.getData().m_musicLevel, 7);
    EXPECT_FALSE(volumes); // moving a bar reports nothing
    frame(BACK);
    EXPECT_EQ(where(), std::make_pair(2, 0));
    // BACK restores the copy from the game as well as leaving the screen. Otherwise the dropped 7
    // would still be there at the next visit and be written by a later confirmation.
    EXPECT_EQ(menu.getData().m_musicLevel, 5);
    EXPECT_FLOAT_EQ(game.m_musicVolume, 0.5f);

    frames({ACCEPT, DOWN, DOWN});
    // A level has ten steps from end to end, so fifteen presses reach the limit from any starting
    // level and also push against it.
    for (int i = 0; i < 15; ++i)
        frame(RIGHT); // effects
    EXPECT_EQ(menu.getData().m_effectsLevel, 10);
    frame(UP);
    for (int i = 0; i < 15; ++i)
        frame(LEFT); // speech
    EXPECT_EQ(menu.getData().m_speechLevel, 0);
    // From speech on row 1 down to row 3, the confirmation. It writes the three levels together,
    // so music goes back as 0.5, the level the earlier BACK restored.
    frames({DOWN, DOWN, ACCEPT});
    EXPECT_TRUE(volumes);
    EXPECT_EQ(where(), std::make_pair(2, 0));
    EXPECT_FLOAT_EQ(game.m_soundEffectsVolume, 1.0f);
    EXPECT_FLOAT_EQ(game.m_speechVolume, 0.0f);
    EXPECT_FLOAT_EQ(game.m_musicVolume, 0.5f);
}

// Row 2 of the controls screen is vibrate, and moving in either direction steps over it: down from
// 1 goes to 3, up from 3 goes to 1. Rows 0 and 1 are the inversions and row 3 confirms.
TEST_F(IngameMenuTest, TheVibrateRowCannotBeReached)
{
    frames({DOWN, ACCEPT, DOWN, DOWN, ACCEPT});
    EXPECT_EQ(where(), std::make_pair(5, 0));
    std::vector<int> rows;
    for (const char* a : {DOWN, DOWN, DOWN, UP, UP, UP})
    {
        frame(a);
        rows.push_back(menu.getSelection());
    }
    EXPECT_EQ(rows, (std::vector<int>{1, 3, 0, 3, 1, 0}));
    frames({ACCEPT, DOWN, ACCEPT}); // invert X and Y switched
    frames({DOWN, ACCEPT});
    EXPECT_TRUE(preferences);
    const aPlayerData::tPlayerPreferences& now = options.m_players.getPlayerPreferences(0);
    EXPECT_TRUE(now.invertX);
    EXPECT_TRUE(now.invertY);
    // With its row out of reach and its copy at -1, vibrate keeps the value the player was added
    // with.
    EXPECT_TRUE(now.vibrate);
}

TEST_F(IngameMenuTest, TheSplitScreenSwitchesAndApplies)
{
    // The views are stacked before the menu gathers its settings, so the split starts at 0. ACCEPT
    // on row 0 turns it to 1, UP wraps to row 3, and only ACCEPT there changes the viewports.
    aViewportUtility::makeDoubleHorizontalViewport(working.m_viewports);
    frames({DOWN, ACCEPT, DOWN, ACCEPT});
    EXPECT_EQ(where(), std::make_pair(4, 0));
    frames({ACCEPT, UP});
    EXPECT_EQ(where(), std::make_pair(4, 3));
    frame(ACCEPT);
    EXPECT_TRUE(aViewportUtility::isDoubleVerticalViewport(working.m_viewports));
    EXPECT_TRUE(game.m_verticalSplit);
}

TEST_F(IngameMenuTest, InformationKeepsItsRowAndAMissingControllerCloses)
{
    // Row 2, Level, opens the information screen. It opens on row 3, its Back, and UP followed by
    // DOWN ends there again.
    frames({DOWN, DOWN, ACCEPT});
    EXPECT_EQ(where(), std::make_pair(1, 3));
    frames({UP, DOWN});
    EXPECT_EQ(where(), std::make_pair(1, 3));
    frame(ACCEPT);
    EXPECT_EQ(where(), std::make_pair(0, 0));

    // A menu whose controller is missing could not be left by its player, so a tick closes it even
    // without any input.
    menu.setController(1); // nobody's controller
    frame();
    EXPECT_TRUE(closed);
    // Any controller: no local pads here, so nothing moves and nothing
    // closes.
    menu.setController(-1);
    frame(DOWN);
    EXPECT_FALSE(closed);
    EXPECT_EQ(where(), std::make_pair(0, 0));
}

TEST_F(IngameMenuTest, WithoutTextsOrTextureNoTextsAndNoPanel)
{
    for (int i = 0; i < aIngameMenuComponent::TEXT_COUNT; ++i)
        EXPECT_EQ(menu.getText(i), nullptr) << i;
    // The GUI system's own count also catches a text that was made but is held in none of the
    // menu's slots.
    EXPECT_EQ(kGuiSystem::get()->getTextCount(), 0);
}

// The arrow swings by the absolute cosine of a phase that grows by 5 a second: 0.2 s gives phase 1
// and x = -0.575 - 0.025 * 0.540 = -0.5885. Its height depends on the row alone, 0.108 lower for
// each.
TEST_F(IngameMenuTest, TheArrowBobsBesideTheSelectedRow)
{
    rectest::RecordingRendererScope scope;
    // What SetUp built did not come from the recorder, so it is released and built again inside
    // the scope. The phase then counts from 0, without the 1/60 s of SetUp's frame.
    menu.releaseAll();
    menu.onActivate();
    frame("", 0.2f); // phase 1
    const auto& arrow =
        static_cast<const rectest::RecGeometry&>(*menu.getGeometry(aIngameMenuComponent::SLOT_ARROW));
    EXPECT_NEAR(arrow.world.x, -0.575f - 0.025f * std::cos(1.0f), 1e-6f);
    EXPECT_NEAR(arrow.world.z, 0.04f, 1e-6f);
    EXPECT_FLOAT_EQ(arrow.world.y, 0.0f);
    // Phase 1 + 4 = 5, less pi: 1.8584.
    frame(DOWN, 0.8f);
    // Taking pi off the phase cannot be seen, because the absolute cosine repeats every pi: for 5
    // and for 1.8584 it is 0.284. The same arrow object is read again, so it was moved, not
    // rebuilt.
    EXPECT_NEAR(arrow.world.x, -0.575f - 0.025f * std::fabs(std::cos(5.0f - 3.14159265f)), 1e-5f);
    EXPECT_NEAR(arrow.world.z, 0.04f - 0.108f, 1e-6f);
}

// Compares the addresses in the slots before and after a change: a slot whose value stayed the
// same must keep its object, one whose value changed gets a new one, and one the screen does not
// use is empty.
TEST_F(IngameMenuTest, GeometryIsRebuiltOnlyWhereAValueChanged)
{
    rectest::RecordingRendererScope scope;
    menu.releaseAll();
    frame();
    // No panel texture: only the arrow.
    EXPECT_NE(menu.getGeometry(aIngameMenuComponent::SLOT_ARROW), nullptr);
    EXPECT_EQ(menu.getGeometry(aIngameMenuComponent::SLOT_PANEL), nullptr);
    frames({DOWN, ACCEPT, ACCEPT});
    ASSERT_EQ(where(), std::make_pair(3, 0));
    // Two slots belong to each level, music's being 0 and 1. A step of the music may replace those
    // two only; speech and effects keep slots 2 to 5.
    kABCGeometry* bars[6];
    for (int i = 0; i < 6; ++i)
    {
        bars[i] = menu.getGeometry(aIngameMenuComponent::SLOT_BAR_0 + i);
        EXPECT_NE(bars[i], nullptr) << i;
    }
    kABCGeometry* arrow = menu.getGeometry(aIngameMenuComponent::SLOT_ARROW);
    frame(RIGHT);
    EXPECT_NE(menu.getGeometry(aIngameMenuComponent::SLOT_BAR_0), bars[0]);
    EXPECT_NE(menu.getGeometry(aIngameMenuComponent::SLOT_BAR_0 + 1), bars[1]);
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(menu.getGeometry(aIngameMenuComponent::SLOT_BAR_0 + i), bars[i]) << i;
    // The arrow is kept too: it is placed by its world position, so its bobbing needs no new
    // geometry.
    EXPECT_EQ(menu.getGeometry(aIngameMenuComponent::SLOT_ARROW), arrow);
    // The controls screen has two marks with their boxes and no bars.
    frames({BACK, DOWN, DOWN, ACCEPT});
    ASSERT_EQ(where(), std::make_pair(5, 0));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(menu.getGeometry(aIngameMenuComponent::SLOT_BAR_0 + i), nullptr) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(menu.getGeometry(aIngameMenuComponent::SLOT_CHECK_0 + i), nullptr) << i;
    // Drawn in slot order: the arrow, then the marks and their boxes.
    scope.renderer.log.clear();
    // The log is emptied just before, so that it holds this one render and nothing from the frames
    // that built the geometry.
    menu.render();
    std::vector<std::string> drawn;
    // The recorder logs other calls as well; a match at position 0 keeps the lines that begin with
    // the draw of a geometry.
    for (const std::string& line : scope.renderer.log)
        if (line.rfind("render geometry", 0) == 0)
            drawn.push_back(line);
    // Builds the line expected for a slot from the id of its geometry, so the check does not
    // depend on how many geometries were made earlier.
    auto id = [&](int slot) {
        return "render geometry " +
               std::to_string(static_cast<rectest::RecGeometry*>(menu.getGeometry(slot))->id);
    };
    EXPECT_EQ(drawn, (std::vector<std::string>{id(aIngameMenuComponent::SLOT_ARROW),
                                               id(aIngameMenuComponent::SLOT_CHECK_0),
                                               id(aIngameMenuComponent::SLOT_CHECK_0 + 1),
                                               id(aIngameMenuComponent::SLOT_CHECK_0 + 2),
                                               id(aIngameMenuComponent::SLOT_CHECK_0 + 3)}));
    // Losing the focus empties the slots, and the recorder's own list shows that the objects are
    // gone too, not merely forgotten by the menu.
    menu.onDefocus();
    for (int slot = 0; slot < aIngameMenuComponent::SLOT_COUNT; ++slot)
        EXPECT_EQ(menu.getGeometry(slot), nullptr) << slot;
    EXPECT_TRUE(scope.renderer.geometries.empty());
}

using assettest::text;
using disctest::file;

// COLLECTION_PATH is the folder in which the menu's collection is looked up; begin puts
// INGAME_MENU.XML there or leaves it out.
const char* const kMenuLanguages = R"(<ROOT>
  <LANGUAGE NAME="American English" COLLECTION_PATH="TEXT/US/" DIALOG_PATH="DIALOG/US"/>
</ROOT>)";

// The menu finds its words by ID, so the order of the lines does not matter. ID 77 is no word of
// the menu but the level's name, which SetUp names through m_levelNameId.
const char* const kMenuTexts = R"(<ROOT>
  <STRING ID="0" VALUE="Back"/>
  <STRING ID="5" VALUE="Resume"/>
  <STRING ID="6" VALUE="Options"/>
  <STRING ID="7" VALUE="Level"/>
  <STRING ID="8" VALUE="Quit"/>
  <STRING ID="10" VALUE="Time"/>
  <STRING ID="11" VALUE="Coins"/>
  <STRING ID="17" VALUE="Two-player screen"/>
  <STRING ID="31" VALUE="Side by side"/>
  <STRING ID="32" VALUE="Only for two players"/>
  <STRING ID="40" VALUE="Yes"/>
  <STRING ID="41" VALUE="No"/>
  <STRING ID="50" VALUE="Paused"/>
  <STRING ID="51" VALUE="This level"/>
  <STRING ID="56" VALUE="Quit?"/>
  <STRING ID="58" VALUE="Progress since the checkpoint is lost"/>
  <STRING ID="77" VALUE="Gold Mine"/>
</ROOT>)";

// The menu over a disc with a language file, with or without the menu's
// collection; the panel texture is never on it.
class IngameMenuTextTest : public assettest::AssetFixture, protected tMenuData
{
protected:
    // The language is fixed so that the result does not hang on the machine's own. The menu is not
    // made here, because each test first chooses through begin what the disc holds.
    void SetUp() override
    {
        AssetFixture::SetUp();
        kLanguage::overrideLanguage(LANGUAGE_ENGLISH);
        ASSERT_TRUE(kGuiSystem::create(kString("kGuiSystem"), *kMemorySystem::get().getDefaultHeap()));
        controllers.activateController(pad);
        options.m_players.addPlayer("Hero", true);
        options.m_levelNameId = 77;
    }
    // The order matters: the disc must be up before the language system reads LANG.XML from it,
    // and the languages must be known before the menu asks for its collection. The asset frames in
    // between let that load finish, so the first screen is already built with its texts.
    void begin(bool withTexts)
    {
        std::vector<pakformat::File> files{file("LANG.XML", text(kMenuLanguages))};
        if (withTexts)
            files.push_back(file("TEXT/US/INGAME_MENU.XML", text(kMenuTexts)));
        ASSERT_NO_FATAL_FAILURE(start(files));
        ASSERT_TRUE(aLanguageSystem::create("aLanguageSystem", *kMemorySystem::get().getDefaultHeap()));
        aLanguageSystem::get()->initialise("LANG.XML");
        menu = new aIngameMenuComponent();
        menu->startLoad(0.0f);
        AssetFixture::frame(0.1f, 5);
        menu->onActivate();
        step();
    }
    // The menu goes first, as its texts live in the GUI system. It is still null if begin was not
    // reached, and deleting null does nothing. The language override is global, so it is taken
    // back for the tests that follow.
    void TearDown() override
    {
        delete menu;
        aLanguageSystem::destroy();
        kGuiSystem::destroy();
        kLanguage::overrideLanguage(LANGUAGE_NONE);
        AssetFixture::TearDown();
    }
    // As in the other fixture, but what the tick reports is dropped; playTime is the time the
    // information screen shows.
    void step(const char* action = "", float playTime = 0.0f)
    {
        pad.pressed.clear();
        if (*action)
            pad.pressed.insert(action);
        bool closed = false, quit = false, volumes = false, preferences = false;
        menu->tick(1.0f / 60.0f, working, playOptions, closed, quit, volumes, preferences, playTime);
    }
    // Slots 0 and 1 are the headings and slot 2 + n is row n. A missing text gives "(none)", so a
    // test can expect its absence without touching a null pointer.
    std::string textOf(int i) const
    {
        const kGuiText* t = menu->getText(i);
        return t ? t->m_text.c_str() : "(none)";
    }

    aControllerSystem controllers;
    tPad pad;
    aIngameMenuComponent* menu = nullptr;
};

TEST_F(IngameMenuTextTest, ScreensShowTheirTextsPlacedForTheFrame)
{
    rectest::RecordingRendererScope scope;
    begin(true);
    EXPECT_EQ(textOf(0), "Paused");
    EXPECT_EQ(textOf(1), "(none)");
    EXPECT_EQ(textOf(2), "Resume");
    EXPECT_EQ(textOf(5), "Quit");
    const kGuiText& title = *menu->getText(0);
    EXPECT_NEAR(title.m_x, 0.125f, 1e-6f);
    // The layout's heights are squeezed by 448/480 about the middle of the screen: 0.19 above it
    // becomes 0.1773, so the title stands at 0.3227. With the same factor the title's scale comes
    // to 2.8 and a row's to 2.1.
    EXPECT_NEAR(title.m_y, 0.5f - 0.19f * 448.0f / 480.0f, 1e-6f);
    // The layout's sizes at three quarters: our GUI font is larger than the
    // one the layout was made for.
    EXPECT_NEAR(title.m_scale, 448.0f * 4.0f * 0.75f / 480.0f, 1e-5f);
    const kGuiText& row1 = *menu->getText(3);
    EXPECT_NEAR(row1.m_y, 0.5f + (0.5325f - 0.5f) * 448.0f / 480.0f, 1e-6f);
    EXPECT_NEAR(row1.m_scale, 448.0f * 3.0f * 0.75f / 480.0f, 1e-5f);
    // The selected row is white, the others in the toggle colour.
    EXPECT_EQ(menu->getText(2)->m_colour, kColour::WHITE);
    EXPECT_NEAR(row1.m_colour.b, 104.0f / 255.0f, 1e-6f);

    // The information screen: level name, time and the act's coins.
    levelData.setBankBalance(0, 7);
    step(DOWN);
    step(DOWN);
    // The time is given in the very tick that opens the screen, as its texts are made there. 125.4
    // s loses its fraction and shows as 2:05, with the seconds padded to two digits.
    step(ACCEPT, 125.4f);
    EXPECT_EQ(textOf(0), "This level");
    EXPECT_EQ(textOf(2), "Gold Mine");
    EXPECT_EQ(textOf(3), "Time 2:05");
    EXPECT_EQ(textOf(4), "Coins 7");
    EXPECT_EQ(textOf(5), "Back");

    // The quit screen's headings are smaller.
    step(ACCEPT);
    step(UP);
    step(ACCEPT);
    ASSERT_EQ(menu->getScreen(), 6);
    EXPECT_EQ(textOf(1), "Progress since the checkpoint is lost");
    EXPECT_NEAR(menu->getText(0)->m_scale, 448.0f * 2.4f * 0.75f / 480.0f, 1e-5f);
    EXPECT_EQ(textOf(2), "Yes");
    // The quit question has only two rows, so the slot of a third stays empty.
    EXPECT_EQ(textOf(4), "(none)");
    // No texture on the disc: no panel, but the arrow.
    EXPECT_EQ(menu->getGeometry(aIngameMenuComponent::SLOT_PANEL), nullptr);
    EXPECT_NE(menu->getGeometry(aIngameMenuComponent::SLOT_ARROW), nullptr);

    menu->onDefocus();
    EXPECT_EQ(kGuiSystem::get()->getTextCount(), 0);
}

// Over two views side by side, or four, a line splits the screen down the
// middle: the menu's texts (headings and rows, each group at one size) end
// before it. Over one view, or two stacked, they keep the layout's sizes
// however far they run: the quit screen's long heading crosses the middle.
TEST_F(IngameMenuTextTest, TextsFitTheLeftHalfOnlyWhereTheViewsAreSideBySide)
{
    rectest::RecordingRendererScope scope;
    begin(true);
    // 1.68 for the quit screen's headings and 2.1 for rows, the sizes when nothing has to shrink.
    const float headingScale = 448.0f * 2.4f * 0.75f / 480.0f, rowScale = 448.0f * 3.0f * 0.75f / 480.0f;
    struct Layout
    {
        const char* name;
        void (*make)(aViewportData&);
        bool split;
    };
    const Layout layouts[] = {
        {"one view", &aViewportUtility::makeSingleViewport, false},
        {"two stacked", &aViewportUtility::makeDoubleHorizontalViewport, false},
        {"side by side", &aViewportUtility::makeDoubleVerticalViewport, true},
        {"four", &aViewportUtility::makeQuadViewport, true},
    };
    for (const Layout& layout : layouts)
    {
        SCOPED_TRACE(layout.name);
        layout.make(working.m_viewports);
        // The quit screen, made for this layout.
        step(UP);
        step(ACCEPT);
        ASSERT_EQ(menu->getScreen(), 6);
        ASSERT_EQ(textOf(1), "Progress since the checkpoint is lost");
        const kGuiText& heading = *menu->getText(1);
        // The position and the display length are both shares of the screen's width, so their sum
        // is where the text ends; the middle is 0.5.
        const float headingEnd = heading.m_x + heading.calculateDisplayLength(heading.m_text);
        if (layout.split)
        {
            for (int i = 0; i < 6; ++i)
            {
                // The quit screen does not fill all six slots, so empty ones are passed over.
                if (const kGuiText* t = menu->getText(i))
                {
                    // The texts must end by 0.48, a little before the line at 0.5. Starting at
                    // 0.125, a heading has 0.355 of the width.
                    EXPECT_LE(t->m_x + t->calculateDisplayLength(t->m_text), 0.48f + 1e-4f) << textOf(i);
                }
            }
            EXPECT_LT(heading.m_scale, headingScale) << "the heading crossed the line unshrunk";
            // The short heading shrinks along with the long one, though it would fit by itself;
            // the size is shared, so the two are compared exactly.
            EXPECT_EQ(menu->getText(0)->m_scale, heading.m_scale) << "the headings at one size";
        }
        else
        {
            EXPECT_GT(headingEnd, 0.5f) << "the heading runs past the middle";
            EXPECT_NEAR(heading.m_scale, headingScale, 1e-5f);
            EXPECT_NEAR(menu->getText(0)->m_scale, headingScale, 1e-5f);
        }
        // The rows are short: at the layout's size wherever they stand.
        EXPECT_NEAR(menu->getText(2)->m_scale, rowScale, 1e-5f) << textOf(2);
        step(DOWN);
        step(ACCEPT); // No: the main screen, Resume selected
        ASSERT_EQ(menu->getScreen(), 0);
    }
}

// The two-player screen's switch changes only a two-player split: with
// one view (or three or four) choosing it would leave the screen as it is.
// There its row says what it needs instead of offering "Side by side"
// beside an empty box, and no box is drawn; with two views, stacked or
// side by side, the row and its box with the split's mark.
TEST_F(IngameMenuTextTest, TheTwoPlayerScreenSaysWhyItsSwitchIsNotThereForOnePlayer)
{
    rectest::RecordingRendererScope scope;
    begin(true);
    struct Layout
    {
        const char* name;
        void (*make)(aViewportData&);
        const char* row;
    };
    const Layout layouts[] = {
        {"one view", &aViewportUtility::makeSingleViewport, "Only for two players"},
        {"four", &aViewportUtility::makeQuadViewport, "Only for two players"},
        {"two stacked", &aViewportUtility::makeDoubleHorizontalViewport, "Side by side"},
        {"side by side", &aViewportUtility::makeDoubleVerticalViewport, "Side by side"},
    };
    for (const Layout& layout : layouts)
    {
        SCOPED_TRACE(layout.name);
        layout.make(working.m_viewports);
        step(DOWN);
        step(ACCEPT); // Options
        ASSERT_EQ(textOf(3), "Two-player screen");
        step(DOWN);
        step(ACCEPT);
        ASSERT_EQ(menu->getScreen(), 4);
        EXPECT_EQ(textOf(2), layout.row);
        EXPECT_EQ(textOf(5), "Back");
        // The expected row text also decides the geometry: the box and its mark are there exactly
        // when the switch is offered.
        const bool offered = std::string(layout.row) == "Side by side";
        EXPECT_EQ(menu->getGeometry(aIngameMenuComponent::SLOT_CHECK_0 + 1) != nullptr, offered) << "the box";
        // Stacked views mean a split of 0, and still the mark's slot is filled: a switch that is
        // off has geometry of its own.
        EXPECT_EQ(menu->getGeometry(aIngameMenuComponent::SLOT_CHECK_0) != nullptr, offered) << "the mark";
        // Back to the main screen with Resume selected, so that the same key presses fit the next
        // layout. Options reopens on row 0, from which UP wraps to its Back.
        step(BACK);
        step(UP);
        step(ACCEPT); // Options' Back
        ASSERT_EQ(menu->getScreen(), 0);
    }
}

TEST_F(IngameMenuTextTest, WithoutTheCollectionNoTexts)
{
    begin(false);
    for (int i = 0; i < aIngameMenuComponent::TEXT_COUNT; ++i)
        EXPECT_EQ(menu->getText(i), nullptr) << i;
    // Nor on the information screen, whose numbers have no words to go
    // with.
    levelData.setBankBalance(0, 7);
    // Without words the menu can still be steered: the same steps reach the information screen.
    step(DOWN);
    step(DOWN);
    step(ACCEPT, 61.0f);
    ASSERT_EQ(menu->getScreen(), 1);
    EXPECT_EQ(kGuiSystem::get()->getTextCount(), 0);
}

// Only these four actions are mapped. The names for up and down are the pad's, unlike the stick
// name that DOWN has above.
const std::string kMenuPadMapping = R"(<Controller name="Menus" priority="1" devices="WiiRemote">
  <Action name="MENU_SELECT" input="WiiRemote_A"/>
  <Action name="MENU_DESELECT" input="WiiRemote_B"/>
  <Action name="MENU_UP_DPAD" input="WiiRemote_DpadUp"/>
  <Action name="MENU_DOWN_DPAD" input="WiiRemote_DpadDown"/>
</Controller>)";

// Any controller drives the menu: real Remotes through the mapping.
class IngameMenuAnyPadTest : public padtest::PadFixture, protected tMenuData
{
protected:
    // The mapping must be on the disc before the controller system reads it. The one Remote sits
    // at port 2, so the menu has to look beyond the first port. The player's preferences are set
    // to a known mix, so that an unwanted write would show.
    void SetUp() override
    {
        PadFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(disc({{"INPUTMAP.XML", padtest::mappingFile({kMenuPadMapping})}}));
        attach(2, false);
        ASSERT_TRUE(aControllerSystem::create("aControllerSystem", *kMemorySystem::get().getDefaultHeap()));
        aControllerSystem::get()->initialize("INPUTMAP.XML");
        options.m_players.addPlayer("Hero", true);
        options.m_players.setPlayerPreferences(0, aPlayerData::tPlayerPreferences{true, false, true});
        menu.setController(-1);
        menu.onActivate();
    }
    void TearDown() override
    {
        menu.releaseAll();
        aControllerSystem::destroy();
        PadFixture::TearDown();
    }
    // A press of the button on the pad at port 2, then its release.
    void press(std::uint32_t button)
    {
        // The second pass sends no buttons, so two calls with the same button arrive as two
        // presses and not as one long hold. In each pass the input runs from the pad through the
        // controller system to the menu.
        for (std::uint32_t held : {button, 0u})
        {
            send(2, held);
            inputFrame();
            aControllerSystem::get()->tick(1.0f / 60.0f);
            bool closed = false, quit = false, volumes = false;
            menu.tick(1.0f / 60.0f, working, playOptions, closed, quit, volumes, preferences, 0.0f);
            // Gathered over both passes, so the frame of the release cannot hide what the frame of
            // the press reported.
            anyPreferences = anyPreferences || preferences;
        }
    }
    aIngameMenuComponent menu;
    bool preferences = false;
    bool anyPreferences = false;
};

TEST_F(IngameMenuAnyPadTest, AnyPadDrivesItAndNoPreferencesAreTouched)
{
    press(pl::PAD_BUTTON_DOWN);
    EXPECT_EQ(menu.getSelection(), 1);
    press(pl::PAD_BUTTON_A); // options
    press(pl::PAD_BUTTON_DOWN);
    press(pl::PAD_BUTTON_DOWN);
    press(pl::PAD_BUTTON_A); // controls
    ASSERT_EQ(menu.getScreen(), 5);
    // Nothing was gathered for the marks, and switching -1 leaves -1.
    EXPECT_EQ(menu.getData().m_invertX, -1);
    press(pl::PAD_BUTTON_A);
    EXPECT_EQ(menu.getData().m_invertX, -1);
    press(pl::PAD_BUTTON_UP); // row 3
    press(pl::PAD_BUTTON_A);
    EXPECT_EQ(menu.getScreen(), 2);
    // Confirming is reported even though the menu has no player to write for; the preferences
    // below are still those of SetUp.
    EXPECT_TRUE(anyPreferences);
    const aPlayerData::tPlayerPreferences& now = options.m_players.getPlayerPreferences(0);
    EXPECT_TRUE(now.invertX);
    EXPECT_FALSE(now.invertY);
    EXPECT_TRUE(now.vibrate);
}
} // namespace
