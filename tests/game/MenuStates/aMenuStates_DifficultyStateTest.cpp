// The difficulty screen shows the difficulty held and, on a choice, stores
// it with story mode and gives its place on the stack to the hub.
#include "aMenuStates_ScreenTestSupport.h"
#include "game/MenuStates/aMenuStates_DifficultyState.h"

namespace
{
using namespace menutest;

// Only DIFFICULTY carries a type attribute, which pairs with the class the tests ask for in
// open(). HUB has to be present because a choice leads to it.
const char* const kDifficultyMenu = R"(<Menu>
  <Presentations start="MAIN">
    <Presentation name="MAIN" file="MENU/MAIN.BNI"/>
    <Presentation name="DIFFICULTY" file="MENU/A.BNI" type="aDifficultyState"/>
    <Presentation name="HUB" file="MENU/B.BNI"/>
  </Presentations>
</Menu>)";

struct DifficultyTest : MenuFixture
{
    void SetUp() override
    {
        MenuFixture::SetUp();
        startMenus(kDifficultyMenu);
        controllers().activateController(0);
        step();
        step();
    }
    aDifficultyState* open() { return openMenu<aDifficultyState>("DIFFICULTY"); }
};

TEST_F(DifficultyTest, ShowsTheDifficultyHeld)
{
    // Only 0 and 1 have words of their own in this table. Numbers outside the range, such as 7 and
    // -1, read as HARD just as 2 does.
    const struct
    {
        std::int32_t difficulty;
        const char* shown;
    } cases[] = {{0, "EASY"}, {1, "NORMAL"}, {2, "HARD"}, {7, "HARD"}, {-1, "HARD"}};
    for (const auto& c : cases)
    {
        root->getMenuOptions().m_difficulty = c.difficulty;
        aDifficultyState* screen = open();
        ASSERT_NE(screen, nullptr);
        // The whole list is compared, so a second message or a repeated one would fail as well.
        EXPECT_EQ(received(*screen),
                  std::vector<std::string>{std::string("UIContract.difficulty=") + c.shown});
        // The screen is popped so that the next round opens it anew and picks up the next
        // difficulty.
        engine.popState(*screen);
        step();
    }
}

TEST_F(DifficultyTest, AChoiceStoresItAndOpensTheHubInItsPlace)
{
    const struct
    {
        const char* request;
        std::int32_t difficulty;
    } cases[] = {{"onNormalDifficulty", 1}, {"onEasyDifficulty", 0}, {"onHardDifficulty", 2}};
    for (const auto& c : cases)
    {
        // Neither start value is a result the table expects: mode 2 has to become 0 and difficulty
        // 5 has to become 0, 1 or 2. A choice that left either field untouched would therefore
        // fail.
        root->getMenuOptions().m_gameMode = 2;
        root->getMenuOptions().m_difficulty = 5;
        aDifficultyState* screen = open();
        ASSERT_NE(screen, nullptr);
        callback(*screen, c.request);
        step();
        EXPECT_EQ(root->getMenuOptions().m_difficulty, c.difficulty) << c.request;
        EXPECT_EQ(root->getMenuOptions().m_gameMode, 0) << c.request;
        EXPECT_STREQ(engine.getTop()->getName().str(), "HUB");
        EXPECT_EQ(engine.getGameState(kString("DIFFICULTY")), nullptr) << "not kept under the hub";
        // The hub now on top is removed, so that each round starts from the same stack.
        engine.popState(*engine.getTop());
        step();
        step();
    }
}
} // namespace
