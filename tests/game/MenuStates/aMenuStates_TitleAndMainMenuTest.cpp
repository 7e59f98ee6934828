// The title screen takes whichever controller proceeds and opens the load
// screen, and fires "onAB" every tick back and select are both held; the
// main menu's requests: the tutorial offer before the first story game and
// its two answers, the direct way to the difficulty screen once the
// tutorial is done, battle mode, the requests that only push a menu, and
// Quit, which powers off once the program has been released.
#include "aMenuStates_ScreenTestSupport.h"
#include "engine/ErrorSystem/kErrorSystemWii.h"
#include "game/MenuStates/aMenuStates_MainMenuState.h"
#include "game/MenuStates/aMenuStates_TitleState.h"
#include "game/PromptStates/aPromptStates_StateText.h"

namespace
{
using namespace menutest;

const char* const kTitleAndMainMenuMenu = R"(<Menu>
  <Presentations start="TITLE">
    <Presentation name="TITLE" file="MENU/TITLE.BNI" type="aTitleState"/>
    <Presentation name="LOAD" file="MENU/MAIN.BNI"/>
    <Presentation name="DIFFICULTY" file="MENU/A.BNI"/>
    <Presentation name="BATTLE" file="MENU/A.BNI"/>
    <Presentation name="CHEATS" file="MENU/B.BNI"/>
    <Presentation name="TROPHYROOM" file="MENU/B.BNI"/>
  </Presentations>
</Menu>)";

struct TitleAndMainMenuTest : MenuFixture
{
    void SetUp() override
    {
        MenuFixture::SetUp();
        startMenus(kTitleAndMainMenuMenu);
        step();
        step();
        ASSERT_NE(top(), nullptr);
        ASSERT_TRUE(top()->isPresentationLoaded());
    }
    // Proceeds from the title with the controller of a port and lets the
    // main menu ("LOAD" here) load.
    aMainMenuState* proceed(int port)
    {
        aBaseUiFaceState* title = top();
        pads[port].tapped = SELECT;
        step();
        callback(*title, "onAttemptProceedTitle");
        step();
        step();
        return dynamic_cast<aMainMenuState*>(top());
    }
    const char* topName() const { return engine.getTop()->getName().str(); }
};

TEST_F(TitleAndMainMenuTest, AnyPortProceedsAndBecomesTheActiveController)
{
    controllers().activateController(0);
    step();
    EXPECT_EQ(controllers().getActiveControllerCount(), 0) << "the title lets no controller stay active";
    aMainMenuState* main = proceed(3);
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(topName(), "LOAD");
    EXPECT_EQ(controllers().getActiveControllerCount(), 1);
    EXPECT_EQ(controllers().getActiveControllerPort(0), 3);
    EXPECT_EQ(root->sounds, (std::vector<std::string>{"SELECT"}));
}

TEST_F(TitleAndMainMenuTest, BackAndSelectHeldTogetherFireOnABEveryTick)
{
    aBaseUiFaceState* title = top();
    // Back held on one pad, select on another, frame by frame.
    const struct
    {
        std::uint32_t pad0;
        std::uint32_t pad1;
        int onAB;
    } frames[] = {
        {BACK, 0, 0}, {BACK, SELECT, 1}, {BACK, SELECT, 1}, {0, SELECT, 0}, {BACK, SELECT, 1}, {BACK, 0, 0},
    };
    std::size_t count = 0;
    for (const auto& f : frames)
    {
        pads[0].held = f.pad0;
        pads[1].held = f.pad1;
        step();
        std::size_t now = 0;
        for (const std::string& e : events(*title))
            now += e == "onAB";
        EXPECT_EQ(now - count, static_cast<std::size_t>(f.onAB));
        count = now;
    }
}

