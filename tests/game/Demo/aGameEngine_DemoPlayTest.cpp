// The demo played from the menus: the game boots the build's disc with one
// Wii Remote and Nunchuk played by the test, sits through the splashes,
// presses A on the title screen (which makes the controller the first
// player's), selects "Play" on the main menu with A, and the tutorial act
// loads the demo level with Bolt, a standard hero, as the first player, and
// its HUD: his screen shows his health and power bars.
// Pushing the Nunchuk's stick forward runs him; letting go stops him; A
// makes him jump and come down again onto the ground. The run steps the clock as a
// headless run of the game does, every frame lasting exactly 1/60 s, so it
// goes the same way on any machine; the phases last a given amount of the
// game's own time (the sum of the frame times it ticked with), and what is
// checked is measured against that time.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/HudSystem/aHudSystem_HudBar.h"
#include "game/PlayStates/aPlayStates_HudComponentImp.h"
#include "game/PlayStates/aPlayStates_HudComponentViewport.h"
#include "tests/game/Demo/aGameEngine_DemoGame.h"

namespace
{
using DemoPlayTest = DemoGame;

TEST_F(DemoPlayTest, PlayOnTheMainMenuLoadsTheTutorialWhereBoltRunsOnTheStick)
{
    enum ePhase
    {
        BOOTING,
        SETTLING,
        RUNNING,
        STOPPING,
        JUMPING,
        DONE
    };
    ePhase phase = BOOTING;
    int phaseFrames = 0;
    tMenuDrive drive(*this);
    std::string heroClass;
    // What the first player's HUD screen shows once the level has settled.
    std::vector<std::string> hudShows;
    kVectorF3 start, afterRun, rest;
    kVectorF3 beforeJump, afterJump;
    float runSeconds = 0.0f, stopSeconds = 0.0f, jumpSeconds = 0.0f, peak = 0.0f;
    bool stopped = false;
    auto next = [&](ePhase p)
    {
        phase = p;
        phaseFrames = 0;
    };
    auto hero = [](tDemoGame& g) { return findHero(g.getGameEngine()); };
    // Game time enough for the splashes (about 8 s), the load and the play.
    constexpr double TIME_LIMIT = 90.0;
    game->script = [&](tDemoGame& g)
    {
        ++phaseFrames;
        switch (phase)
        {
        case BOOTING:
            if (drive.step(g))
            {
                heroClass = hero(g)->typeinfo()->getName();
                next(SETTLING);
            }
            break;
        case SETTLING:
            send(0);
            if (phaseFrames == 30)
            {
                start = hero(g)->getPosition();
                const aHudComponentImp* hud = findPlayState(g.getGameEngine())->getHud().getImp();
                if (const aHudComponentViewport* screen = hud ? hud->viewportGet(0) : nullptr)
                    for (const aHudComponentViewportData& shown : screen->getActive())
                        hudShows.push_back(tessan_cast<aHudBarHealth>(shown.m_element)  ? "health"
                                           : tessan_cast<aHudBarPower>(shown.m_element) ? "power"
                                                                                         : "other");
                next(RUNNING);
            }
            break;
        case RUNNING:
            // The stick pushed all the way forward for a second.
            send(0, 0.0f, 1.0f);
            runSeconds += g.lastSeconds;
            if (runSeconds >= 1.0f)
            {
                afterRun = hero(g)->getPosition();
                next(STOPPING);
            }
            break;
        case STOPPING:
            // Let go: a second to come to rest, then a second standing.
            send(0);
            stopSeconds += g.lastSeconds;
            if (stopSeconds >= 1.0f && !stopped)
            {
                stopped = true;
                rest = hero(g)->getPosition();
            }
            if (stopSeconds >= 2.0f)
            {
                rest = hero(g)->getPosition() - rest;
                beforeJump = hero(g)->getPosition();
                next(JUMPING);
            }
            break;
        case JUMPING:
            // A pressed once, then 1.5 s to go up and come down.
            send(pressA(phaseFrames));
            jumpSeconds += g.lastSeconds;
            peak = std::max(peak, hero(g)->getPosition().z);
            if (jumpSeconds >= 1.5f)
            {
                afterJump = hero(g)->getPosition();
                next(DONE);
            }
            break;
        case DONE:
            return true;
        }
        return g.seconds >= TIME_LIMIT;
    };

    ASSERT_NO_FATAL_FAILURE(play());

    ASSERT_GE(drive.titleFrame, 0) << "the title screen never showed";
    ASSERT_GE(drive.menuFrame, 0) << "A on the title did not open the main menu";
    ASSERT_GE(drive.levelFrame, 0) << "Play did not bring up the level with a hero";
    EXPECT_EQ(heroClass, "aStandardHero");
    ASSERT_EQ(phase, DONE);
    // The act names the HUD world: Bolt's screen has his health and power.
    EXPECT_EQ(std::count(hudShows.begin(), hudShows.end(), "health"), 1);
    EXPECT_EQ(std::count(hudShows.begin(), hudShows.end(), "power"), 1);
    // Bolt stands where the act placed him: the hero start's spawn point,
    // at his hover height (0.5) above the ground's top (z = 0), where
    // gravity and the ground hold him; the stick moved him along the
    // ground, at most as far as his drive speed (6 units a second) carries
    // him in the time run.
    EXPECT_NEAR(start.x, 0.0f, 1e-4f);
    EXPECT_NEAR(start.z, 0.5f, 1e-4f);
    const kVectorF3 run = afterRun - start;
    const float along = std::sqrt(run.x * run.x + run.y * run.y);
    EXPECT_GT(along, 1.0f);
    EXPECT_LE(along, 6.0f * runSeconds + 1e-3f);
    EXPECT_NEAR(afterRun.z, 0.5f, 1e-4f);
    // A second after the stick came back he stands still.
    EXPECT_NEAR(std::sqrt(rest.x * rest.x + rest.y * rest.y), 0.0f, 1e-3f);
    // A jumps: with gravity and the ground's hold off while the clip lifts
    // him, its quarter sine (root key bytes 0 ... 255 of a 0 ... 3.5 range)
    // raises him from his hover height; its last segment (bytes 250 to 255)
    // moves him about 0.018 a frame, steps his body drops as too small to
    // sweep (squared length at most 0.001), so he peaks 3.5 - 3.5 x 5 / 255
    // above his take-off height 0.5. Then he falls under gravity with the
    // ground's hold back on and lands where he took off.
    EXPECT_NEAR(beforeJump.z, 0.5f, 1e-4f);
    EXPECT_NEAR(peak, 0.5f + 3.5f - 3.5f * 5.0f / 255.0f, 2e-3f);
    EXPECT_NEAR(afterJump.z, beforeJump.z, 1e-3f);
    EXPECT_NEAR(afterJump.x, beforeJump.x, 1e-3f);
    EXPECT_NEAR(afterJump.y, beforeJump.y, 1e-3f);
}
} // namespace
