// The reconnect screen names the unplugged active controller and closes
// once it is back, or at once when none is missing.
#include "aMenuStates_ScreenTestSupport.h"
#include "game/MenuStates/aMenuStates_ReconnectState.h"

namespace
{
using namespace menutest;

// Under it a screen that checks no controllers itself (so that it puts up
// no controller prompt of its own when a controller is unplugged).
const char* const kReconnectMenu = R"(<Menu>
  <Presentations start="MAIN">
    <Presentation name="MAIN" file="MENU/MAIN.BNI" type="aCheatState"/>
  </Presentations>
  <StatusPresentation file="MENU/A.BNI"/>
</Menu>)";

struct ReconnectTest : MenuFixture
{
    void SetUp() override
    {
        MenuFixture::SetUp();
        startMenus(kReconnectMenu);
        controllers().activateController(0);
        controllers().activateController(1);
        step();
        step();
    }
};

TEST_F(ReconnectTest, NamesTheLostControllerUntilItIsBack)
{
    source.detach(1);
    inputFrame();
    root->displayReconnectPrompt(engine);
    auto* screen = dynamic_cast<aReconnectState*>(engine.getTop());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getDisconnectedPort(), 1);
    step();
    step();
    ASSERT_TRUE(screen->isPresentationLoaded());
    EXPECT_EQ(received(*screen),
              (std::vector<std::string>{"LayerControlContract.title=Controller Disconnect",
                                        "LayerControlContract.body=Controller 2 has been disconnected.\n"
                                        "Please reconnect the controller to resume.",
                                        "LayerControlContract.ok=", "LayerControlContract.cancel="}));
    step();
    EXPECT_EQ(engine.getTop(), screen) << "still missing";
    attach(1, true);
    step();
    EXPECT_EQ(engine.getGameState(kString("RECONNECTSTATE")), nullptr);
}

TEST_F(ReconnectTest, NothingMissingClosesOnTheFirstTick)
{
    root->displayReconnectPrompt(engine);
    auto* screen = dynamic_cast<aReconnectState*>(engine.getTop());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getDisconnectedPort(), -1);
    step();
    step();
    EXPECT_EQ(engine.getGameState(kString("RECONNECTSTATE")), nullptr);
}
} // namespace