TEST_F(TitleAndMainMenuTest, TutorialOfferedBeforeTheFirstStoryAndBothAnswers)
{
    for (const bool accept : {true, false})
    {
        aMainMenuState* main = proceed(0);
        ASSERT_NE(main, nullptr);
        const kUiFacePresentationHandle handle = main->getPresentationHandle();
        root->getMenuOptions().setNumPlayers(3);
        root->getMenuOptions().addSelectedCharacter(kToken("PLIMM"));
        root->getMenuOptions().m_difficulty = 2;
        root->getMenuOptions().m_gameMode = 2;
        callback(*main, "onRequestStory");
        step();
        auto* prompt = dynamic_cast<aPromptStateText*>(engine.getTop());
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(main->getGameModeRequest(), aMainMenuState::GAME_MODE_PROMPT_OPEN);
        ASSERT_NE(prompt->getPrompt().getTitleText(), nullptr);
        EXPECT_STREQ(prompt->getPrompt().getTitleText()->m_text.c_str(), "Tutorial");
        EXPECT_STREQ(prompt->getPrompt().getButtonText(0)->m_text.c_str(), "Yes");
        EXPECT_STREQ(prompt->getPrompt().getButtonText(1)->m_text.c_str(), "No");
        EXPECT_EQ(main->getPresentationHandle(), handle) << "kept loaded under the prompt";
        // Yes is chosen at first; right moves to No; A answers.
        if (!accept)
        {
            pads[0].tapped = RIGHT;
            step();
            EXPECT_FALSE(prompt->getPrompt().isButtonOneSelected());
        }
        pads[0].tapped = SELECT;
        step(); // the prompt answers and goes; the main menu is current again
        step(); // the main menu carries out the answer
        EXPECT_EQ(main->getGameModeRequest(), aMainMenuState::GAME_MODE_NONE);
        if (accept)
        {
            EXPECT_EQ(root->launches, std::vector<std::string>{"TRAINING"});
            EXPECT_EQ(root->launchOptions, 0 * 1000 + 0 * 100 + 1 * 10 + 0)
                << "story, easy, 1 player, none chosen";
        }
        else
        {
            EXPECT_STREQ(topName(), "DIFFICULTY");
            EXPECT_EQ(root->getMenuOptions().m_gameMode, 0);
        }
        engine.release();
        root = new (heap()) tRecordingMenuState();
        ASSERT_TRUE(root->parseMainMenuXml(kString("MENU/MAINMENU.XML")));
        engine.pushState(root);
        step();
        step();
    }
}

TEST_F(TitleAndMainMenuTest, StoryAfterTheTutorialAndTheOtherRequests)
{
    aMainMenuState* main = proceed(0);
    ASSERT_NE(main, nullptr);
    kToken training("TRAINING");
    root->makeLevelComplete(training);
    const struct
    {
        const char* request;
        const char* pushed;
        int gameMode;
    } cases[] = {
        {"onRequestStory", "DIFFICULTY", 0},  {"onRequestDM", "BATTLE", 2}, {"onRequestCheats", "CHEATS", 1},
        {"onRequestTrophy", "TROPHYROOM", 1}, {"onRequestXBL", "LOAD", 1},
    };
    for (const auto& c : cases)
    {
        root->getMenuOptions().m_gameMode = 1;
        callback(*main, c.request);
        step();
        EXPECT_STREQ(topName(), c.pushed) << c.request;
        EXPECT_EQ(root->getMenuOptions().m_gameMode, c.gameMode) << c.request;
        EXPECT_NE(dynamic_cast<aBaseUiFaceState*>(engine.getTop()), nullptr) << c.request << ": no prompt";
        engine.popTo(*main);
        step();
        step();
    }
    EXPECT_TRUE(root->launches.empty());
    callback(*main, "onRequestTutorial");
    step();
    EXPECT_EQ(root->launches, std::vector<std::string>{"TRAINING"});
}

// Quit only asks for the power-off: the screen stays, the frame goes on,
// and the error system takes the way out after the main loop has ended.
TEST_F(TitleAndMainMenuTest, QuitPowersOffAfterTheLoop)
{
    aMainMenuState* main = proceed(0);
    ASSERT_NE(main, nullptr);
    kErrorSystem::destroy();
    auto* errors = static_cast<kErrorSystemWii*>(kErrorSystem::create());
    ASSERT_NE(errors, nullptr);
    callback(*main, "onRequestQuit");
    step();
    EXPECT_EQ(errors->getExitAction(), kErrorSystemWii::EXIT_SHUTDOWN);
    EXPECT_EQ(engine.getTop(), main) << "nothing is pushed or popped";
    EXPECT_TRUE(errors->tick()) << "the main loop is asked to end";
    kErrorSystem::destroy();
}
} // namespace
