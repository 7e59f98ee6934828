// The menu screens' base: input becomes at most one event per tick (a held
// stick repeats after 0.5 s and then every 0.2 s; the D-pad never repeats),
// start held with back pops the screen, callbacks wait for the next tick and
// are dropped while covered, the slide stack comes back after a reload with
// "onRefocus", a lost controller brings up the prompt over a screen that
// stays loaded, with no active controller any port works, and a console
// line "MENU <event>" fires the event at every loaded screen.
#include "aMenuStates_ScreenTestSupport.h"
#include "engine/ConsoleSystem/kConsoleSystem.h"
#include "game/PromptStates/aPromptStates_StateText.h"

namespace
{
using namespace menutest;

// A screen that records the "onCustom" callbacks it handles.
class tProbeScreen : public aBaseUiFaceState
{
    TESSAN_DECLARE_TYPEINFO()
    TESSAN_DECLARE_FACTORY()

    // What its presentation was sent, kept when the screen goes.
    ~tProbeScreen() override { lastEvents = ScreenFixture::events(*this); }
    static inline std::vector<std::string> lastEvents;

    void onInitialise() override { registerAction(kToken("onCustom"), &tProbeScreen::onCustom); }
    void onCustom(aGameEngine&, const tMenuEvent& event)
    {
        handled.push_back(std::string(event.name.c_str()) + "(" + event.arg.c_str() + ")");
    }
    std::vector<std::string> handled;
};
TESSAN_DEFINE_TYPEINFO(tProbeScreen, aBaseUiFaceState)
TESSAN_DEFINE_FACTORY(tProbeScreen, aBaseUiFaceState)

const char* const kBaseUiFaceMenu = R"(<Menu>
  <Presentations start="A">
    <Presentation name="A" file="MENU/A.BNI" type="tProbeScreen"/>
    <Presentation name="B" file="MENU/B.BNI" type="tProbeScreen"/>
    <Presentation name="GONE" file="MENU/GONE.BNI" type="tProbeScreen"/>
  </Presentations>
</Menu>)";

struct BaseScreenTest : MenuFixture
{
    void SetUp() override
    {
        MenuFixture::SetUp();
        registerFactory_tProbeScreen();
        startMenus(kBaseUiFaceMenu);
        step(); // the root pushes "A"
        step(); // "A" loads
        screen = static_cast<tProbeScreen*>(top());
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->isPresentationLoaded());
    }
    tProbeScreen* screen = nullptr;
};

TEST_F(BaseScreenTest, HeldStickFiresOnceThenAfterHalfASecondThenEveryFifthOfASecond)
{
    controllers().activateController(0);
    pads[0].y = 1.0f;
    step();
    // Times after the first press at which the next frame runs, and whether
    // it fires.
    const struct
    {
        double at;
        bool fires;
    } timeline[] = {{0.1, false},  {0.45, false}, {0.51, true}, {0.6, false},
                    {0.69, false}, {0.72, true},  {0.9, false}, {0.93, true}};
    double now = 0.0;
    std::vector<std::string> expected = {"onUp"};
    for (const auto& t : timeline)
    {
        advanceClock(t.at - now);
        now = t.at;
        step();
        if (t.fires)
            expected.push_back("onUp");
        EXPECT_EQ(events(*screen), expected) << "at " << t.at;
    }

    // A held D-pad fires only when pressed.
    pads[0].y = 0.0f;
    pads[0].held = DOWN;
    advanceClock(1.0);
    step();
    expected.push_back("onDown");
    EXPECT_EQ(events(*screen), expected);
    for (int i = 0; i < 3; ++i)
    {
        advanceClock(1.0);
        step();
    }
    EXPECT_EQ(events(*screen), expected);
    pads[0].held = 0;
    step();
    pads[0].tapped = DOWN;
    step();
    expected.push_back("onDown");
    EXPECT_EQ(events(*screen), expected);
}

