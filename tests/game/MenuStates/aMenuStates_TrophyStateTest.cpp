// The trophy room marks every unlocked statue and closes on the first
// active controller's back.
#include "aMenuStates_ScreenTestSupport.h"
#include "game/MenuStates/aMenuStates_TrophyState.h"

namespace
{
using namespace menutest;

const char* const kTrophyMenu = R"(<Menu>
  <Presentations start="MAIN">
    <Presentation name="MAIN" file="MENU/MAIN.BNI"/>
    <Presentation name="TROPHYROOM" file="MENU/A.BNI" type="aTrophyState"/>
  </Presentations>
</Menu>)";

// Serves whatever names a test puts in statues; the list starts empty, so the first opening of the
// room has nothing to mark.
class tStatuesMenuState : public tRecordingMenuState
{
public:
    void getUnlockedStatues(ktArray<kToken>& out) override
    {
        for (const char* s : statues)
            out.add(kToken(s));
    }
    std::vector<const char*> statues;
};

struct TrophyTest : MenuFixture
{
    void SetUp() override
    {
        MenuFixture::SetUp();
        // The factory makes root a tStatuesMenuState; the static_cast in UnlockedStatuesAreMarked
        // relies on that.
        startMenus(kTrophyMenu, {},
                   []() -> tRecordingMenuState* { return new (heap()) tStatuesMenuState(); });
        // Port 2 rather than 0, so that the back test can tell the active controller from the
        // first port.
        controllers().activateController(2);
        step();
        step();
    }
    aTrophyState* open() { return openMenu<aTrophyState>("TROPHYROOM"); }
};

TEST_F(TrophyTest, UnlockedStatuesAreMarked)
{
    aTrophyState* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(received(*screen).empty()) << "none unlocked";
    // The list is filled while the room is closed, so the marks expected below come from the
    // second opening.
    engine.popState(*screen);
    step();
    static_cast<tStatuesMenuState*>(root)->statues = {"GOLDEN_RUKO", "STONE_GRIX"};
    screen = open();
    ASSERT_NE(screen, nullptr);
    // The whole vector is compared: one "=true" entry per statue, in list order, and nothing else.
    EXPECT_EQ(received(*screen), (std::vector<std::string>{"TrophyRoomContract.GOLDEN_RUKO=true",
                                                           "TrophyRoomContract.STONE_GRIX=true"}));
}

TEST_F(TrophyTest, BackFromTheActiveControllerCloses)
{
    aTrophyState* screen = open();
    ASSERT_NE(screen, nullptr);
    // Drops what opening the room may have played, so the last check covers only the two back
    // presses.
    root->sounds.clear();
    pads[0].tapped = BACK;
    step();
    EXPECT_EQ(engine.getTop(), screen) << "port 0 is not the active controller";
    pads[2].tapped = BACK;
    step();
    // Looked up by name, so the check does not use the screen pointer after the close.
    EXPECT_EQ(engine.getGameState(kString("TROPHYROOM")), nullptr);
    EXPECT_TRUE(root->sounds.empty()) << "closes without a sound";
}
} // namespace
