// The play state's developer commands: the fly camera pushed on every stack
// once and removed, shadows cleared at once, the lighting modes reaching the
// light component, the coordinates line, and the switches of other classes.
#include <string>

#include "aPlayStates_PlayStateSupport.h"
#include "support/kTestSupport_MessageArgs.h"
#include "game/AttackSystem/aAttackSystem_MeleeAttackDamageQuery.h"
#include "game/BodySystem/aBodySystem_BodyComponent.h"
#include "game/HeroSystem/aHeroSystem_LedgeGrabComponent.h"
#include "game/PathSystem/aPathSystem_Path.h"
#include "game/PhysicalConstraintSystem/aPhysicalConstraintSystem_PhysicalConstraint.h"
#include "game/PlayerSystem/aPlayerSystem_Player.h"
#include "game/TriggerSystem/aTriggerSystem_TriggerZone.h"

using namespace playstatetest;

namespace
{
class PlayStateDebugTest : public PlayStateFixture
{
protected:
    // The result tells whether the state knows the command, not whether it had any effect: a known
    // command with nothing to do returns true as well.
    bool send(const char* name) { return state->processMessage(kToken(name), kMessageVariantArray()); }
};

TEST_F(PlayStateDebugTest, TheFlyCameraIsPushedOnEveryStackOnceAndRemovedFromEvery)
{
    ASSERT_NE(makeState(2), nullptr);
    // A failed ASSERT inside loadAndPrime only leaves that function, so the wrapper is what ends
    // the test. The same holds wherever the fixture's helpers are called this way.
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    // One camera stack for each of the two players.
    ASSERT_EQ(level().getCameraStackCount(), 2);
    kCamera* fly = state->getFlyCamera();
    // Without a fly camera in use the orbital command does nothing.
    EXPECT_TRUE(send("debug_useOrbitalCamera"));
    EXPECT_EQ(level().getCamera(0), cameras[0]);

    // The first stack's camera lends its place and clip distances.
    kCameraParams& playerView = cameras[0]->getBaseParams();
    playerView.m_position = kVectorF3(5.0f, 6.0f, 7.0f);
    playerView.m_near = 0.5f;
    playerView.m_far = 900.0f;
    EXPECT_TRUE(send("debug_useFlyCamera"));
    // Sent twice on purpose. A second push would put the fly camera on each stack twice, and the
    // single removal below would leave one of them on top.
    EXPECT_TRUE(send("debug_useFlyCamera"));
    EXPECT_TRUE(state->isFlyCameraActive());
    for (std::int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(level().getCamera(i), fly) << i;
    EXPECT_EQ(fly->getBaseParams().m_position, kVectorF3(5.0f, 6.0f, 7.0f));
    EXPECT_FLOAT_EQ(fly->getBaseParams().m_near, 0.5f);
    EXPECT_FLOAT_EQ(fly->getBaseParams().m_far, 900.0f);

    // Removed once: pushed once, the game cameras are on top again.
    EXPECT_TRUE(send("debug_useOrbitalCamera"));
    EXPECT_FALSE(state->isFlyCameraActive());
    EXPECT_EQ(level().getCamera(0), cameras[0]);
    EXPECT_EQ(level().getCamera(1), cameras[1]);
}

TEST_F(PlayStateDebugTest, AStateEndingWithTheFlyCameraInUseTakesItOffTheLevelFirst)
{
    ASSERT_NE(makeState(1), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    EXPECT_TRUE(send("debug_useFlyCamera"));
    // A shake now holds the fly camera; the level's end must not reach it.
    EXPECT_TRUE(state->processMessage(kToken("message_shakeCamera"), messageArgs(1.0f, 0.5f)));
    // Makes sure that the shake really exists before the state goes; otherwise the test would pass
    // without having tried anything.
    ASSERT_EQ(level().getShakeCount(), 1);
    // Nothing is expected after this: the test is that the state can be deleted with its camera
    // still on the stack and held by the shake.
    dropState();
}

TEST_F(PlayStateDebugTest, WithoutAGameCameraTheFlyCameraStartsAtTheFirstPlayer)
{
    ASSERT_NE(makeState(1), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    // The level's own game camera lies under the test's; take both off.
    while (kCamera* camera = level().getCamera(0))
        level().removeCamera(*camera);
    hero()->setPosition(kVectorF3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(send("debug_useFlyCamera"));
    EXPECT_EQ(level().getCamera(0), state->getFlyCamera());
    EXPECT_EQ(state->getFlyCamera()->getBaseParams().m_position, kVectorF3(1.0f, 2.0f, 3.0f));
}

TEST_F(PlayStateDebugTest, ShadowsAreClearedAtOnceAndLightingModesReachTheLights)
{
    tShadows* shadows = nullptr;
    ASSERT_NO_FATAL_FAILURE(withShadows(1, shadows));
    EXPECT_TRUE(send("debug_hideShadows"));
    // No frame runs between the command and this check, so the clearing happens inside the
    // command. Showing the shadows again only sets the flag, and the count stays at 1.
    EXPECT_EQ(shadows->clears, 1);
    EXPECT_FALSE(state->m_shadowsEnabled);
    EXPECT_TRUE(send("debug_showShadows"));
    EXPECT_EQ(shadows->clears, 1);
    EXPECT_TRUE(state->m_shadowsEnabled);

    const struct
    {
        const char* command;
        // The default comes last in the list, so mode 0 is checked after another mode was set and
        // not merely as a starting value.
        std::int32_t mode;
    } modes[] = {
        {"debug_turnOnWiiEmulation", 1}, {"debug_turnOnPS2Emulation", 2}, {"debug_turnOnDefaultLighting", 0}};
    for (const auto& m : modes)
    {
        EXPECT_TRUE(send(m.command));
        EXPECT_EQ(state->m_lightingMode, m.mode) << m.command;
    }

    // The plain settings, each command with the field it sets.
    const struct
    {
        const char* command;
        bool aPlayState::*field;
        bool value;
    } settings[] = {
        {"debug_hideBloom", &aPlayState::m_bloomEnabled, false},
        {"debug_showBloom", &aPlayState::m_bloomEnabled, true},
        {"debug_showOcclusionGeometry", &aPlayState::m_showOcclusionGeometry, true},
        {"debug_hideOcclusionGeometry", &aPlayState::m_showOcclusionGeometry, false},
        {"debug_turnOffOcclusionCulling", &aPlayState::m_occlusionCulling, false},
        {"debug_turnOnOcclusionCulling", &aPlayState::m_occlusionCulling, true},
    };
    for (const auto& s : settings)
    {
        // The field is first set to the opposite value, so a command that does nothing can't pass
        // because the value was right already.
        state->*s.field = !s.value;
        EXPECT_TRUE(send(s.command));
        EXPECT_EQ(state->*s.field, s.value) << s.command;
    }
}

TEST_F(PlayStateDebugTest, TheCoordinatesLineListsEveryLogicalPlayer)
{
    ASSERT_NE(makeState(2), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    level().getLogicalPlayer(0)->setPosition(kVectorF3(1.0f, 2.0f, 3.0f));
    level().getLogicalPlayer(1)->setPosition(kVectorF3(4.5f, 0.0f, -1.0f));
    // Counted before the command, as the level and HUD may have texts of their own; only the
    // difference of one matters.
    const std::int32_t texts = kGuiSystem::get()->getTextCount();
    EXPECT_TRUE(send("debug_showPlayerCoordinates"));
    const kGuiText* text = state->getPlayerCoordinatesText();
    ASSERT_NE(text, nullptr);
    // A second show changes nothing.
    EXPECT_TRUE(send("debug_showPlayerCoordinates"));
    EXPECT_EQ(state->getPlayerCoordinatesText(), text);
    EXPECT_EQ(kGuiSystem::get()->getTextCount(), texts + 1);
    // The place is given as fractions: 10 x 0.00125 is 0.0125 across, and 410 / 600 is about 0.683
    // down.
    EXPECT_FLOAT_EQ(text->m_x, 10.0f * 0.00125f);
    EXPECT_FLOAT_EQ(text->m_y, 410.0f / 600.0f);
    EXPECT_TRUE(text->m_visible);

    frame();
    // The line is filled in by a frame, not by the command. Coordinates have two decimals and four
    // spaces follow each player, the last one included.
    EXPECT_STREQ(text->m_text.c_str(), "P1 Pos: 1.00 2.00 3.00    P2 Pos: 4.50 0.00 -1.00    ");
    EXPECT_TRUE(send("debug_hidePlayerCoordinates"));
    EXPECT_EQ(state->getPlayerCoordinatesText(), nullptr);
    EXPECT_EQ(kGuiSystem::get()->getTextCount(), texts);
    // One more frame after the text is gone: the update must cope with having no line to write to.
    frame();
}

TEST_F(PlayStateDebugTest, HudMusicAndTheCubeScreenshotName)
{
    ASSERT_NE(makeState(1), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadAndPrime());
    EXPECT_TRUE(send("debug_hideHUD"));
    // The HUD was loaded and primed above, so there is an implementation whose visibility can be
    // asked.
    EXPECT_FALSE(state->getHud().getImp()->isVisible());
    EXPECT_TRUE(send("debug_showHUD"));
    EXPECT_TRUE(state->getHud().getImp()->isVisible());
    EXPECT_TRUE(send("debug_enableMusic"));
    EXPECT_TRUE(state->getMusicManager().isMusicOn());
    EXPECT_TRUE(send("debug_disableMusic"));
    EXPECT_FALSE(state->getMusicManager().isMusicOn());

    EXPECT_TRUE(send("debug_takeCubeScreenshot"));
    // The first screenshot of a new state gets the number 001, padded to three digits.
    EXPECT_STREQ(state->getCubeScreenshotName().c_str(), "CubeMapCapture001.dds");
}

TEST_F(PlayStateDebugTest, TheOtherCommandsSwitchTheDrawingFlagsOfOtherClasses)
{
    // The level is neither loaded nor primed here: these commands set flags outside the state and
    // need no world.
    ASSERT_NE(makeState(1), nullptr);
    const struct
    {
        const char* on;
        const char* off;
        // A plain function pointer fits the static getters. The last flag is a bare static
        // variable, so a lambda without captures reads it.
        bool (*isOn)();
    } switches[] = {
        {"debug_showBodyComponentSpheres", "debug_hideBodyComponentSpheres",
         &aBodyComponent::DEBUGisDrawingSpheres},
        {"debug_showMeleeAttackSpheres", "debug_hideMeleeAttackSpheres",
         &aMeleeAttackDamageQuery::getDrawAttackSphereEchoes},
        {"debug_showPhysicalConstraints", "debug_hidePhysicalConstraints",
         &aPhysicalConstraint::DEBUGisDrawingConstraints},
        {"debug_showPath", "debug_hidePath", &aPath::DEBUGisDrawingPath},
        {"debug_showLedgeGrab", "debug_hideLedgeGrab", &aLedgeGrabComponent::DEBUGisDrawingRayCasts},
        {"debug_showTriggerZones", "debug_hideTriggerZones", &aTriggerZone::DEBUGisDrawingExtents},
        {"debug_showSinglePlayerSafePoints", "debug_hideSinglePlayerSafePoints",
         [] { return aPlayer::s_shouldOutputSafePointInfo; }},
    };
    for (const auto& s : switches)
    {
        EXPECT_TRUE(send(s.on));
        EXPECT_TRUE(s.isOn()) << s.on;
        // Each pair ends switched off. The flags are static and outlive the state, so one left on
        // would carry over into later tests.
        EXPECT_TRUE(send(s.off));
        EXPECT_FALSE(s.isOn()) << s.off;
    }
    // Registered, and harmless.
    EXPECT_TRUE(send("debug_showCollision"));
    EXPECT_TRUE(send("debug_hideCollision"));
    // An unknown name returns false, which gives the true results above their meaning.
    EXPECT_FALSE(send("debug_showEverything"));
}
} // namespace
