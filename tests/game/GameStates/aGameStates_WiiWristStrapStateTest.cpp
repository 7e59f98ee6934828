// The wrist-strap notice: its presentation by console language and
// television format, its events by aspect setting, its timeline without
// input, and the skip (any button but HOME, once the fade-in is over).
#include "engine/SystemMenu/kSystemMenu.h"
#include "game/GameStates/aGameStates_WiiWristStrapState.h"
#include "game/MenuStates/aMenuStates_ScreenTestSupport.h"
#include "platform/System/plSystem_Sim.h"
#include "platform/Video/plVideo_Sim.h"

namespace
{
using namespace menutest;

// Every timed test advances in steps of this length and adds it to its own clock, so step(FRAME)
// and t += FRAME belong together. Console settings are written first, then the notice is pushed,
// and a first step has to run before it has focus and starts loading.
constexpr float FRAME = 1.0f / 60.0f;

struct WristStrapTest : ScreenFixture
{
    // All seven presentations hold the same content, so a test can tell them apart only by path.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        std::vector<pakformat::File> files;
        for (const char* name :
             {"ENGLISH", "FRENCH", "GERMAN", "SPANISH_US", "SPANISH_EU", "ITALIAN", "DUTCH"})
            files.push_back(file(std::string("STRAP/") + name + ".BNI", menutest::screenPresentation()));
        ASSERT_NO_FATAL_FAILURE(startWith(files));
    }
    // Language, aspect and television format are set through free functions and not held by the
    // fixture, so they are put back here or the next test would start with them.
    void TearDown() override
    {
        pl::setConsoleLanguage(1);
        pl::setAspectRatioSetting(0);
        pl::viSetTvFormat(pl::VI_TVFORMAT_NTSC);
        ScreenFixture::TearDown();
    }
    // Makes the notice from its state element and pushes it.
    aWiiWristStrapState* push()
    {
        kXmlDocument doc;
        doc.Parse(R"(<State type="aWiiWristStrapState" name="STRAP" file="STRAP/NOTICE.XML"/>)");
        auto* state =
            dynamic_cast<aWiiWristStrapState*>(aXmlGameState::createXmlGameState(doc.RootElement(), heap()));
        // ASSERT_NE cannot be used in a function that returns a value, so a failure is only
        // recorded here and the callers check the pointer. The cast also gives null for a state of
        // another class.
        EXPECT_NE(state, nullptr);
        if (state)
            engine.pushState(state);
        return state;
    }
    bool showing() const { return engine.getGameState(kString("STRAP")) != nullptr; }
    // Runs frames until the notice is gone (at most seconds); the time it
    // took, and the events it fired with the time of each.
    float runUntilGone(aWiiWristStrapState& strap, float seconds, std::vector<std::string>& fired)
    {
        float t = 0.0f;
        // The received list keeps growing, so this index marks how far it has been copied and no
        // event is added twice.
        std::size_t seen = 0;
        kUiFacePresentationHandle handle = strap.getPresentationHandle();
        // The stack is asked by name before strap is used, so strap is not touched after the step
        // that removes it. The time limit ends the loop if the notice never leaves.
        while (showing() && t < seconds)
        {
            // The handle exists from the focus on; the presentation is
            // gone with the notice.
            handle = strap.getPresentationHandle() != -1 ? strap.getPresentationHandle() : handle;
            step(FRAME);
            t += FRAME;
            if (const auto* all = gui().getReceived(handle))
                for (; seen < static_cast<std::size_t>(all->getCount()); ++seen)
                    fired.push_back((*all)[static_cast<std::int32_t>(seen)].name.str());
        }
        return t;
    }
};

