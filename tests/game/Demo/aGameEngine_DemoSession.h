#pragma once
// The demo played in this process, for the tests that need the real game on
// the build's disc: the game with a test script run after each heartbeat on
// the stepped 60 Hz clock, one Wii Remote and Nunchuk played by the test, a
// NAND folder of the test's own, and the steps that take the game from the
// title screen through the main menu's "Play" into the demo level; and
// what a menu screen draws: the texts of its presentation and the picture
// the television shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/Foundation/kFoundation_Language.h"
#include "engine/SaveSystem/kSaveSystem.h"
#include "engine/VideoSystem/kVideoSystem.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "game/GameEngine/aQuorvel.h"
#include "game/MenuStates/aMenuStates_LoadState.h"
#include "game/MenuStates/aMenuStates_MainMenuState.h"
#include "game/MenuStates/aMenuStates_TitleState.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "platform/Disc/plDisc_Folder.h"
#include "platform/Disc/plDisc_Sim.h"
#include "platform/Graphics/plGraphics_Backend.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/Input/plInput_Sim.h"
#include "platform/Nand/plNand_Sim.h"
#include "platform/Time/plTime_Sim.h"
#include "platform/Video/plVideo_Sim.h"
#include "tests/support/kTestSupport_Golden.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "ui/kernel/VZKernel_Element.h"
#include "ui/kernel/VZKernel_Hash.h"
#include "ui/kernel/VZKernel_Presentation.h"

