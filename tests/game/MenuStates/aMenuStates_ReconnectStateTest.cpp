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
    // The screen on top: it names controller 2, stays while it is missing
    // and goes once it is back.
    void namesTheLostControllerUntilItIsBack();
};

// Made by the root menu state, or with the campaign model, which the
// screen keeps and does not consult.
TEST_F(ReconnectTest, NamesTheLostControllerUntilItIsBack)
{
    for (bool withModel : {false, true})
    {
        SCOPED_TRACE(withModel ? "made with the campaign model" : "made by the root menu state");
        source.detach(1);
        inputFrame();
        if (withModel)
        {
            auto* made = new (*kMemorySystem::get().getDefaultHeap()) aReconnectState(root->getMediator());
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->getCampaignModel(), &root->getMediator());
            made->uiFaceInitialise(kToken("RECONNECTSTATE"), kTokenPath("MENU/A.BNI"), root);
            engine.pushState(made);
        }
        else
            root->displayReconnectPrompt(engine);
        namesTheLostControllerUntilItIsBack();
    }
}

void ReconnectTest::namesTheLostControllerUntilItIsBack()
{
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
