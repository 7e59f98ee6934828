// The boot menu and the splash screens played with the pads: the boot
// menu makes every pad active, its up and down move its highlight within the
// entries and "MENUSKIP" (A here) loads the highlighted sequence under which
// the menu stays; A on a splash starts its half-second fade-out at once; a
// movie is skipped with A or 2 on a player's pad, or on any pad while no
// player has one.
#include "game/GameStates/aGameStates_BootState.h"
#include "game/GameStates/aGameStates_FMVState.h"
#include "game/GameStates/aGameStates_FadeState.h"
#include "game/GameStates/aGameStates_SplashState.h"
#include "game/MenuStates/aMenuStates_ScreenTestSupport.h"

namespace
{
using namespace menutest;

struct PadInputTest : ScreenFixture
{
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(startWith({}));
    }
    // The names of the states, top first.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (aGameState* s = engine.getTop(); s; s = engine.getParentState(*s))
            out.push_back(s->getName().str());
        return out;
    }
    void tap(std::uint32_t button)
    {
        pads[0].tapped = button;
        step();
    }
};

TEST_F(PadInputTest, TheBootMenuMovesWithUpAndDownAndLoadsOnA)
{
    kXmlDocument doc;
    doc.Parse(R"(<Boot>
      <BootSequence Name="A"><GameState type="aFadeState" name="a"/></BootSequence>
      <BootSequence Name="B"><GameState type="aFadeState" name="b" duration="0.5"/></BootSequence>
    </Boot>)");
    auto* boot = new (heap()) aBootState();
    boot->initialise(*doc.RootElement());
    engine.pushState(boot);
    step();
    const struct
    {
        std::uint32_t button;
        std::int32_t selected;
    } presses[] = {{UP, 0}, {DOWN, 1}, {DOWN, 1}, {UP, 0}, {DOWN, 1}};
    for (const auto& p : presses)
    {
        tap(p.button);
        step();
        EXPECT_EQ(boot->getSelected(), p.selected);
        EXPECT_EQ(boot->getEntry(1).text->m_colour == kColour::BLUE, p.selected == 1);
    }
    EXPECT_EQ(names(), std::vector<std::string>{""}) << "nothing loaded by moving";
    tap(SELECT);
    step();
    EXPECT_EQ(names(), (std::vector<std::string>{"b", ""}));
}

// Every pad may drive what the boot menu loads: the menu makes each
// controller slot an active controller, in port order.
TEST_F(PadInputTest, TheBootMenuActivatesEveryPad)
{
    controllers().deactivateControllers();
    kXmlDocument doc;
    doc.Parse(R"(<Boot>
      <BootSequence Name="A"><GameState type="aFadeState" name="a"/></BootSequence>
    </Boot>)");
    auto* boot = new (heap()) aBootState();
    boot->initialise(*doc.RootElement());
    engine.pushState(boot);
    ktArray<std::int32_t> ports;
    controllers().getLocalActiveControllerPorts(ports);
    EXPECT_EQ(std::vector<std::int32_t>(ports.begin(), ports.end()), (std::vector<std::int32_t>{0, 1, 2, 3}));
}

TEST_F(PadInputTest, ASkipsASplashToItsFadeOut)
{
    kXmlDocument doc;
    doc.Parse("<s type='aSplashState' name='logo' file='logo' duration='3'/>");
    auto* splash = static_cast<aSplashState*>(aXmlGameState::createXmlGameState(doc.RootElement(), heap()));
    ASSERT_NE(splash, nullptr);
    engine.pushState(splash);
    for (int i = 0; i < 12; ++i)
        step();
    EXPECT_FALSE(splash->isFadingOut());
    tap(SELECT);
    EXPECT_TRUE(splash->isFadingOut());
    EXPECT_FLOAT_EQ(splash->getElapsed(), 2.5f);
    // Half a second later it is gone.
    for (int i = 0; i < 32 && engine.getGameState(kString("logo")); ++i)
        step();
    EXPECT_EQ(engine.getGameState(kString("logo")), nullptr);
    EXPECT_EQ(engine.getCount(), 0);
}

TEST_F(PadInputTest, AMovieIsSkippedFromThePlayersPadsOrAnyBeforeThereAreSome)
{
    aFMVState movie;
    movie.initialise(kTokenPath("MOVIES/INTRO"), true);
    const struct
    {
        std::vector<std::int32_t> active; // the players' ports
        int port;
        std::uint32_t button;
        bool skips;
    } cases[] = {
        {{}, 0, SELECT, true},     {{}, 3, SPECIAL, true},     {{}, 2, BACK, false},
        {{2}, 2, SELECT, true},    {{2}, 2, SPECIAL, true},    {{2}, 0, SELECT, false},
        {{1, 3}, 3, SELECT, true}, {{1, 3}, 2, SELECT, false},
    };
    for (const auto& c : cases)
    {
        controllers().deactivateControllers();
        for (std::int32_t port : c.active)
            controllers().activateController(port);
        pads[c.port].tapped = c.button;
        step();
        EXPECT_EQ(movie.inputTriggeredSkip(), c.skips)
            << "pad " << c.port << " button " << c.button << " with " << c.active.size() << " players";
        step();
        EXPECT_FALSE(movie.inputTriggeredSkip()) << "a press counts in its own frame only";
    }
}
} // namespace
