// The boot file: the boot state is pushed and runs the release sequence on
// its first tick; a file without a required element or attribute boots
// nothing and says which; the demo disc's own boot file starts with its
// first splash screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/GuiSystem/kGuiSystem.h"
#include "game/AttackSystem/aAttackSystem.h"
#include "game/BodySystem/aBodySystem.h"
#include "game/GameEngine/aGameEngine_QuorvObjectsSystems.h"
#include "game/GameEngine/aGameEngine_RegisterStateClasses.h"
#include "game/GameEngine/aQuorvel.h"
#include "game/GameStates/aGameStates_BootState.h"

namespace
{
// Five different letters, so that the "B" and "A" read back from the body and attack systems show
// that those two directories were not mixed up.
const char* const kPaths = R"(<Paths><DDFPath path="D"/><SELPath path="S"/><BDFPath path="B"/>
  <ADFPath path="A"/><MDFPath path="M"/></Paths>)";

// Boots a whole application from text, with the systems that booting writes to created beforehand.
// The application is a member, so it is built before SetUp and destroyed after TearDown.
struct BootFileTest : ::testing::Test
{
    void SetUp() override
    {
        registerQuorvelClasses();
        ASSERT_TRUE(kGuiSystem::create("kGuiSystem", *kMemorySystem::get().getDefaultHeap()));
        ASSERT_TRUE(aQuorvObjectsSystems::create("aQuorvObjectsSystems", *kMemorySystem::get().getDefaultHeap()));
        aQuorvObjectsSystems::get()->createSystems();
    }
    void TearDown() override
    {
        // The states go first, while the GUI system that the boot menu's texts belong to still
        // exists. The application's own destructor would come too late for that, since it runs
        // after TearDown.
        app.getGameEngine().release();
        aQuorvObjectsSystems::get()->destroySystems();
        aQuorvObjectsSystems::destroy();
        kGuiSystem::destroy();
    }
    // False both for text without a root element and for a refused boot. The document dies on
    // return, so whatever later frames need must be taken from it inside bootFrom.
    bool bootText(const std::string& text)
    {
        kXmlDocument doc;
        doc.Parse(text.c_str());
        return doc.RootElement() && app.bootFrom(*doc.RootElement());
    }
    void frame() { app.getGameEngine().tick(1.0f / 60); }
    aQuorvel app;
};

TEST_F(BootFileTest, FixtureBootsItsReleaseSequence)
{
    // The root's name is not checked, and the release sequence is found by its name although it
    // stands second.
    ASSERT_TRUE(bootText(std::string("<Anything>") + kPaths + R"(<GameEngine/><BootSequences>
      <BootSequence Name="Menu"><GameState type="aFadeState" name="menu"/></BootSequence>
      <BootSequence Name="Quorvel Release">
        <GameState type="aFadeState" name="one" tickThru="false"/>
        <GameState type="aFadeState" name="two" platform="XBOX"/>
        <GameState type="aFadeState" name="three"/>
      </BootSequence></BootSequences></Anything>)"));
    EXPECT_EQ(aBodySystem::get()->getPakDirectory(), "B");
    EXPECT_EQ(aAttackSystem::get()->getPakDirectory(), "A");
    aGameEngine& engine = app.getGameEngine();
    ASSERT_NE(dynamic_cast<aBootState*>(engine.getTop()), nullptr);
    EXPECT_EQ(engine.getCurrentState(), nullptr) << "current from the first frame on";
    frame();
    EXPECT_NE(dynamic_cast<aBootState*>(engine.getCurrentState()), nullptr);
    // The first frame only focused the boot state; this one gives it its first tick, in which the
    // release sequence takes its place.
    frame();
    // Three states are listed, "two" is skipped as an XBOX element, and the boot state has left:
    // two remain, with "three" directly under "one".
    ASSERT_EQ(engine.getCount(), 2);
    EXPECT_EQ(engine.getTop()->getName(), "one");
    EXPECT_EQ(engine.getParentState(*engine.getTop())->getName(), "three");
    EXPECT_TRUE(app.permissionToEnterSystemMenu());
    EXPECT_FALSE(app.onHeartBeat());
}

TEST_F(BootFileTest, MissingPiecesBootNothing)
{
    const std::string sequences = "<BootSequences/>";
    // In order: no Paths, no GameEngine, no BootSequences, and a BDFPath element that is present
    // but lacks its path attribute.
    const std::string refused[] = {
        std::string("<Boot><GameEngine/>") + sequences + "</Boot>",
        std::string("<Boot>") + kPaths + sequences + "</Boot>",
        std::string("<Boot>") + kPaths + "<GameEngine/></Boot>",
        std::string("<Boot><Paths><DDFPath path='D'/><SELPath path='S'/><BDFPath/><ADFPath path='A'/>"
                    "<MDFPath path='M'/></Paths><GameEngine/>") +
            sequences + "</Boot>",
    };
    // The same application is used for all four texts, so a state left by one refusal would also
    // show up in the next count.
    for (const std::string& text : refused)
    {
        EXPECT_FALSE(bootText(text)) << text;
        EXPECT_EQ(app.getGameEngine().getCount(), 0) << text;
    }
}

TEST_F(BootFileTest, DemoDiscBootFileStartsWithItsFirstSplash)
{
    // The directory of the game's data comes from the environment; when the variable is unset the
    // test fails, it is not skipped.
    const char* data = std::getenv("QUORVEL_DATA");
    ASSERT_NE(data, nullptr);
    std::ifstream in(std::string(data) + "/main/" + aQuorvel::BOOT_FILE);
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(bootText(text.str()));
    frame();
    // The boot state's tick loads the sequence, and the bookkeeping of the same frame already runs
    // the focus calls in which the music state leaves and the splash adds its overlay.
    frame();
    // The music state has started the music and popped itself; the splash
    // fades in under an overlay of its own, above the title fade and the
    // state that stops the music at the end.
    aGameEngine& engine = app.getGameEngine();
    ASSERT_EQ(engine.getCount(), 5);
    EXPECT_EQ(engine.getTop()->getName(), "Fade");
    EXPECT_EQ(engine.getParentState(*engine.getTop())->getName(), "Publisher");
}
} // namespace
