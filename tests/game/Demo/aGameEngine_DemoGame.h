#pragma once
// The demo played from the menus, shared by the demo's tests: the game boots
// the build's disc with one Wii Remote and Nunchuk played by the test, and
// the menu drive sits through the splashes, presses A on the title screen
// (which makes the controller the first player's) and selects "Play" on the
// main menu with A, and the tutorial act loads the demo level with Bolt, a
// standard hero, as the first player. The run steps the clock as a headless
// run of the game does, every frame lasting exactly 1/60 s, so it goes the
// same way on any machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/Foundation/kFoundation_Language.h"
#include "engine/SaveSystem/kSaveSystem.h"
#include "engine/VideoSystem/kVideoSystem.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "game/GameEngine/aQuorvel.h"
#include "game/MenuStates/aMenuStates_MainMenuState.h"
#include "game/MenuStates/aMenuStates_TitleState.h"
#include "game/PlayStates/aPlayStates_LevelState.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "platform/Disc/plDisc_Folder.h"
#include "platform/Disc/plDisc_Sim.h"
#include "platform/Input/plInput_Sim.h"
#include "platform/Nand/plNand_Sim.h"
#include "platform/Time/plTime_Sim.h"
#include "tests/support/kTestSupport_TempFolder.h"

// The game, with the test's script run after each heartbeat; the script
// answers whether the run is over.
class tDemoGame : public aQuorvel
{
public:
    bool onHeartBeat() override
    {
        const bool quit = aQuorvel::onHeartBeat();
        ++frames;
        lastSeconds = getDeltaTime();
        seconds += lastSeconds;
        // The retrace that ends this frame's field.
        pl::stepTimeBaseToRetrace();
        return quit || (script && script(*this));
    }
    std::function<bool(tDemoGame&)> script;
    int frames = 0;
    // The frame time the game ticked with in this frame, and in all.
    float lastSeconds = 0.0f;
    double seconds = 0.0;
};

// The play state on the stack, if any.
inline aPlayState* findPlayState(aGameEngine& engine)
{
    for (const aGameState* s = engine.getTop(); s; s = engine.getParentState(*s))
        if (auto* play = dynamic_cast<const aPlayState*>(s))
            return const_cast<aPlayState*>(play);
    return nullptr;
}

// The first player's object in the level being played, if any.
inline kGameObject* findHero(aGameEngine& engine)
{
    aPlayState* play = findPlayState(engine);
    if (!play || !play->getWorkingData())
        return nullptr;
    return play->getWorkingData()->m_level.getLogicalPlayer(0);
}

struct DemoGame : ::testing::Test
{
    kTestTempFolder nand{"quorvel_demo_nand"};
    pl::ScriptedPadSource pads;
    tDemoGame* game = nullptr;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(pl::discMountRoot(QUORVEL_BUILT_DISC, error)) << error;
        pl::nandSetFolder(nand.path().c_str());
        pads.attach(0, pl::PAD_DEVICE_REMOTE_NUNCHUK);
        pl::padSetSource(&pads);
        pl::useSteppedTimeBase();
        kErrorSystem::create();
        ASSERT_TRUE(
            ktSingleton<kApplication>::replace<tDemoGame>(*kMemorySystem::get().getDefaultHeap(), 16));
        game = static_cast<tDemoGame*>(ktSingleton<kApplication>::get());
    }
    void TearDown() override
    {
        ktSingleton<kApplication>::destroy();
        kSaveSystem::destroy();
        kVideoSystem::destroy();
        kRenderer::destroy();
        kErrorSystem::destroy();
        pl::padSetSource(nullptr);
        pl::discUnmountRoot();
        pl::leaveSteppedTimeBase();
        kLanguage::overrideLanguage(static_cast<keLanguage>(0));
    }
    // What the controller sends this frame.
    void send(std::uint32_t held, float stickX = 0.0f, float stickY = 0.0f)
    {
        pl::PadStatus status = pl::ScriptedPadSource::restingRecord(held);
        status.stickX = stickX;
        status.stickY = stickY;
        pads.pushRecord(0, status);
    }
    // Boots the game and runs it until its script ends the run.
    void play()
    {
        ktArray<kString> args;
        ASSERT_TRUE(game->initialise(args));
        game->mainLoop();
        game->kill();
    }
    // A held for the first five of a press's frames, then let go.
    static std::uint32_t pressA(int frame)
    {
        return frame <= 5 ? static_cast<std::uint32_t>(pl::PAD_BUTTON_A) : 0u;
    }
};

// Drives the game from boot to the level: step() sends this frame's input
// and answers true once the play state is the top state with its hero.
class tMenuDrive
{
public:
    explicit tMenuDrive(DemoGame& test) : m_test(test) {}
    bool step(tDemoGame& g)
    {
        ++m_phaseFrames;
        aGameEngine& engine = g.getGameEngine();
        switch (m_phase)
        {
        case MENU:
            // The title screen, then the main menu: A on each once it shows.
            m_test.send(0);
            if (auto* screen = dynamic_cast<aBaseUiFaceState*>(engine.getTop()))
                if (screen->isPresentationLoaded() && m_phaseFrames > 30)
                {
                    if (dynamic_cast<aTitleState*>(screen) && titleFrame < 0)
                    {
                        titleFrame = g.frames;
                        m_afterPress = MENU;
                        next(PRESSING);
                    }
                    else if (dynamic_cast<aMainMenuState*>(screen) && titleFrame >= 0)
                    {
                        menuFrame = g.frames;
                        m_afterPress = LOADING;
                        next(PRESSING);
                    }
                }
            return false;
        case PRESSING:
            m_test.send(DemoGame::pressA(m_phaseFrames));
            if (m_phaseFrames > 10)
                next(m_afterPress);
            return false;
        case LOADING:
            m_test.send(0);
            if (engine.getTop() && engine.getTop() == findPlayState(engine) && findHero(engine))
            {
                levelFrame = g.frames;
                next(LOADED);
            }
            return m_phase == LOADED;
        case LOADED:
            return true;
        }
        return false;
    }
    int titleFrame = -1, menuFrame = -1, levelFrame = -1;

private:
    enum ePhase
    {
        MENU,
        PRESSING,
        LOADING,
        LOADED
    };
    void next(ePhase p)
    {
        m_phase = p;
        m_phaseFrames = 0;
    }
    DemoGame& m_test;
    ePhase m_phase = MENU;
    ePhase m_afterPress = MENU;
    int m_phaseFrames = 0;
};