TEST_F(WristStrapTest, ThePresentationFollowsTheConsoleLanguage)
{
    // Only Spanish (4) depends on the format: NTSC gives SPANISH_US, PAL and EURGB60 give
    // SPANISH_EU. The values 0 and 9 end at ENGLISH just as 1 does.
    const struct
    {
        int language;
        std::int32_t tvFormat;
        const char* path;
    } cases[] = {
        {3, pl::VI_TVFORMAT_NTSC, "STRAP/FRENCH.BNI"},
        {3, pl::VI_TVFORMAT_PAL, "STRAP/FRENCH.BNI"},
        {4, pl::VI_TVFORMAT_NTSC, "STRAP/SPANISH_US.BNI"},
        {4, pl::VI_TVFORMAT_PAL, "STRAP/SPANISH_EU.BNI"},
        {4, pl::VI_TVFORMAT_EURGB60, "STRAP/SPANISH_EU.BNI"},
        {2, pl::VI_TVFORMAT_PAL, "STRAP/GERMAN.BNI"},
        {5, pl::VI_TVFORMAT_PAL, "STRAP/ITALIAN.BNI"},
        {6, pl::VI_TVFORMAT_PAL, "STRAP/DUTCH.BNI"},
        {0, pl::VI_TVFORMAT_NTSC, "STRAP/ENGLISH.BNI"},
        {1, pl::VI_TVFORMAT_NTSC, "STRAP/ENGLISH.BNI"},
        {9, pl::VI_TVFORMAT_NTSC, "STRAP/ENGLISH.BNI"},
    };
    for (const auto& c : cases)
    {
        // Both settings come before push() because the path is read straight after it, before any
        // step.
        pl::setConsoleLanguage(c.language);
        pl::viSetTvFormat(c.tvFormat);
        aWiiWristStrapState* strap = push();
        ASSERT_NE(strap, nullptr);
        const kString path = strap->getPresentationPath().asString('/');
        EXPECT_EQ(std::string(path.c_str()), c.path) << "language " << c.language << " format " << c.tvFormat;
        step(); // pushed and focused: the load starts
        step();
        EXPECT_TRUE(strap->isPresentationLoaded()) << c.path;
        engine.popState(*strap);
        step();
    }
}

TEST_F(WristStrapTest, WithoutInputTheSlidesAlternateThenFadeOut)
{
    for (int aspect : {0, 1})
    {
        SCOPED_TRACE(aspect);
        pl::setAspectRatioSetting(aspect);
        aWiiWristStrapState* strap = push();
        ASSERT_NE(strap, nullptr);
        std::vector<std::string> fired;
        const float gone = runUntilGone(*strap, 30.0f, fired);
        const std::string layout = aspect == 1 ? "WideScreen" : "NormalScreen";
        // The closing fade names the slide then on screen, here B. With aspect 1 the first event
        // is moveToSlideAFadeOnWideScreen.
        EXPECT_EQ(fired, (std::vector<std::string>{"moveToSlideAFadeOn" + layout, "moveToSlideB" + layout,
                                                   "moveToSlideA" + layout, "moveToSlideB" + layout,
                                                   "moveToSlideBFadeOff" + layout}));
        EXPECT_GT(gone, 20.9f);
        EXPECT_LT(gone, 21.2f);
    }
}

TEST_F(WristStrapTest, AnyButtonButHomeSkipsOnceTheFadeInIsOver)
{
    ASSERT_TRUE(kSystemMenu::create(kString("kSystemMenu"), heap()));
    aWiiWristStrapState* strap = push();
    ASSERT_NE(strap, nullptr);
    step(FRAME); // pushed and focused: the load starts
    step(FRAME);
    ASSERT_EQ(strap->getPhase(), 1) << "fading in";
    // Two steps have run, but the clock counts only the second, as the first went into pushing and
    // focusing.
    float t = FRAME;
    const auto runTo = [&](float until)
    {
        while (t < until)
        {
            step(FRAME);
            t += FRAME;
        }
    };
    runTo(1.0f);
    pads[0].tapped = pl::PAD_BUTTON_A;
    step(FRAME);
    t += FRAME;
    EXPECT_EQ(strap->getPhase(), 1) << "no skip during the fade-in";
    // Phase 2 after this wait also shows that the early A press was not remembered, since a stored
    // press would have led to phase 3.
    runTo(2.0f);
    pads[1].tapped = pl::PAD_BUTTON_HOME;
    step(FRAME);
    t += FRAME;
    EXPECT_EQ(strap->getPhase(), 2) << "HOME does not skip";
    // The presses come from pads 0, 1 and 2 in turn, so the skip is not tied to the first pad.
    pads[2].tapped = pl::PAD_BUTTON_C;
    step(FRAME);
    EXPECT_EQ(strap->getPhase(), 3) << "the Nunchuk's C skips";
    const auto* all = gui().getReceived(strap->getPresentationHandle());
    ASSERT_NE(all, nullptr);
    EXPECT_STREQ(all->tail().name.str(), "moveToSlideAFadeOffNormalScreen");
    std::vector<std::string> fired;
    // The clock in runUntilGone starts at zero after the skipping frame, so the result is the
    // fade-out alone, within two frames or about 0.033 seconds. The events collected again from
    // the start are not checked.
    const float fade = runUntilGone(*strap, 2.0f, fired);
    EXPECT_NEAR(fade, 0.5f, 2 * FRAME) << "popped when the fade-out is over";
    kSystemMenu::destroy();
}

} // namespace
