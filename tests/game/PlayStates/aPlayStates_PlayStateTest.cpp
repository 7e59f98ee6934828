// The play state over a real level and HUD: set-up and its exits, the
// split-screen layouts, volumes, focus and the play time, the named
// messages, pausing by the controller and quit prompts, action music, the
// HUD feed (scale, spectating, ammunition) and the render passes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "aPlayStates_PlayStateSupport.h"
#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/LightSystem/kLightSystem_Registry.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/CameraSystem/aCameraSystem_CameraZoneManager.h"
#include "game/GameStates/aGameStates_FadeState.h"
#include "game/HudSystem/aHudSystem_HudDriver.h"
#include "platform/Time/plTime_Clock.h"
#include "platform/Time/plTime_Sim.h"
#include "engine/InputSystem/kInputSystem.h"
#include "engine/SystemMenu/kSystemMenu.h"
#include "platform/HomeMenu/plHomeMenu_Sim.h"
#include "platform/Input/plInput_Sim.h"
#include "platform/Input/plInput_Wpad.h"
#include "tests/support/aTestSupport_ScriptedAudio.h"
#include "game/PlayStates/aPlayStates_ViewportUtility.h"
#include "tests/game/ControllerSystem/aControllerSystem_TestPads.h"

using namespace playstatetest;

namespace
{
using tStrings = std::vector<std::string>;

// A sequence that runs until the test ends it.
struct tEndlessSequence final : kiScriptedSequence
{
    bool onStartScriptedSequence() override { return true; }
    bool onResumeScriptedSequence() override { return true; }
};

class PlayStateTest : public PlayStateFixture
{
protected:
    // The sky and level passes only (up to the HUD's and the GUI's).
    tStrings worldPasses(std::size_t count) const
    {
        tStrings out;
        for (const std::string& pass : renderer.passes)
            if (pass.rfind("start", 0) == 0 && out.size() < count)
                out.push_back(pass);
        return out;
    }
    static std::string pass(unsigned long clear, unsigned long flags, double fovDegrees)
    {
        char text[96];
        std::snprintf(text, sizeof text, "start %lu 0x%lx %.2f", clear, flags, fovDegrees);
        return text;
    }
    static double defaultFov() { return kCameraParams().m_fieldOfView / kMath::K_DEG_TO_RAD; }
};

// A lone player whose pad is lost, and another pad (tOtherPad) that
// answers the prompts.
class PlayStatePadTest : public PlayStateTest
{
protected:
    void SetUp() override
    {
        PlayStateTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(otherPad.start());
    }
    void TearDown() override
    {
        if (aControllerSystem::get())
            aControllerSystem::get()->deactivateControllers();
        PlayStateTest::TearDown();
        otherPad.stop();
    }
    // A frame in which the other pad holds these buttons.
    void press(std::uint32_t buttons, float seconds = 1.0f / 60.0f)
    {
        otherPad.hold(buttons, seconds);
        frame(seconds);
    }
    // The lost pad made the player's: the controller prompt comes up.
    void loseThePlayersPad()
    {
        aControllerSystem::get()->activateController(0);
        press(0);
        ASSERT_TRUE(state->isControllerPromptShowing());
    }
    // With the controller prompt up: "Quit" there, then "Quit" on the quit
    // prompt, each chosen on the other pad.
    void quitThroughThePrompts()
    {
        press(pl::PAD_BUTTON_RIGHT);
        press(0);
        press(pl::PAD_BUTTON_A);
        ASSERT_TRUE(state->isQuitPromptShowing());
        press(0);
        press(pl::PAD_BUTTON_A);
    }

