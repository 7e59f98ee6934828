// States made by class name from XML, and the timed and self-removing
// states: fades tick and render what lies below them and leave after their
// duration; a splash fades in and out, and a skip starts its fade-out at
// once, and its picture is drawn; a refused movie pops itself; the music
// states hand the stream over by name and leave in their first focus.
#include <string>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLRenderer.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLScreenTexture.h"
#include "engine/FileSystem/kFileSystem_TestSupport.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/VideoSystem/kVideoSystem.h"
#include "game/GameEngine/aGameEngine_RegisterStateClasses.h"
#include "game/GameStates/aGameStates_FMVState.h"
#include "game/GameStates/aGameStates_FadeState.h"
#include "game/GameStates/aGameStates_MusicStates.h"
#include "game/GameStates/aGameStates_SplashState.h"
#include "game/GameStates/aGameStates_TestSupport.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "support/kTestSupport_GuiFont.h"

namespace
{
using StateFactoryTest = StatesFixture;

TEST_F(StateFactoryTest, ElementsThatMakeNoState)
{
    const char* const refused[] = {
        "<s name='x'/>",
        "<s type=''/>",
        "<s type='aXmlGameState'/>",
        "<s type='aNoSuchState'/>",
        "<s type='aFMVState'/>",
        "<s type='aFMVState' file=''/>",
        "<s type='aStartMusicState' file='music\\theme'/>",
        "<s type='aStartMusicState' file='' stopStateName='stop'/>",
        "<s type='aSplashState' duration='2'/>",
    };
    for (const char* text : refused)
        EXPECT_EQ(fromXml(text), nullptr) << text;
}

TEST_F(StateFactoryTest, CommonAttributesAndDefaults)
{
    aXmlGameState* plain = fromXml("<s type='aFadeState'/>");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->getName().isEmpty());
    EXPECT_FALSE(plain->isTranslucent());
    EXPECT_STREQ(plain->typeinfo()->getName(), "aFadeState");
    EXPECT_EQ(plain->typeinfo()->getBase(), &aXmlGameState::s_typeinfo);
    EXPECT_EQ(aXmlGameState::s_typeinfo.getBase(), &aGameState::s_typeinfo);
    aXmlGameState* named = fromXml("<s type='aSplashState' name='logo' translucent='true' file='x'/>");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getName(), "logo");
    EXPECT_TRUE(named->isTranslucent());
    engine.pushState(plain);
    engine.pushState(named);
    EXPECT_EQ(engine.getGameState(kString("")), plain);
}

TEST_F(StateFactoryTest, FadeTicksThroughOrFreezesAndEndsAfterDuration)
{
    struct Case
    {
        const char* xml;
        int ticksBelow;
    };
    const Case cases[] = {
        {"<s type='aFadeState' translucent='true' duration='1'/>", 4},
        {"<s type='aFadeState' translucent='true' duration='1' tickThru='false'/>", 0},
    };
    for (const Case& c : cases)
    {
        auto* below = new tCountState();
        engine.pushState(below);
        aXmlGameState* fade = fromXml(c.xml);
        ASSERT_NE(fade, nullptr);
        engine.pushState(fade);
        frame(0.25f); // focus only
        for (int i = 0; i < 3; ++i)
            frame(0.25f);
        EXPECT_EQ(engine.getTop(), fade) << c.xml;
        frame(0.25f); // elapsed 1.0: done
        EXPECT_EQ(engine.getTop(), below) << c.xml;
        EXPECT_EQ(below->ticks, c.ticksBelow) << c.xml;
        EXPECT_EQ(below->renders, 5) << c.xml;
        EXPECT_EQ(below->focuses, 1) << c.xml << ": the fade is translucent";
        engine.release();
    }
}

TEST_F(StateFactoryTest, SplashOfNoDurationWaitsForItsFadeIn)
{
    aXmlGameState* splash = fromXml("<s type='aSplashState' file='logo' duration='0'/>");
    ASSERT_NE(splash, nullptr);
    engine.pushState(splash);
    frame(0.25f);
    ASSERT_EQ(engine.getCount(), 2) << "fade-in inserted above";
    auto* fade = dynamic_cast<aFadeState*>(engine.getTop());
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->isFadeIn());
    frame(0.25f);
    EXPECT_EQ(engine.getPendingPops().getCount(), 1);
    EXPECT_EQ(engine.getCount(), 2);
    frame(0.25f);
    EXPECT_EQ(engine.getCount(), 0) << "both leave with the fade-in";
}

TEST_F(StateFactoryTest, SkippedSplashFadesOutForHalfASecond)
{
    auto* splash = static_cast<aSplashState*>(fromXml("<s type='aSplashState' file='logo' duration='3'/>"));
    ASSERT_NE(splash, nullptr);
    engine.pushState(splash);
    frame(0.25f);
    splash->skip();
    frame(0.25f);
    EXPECT_TRUE(splash->isFadingOut());
    EXPECT_FLOAT_EQ(splash->getElapsed(), 2.5f);
    ASSERT_EQ(engine.getCount(), 3);
    EXPECT_FALSE(static_cast<aFadeState*>(engine.getParentState(*engine.getTop()))->isFadeIn());
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(engine.getTop(), splash) << "both fades over";
    frame(0.25f);
    EXPECT_EQ(engine.getCount(), 0);
}