namespace demo
{
// The game, with the test's script run after each heartbeat; the script
// answers whether the run is over.
class tGame : public aQuorvel
{
public:
    bool onHeartBeat() override
    {
        const bool quit = aQuorvel::onHeartBeat();
        ++frames;
        lastSeconds = getDeltaTime();
        seconds += lastSeconds;
        pl::stepTimeBaseToRetrace();
        const bool over = quit || (script && script(*this));
        // The scripts read what the frame just shown drew and no more. The
        // graphics recorder otherwise keeps every draw (each with the whole
        // graphics state) and every call of every frame played: a session
        // of a few thousand frames grows it past a gigabyte, and copying it
        // as it grows costs more than playing the game.
        pl::gxClearDraws();
        pl::gxClearCallLog();
        return over;
    }
    std::function<bool(tGame&)> script;
    int frames = 0;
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

// The working data of the level being played, when the play state is the
// top state (not loading, not fading).
inline aPlayWorkingData* playing(tGame& g)
{
    aGameEngine& engine = g.getGameEngine();
    aPlayState* play = findPlayState(engine);
    if (!play || engine.getTop() != play || !play->getWorkingData())
        return nullptr;
    return play->getWorkingData();
}

// The first player's object in the level being played.
inline kGameObject* hero(tGame& g)
{
    aPlayWorkingData* data = playing(g);
    return data ? data->m_level.getLogicalPlayer(0) : nullptr;
}

// The first player's object in the level, once a play state has its
// working data (loading or fading included).
inline kGameObject* findHero(aGameEngine& engine)
{
    aPlayState* play = findPlayState(engine);
    if (!play || !play->getWorkingData())
        return nullptr;
    return play->getWorkingData()->m_level.getLogicalPlayer(0);
}

// The string the text element of that name in the screen's presentation
// holds ("" when the presentation or the element is missing): what the
// screen draws there.
inline std::string drawnText(const aBaseUiFaceState& screen, const char* name)
{
    auto* face = dynamic_cast<kUiFaceSceneGraph*>(kGuiSystem::get()->getActiveUiFace());
    Vuzor::CPresentation* presentation =
        face ? face->getPresentation(screen.getPresentationHandle()) : nullptr;
    if (!presentation)
        return "";
    const Vuzor::TString none;
    std::string found;
    const std::function<void(const Vuzor::CElement&)> visit = [&](const Vuzor::CElement& e)
    {
        const Vuzor::TString& elementName =
            e.String(e.TryConvertToIndex(Vuzor::CHash::Hash("name")), none, Vuzor::GRAPH_NONE);
        if (std::string(elementName.c_str()) == name)
            found = e.String(e.TryConvertToIndex(Vuzor::CHash::Hash("textstring")), none, Vuzor::GRAPH_NONE)
                        .c_str();
        for (const Vuzor::CElement* c = e.GetFirstChild(); c; c = c->GetNextSibling())
            visit(*c);
    };
    if (const Vuzor::CElement* root = presentation->GetElement(presentation->GetRoot()))
        visit(*root);
    return found;
}

// A text of a prompt as its GUI text holds it ("" for none).
inline std::string promptText(const kGuiText* text)
{
    return text ? text->m_text.c_str() : "";
}

// The message a save or load screen's dialog draws over the presentation,
// as "title|body" (the prompt's wrapped body lines joined, each keeping the
// space it ended with); "" while it draws none.
inline std::string drawnMessage(const aSaveDialog& dialog)
{
    if (dialog.getState() != aSaveDialog::SHOWING)
        return "";
    const aPromptComponentText& prompt = dialog.getPrompt();
    std::string body;
    for (const kGuiText* line : prompt.getBodyLines())
        body += promptText(line);
    const std::string title = promptText(prompt.getTitleText());
    return title.empty() && body.empty() ? std::string() : title + "|" + body;
}

// The answers the dialog draws, as "one/two".
inline std::string drawnButtons(const aSaveDialog& dialog)
{
    const aPromptComponentText& prompt = dialog.getPrompt();
    return promptText(prompt.getButtonText(0)) + "/" + promptText(prompt.getButtonText(1));
}

// The opacities (0-255) the box pieces of a mesh that span exactly
// centre +- half (in the mesh's own frame, as tools/anim/objectmeshes
// writes them) were drawn with since the graphics processor's draws were
// last cleared: 255 for a draw without blending, else the alpha of the lit
// colour (the material register's or the vertices', as the draw's alpha
// channel takes it). No entry when the piece was not drawn.
inline std::vector<int> drawnOpacities(const float centre[3], const float half[3])
{
    std::vector<int> opacities;
    for (const pl::GxDraw& draw : pl::gxGetDraws())
    {
        if (draw.vertices.size() < 3)
            continue;
        float low[3], high[3];
        for (int a = 0; a < 3; ++a)
            low[a] = high[a] = draw.vertices.front().position[a];
        for (const pl::GxVertex& v : draw.vertices)
            for (int a = 0; a < 3; ++a)
            {
                low[a] = std::min(low[a], v.position[a]);
                high[a] = std::max(high[a], v.position[a]);
            }
        bool same = true;
        for (int a = 0; a < 3; ++a)
            same = same && std::fabs(low[a] - (centre[a] - half[a])) < 1e-3f &&
                   std::fabs(high[a] - (centre[a] + half[a])) < 1e-3f;
        if (!same)
            continue;
        const pl::GxState& s = draw.state;
        int alpha = s.channelControls[pl::GX_ALPHA0].materialSource == pl::GX_SRC_VTX
                        ? draw.vertices.front().color[0].a
                        : s.materialColors[0].a;
        if (s.blendMode != pl::GX_BM_BLEND)
            alpha = 255;
        opacities.push_back(alpha);
    }
    return opacities;
}

// Takes the pictures the television shows: on() has the graphics
// processor draw pixels from now on (it only records its commands
// otherwise), take() answers the picture shown now.
struct tPictures
{
    ~tPictures() { pl::gxSimRasterise(false); }
    void on() { pl::gxSimRasterise(true); }
    static kGoldenImage take()
    {
        const void* shown = pl::viGetShownFrameBuffer();
        // The session holds the display copies (see Session): the one shown
        // is turned into the video's pixels now.
        pl::gxResolveDisplayCopy(shown);
        return shown ? kGoldenFromXfb(static_cast<const std::uint8_t*>(shown)) : kGoldenImage();
    }
};

// Boots the game with the disc, a fresh pad and the stepped clock; the game
// object is replaced on every boot, so one test can play several sessions
// on the same NAND folder (a fresh game each time).
struct Session : ::testing::Test
{
    kTestTempFolder nand{"quorvel_demo_nand"};
    pl::ScriptedPadSource pads;
    tGame* game = nullptr;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(pl::discMountRoot(kTestPath("QUORVEL_BUILT_DISC").c_str(), error)) << error;
        pl::nandSetFolder(nand.path().c_str());
        pads.attach(0, pl::PAD_DEVICE_REMOTE_NUNCHUK);
        pl::padSetSource(&pads);
        pl::useSteppedTimeBase();
        // Nothing reads the calls, and a picture is read only when taken:
        // each frame's display copy is held rather than turned into the
        // video's pixels, which with the call log's formatting took half of
        // a session's time.
        pl::gxSimKeepCallLog(false);
        pl::gxHoldDisplayCopies(true);
    }
    void TearDown() override
    {
        endGame();
        pl::gxHoldDisplayCopies(false);
        pl::gxSimKeepCallLog(true);
        pl::padSetSource(nullptr);
        pl::discUnmountRoot();
        pl::leaveSteppedTimeBase();
    }
    void startGame()
    {
        kErrorSystem::create();
        ASSERT_TRUE(ktSingleton<kApplication>::replace<tGame>(*kMemorySystem::get().getDefaultHeap(), 16));
        game = static_cast<tGame*>(ktSingleton<kApplication>::get());
    }
    void endGame()
    {
        if (!game)
            return;
        ktSingleton<kApplication>::destroy();
        kSaveSystem::destroy();
        kVideoSystem::destroy();
        kRenderer::destroy();
        kErrorSystem::destroy();
        kLanguage::overrideLanguage(static_cast<keLanguage>(0));
        game = nullptr;
    }
    // Runs the game until the script answers true (or the game quits).
    void run()
    {
        ktArray<kString> args;
        ASSERT_TRUE(game->initialise(args));
        game->mainLoop();
        game->kill();
    }
    // What the controller sends this frame.
    void send(std::uint32_t held, float stickX = 0.0f, float stickY = 0.0f)
    {
        pl::PadStatus status = pl::ScriptedPadSource::restingRecord(held);
        status.stickX = stickX;
        status.stickY = stickY;
        pads.pushRecord(0, status);
    }
    // A held for the first five of a press's frames, then let go.
    static std::uint32_t pressA(int frame)
    {
        return frame <= 5 ? static_cast<std::uint32_t>(pl::PAD_BUTTON_A) : 0u;
    }
};

// Drives the game from boot to the level: A on the title once it has shown
// for half a second, A on the load screen the same way (it picks the
// highlighted file, the first, and answers the screen's message) until the
// main menu shows, A on the main menu's first entry ("Play"), then the
// level's load; step() sends this frame's input and answers true once the
// play state is the top state with its hero.
class tMenuDrive
{
public:
    explicit tMenuDrive(Session& test) : m_test(test) {}
    bool step(tGame& g)
    {
        ++m_phaseFrames;
        aGameEngine& engine = g.getGameEngine();
        switch (m_phase)
        {
        case MENU:
            // The title screen, the load screen, then the main menu: A on
            // each once it shows.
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
                    else if (dynamic_cast<aLoadState*>(screen) && titleFrame >= 0)
                    {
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
            m_test.send(Session::pressA(m_phaseFrames));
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
    Session& m_test;
    ePhase m_phase = MENU;
    ePhase m_afterPress = MENU;
    int m_phaseFrames = 0;
};

} // namespace demo
