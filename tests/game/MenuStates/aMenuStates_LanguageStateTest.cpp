// The language screen entered after the boot menu, which leaves every
// controller slot active: with only one Remote attached, the empty slots
// must not bring up the controller prompt (no pad could answer it), and the
// attached Remote drives the screen and becomes the active controller.
#include "aMenuStates_ScreenTestSupport.h"
#include "game/MenuStates/aMenuStates_LanguageState.h"
#include "game/PromptStates/aPromptStates_StateText.h"

namespace
{
using namespace menutest;

const char* const kLanguageMenu = R"(<Menu>
  <Presentations start="LANGUAGE">
    <Presentation name="LANGUAGE" file="MENU/MAIN.BNI" type="aLanguageState"/>
    <Presentation name="TITLE" file="MENU/TITLE.BNI"/>
  </Presentations>
</Menu>)";

struct LanguageAfterBootTest : MenuFixture
{
};

TEST_F(LanguageAfterBootTest, OneRemoteAndFourActiveSlotsNeedNoPrompt)
{
    startMenus(kLanguageMenu);
    for (std::int32_t port = 1; port < 4; ++port)
        source.detach(port);
    // What the boot menu leaves behind.
    for (std::int32_t port = 0; port < 4; ++port)
        controllers().activateController(port);
    ASSERT_EQ(controllers().getActiveControllerCount(), 4);

    aLanguageState* screen = nullptr;
    for (int frame = 0; frame < 4; ++frame)
    {
        step();
        EXPECT_EQ(dynamic_cast<aPromptStateText*>(engine.getTop()), nullptr) << "frame " << frame;
        if (!screen)
            screen = dynamic_cast<aLanguageState*>(top());
    }
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->isPresentationLoaded());
    EXPECT_EQ(top(), screen);
    EXPECT_EQ(controllers().getActiveControllerCount(), 0);

    pads[0].tapped = DOWN;
    step();
    EXPECT_EQ(events(*screen), std::vector<std::string>{"onDown"});
    EXPECT_EQ(screen->getCandidatePort(), 0);
    callback(*screen, "onAttemptProceedLanguage");
    step();
    EXPECT_STREQ(engine.getTop()->getName().str(), "TITLE");
    ASSERT_EQ(controllers().getActiveControllerCount(), 1);
    EXPECT_EQ(controllers().getActiveControllerPort(0), 0);
}
} // namespace