TEST_F(StateFactoryTest, RefusedMoviePopsItselfAndKeepsTheSystemMenuClosed)
{
    auto* below = new tCountState();
    engine.pushState(below);
    aXmlGameState* movie = fromXml("<s type='aFMVState' file='movies\\missing' allowSkip='false'/>");
    ASSERT_NE(movie, nullptr);
    engine.pushState(movie);
    EXPECT_FALSE(engine.permissionToEnterSystemMenu());
    frame(1.0f / 60);
    EXPECT_EQ(static_cast<aFMVState*>(movie)->getStream(), -1);
    EXPECT_FALSE(static_cast<aFMVState*>(movie)->inputTriggeredSkip());
    frame(1.0f / 60);
    EXPECT_EQ(engine.getTop(), below);
    frame(1.0f / 60);
    EXPECT_TRUE(engine.permissionToEnterSystemMenu());
}

TEST_F(StateFactoryTest, MusicStatesLeaveInTheirFirstFocus)
{
    aXmlGameState* stop = fromXml("<s type='aStopMusicState' name='endMusic'/>");
    aXmlGameState* other = fromXml("<s type='aFadeState' name='endMusic'/>");
    aXmlGameState* start =
        fromXml("<s type='aStartMusicState' file='music\\theme' stopStateName='endMusic'/>");
    ASSERT_TRUE(stop && other && start);
    engine.pushState(stop);
    engine.pushState(start);
    // The start state pops in its focus, which uncovers the stop state.
    frame(0.1f);
    EXPECT_EQ(engine.getCount(), 0);

    // A state of another class under the name stops nothing and is kept.
    engine.pushState(other);
    engine.pushState(fromXml("<s type='aStartMusicState' file='music\\theme' stopStateName='endMusic'/>"));
    frame(0.1f);
    EXPECT_EQ(engine.getTop(), other);
}
} // namespace

// A splash draws its picture ("<file>.NIF") in a pass of its own, at the
// picture's size in pixels of an 800 x 600 screen, centred; a splash whose
// picture is missing draws nothing.
namespace
{
struct SplashPictureTest : disctest::DiscFixture
{
    void SetUp() override
    {
        DiscFixture::SetUp();
        registerQuorvelClasses();
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        // The renderer starts the scene graph, with which the picture is made.
        ASSERT_TRUE(kRenderer::create(heap));
        ASSERT_TRUE(mount(disctest::archive({disctest::file("SPLASH/LOGO.NIF", guifonttest::image())})));
        ASSERT_TRUE(kGuiSystem::create(kString("kGuiSystem"), heap));
    }
    void TearDown() override
    {
        engine.release();
        kGuiSystem::destroy();
        kRenderer::destroy();
        DiscFixture::TearDown();
    }
    aSplashState* splash(const char* file)
    {
        kXmlDocument doc;
        const std::string text = std::string("<s type='aSplashState' duration='3' file='") + file + "'/>";
        doc.Parse(text.c_str());
        auto* state = static_cast<aSplashState*>(
            aXmlGameState::createXmlGameState(doc.RootElement(), *kMemorySystem::get().getDefaultHeap()));
        engine.pushState(state);
        engine.tick(0.01f); // focused, its fade-in above it
        return state;
    }
    // The draw calls of the splash's render in a frame.
    std::vector<pl::GxDraw> drawsOf(aSplashState& state)
    {
        auto& r = *static_cast<kNDLRenderer*>(kRenderer::get());
        r.startFrame();
        pl::gxClearDraws();
        state.render(engine);
        const std::vector<pl::GxDraw> draws = pl::gxGetDraws();
        r.endFrame();
        return draws;
    }
    aGameEngine engine;
};

TEST_F(SplashPictureTest, ThePictureIsDrawnCentredAtItsSize)
{
    aSplashState* shown = splash("SPLASH/LOGO");
    ASSERT_NE(shown->getPicture(), nullptr);
    const auto& quads = static_cast<const kNDLScreenTexture*>(shown->getPicture())->getQuads();
    ASSERT_EQ(quads.getCount(), 1);
    // 32 pixels of 600 high, centred (the width follows the screen's
    // aspect ratio, about the middle).
    EXPECT_NEAR(quads[0].top, 0.5f - 16.0f / 600.0f, 1e-6f);
    EXPECT_NEAR(quads[0].height, 32.0f / 600.0f, 1e-6f);
    EXPECT_NEAR(quads[0].left + 0.5f * quads[0].width, 0.5f, 1e-6f);
    EXPECT_GT(quads[0].width, 0.0f);
    const std::vector<pl::GxDraw> draws = drawsOf(*shown);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertices.size(), 2u * 3u) << "one rectangle, two triangles";
}

TEST_F(SplashPictureTest, WithoutItsPictureASplashDrawsNothing)
{
    testing::internal::CaptureStderr();
    aSplashState* blank = splash("SPLASH/NONE");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("SPLASH"), std::string::npos) << said;
    EXPECT_EQ(blank->getPicture(), nullptr);
    EXPECT_TRUE(drawsOf(*blank).empty());
}
} // namespace