TEST_F(BaseScreenTest, OneEventPerTickInTheOrderOfTheTests)
{
    controllers().activateController(0);
    // Buttons and stick pushed together in one frame.
    const struct
    {
        std::uint32_t buttons;
        float x, y;
        const char* event;
    } cases[] = {
        {UP | SELECT, 0.0f, 0.0f, "onUp"},
        {RIGHT, -1.0f, 0.0f, "onLeft"},
        {LEFT, 0.0f, -1.0f, "onDown"},
        {START, 1.0f, 0.0f, "onRight"},
        {SELECT | BACK, 0.0f, 0.0f, "onSelect"},
        {START, 0.0f, 0.0f, "onStart"},
        {BACK, 0.0f, 0.0f, "onBack"},
    };
    for (const auto& c : cases)
    {
        const std::size_t before = events(*screen).size();
        pads[0].tapped = c.buttons;
        pads[0].x = c.x;
        pads[0].y = c.y;
        advanceClock(1.0);
        step();
        const std::vector<std::string> all = events(*screen);
        ASSERT_EQ(all.size(), before + 1) << c.event;
        EXPECT_EQ(all.back(), c.event);
        pads[0].x = pads[0].y = 0.0f;
        step();
        ASSERT_EQ(events(*screen).size(), before + 1) << "nothing held: nothing fired";
    }
    EXPECT_TRUE(root->sounds.empty()) << "direction sounds are off unless asked for";
    screen->setPlayDirectionSounds(false, true);
    pads[0].tapped = UP;
    step();
    pads[0].tapped = LEFT;
    step();
    EXPECT_EQ(root->sounds, std::vector<std::string>{"FOCUS"});
}

TEST_F(BaseScreenTest, StartHeldWithBackPopsWithoutEvents)
{
    controllers().activateController(0);
    pads[1].held = START;
    step();
    pads[0].tapped = BACK;
    tProbeScreen::lastEvents = {"not deleted"};
    step();
    EXPECT_TRUE(tProbeScreen::lastEvents.empty()) << "deleted without an event fired";
    EXPECT_EQ(engine.getCount(), 2) << "the root, uncovered, pushed its start menu anew";
}

TEST_F(BaseScreenTest, CallbacksWaitForTheNextTickInArrivalOrder)
{
    EXPECT_TRUE(callback(*screen, "onCustom", "first"));
    EXPECT_TRUE(callback(*screen, "onCustom"));
    EXPECT_FALSE(callback(*screen, "onNobodyListens"));
    EXPECT_TRUE(screen->handled.empty()) << "queued, not handled at once";
    step();
    EXPECT_EQ(screen->handled, (std::vector<std::string>{"onCustom(first)", "onCustom()"}));
    step();
    EXPECT_EQ(screen->handled.size(), 2u) << "the queue was emptied";

    // A handler registered once the presentation is loaded hears at once.
    EXPECT_FALSE(gui().isRegistered(kToken("onLate")));
    screen->registerAction(kToken("onLate"), &tProbeScreen::onCustom);
    EXPECT_TRUE(gui().isRegistered(kToken("onLate")));
    EXPECT_TRUE(callback(*screen, "onLate", "x"));
    step();
    EXPECT_EQ(screen->handled.back(), "onLate(x)");
}