    tOtherPad otherPad;
};

// The working data finds the level's players through their player and
// HUD interfaces: nothing past the logical players, nothing for a negative
// number, and nothing for a player object that offers no interface.
TEST_F(PlayStateTest, TheWorkingDataSeesTheLevelsPlayersThroughTheirInterfaces)
{
    ASSERT_NE(makeState(), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    aPlayWorkingData& working = *state->getWorkingData();
    const aPlayWorkingData& constant = working;
    tHudPlayer* player = hero();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(level().getActualPlayerObjectCount(), 1);
    kGameObject plain;
    level().registerPlayerObject(plain);
    const struct
    {
        std::int32_t n;
        const aiPlayer* logical;
        const aiPlayer* actual;
        const aiPlayerHud* hud;
    } cases[] = {
        {0, player, player, player},
        {1, nullptr, nullptr, nullptr}, // a player object without the interfaces, past the logical one
        {2, nullptr, nullptr, nullptr},
        {-1, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(working.getLogicalPlayer(c.n), c.logical);
        EXPECT_EQ(constant.getLogicalPlayer(c.n), c.logical);
        EXPECT_EQ(working.getActualPlayerObject(c.n), c.actual);
        EXPECT_EQ(working.getLogicalPlayerHud(c.n), c.hud);
    }
    level().deregisterPlayerObject(plain);
}

TEST_F(PlayStateTest, TheScreenIsSplitByPlayersModeAndSplitSetting)
{
    const struct
    {
        std::int32_t players;
        std::int32_t mode;
        bool vertical;
        std::int32_t viewports;
        bool sideBySide;
        bool stacked;
    } cases[] = {
        {1, aLevelOptions::GAME_MODE_STORY, true, 1, false, false},
        {2, aLevelOptions::GAME_MODE_NETWORK, true, 1, false, false},
        {2, aLevelOptions::GAME_MODE_STORY, true, 2, true, false},
        {2, aLevelOptions::GAME_MODE_STORY, false, 2, false, true},
        {3, aLevelOptions::GAME_MODE_BATTLE, true, 4, false, false},
        {4, aLevelOptions::GAME_MODE_STORY, false, 4, false, false},
    };
    for (const auto& c : cases)
    {
        game.m_verticalSplit = c.vertical;
        ASSERT_NE(makeState(c.players, c.mode), nullptr) << c.players;
        const aViewportData& split = state->getWorkingData()->m_viewports;
        EXPECT_EQ(split.getViewportCount(), c.viewports) << c.players << " " << c.mode;
        EXPECT_EQ(aViewportUtility::isDoubleVerticalViewport(split), c.sideBySide) << c.players;
        EXPECT_EQ(aViewportUtility::isDoubleHorizontalViewport(split), c.stacked) << c.players;
        EXPECT_EQ(state->getFullScreenViewports().getViewportCount(), 1);
        EXPECT_EQ(state->isNetworkPlay(), c.mode == aLevelOptions::GAME_MODE_NETWORK);
        dropState();
    }
}

TEST_F(PlayStateTest, SetUpNamesTheStateAndTheFlyCameraAndStopsAtAMissingCamera)
{
    ASSERT_NE(makeState(), nullptr);
    EXPECT_STREQ(state->getName().str(), "ACT_1");
    EXPECT_FALSE(state->isTranslucent());
    ASSERT_NE(state->getFlyCamera(), nullptr);
    const std::string name = "DebugFlyCamera" + std::to_string(reinterpret_cast<std::uintptr_t>(state));
    EXPECT_EQ(kCameraSystem::get()->getCamera(kToken(name.c_str())), state->getFlyCamera());
    EXPECT_EQ(state->getPlayTime(), 0.0f);
    EXPECT_EQ(level().getCameraStackCount(), 1);
    dropState();
    // The destructor gave the fly camera back.
    EXPECT_EQ(kCameraSystem::get()->getCamera(kToken(name.c_str())), nullptr);

    // A fly camera of that name already there: set-up fails at that step
    // and the destructor frees what was made.
    state = new (heap()) aPlayState();
    const std::string taken = "DebugFlyCamera" + std::to_string(reinterpret_cast<std::uintptr_t>(state));
    kCamera* other = kCameraSystem::get()->createCamera(kToken(taken.c_str()), kCameraParams());
    ASSERT_NE(other, nullptr);
    cameras.push_back(other);
    levelOptions.m_players.addPlayer(kToken("Hero"), true);
    EXPECT_FALSE(state->initialise(levelData, playOptions, engine, acts));
    EXPECT_EQ(state->getFlyCamera(), nullptr);
    dropState();

    // Without a camera system.
    for (kCamera* camera : cameras)
        kCameraSystem::get()->releaseCamera(camera);
    cameras.clear();
    kCameraSystem::destroy();
    EXPECT_EQ(makeState(), nullptr);
    ASSERT_TRUE(kCameraSystem::create(kString("kCameraSystem"), heap()));
}

// The camera-zone system joins the level: loading makes a manager per
// logical player with its engine camera on that player's stack, the
// managers follow the players, the level's frames tick them, and the
// level's end gives the cameras back.
TEST_F(PlayStateTest, TheLevelMakesTicksAndEndsEachPlayersCameraManager)
{
    ASSERT_NE(makeState(2), nullptr);
    loadAndPrime();
    const aCameraZoneSystem& zones = state->getWorkingData()->m_cameraZoneSystem;
    ASSERT_EQ(zones.getManagerCount(), 2);
    for (std::int32_t n = 0; n < 2; ++n)
    {
        aCameraZoneManager* chooser = zones.getManager(n);
        ASSERT_NE(chooser, nullptr);
        kCamera* own = kCameraSystem::get()->getCamera(kToken(("GameCamera" + std::to_string(n)).c_str()));
        ASSERT_NE(own, nullptr) << n;
        EXPECT_EQ(chooser->getEngineCamera(), own);
        // Under the camera the fixture put on top.
        level().removeCamera(*cameras[n], n);
        EXPECT_EQ(level().getCamera(n), own);
        level().pushCamera(*cameras[n], n);
        EXPECT_EQ(chooser->getFollowedObject(), level().getLogicalPlayer(n));
    }
    // The target trails the player at 10 per second from the origin.
    level().getLogicalPlayer(1)->setPosition(kVectorF3(60.0f, 0.0f, 0.0f));
    frame(1.0f / 60.0f);
    EXPECT_NEAR(zones.getManager(1)->getTargetPosition().x, 10.0f, 1e-3f);
    dropState();
    EXPECT_EQ(kCameraSystem::get()->getCamera(kToken("GameCamera0")), nullptr);
    EXPECT_EQ(kCameraSystem::get()->getCamera(kToken("GameCamera1")), nullptr);
}

TEST_F(PlayStateTest, VolumesInDecibelsMoviesAtOneAndAQuarterTimesTheMusic)
{
    game.m_speechVolume = 0.5f;
    ASSERT_NE(makeState(), nullptr);
    // Effects 0.75: 20 log10(0.75); movies 20 log10(1.25 x 0.35 = 0.4375).
    EXPECT_NEAR(kSoundSystem::get()->getMasterSoundVolume(), -2.4988f, 1e-3f);
    EXPECT_NEAR(kVideoSystem::getHardwareManager()->getMasterVolume(), -7.1804f, 1e-3f);
    EXPECT_FLOAT_EQ(aDialogSystem::get()->getVolume(), 0.5f);
    EXPECT_FLOAT_EQ(state->getMusicManager().getMusicVolume(), 0.35f);
    const struct
    {
        float in;
        float db;
    } cases[] = {{1.0f, 0.0f}, {0.1f, -20.0f}, {0.0f, -80.0f}, {1e-8f, -80.0f}, {1e-5f, -80.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(aPlayState::decibels(c.in), c.db, 1e-3f) << c.in;
}

TEST_F(PlayStateTest, TheFirstFocusAfterPrimingStartsTheMusicAndEveryDefocusReportsThePlayTime)
{
    ASSERT_NE(makeState(2), nullptr);
    kSoundSystem::get()->setMasterStreamVolume(-30.0f);
    state->onFocus(engine);
    EXPECT_FALSE(state->getMusicManager().isMusicOn());
    EXPECT_FLOAT_EQ(kSoundSystem::get()->getMasterStreamVolume(), -30.0f);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    EXPECT_TRUE(state->isLevelPrimed());
    // The held archetypes: the two player objects share one.
    ASSERT_EQ(state->getHeldArchetypes().getCount(), 1);
    EXPECT_STREQ(state->getHeldArchetypes()[0]->getDDFName().str(), "Hero");

    state->onFocus(engine);
    EXPECT_TRUE(state->getMusicManager().isMusicOn());
    EXPECT_FLOAT_EQ(kSoundSystem::get()->getMasterStreamVolume(), 0.0f);
    // Each viewport's screen was named by its iris fade.
    EXPECT_EQ(state->getHud().getImp()->getViewportCount(), 2);

    for (int i = 0; i < 10; ++i)
        frame(0.25f);
    state->onDefocus(engine);
    EXPECT_EQ(state->getPlayTime(), 0.0f);
    kSoundSystem::get()->setMasterStreamVolume(-30.0f);
    state->onFocus(engine);
    // Not a second time.
    EXPECT_FLOAT_EQ(kSoundSystem::get()->getMasterStreamVolume(), -30.0f);
    for (int i = 0; i < 4; ++i)
        frame(0.25f);
    state->onDefocus(engine);
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_FLOAT_EQ(recorder.reports[0], 2.5f);
    EXPECT_FLOAT_EQ(recorder.reports[1], 1.0f);
}

TEST_F(PlayStateTest, EveryMessageIsRegisteredAndAMismatchRunsNothing)
{
    ASSERT_NE(makeState(), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    const kToken text("Hello");
    const kVectorF3 v(1.0f, 0.0f, 0.0f);
    // Each message with an argument list of the wrong types.
    const struct
    {
        const char* name;
        kMessageVariantArray wrong;
    } cases[] = {
        {"message_playerSpawn", messageArgs(1.0f)},
        {"message_playerDeath", messageArgs(text)},
        {"message_levelComplete", messageArgs()},
        {"message_shakeCamera", messageArgs(1.0f, 2)},
        {"message_playMusic", messageArgs(3)},
        {"message_enemyEngagingPlayer", messageArgs()},
        {"message_enemyDisengagingPlayer", messageArgs()},
        {"event_scriptedSequenceStart", messageArgs()},
        {"event_scriptedSequenceEnd", messageArgs()},
        {"message_fadeRemove", messageArgs(true)},
        {"message_fadeOutToBlack", messageArgs(0.0f)},
        {"message_fadeInFromBlack", messageArgs(0.0f)},
        {"message_fadeOutToBlackIris", messageArgs(0.0f)},
        {"message_fadeInFromBlackIris", messageArgs(0.0f)},
        {"message_fadeOutToBlackSwipe", messageArgs(0.0f)},
        {"message_fadeInFromBlackSwipe", messageArgs(0.0f)},
        {"message_letterBoxEnter", messageArgs(0.0f)},
        {"message_letterBoxExit", messageArgs(0.0f)},
        {"message_clockActivate", messageArgs(text)},
        {"message_clockDeactivate", messageArgs(text)},
        {"message_clockTextSet", messageArgs(0, 1)},
        {"message_clockTextColourSet", messageArgs(0, text)},
        {"message_inventoryIconActivate", messageArgs(0, 1.0f)},
        {"message_inventoryIconDeactivate", messageArgs(0)},
        {"message_inventoryTextSet", messageArgs(0, text, 1)},
        {"message_inventoryTextColourSet", messageArgs(0, text, 1.0f)},
        {"message_hudNifActivateDuration", messageArgs(0, text, text, 1)},
        {"message_hudNifActivate", messageArgs(0, text)},
        {"message_hudNifDeactivate", messageArgs(0, 1)},
        {"message_lowConnectivityActivate", messageArgs(text)},
        {"message_lowConnectivityDeactivate", messageArgs(text)},
        {"message_bossHealthBarActivate", messageArgs(1.0f)},
        {"message_bossHealthBarAmmount", messageArgs(0, 1)},
        {"message_bossHealthBarDeactivate", messageArgs(1.0f)},
        {"message_reticuleActivate", messageArgs(1, 1)},
        {"message_reticuleSetWorldPos", messageArgs(1, 1.0f)},
        {"message_reticuleSetAnimation", messageArgs(1, text, 1)},
        {"message_hudTextPut", messageArgs(1, text, 2)},
        {"message_clearTextInViewport", messageArgs(text)},
        {"message_hudTextCheckpointReached", messageArgs(1.0f)},
        {"message_hudTextWaitingRespawn", messageArgs(1.0f)},
        {"message_putTextWaitCheckPoint", messageArgs(1.0f)},
        {"message_putDialogInViewport", messageArgs(1, text)},
        {"message_clearDialogInViewport", messageArgs(v)},
    };
    ASSERT_EQ(std::size(cases), 44u);
    for (const auto& c : cases)
    {
        if (c.wrong.getCount() == 0)
            continue;
        EXPECT_TRUE(state->processMessage(kToken(c.name), c.wrong)) << c.name;
    }
    EXPECT_FALSE(state->processMessage(kToken("message_noSuchThing"), messageArgs()));
    const aHudComponentViewport* screen = state->getHud().getImp()->viewportGet(0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getTexts().getCount(), 0);
    EXPECT_EQ(level().getShakeCount(), 0);
    EXPECT_TRUE(state->getMusicManager().getSpecificStream().path.isEmpty());
    EXPECT_TRUE(acts.names.empty());

    // The right types, with an extra argument that is ignored.
    EXPECT_TRUE(state->processMessage(kToken("message_shakeCamera"), messageArgs(1.0f, 2.0f, 7)));
    EXPECT_EQ(level().getShakeCount(), 1);
    EXPECT_TRUE(state->processMessage(kToken("message_playMusic"), messageArgs(kToken("MUSIC/ONE.OGG"))));
    EXPECT_EQ(state->getMusicManager().getSpecificStream().path, kTokenPath("MUSIC/ONE.OGG"));
    // P1 has object id 1 and is player 0.
    EXPECT_TRUE(state->processMessage(kToken("message_hudTextPut"), messageArgs(1, text, 2.0f, true)));
    EXPECT_EQ(screen->getTexts().getCount(), 1);
    EXPECT_TRUE(state->processMessage(kToken("message_levelComplete"), messageArgs(5)));
    EXPECT_EQ(acts.names, tStrings({"ACT_1"}));
    EXPECT_TRUE(acts.completed);
    EXPECT_TRUE(state->isLevelComplete());
}

TEST_F(PlayStateTest, TextsAndReticulesBeforePrimingOrForANonPlayerAreDropped)
{
    ASSERT_NE(makeState(), nullptr);
    const kToken text("Hello");
    state->processMessage(kToken("message_hudTextPut"), messageArgs(1, text, 2.0f));
    state->processMessage(kToken("message_putDialogInViewport"), messageArgs(1, text, 2.0f));
    state->processMessage(kToken("message_reticuleActivate"), messageArgs(1, true));
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    const aHudComponentViewport* screen = state->getHud().getImp()->viewportGet(0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getTexts().getCount(), 0);
    EXPECT_EQ(screen->getReticule(), nullptr);
    // P2 (id 2) is an actual player but no logical one in a one-player act.
    state->processMessage(kToken("message_reticuleActivate"), messageArgs(2, true));
    EXPECT_EQ(screen->getReticule(), nullptr);
    state->processMessage(kToken("message_reticuleActivate"), messageArgs(1, true));
    EXPECT_NE(screen->getReticule(), nullptr);
    state->processMessage(kToken("message_putDialogInViewport"), messageArgs(1, text, 2.0f));
    EXPECT_EQ(screen->getTexts().getCount(), 1);
}

TEST_F(PlayStateTest, ActionMusicStartsOnTheFirstEngageAndStopsOnTheLastDisengage)
{
    ASSERT_NE(makeState(), nullptr);
    // Action music needs a track to choose from.
    state->getMusicManager().addActionTrack(kTokenPath("MUSIC/ACTION.OGG"));
    const aMusicManager& music = state->getMusicManager();
    state->processMessage(kToken("message_enemyEngagingPlayer"), messageArgs());
    EXPECT_EQ(music.getActionState(), aMusicManager::ACTION_ON);
    state->processMessage(kToken("message_enemyEngagingPlayer"), messageArgs());
    state->processMessage(kToken("message_enemyDisengagingPlayer"), messageArgs());
    EXPECT_EQ(state->getEngagedEnemyCount(), 1);
    EXPECT_EQ(music.getActionState(), aMusicManager::ACTION_ON);
    state->processMessage(kToken("message_enemyDisengagingPlayer"), messageArgs());
    EXPECT_EQ(state->getEngagedEnemyCount(), 0);
    EXPECT_EQ(music.getActionState(), aMusicManager::ACTION_COOLING);
}

TEST_F(PlayStateTest, PromptsPauseExceptInNetworkPlay)
{
    for (std::int32_t mode : {aLevelOptions::GAME_MODE_STORY, aLevelOptions::GAME_MODE_NETWORK})
    {
        ASSERT_NE(makeState(1, mode), nullptr);
        ASSERT_NO_FATAL_FAILURE(loadAndPrime());
        tBadPad pad(0);
        aControllerSystem::get()->activateController(pad);
        pad.pressed = {"INGAME_MENU"};
        frame(0.5f);
        EXPECT_TRUE(state->isControllerPromptShowing()) << mode;
        // The prompt pauses first, so the menu does not open; in network
        // play nothing pauses and the menu opens under the prompt.
        EXPECT_EQ(state->isIngameMenuActive(), mode == aLevelOptions::GAME_MODE_NETWORK) << mode;
        EXPECT_FLOAT_EQ(state->getPlayTime(), mode == aLevelOptions::GAME_MODE_NETWORK ? 0.5f : 0.0f) << mode;
        aControllerSystem::get()->deactivateControllers();
        dropState();
    }
}

TEST_F(PlayStatePadTest, TheControllerPromptLeadsToTheQuitPromptAnsweredOnAnyPad)
{
    ASSERT_NE(makeState(), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    ASSERT_NO_FATAL_FAILURE(loseThePlayersPad());
    EXPECT_TRUE(state->getControllerPrompt().isButtonOneSelected());
    // "OK" on a pad that is no player's closes it; the player's pad is
    // still gone, so it comes back.
    press(pl::PAD_BUTTON_A);
    EXPECT_FALSE(state->isControllerPromptShowing());
    EXPECT_FALSE(state->isQuitRequested());
    press(0);
    ASSERT_TRUE(state->isControllerPromptShowing());
    // "Quit": the quit prompt follows in the same frame.
    press(pl::PAD_BUTTON_RIGHT);
    EXPECT_FALSE(state->getControllerPrompt().isButtonOneSelected());
    press(0);
    press(pl::PAD_BUTTON_A);
    EXPECT_FALSE(state->isControllerPromptShowing());
    EXPECT_TRUE(state->isQuitRequested());
    EXPECT_TRUE(state->isQuitPromptShowing());
    // "Do not quit".
    press(pl::PAD_BUTTON_LEFT);
    press(0);
    press(pl::PAD_BUTTON_A);
    EXPECT_FALSE(state->isQuitPromptShowing());
    EXPECT_FALSE(state->isQuitRequested());
    EXPECT_FALSE(levelData.m_finished);
    // Round again to "Quit" with no main menu on the stack: the act is
    // marked finished and the state stays.
    press(0);
    ASSERT_TRUE(state->isControllerPromptShowing());
    ASSERT_NO_FATAL_FAILURE(quitThroughThePrompts());
    EXPECT_FALSE(state->isQuitPromptShowing());
    EXPECT_TRUE(levelData.m_finished);
    EXPECT_FALSE(levelData.m_completed);
    EXPECT_EQ(state->getPlayTime(), 0.0f);
}

TEST_F(PlayStateTest, TheHudScaleFollowsTheViewportCount)
{
    const struct
    {
        std::int32_t players;
        float scale;
    } cases[] = {{1, 1.0f}, {2, 0.75f}, {4, 0.625f}};
    for (const auto& c : cases)
    {
        ASSERT_NE(makeState(c.players), nullptr);
        frame();
        EXPECT_FLOAT_EQ(aHudDriver::s_hackScale, c.scale) << c.players;
        dropState();
    }
}

TEST_F(PlayStateTest, ADeadNetworkPlayerSpectatesOnlyAfterMoreThanThreeSeconds)
{
    ASSERT_NE(makeState(2, aLevelOptions::GAME_MODE_NETWORK), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    hero()->dead = true;
    for (int i = 0; i < 3; ++i)
        frame(1.0f);
    EXPECT_FLOAT_EQ(state->getDeathTime(0), 3.0f);
    EXPECT_FALSE(state->isSpectating(0));
    frame(0.25f);
    EXPECT_TRUE(state->isSpectating(0));
    EXPECT_FALSE(state->isSpectating(1));
    hero()->dead = false;
    frame(0.25f);
    EXPECT_FALSE(state->isSpectating(0));
    EXPECT_EQ(state->getDeathTime(0), 0.0f);
}

TEST_F(PlayStateTest, ANegativeAmmunitionCountShowsAsNineNineNineNine)
{
    ASSERT_NE(makeState(), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    hero()->weapon = kToken("Pistol");
    const struct
    {
        std::int32_t ammo;
        const char* shown;
    } cases[] = {{12, "12"}, {-1, "9999"}, {0, "0"}};
    for (const auto& c : cases)
    {
        hero()->ammo = c.ammo;
        frame();
        const aHudIcon* icon = state->getHud().getImp()->viewportGet(0)->getIcon(kToken("Pistol"));
        ASSERT_NE(icon, nullptr) << c.ammo;
        EXPECT_STREQ(icon->getText().c_str(), c.shown) << c.ammo;
    }
}

// Until its level has been ticked nothing has placed the level's camera:
// the passes only clear the picture (an act's intro state that does not
// tick the act shows black, not the level from the engine camera as made),
// with no debug drawing of a view; the first tick brings the sky and the
// level.
TEST_F(PlayStateTest, BeforeItsFirstTickTheLevelIsNotDrawn)
{
    ASSERT_NE(makeState(), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    renderer.passes.clear();
    state->render(engine);
    const double fov = defaultFov();
    EXPECT_EQ(worldPasses(2), tStrings({pass(4, 0x8, fov), pass(4, 0x8d, fov)}));
    for (std::size_t i = 0; i + 1 < renderer.passes.size(); ++i)
        if (renderer.passes[i].rfind("start 4", 0) == 0)
        {
            EXPECT_EQ(renderer.passes[i + 1], "end") << "something drawn in an unplaced view";
        }
    EXPECT_EQ(std::count_if(renderer.passes.begin(), renderer.passes.end(),
                            [](const std::string& p) { return p.rfind("debug", 0) == 0; }),
              0);
    frame();
    renderer.passes.clear();
    state->render(engine);
    EXPECT_EQ(worldPasses(2), tStrings({pass(4, 0x8, fov), pass(2, 0x8d, fov)}));
}

TEST_F(PlayStateTest, OneViewportDrawsSkyAndLevelWithCubeShadowsAndBloom)
{
    ASSERT_NE(makeState(), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    frame(); // the level's camera placed
    renderer.passes.clear();
    state->render(engine);
    const double fov = defaultFov();
    EXPECT_EQ(worldPasses(2), tStrings({pass(4, 0x8, fov), pass(2, 0x8d, fov)}));
    EXPECT_EQ(std::count(renderer.passes.begin(), renderer.passes.end(), "bloom"), 1);

    // Lighting mode 1: no bloom, no cube shadows.
    state->m_lightingMode = kLightComponent::LIGHTING_WII;
    renderer.passes.clear();
    state->render(engine);
    EXPECT_EQ(worldPasses(2), tStrings({pass(4, 0x10, fov), pass(2, 0x11, fov)}));
    EXPECT_EQ(std::count(renderer.passes.begin(), renderer.passes.end(), "bloom"), 0);

    state->m_lightingMode = kLightComponent::LIGHTING_PS2;
    state->m_showOcclusionGeometry = true;
    renderer.passes.clear();
    state->render(engine);
    EXPECT_EQ(worldPasses(2), tStrings({pass(4, 0x28, fov), pass(2, 0xab, fov)}));
}

// Each viewport's level pass is followed by the debug drawing of its view.
TEST_F(PlayStateTest, EveryLevelPassIsFollowedByTheDebugDrawingOfItsView)
{
    game.m_verticalSplit = true;
    ASSERT_NE(makeState(2), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    frame(); // the level's cameras placed
    renderer.passes.clear();
    state->render(engine);
    // Side by side: each view's field of view is 49.5 degrees.
    const std::string level = pass(2, 0x89, 49.5);
    std::vector<std::string> following;
    for (std::size_t i = 0; i + 2 < renderer.passes.size(); ++i)
        if (renderer.passes[i] == level)
        {
            EXPECT_EQ(renderer.passes[i + 1], "end");
            following.push_back(renderer.passes[i + 2]);
        }
    EXPECT_EQ(following, tStrings({"debug 49.50", "debug 49.50"}));
    EXPECT_EQ(std::count_if(renderer.passes.begin(), renderer.passes.end(),
                            [](const std::string& p) { return p.rfind("debug", 0) == 0; }),
              2);
}

TEST_F(PlayStateTest, SplitScreensDrawEachViewportAndAScriptedSequenceOne)
{
    const double fov = defaultFov();
    for (bool vertical : {true, false})
    {
        game.m_verticalSplit = vertical;
        ASSERT_NE(makeState(2), nullptr);
        ASSERT_NO_FATAL_FAILURE(loadAndPrime());
        frame(); // the level's cameras placed
        renderer.passes.clear();
        state->render(engine);
        // Side by side: 24.75 degrees, then widened for a half-width view.
        const double expected = vertical ? 49.5 : fov;
        EXPECT_EQ(worldPasses(4), tStrings({pass(4, 0x8, expected), pass(2, 0x89, expected),
                                            pass(4, 0x8, expected), pass(2, 0x89, expected)}))
            << vertical;
        dropState();
    }

    ASSERT_NE(makeState(4), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    frame(); // the level's cameras placed
    renderer.passes.clear();
    state->render(engine);
    EXPECT_EQ(worldPasses(9).size(), 9u);
    const tStrings four = worldPasses(8);
    for (std::size_t i = 0; i < four.size(); ++i)
        EXPECT_EQ(four[i].substr(0, 11), i % 2 ? "start 2 0x8" : "start 4 0x8") << i;

    tEndlessSequence sequence;
    level().enqueueScriptedSequence(sequence);
    frame();
    ASSERT_TRUE(level().isScriptedSequenceActive());
    renderer.passes.clear();
    state->render(engine);
    // One full-screen view: cube shadows come back with a single viewport.
    const tStrings passes = worldPasses(3);
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_EQ(passes[0], pass(4, 0x8, fov));
    EXPECT_EQ(passes[1], pass(2, 0x8d, fov));
    EXPECT_NE(passes[2].substr(0, 9), "start 4 0");
}

class PlayStateShadowTest : public PlayStateTest
{
};

// The frame clock stands still: a frame of a second is never used up, one
// of no time always is.
struct FrozenClock
{
    FrozenClock()
    {
        pl::setManualTimeBase(1000 * pl::TIME_BASE_TICKS_PER_SECOND);
        kTimer::initialise();
    }
    ~FrozenClock()
    {
        pl::useSteadyTimeBase();
        kTimer::initialise();
    }
};

TEST_F(PlayStateShadowTest, ShadowFacesOneAtATimeWhileTheFrameLasts)
{
    FrozenClock clock;
    const struct
    {
        std::int32_t players;
        bool shadowsOn;
        std::int32_t lightingMode;
        double frameSeconds;
        std::int32_t updates;
        std::int32_t faceCalls;
    } cases[] = {
        {1, true, 0, 1.0, 1, 4},  // until no face is waiting
        {1, true, 0, 0.0, 1, 0},  // the frame is used up: no face
        {1, false, 0, 1.0, 0, 0}, // shadows off
        {1, true, 1, 1.0, 0, 0},  // lighting mode 1
        {2, true, 0, 1.0, 0, 0},  // a split screen
    };
    for (const auto& c : cases)
    {
        tShadows* shadows = nullptr;
        ASSERT_NO_FATAL_FAILURE(withShadows(c.players, shadows));
        state->m_shadowsEnabled = c.shadowsOn;
        state->m_lightingMode = c.lightingMode;
        kTimer::setFrameTime(c.frameSeconds, 0.0);
        kTimer::frameStart();
        state->render(engine);
        EXPECT_EQ(shadows->updates, c.updates) << c.players << " " << c.frameSeconds;
        EXPECT_EQ(shadows->faceCalls, c.faceCalls) << c.players << " " << c.frameSeconds;
        dropState();
    }
}

TEST_F(PlayStateTest, ACompletedLevelGoesBehindAOneSecondFade)
{
    ASSERT_NE(makeState(), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    aPlayState* played = state;
    ASSERT_EQ(engine.pushState(played), played);
    engineOwnsState = true;
    for (int i = 0; i < 30; ++i)
        frame(0.1f);
    state->processMessage(kToken("message_levelComplete"), messageArgs());
    EXPECT_TRUE(levelData.m_finished == false);
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_FLOAT_EQ(recorder.reports[0], 3.0f);
    EXPECT_EQ(state->getPlayTime(), 0.0f);
    frame(0.1f);
    EXPECT_TRUE(levelData.m_finished);
    EXPECT_TRUE(levelData.m_completed);
    auto* fade = dynamic_cast<aFadeState*>(engine.getGameState(kString("Fade")));
    ASSERT_NE(fade, nullptr);
    EXPECT_FALSE(fade->isFadeIn());
    EXPECT_EQ(engine.getTop(), fade);
    // The play state waits below the fade for its pop.
    EXPECT_EQ(engine.getStackIndex(*played), 0);
    EXPECT_EQ(engine.getPendingPops().getCount(), 1);
}

// Objects' sound instances belong to the level's world: when the play state
// ends, no audio component, live or still fading out, keeps one, and the
// fading one goes at the audio system's next tick. The instances here are
// the stand-in's, so the check is the component's pointer, not a crash.
TEST_F(PlayStateTest, EndingTheLevelTakesTheSoundInstancesFromEveryAudioComponent)
{
    aScriptedAudio audio;
    audio.cues = {"Step"};
    ASSERT_TRUE(aAudioSystem::create(kString("aAudioSystem"), heap()));
    aAudioSystem& system = *aAudioSystem::get();
    ASSERT_NE(makeState(), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    aAudioComponentFoundation foundation;
    kString err;
    ASSERT_TRUE(foundation.initialise(level(), err)) << err.c_str();
    aAudioComponent* live = nullptr;
    aAudioComponent* fading = nullptr;
    ASSERT_TRUE(aAudioSystem::makeComponent(live, foundation, kTransform(), err)) << err.c_str();
    ASSERT_TRUE(aAudioSystem::makeComponent(fading, foundation, kTransform(), err)) << err.c_str();
    // Still sounding when it is handed back: its cue is let finish.
    fading->playSoundCue(kToken("Step"));
    system.releaseAudioComponent(*fading, true, 0.5f);
    system.tick(0.1f);
    ASSERT_EQ(system.getPendingCount(), 1);
    ASSERT_NE(live->getSoundInstance(), nullptr);
    ASSERT_NE(fading->getSoundInstance(), nullptr);

    dropState();
    EXPECT_EQ(live->getSoundInstance(), nullptr);
    EXPECT_EQ(fading->getSoundInstance(), nullptr);
    system.tick(0.1f);
    EXPECT_EQ(system.getPendingCount(), 0);
    EXPECT_EQ(system.getLiveCount(), 1);
    aAudioSystem::destroy();
}

TEST_F(PlayStatePadTest, QuittingFromThePromptPopsToTheMainMenu)
{
    auto* menu = new (heap()) aFadeState();
    ASSERT_TRUE(menu->initialise(kToken("MainMenu"), true, false, 100.0f));
    ASSERT_EQ(engine.pushState(menu), menu);
    ASSERT_NE(makeState(), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    ASSERT_EQ(engine.pushState(state), state);
    engineOwnsState = true;
    ASSERT_NO_FATAL_FAILURE(loseThePlayersPad());
    ASSERT_NO_FATAL_FAILURE(quitThroughThePrompts());
    EXPECT_TRUE(levelData.m_finished);
    EXPECT_FALSE(levelData.m_completed);
    EXPECT_EQ(engine.getTop(), menu);
}

std::uint64_t fnv(std::uint64_t hash, const std::string& text)
{
    for (unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// The small level plays 600 frames at a fixed step with a script of
// messages, weapon changes and a controller fault; everything the frame
// leaves behind is hashed each frame, and a second run from scratch gives
// the same hash.
TEST_F(PlayStatePadTest, SixHundredScriptedFramesPlayTheSameTwice)
{
    FrozenClock clock;
    auto run = [&]() -> std::uint64_t {
        EXPECT_NE(makeState(1), nullptr);
        EXPECT_NO_FATAL_FAILURE(loadAndPrime());
        state->onFocus(engine);
        std::uint64_t hash = 14695981039346656037ull;
        for (int f = 0; f < 600; ++f)
        {
            switch (f)
            {
            case 30: state->processMessage(kToken("message_enemyEngagingPlayer"), messageArgs()); break;
            case 60: state->processMessage(kToken("message_hudTextPut"), messageArgs(1, kToken("Go"), 2.0f)); break;
            case 90: hero()->weapon = kToken("Pistol"); hero()->ammo = 6; break;
            case 120: hero()->ammo = -1; break;
            case 150: state->processMessage(kToken("message_clockActivate"), messageArgs(0)); break;
            case 160: state->processMessage(kToken("message_clockTextSet"), messageArgs(0, kToken("0:30"))); break;
            case 200: state->processMessage(kToken("message_shakeCamera"), messageArgs(0.5f, 1.0f)); break;
            case 240: aControllerSystem::get()->activateController(0); break;
            case 261: aControllerSystem::get()->deactivateControllers(); break;
            case 300: state->processMessage(kToken("message_enemyDisengagingPlayer"), messageArgs()); break;
            case 360: hero()->setPosition(kVectorF3(3.0f, 4.0f, 0.0f)); break;
            case 420: hero()->weapon = kToken(); break;
            case 480: state->processMessage(kToken("message_letterBoxEnter"), messageArgs(0)); break;
            default: break;
            }
            kTimer::frameStart();
            // "OK" on the pad that is no player's.
            press(f == 260 ? std::uint32_t(pl::PAD_BUTTON_A) : 0u);
            renderer.passes.clear();
            state->render(engine);
            const aHudComponentViewport* screen = state->getHud().getImp()->viewportGet(0);
            const aHudIcon* icon = screen ? screen->getIcon(kToken("Pistol")) : nullptr;
            char text[256];
            std::snprintf(text, sizeof text, "%d %.6f %d %d %d %d %d %d %s %d %.6f ", f,
                          static_cast<double>(state->getPlayTime()), state->getEngagedEnemyCount(),
                          state->getMusicManager().getActionState(), state->isControllerPromptShowing(),
                          screen ? screen->getTexts().getCount() : -1, screen ? screen->getActive().getCount() : -1,
                          level().getShakeCount(), icon ? icon->getText().c_str() : "-",
                          static_cast<int>(renderer.passes.size()), static_cast<double>(aHudDriver::s_hackScale));
            hash = fnv(hash, text);
            for (const std::string& p : renderer.passes)
                hash = fnv(hash, p);
        }
        aControllerSystem::get()->deactivateControllers();
        state->onDefocus(engine);
        dropState();
        return hash;
    };
    const std::uint64_t first = run();
    const std::uint64_t second = run();
    EXPECT_EQ(first, second);
    // Paused from the fault (frame 240) to the frame "OK" closed the prompt
    // (260): 21 frames, so 579 of the 600 were played.
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_NEAR(recorder.reports[0], 579.0f / 60.0f, 1e-3f);
    EXPECT_NEAR(recorder.reports[1], 579.0f / 60.0f, 1e-3f);
}

// A Remote on port 0 whose mapping is chosen, so the controller system
// finds it connected; it triggers what the test lists.
class tGoodPad : public aLocalController
{
public:
    explicit tGoodPad(long port) : aLocalController(port) {}
    bool isInputTriggered(kToken action) const override { return pressed.count(action.str()) != 0; }
    std::set<std::string> pressed;
};

class PlayStateMenuTest : public PlayStateTest
{
protected:
    void SetUp() override
    {
        PlayStateTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(padtest::startRemote(
            source, pad,
            "<Base><Mappings><Controller name=\"Remote\" priority=\"1\" devices=\"WiiRemote\">"
            "<Action name=\"MENU_SELECT\" input=\"WiiRemote_A\"/></Controller></Mappings></Base>"));
    }
    void TearDown() override
    {
        if (aControllerSystem::get())
            aControllerSystem::get()->deactivateControllers();
        PlayStateTest::TearDown();
        padtest::stopRemote();
    }
    // One frame with these actions triggered.
    void press(std::set<std::string> actions, float seconds = 0.1f)
    {
        pad.pressed = std::move(actions);
        frame(seconds);
        pad.pressed.clear();
    }

    FrozenClock clock;
    pl::ScriptedPadSource source;
    tGoodPad pad{0};
};

TEST_F(PlayStateMenuTest, TheInGameMenuPausesOpensClosesAndQuits)
{
    ASSERT_NE(makeState(), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    aPlayState* played = state;
    ASSERT_EQ(engine.pushState(played), played);
    engineOwnsState = true;
    aControllerSystem::get()->activateController(pad);
    press({});
    EXPECT_FALSE(played->isControllerPromptShowing());
    press({"INGAME_MENU"});
    ASSERT_TRUE(played->isIngameMenuActive());
    EXPECT_FLOAT_EQ(played->getPlayTime(), 0.2f);
    press({}, 0.5f);
    EXPECT_FLOAT_EQ(played->getPlayTime(), 0.2f) << "paused under the menu";
    // Resume.
    press({"MENU_SELECT"});
    EXPECT_FALSE(played->isIngameMenuActive());
    press({});
    EXPECT_FLOAT_EQ(played->getPlayTime(), 0.3f);
    // Quit: up to the quit row, into the quit screen, confirm.
    press({"INGAME_MENU"});
    ASSERT_TRUE(played->isIngameMenuActive());
    press({"MENU_UP_DPAD"});
    press({"MENU_SELECT"});
    press({"MENU_SELECT"});
    EXPECT_TRUE(levelData.m_finished);
    EXPECT_FALSE(levelData.m_completed);
    EXPECT_LT(engine.getStackIndex(*played), 0) << "popped with everything above it";
}

TEST_F(PlayStateMenuTest, NetworkPlayRunsOnUnderTheMenu)
{
    ASSERT_NE(makeState(1, aLevelOptions::GAME_MODE_NETWORK), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    aControllerSystem::get()->activateController(pad);
    press({"INGAME_MENU"});
    ASSERT_TRUE(state->isIngameMenuActive());
    press({}, 0.5f);
    EXPECT_FLOAT_EQ(state->getPlayTime(), 0.6f);
}

TEST_F(PlayStateMenuTest, VolumesChangedInTheMenuReachTheSoundSystems)
{
    ASSERT_NE(makeState(), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    aControllerSystem::get()->activateController(pad);
    press({"INGAME_MENU"});
    ASSERT_TRUE(state->isIngameMenuActive());
    // Options, sound, the music bar one step up, down to the confirmation.
    for (const char* action : {"MENU_DOWN_STICK", "MENU_SELECT", "MENU_SELECT", "MENU_RIGHT_DPAD", "MENU_DOWN_STICK",
                               "MENU_DOWN_STICK", "MENU_DOWN_STICK"})
        press({action});
    EXPECT_FLOAT_EQ(game.m_musicVolume, 0.35f) << "nothing applied before the confirmation";
    press({"MENU_SELECT"});
    ASSERT_NE(game.m_musicVolume, 0.35f);
    EXPECT_FLOAT_EQ(state->getMusicManager().getMusicVolume(), game.m_musicVolume);
    EXPECT_NEAR(kVideoSystem::getHardwareManager()->getMasterVolume(),
                20.0f * std::log10(1.25f * game.m_musicVolume), 1e-4f);
    // Back to the main screen, and BACK there closes the menu.
    press({"MENU_DESELECT"});
    press({"MENU_DESELECT"});
    EXPECT_FALSE(state->isIngameMenuActive());
}

// The HOME-button menu over the play state, driven through the input system
// from a scripted Remote as the main loop drives it: each frame the input
// system reads the Remote, the controllers tick, the play state ticks, then
// the HOME-button menu.
class PlayStateHomeMenuTest : public PlayStateTest
{
protected:
    class tHost : public kSystemMenuHost
    {
    public:
        float getCurrentTime() const override { return 0.0f; }
        bool permissionToEnterSystemMenu() override { return true; }
    };

    void SetUp() override
    {
        PlayStateTest::SetUp();
        pl::homeMenuReset();
        pl::padSetSource(&source);
        ASSERT_TRUE(kInputSystem::create(kString("kInputSystem"), heap()));
        ASSERT_TRUE(kInputSystem::get()->initialise());
        source.attach(0);
        static_cast<kABCTemporalSystem*>(kInputSystem::get())->tick(0.1f);
        // The in-game menu that the HOME-button menu opens listens to every
        // local controller: the controller system's own (made here without
        // a mapping file), the first given its mapping.
        aControllerSystem::get()->initialize(kString());
        aLocalController* remote = aControllerSystem::get()->getLocalController(0);
        ASSERT_NE(remote, nullptr);
        const std::string mapping =
            padtest::mappingFile({R"(<Controller name="Remote" priority="1" devices="WiiRemote">
  <Action name="MENU_SELECT" input="WiiRemote_A"/>
  <Action name="MENU_DESELECT" input="WiiRemote_B"/>
  <Action name="INGAME_MENU" input="WiiRemote_Plus"/>
</Controller>)"});
        kXmlDocument document;
        ASSERT_TRUE(document.LoadMemory(static_cast<unsigned long>(mapping.size()), mapping.c_str()));
        remote->loadControllerMappings(&document);
        unsigned long missing = 0;
        ASSERT_TRUE(remote->hasValidControllerMapping(missing));
        ASSERT_TRUE(kSystemMenu::create(kString("kSystemMenu"), heap()));
        ASSERT_TRUE(kSystemMenu::get()->initialise(&host));
    }
    void TearDown() override
    {
        if (aControllerSystem::get())
            aControllerSystem::get()->deactivateControllers();
        kSystemMenu::destroy();
        PlayStateTest::TearDown();
        kInputSystem::destroy();
        pl::padSetSource(nullptr);
        pl::padShutdown();
        pl::homeMenuReset();
    }
    // One frame of the main loop with these Remote buttons held.
    void step(std::uint32_t held)
    {
        const float seconds = 0.1f;
        source.pushRecord(0, pl::ScriptedPadSource::restingRecord(held));
        static_cast<kABCTemporalSystem*>(kInputSystem::get())->tick(seconds);
        aControllerSystem::get()->tick(seconds);
        state->tick(seconds, engine);
        EXPECT_FALSE(kSystemMenu::get()->tick()) << "no way out of the program was chosen";
    }
    static bool inHomeMenu() { return kSystemMenu::get()->isInSystemMenu(); }

    FrozenClock clock;
    pl::ScriptedPadSource source;
    tHost host;
};

// The in-game menu that the HOME-button menu opened beneath it stays open,
// and the level paused, when the HOME-button menu is left, whether by HOME
// or by B (which the in-game menu would otherwise take as its own "back"),
// until the menu's own close result: B pressed again in it.
TEST_F(PlayStateHomeMenuTest, TheInGameMenuOpenedByTheHomeMenuOutlivesItWhicheverButtonClosesIt)
{
    ASSERT_NE(makeState(), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    aControllerSystem::get()->activateController(0);
    const struct
    {
        const char* name;
        std::uint32_t button;
    } closers[] = {{"HOME", pl::PAD_BUTTON_HOME}, {"B", pl::PAD_BUTTON_B}};
    for (const auto& c : closers)
    {
        SCOPED_TRACE(c.name);
        step(0);
        ASSERT_FALSE(state->isIngameMenuActive());
        step(pl::PAD_BUTTON_HOME);
        ASSERT_TRUE(inHomeMenu());
        step(pl::PAD_BUTTON_HOME);
        step(0);
        ASSERT_TRUE(state->isIngameMenuActive()) << "opened beneath the HOME-button menu";
        const float played = state->getPlayTime();
        // The menu library finishes on the step in which the button is down.
        pl::homeMenuScriptSelection(pl::HOME_MENU_SELECT_HOME_BUTTON);
        step(c.button);
        ASSERT_FALSE(inHomeMenu());
        for (int held = 0; held < 3; ++held)
            step(c.button);
        step(0);
        step(0);
        EXPECT_TRUE(state->isIngameMenuActive()) << "the HOME-button menu's button closed the in-game menu";
        EXPECT_FLOAT_EQ(state->getPlayTime(), played) << "the level ran on under the menu";
        step(pl::PAD_BUTTON_B);
        step(0);
        EXPECT_FALSE(state->isIngameMenuActive()) << "B in the in-game menu closes it";
    }
}
} // namespace
