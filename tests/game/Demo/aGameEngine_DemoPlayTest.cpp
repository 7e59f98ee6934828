// The demo played from the menus: the game boots the build's disc with one
// Wii Remote and Nunchuk played by the test, sits through the splashes,
// presses A on the title screen (which makes the controller the first
// player's), selects "Play" on the main menu with A, and the tutorial act
// loads the demo level with Bolt, a standard hero, as the first player.
// Pushing the Nunchuk's stick forward runs him; letting go stops him; A
// makes him jump and come down again. The run steps the clock as a
// headless run of the game does, every frame lasting exactly 1/60 s, so it
// goes the same way on any machine; the phases last a given amount of the
// game's own time (the sum of the frame times it ticked with), and what is
// checked is measured against that time.
#include <algorithm>
#include <cmath>
#include <string>

#include "tests/game/Demo/aGameEngine_DemoSession.h"

namespace
{
using tDemoGame = demo::tGame;
using demo::findPlayState;

struct DemoPlayTest : demo::Session
{
    void SetUp() override
    {
        Session::SetUp();
        startGame();
    }
};

TEST_F(DemoPlayTest, PlayOnTheMainMenuLoadsTheTutorialWhereBoltRunsOnTheStick)
{
    enum ePhase
    {
        MENU,
        PRESSING,
        LOADING,
        SETTLING,
        RUNNING,
        STOPPING,
        JUMPING,
        DONE
    };
    ePhase phase = MENU;
    int phaseFrames = 0;
    int titleFrame = -1, menuFrame = -1, levelFrame = -1;
    ePhase afterPress = MENU;
    std::string heroClass;
    kVectorF3 start, afterRun, rest;
    kVectorF3 beforeJump, afterJump;
    float runSeconds = 0.0f, stopSeconds = 0.0f, jumpSeconds = 0.0f, peak = 0.0f;
    bool stopped = false;
    auto next = [&](ePhase p)
    {
        phase = p;
        phaseFrames = 0;
    };
    auto hero = [](tDemoGame& g) -> kGameObject*
    {
        aPlayState* play = findPlayState(g.getGameEngine());
        if (!play || !play->getWorkingData())
            return nullptr;
        return play->getWorkingData()->m_level.getLogicalPlayer(0);
    };
    // Game time enough for the splashes (about 8 s), the load and the play.
    constexpr double TIME_LIMIT = 90.0;
    game->script = [&](tDemoGame& g)
    {
        ++phaseFrames;
        aGameEngine& engine = g.getGameEngine();
        switch (phase)
        {
        case MENU:
            // The title screen, the load screen (A picks the first file and
            // answers its message), then the main menu: A on each once it
            // shows.
            send(0);
            if (auto* screen = dynamic_cast<aBaseUiFaceState*>(engine.getTop()))
                if (screen->isPresentationLoaded() && phaseFrames > 30)
                {
                    if (dynamic_cast<aTitleState*>(screen) && titleFrame < 0)
                    {
                        titleFrame = g.frames;
                        afterPress = MENU;
                        next(PRESSING);
                    }
                    else if (dynamic_cast<aLoadState*>(screen) && titleFrame >= 0)
                    {
                        afterPress = MENU;
                        next(PRESSING);
                    }
                    else if (dynamic_cast<aMainMenuState*>(screen) && titleFrame >= 0)
                    {
                        menuFrame = g.frames;
                        afterPress = LOADING;
                        next(PRESSING);
                    }
                }
            break;
        case PRESSING:
            // A held for a few frames, then let go.
            send(phaseFrames <= 5 ? static_cast<std::uint32_t>(pl::PAD_BUTTON_A) : 0u);
            if (phaseFrames > 10)
                next(afterPress);
            break;
        case LOADING:
            send(0);
            // Loaded once the play state is the top state with its hero.
            if (engine.getTop() && engine.getTop() == findPlayState(engine) && hero(g))
            {
                levelFrame = g.frames;
                heroClass = hero(g)->typeinfo()->getName();
                next(SETTLING);
            }
            break;
        case SETTLING:
            send(0);
            if (phaseFrames == 30)
            {
                start = hero(g)->getPosition();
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
            send(phaseFrames <= 5 ? static_cast<std::uint32_t>(pl::PAD_BUTTON_A) : 0u);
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

    ktArray<kString> args;
    ASSERT_TRUE(game->initialise(args));
    game->mainLoop();
    game->kill();

    ASSERT_GE(titleFrame, 0) << "the title screen never showed";
    ASSERT_GE(menuFrame, 0) << "A on the title did not open the main menu";
    ASSERT_GE(levelFrame, 0) << "Play did not bring up the level with a hero";
    EXPECT_EQ(heroClass, "aStandardHero");
    ASSERT_EQ(phase, DONE);
    // Bolt stands where the act placed him (no checkpoint: the origin) at the
    // height he was put at; the stick moved him along the ground, at most as
    // far as his drive speed (6 units a second) carries him in the time run.
    EXPECT_NEAR(start.z, 0.0f, 1e-4f);
    const kVectorF3 run = afterRun - start;
    const float along = std::sqrt(run.x * run.x + run.y * run.y);
    EXPECT_GT(along, 1.0f);
    EXPECT_LE(along, 6.0f * runSeconds + 1e-3f);
    EXPECT_NEAR(afterRun.z, 0.0f, 1e-4f);
    // A second after the stick came back he stands still.
    EXPECT_NEAR(std::sqrt(rest.x * rest.x + rest.y * rest.y), 0.0f, 1e-3f);
    // A jumps: the clip's arc lifts him past his hover height (0.5) and
    // sets him down where he started. Its top segment (key bytes 236 to
    // 255 of the root's 0 ... 1.5 range) moves him about 0.014 a frame,
    // steps his body drops as too small to sweep (squared length at most
    // 0.001), on the way up and, alike, on the way down; so he peaks at
    // 1.5 - 1.5 x 19 / 255 and lands where he took off.
    EXPECT_NEAR(peak, 1.5f - 1.5f * 19.0f / 255.0f, 2e-3f);
    EXPECT_NEAR(afterJump.z, beforeJump.z, 1e-3f);
    EXPECT_NEAR(afterJump.x, beforeJump.x, 1e-3f);
    EXPECT_NEAR(afterJump.y, beforeJump.y, 1e-3f);
}
} // namespace