TEST_F(BaseScreenTest, SlideStackIsWrittenBackAfterAReloadOnlyOnce)
{
    const kUiFacePresentationHandle first = screen->getPresentationHandle();
    // The presentation saves its slides, then asks the screen to keep them.
    gui().setProperty(first, aBaseUiFaceState::UICONTRACT_CLASS, kToken("numSlides"), 3L);
    gui().setProperty(first, aBaseUiFaceState::UICONTRACT_CLASS, kToken("ss1"), 4L);
    gui().setProperty(first, aBaseUiFaceState::UICONTRACT_CLASS, kToken("ss2"), 0L);
    gui().setProperty(first, aBaseUiFaceState::UICONTRACT_CLASS, kToken("ss3"), 7L);
    callback(*screen, "onWriteSlideStack");
    step();
    EXPECT_EQ(screen->getSlideCount(), 3);

    // Covered: unloaded; events fired at it while covered are not handled.
    callback(*screen, "onPushMenu", "B");
    step();
    auto* cover = static_cast<tProbeScreen*>(top());
    ASSERT_NE(cover, screen);
    EXPECT_FALSE(screen->isPresentationLoaded());
    EXPECT_NE(gui().getActiveUiFace(), nullptr);
    // The root plays the proceed sound for a push it makes, and the screen
    // plays it again when the push succeeds (the second cuts the first).
    EXPECT_EQ(root->sounds, (std::vector<std::string>{"SELECT", "SELECT"}));
    step();
    callback(*cover, "onPopMenu");
    step();
    EXPECT_EQ(root->sounds, (std::vector<std::string>{"SELECT", "SELECT", "BACK"}));
    step(); // "A" reloads
    ASSERT_TRUE(screen->isPresentationLoaded());
    EXPECT_EQ(received(*screen),
              (std::vector<std::string>{"UIContract.numSlides=3", "UIContract.ss1=4", "UIContract.ss2=0",
                                        "UIContract.ss3=7", "UIContract:onRefocus"}));
    EXPECT_EQ(screen->getSlideCount(), 0);

    // A second reload without a new save writes nothing back.
    callback(*screen, "onPushMenu", "B");
    step();
    step();
    callback(*static_cast<tProbeScreen*>(top()), "onPopMenu");
    step();
    step();
    ASSERT_TRUE(screen->isPresentationLoaded());
    EXPECT_TRUE(received(*screen).empty());
}

TEST_F(BaseScreenTest, PushOfAMenuOnTheStackPopsBackToIt)
{
    callback(*screen, "onPushMenu", "B");
    step();
    step();
    aBaseUiFaceState* b = top();
    ASSERT_NE(b, screen);
    callback(*b, "onPushMenu", "A");
    step();
    EXPECT_EQ(engine.getTop(), screen) << "back to the open A, no second A";
    EXPECT_EQ(engine.getCount(), 2);
    // Two for the new push (the root's and the screen's), one for the pop
    // back, which the root makes silently.
    EXPECT_EQ(root->sounds, (std::vector<std::string>{"SELECT", "SELECT", "SELECT"}));
    // Names not in the menu table push nothing and play nothing.
    step();
    callback(*screen, "onPushMenu", "NOWHERE");
    step();
    EXPECT_EQ(engine.getTop(), screen);
    EXPECT_EQ(root->sounds.size(), 3u);
}

TEST_F(BaseScreenTest, LostControllerShowsThePromptOverTheStillLoadedScreen)
{
    controllers().activateController(1);
    const kUiFacePresentationHandle handle = screen->getPresentationHandle();
    // The Nunchuk the mapping needs comes off the second pad.
    source.setDeviceType(1, pl::PAD_DEVICE_REMOTE);
    step();
    auto* prompt = dynamic_cast<aPromptStateText*>(engine.getTop());
    ASSERT_NE(prompt, nullptr);
    ASSERT_NE(prompt->getPrompt().getTitleText(), nullptr);
    EXPECT_STREQ(prompt->getPrompt().getTitleText()->m_text.c_str(), "Controller");
    ASSERT_NE(prompt->getPrompt().getButtonText(0), nullptr);
    EXPECT_STREQ(prompt->getPrompt().getButtonText(0)->m_text.c_str(), "OK");
    std::string body;
    for (const kGuiText* line : prompt->getPrompt().getBodyLines())
        body += line->m_text.c_str();
    EXPECT_EQ(body, "Connect Nunchuk to the (P2) W;; Remote.") << "the controller system's text, port from 1";
    EXPECT_TRUE(screen->isPresentationLoaded());
    EXPECT_EQ(screen->getPresentationHandle(), handle);
    EXPECT_FALSE(gui().isRegistered(kToken("onCustom"))) << "covered: callbacks unregistered";

    // The prompt belongs to the second pad: the first one's A does not
    // close it; once the Nunchuk is back, the second pad's A does.
    source.setDeviceType(1, pl::PAD_DEVICE_REMOTE_NUNCHUK);
    pads[0].tapped = SELECT;
    step();
    step();
    EXPECT_EQ(engine.getTop(), prompt) << "another pad's A";
    pads[1].tapped = SELECT;
    step();
    step();
    EXPECT_EQ(engine.getTop(), screen);
    EXPECT_EQ(screen->getPresentationHandle(), handle) << "not reloaded";
    EXPECT_TRUE(received(*screen).empty()) << "no onRefocus";
    EXPECT_TRUE(gui().isRegistered(kToken("onCustom")));
    callback(*screen, "onCustom");
    step();
    EXPECT_EQ(screen->handled.size(), 1u);
}

TEST_F(BaseScreenTest, WithoutAnActiveControllerAnyPortWorksAndCanBeMadeActive)
{
    ASSERT_EQ(controllers().getActiveControllerCount(), 0);
    pads[2].tapped = SELECT;
    step();
    EXPECT_EQ(events(*screen), std::vector<std::string>{"onSelect"});
    EXPECT_EQ(screen->getCandidatePort(), 2);
    screen->setLastCandidateAsActiveController();
    EXPECT_EQ(controllers().getActiveControllerPort(0), 2);
    pads[0].tapped = SELECT;
    step();
    EXPECT_EQ(events(*screen).size(), 1u) << "only the active controller counts now";
}

TEST_F(BaseScreenTest, APresentationThatIsNotOnTheDiscLeavesTheScreenInert)
{
    callback(*screen, "onPushMenu", "GONE");
    step();
    aBaseUiFaceState* gone = top();
    ASSERT_NE(gone, screen);
    step();
    EXPECT_EQ(gone->getPresentationHandle(), -1);
    EXPECT_FALSE(gone->isReadyToRender());
    controllers().activateController(0);
    pads[0].held = START;
    step();
    pads[0].tapped = BACK;
    step();
    EXPECT_EQ(engine.getTop(), gone) << "an inert screen reads no input";
}

using namespace menutest;

TEST_F(MenuFixture, ConsoleLinesFireAtEveryLoadedScreen)
{
    registerFactory_tProbeScreen();
    startMenus(kBaseUiFaceMenu);
    ASSERT_TRUE(kConsoleSystem::create(kString("kConsoleSystem"), heap()));
    kConsoleSystem& console = *kConsoleSystem::get();
    ASSERT_TRUE(console.initialise());
    step();
    step();
    aBaseUiFaceState* a = top();
    ASSERT_TRUE(a->isPresentationLoaded());
    a->m_unloadOnDefocus = false;
    callback(*a, "onPushMenu", "B");
    step();
    step();
    aBaseUiFaceState* b = top();
    ASSERT_NE(a, b);
    ASSERT_TRUE(a->isPresentationLoaded() && b->isPresentationLoaded());
    const std::int32_t linesBefore = console.getLines().getCount();
    for (const char* line : {"MENUonFoo", "MENU onFoo", "menu onFoo"})
    {
        for (const char* c = line; *c; ++c)
            console.insertCharacter(*c);
        console.onReturn();
    }
    for (aBaseUiFaceState* screen : {a, b})
    {
        ASSERT_EQ(received(*screen), std::vector<std::string>{"DebugContract:onFoo"});
    }
    ASSERT_EQ(console.getLines().getCount() - linesBefore, 2);
    for (const kConsoleSystem::kColouredString& line : console.getLines())
    {
        EXPECT_STREQ(line.text.c_str(), "Firing event onFoo");
        EXPECT_EQ(line.colour, kColour::WHITE);
    }
    engine.release();
    EXPECT_EQ(console.getReceiverCount(), 0) << "screens unregister when they go";
    kConsoleSystem::destroy();
}
} // namespace
