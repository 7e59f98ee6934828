/*
 * Drives the HOME menu frame by frame against simulated platform services and checks the traces it
 * leaves in the library's record, the sound, input and error systems and the graphics state. After
 * start(), pressHome() and frame() move the menu on, taking the seconds that pass, and a scripted
 * selection makes the library report a choice. Icon state, sound fade and kept volumes live on
 * from frame to frame, so the order and length of the frames decide the expected values. Tests
 * that vary a console setting destroy the menu and start it again for each case.
 */
#include <cmath>

#include "kSystemMenu_TestSupport.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/Video/plVideo_Sim.h"
#include "platform/Input/plInput_Sim.h"
#include "platform/Disc/plDisc_Sim.h"
#include "platform/HomeMenu/plHomeMenu_Sim.h"
#include "platform/System/plSystem_Sim.h"

namespace
{
using Fixture = SystemMenuFixture;

// Converts a linear amplitude to decibels: 0.5 gives about -6.02.
float db(float amplitude)
{
    return 20.0f * std::log10(amplitude);
}
// The inverse of db(): -6 dB gives about 0.501. The fades are linear in amplitude, so the tests
// scale the amplitude and convert back.
float amp(float decibels)
{
    return std::pow(10.0f, 0.05f * decibels);
}
} // namespace

TEST_F(Fixture, OpeningAndClosingDriveTheLibraryInputAndErrorScreen)
{
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_FALSE(frame());
    EXPECT_FALSE(system->isInSystemMenu());
    // Taken before the menu opens, so that any change the library's creation makes to the viewport
    // or culling can be compared afterwards.
    const pl::GxState before = pl::gxGetState();

    EXPECT_FALSE(pressHome());
    EXPECT_EQ(app.asked, 1);
    ASSERT_TRUE(system->isInSystemMenu());
    // The record is held by reference and read again after later frames, so its counters follow
    // the whole test.
    const pl::HomeMenuRecord& lib = pl::homeMenuGetRecord();
    EXPECT_TRUE(lib.created && lib.initialised && lib.adjustFlag);
    EXPECT_EQ(lib.calcs, 1u) << "the menu steps in the frame it opens";
    EXPECT_EQ(lib.soundUpdates, 1u);
    ASSERT_EQ(lib.info, &menu->getDataInfo());
    // The settings as they stood at creation are checked in a copy, because the live block loses
    // its work memory again when the menu closes.
    EXPECT_EQ(lib.infoAtCreate.memSize, kSystemMenuWii::WORK_MEMORY_SIZE);
    EXPECT_NE(lib.infoAtCreate.mem, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(lib.infoAtCreate.mem) % 32, 0u);
    EXPECT_EQ(lib.infoAtCreate.messageFlag, 1);
    EXPECT_EQ(lib.infoAtCreate.region, 1);
    EXPECT_EQ(lib.infoAtCreate.pAllocator, nullptr);
    ASSERT_TRUE(lib.soundCreated);
    EXPECT_EQ(lib.soundMemorySize, kSystemMenuWii::SOUND_MEMORY_SIZE);
    EXPECT_EQ(text(lib.soundArchive, 13), "sound archive");
    EXPECT_TRUE(menu->isLibraryCreated());
    EXPECT_TRUE(errors().isInHomeMenu());
    EXPECT_TRUE(input().isUsingHomeMenu());
    EXPECT_TRUE(pl::padGetPortSettings(0).pointer);
    EXPECT_EQ(pl::gxGetState().viewport[2], before.viewport[2]) << "graphics state put back after creation";
    EXPECT_EQ(pl::gxGetState().cullMode, before.cullMode);

    // HOME again while open is the library's business, not a second opening.
    EXPECT_FALSE(pressHome());
    EXPECT_EQ(app.asked, 1);
    EXPECT_EQ(lib.creates, 1u);
    // The count goes from 1 to 3, so a press while the menu is open lasts two library steps. The
    // two frames below bring it to 5.
    EXPECT_EQ(lib.calcs, 3u);

    // With 1 as the second argument the choice arrives a frame late: the first frame still shows
    // the menu and the second closes it. Without it, as in the other tests, the next frame closes
    // the menu.
    pl::homeMenuScriptSelection(pl::HOME_MENU_SELECT_HOME_BUTTON, 1);
    EXPECT_FALSE(frame());
    EXPECT_TRUE(system->isInSystemMenu());
    EXPECT_FALSE(frame());
    EXPECT_FALSE(system->isInSystemMenu());
    EXPECT_FALSE(lib.created);
    EXPECT_EQ(lib.deletes, 1u);
    EXPECT_EQ(lib.calcs, 5u);
    EXPECT_EQ(lib.soundUpdates, 5u) << "the closing step still updates the library's sound";
    EXPECT_FALSE(menu->isLibraryCreated());
    EXPECT_EQ(menu->getDataInfo().mem, nullptr);
    EXPECT_FALSE(errors().isInHomeMenu());
    EXPECT_FALSE(input().isUsingHomeMenu());
    EXPECT_EQ(menu->getSoundFadeState(), kSystemMenuWii::SOUND_FADE_IN);
    EXPECT_NE(menu->getDataInfo().layoutBuf, nullptr) << "the menu's files stay loaded";

    // A second opening turns the message flag on.
    EXPECT_FALSE(pressHome());
    EXPECT_EQ(lib.infoAtCreate.messageFlag, 2);
    EXPECT_EQ(lib.errors, 0u);
}

TEST_F(Fixture, TheMessageFlagCountsOpeningsModuloFour)
{
    ASSERT_NO_FATAL_FAILURE(start());
    for (int opening = 1; opening <= 5; ++opening)
    {
        pressHome();
        ASSERT_TRUE(system->isInSystemMenu());
        // The first three openings give 1, 2 and 3, the fourth wraps to 0 and the fifth gives 1
        // again.
        EXPECT_EQ(pl::homeMenuGetRecord().infoAtCreate.messageFlag, opening % 4);
        pl::homeMenuScriptSelection(pl::HOME_MENU_SELECT_HOME_BUTTON);
        frame();
        ASSERT_FALSE(system->isInSystemMenu());
    }
    EXPECT_EQ(pl::homeMenuGetRecord().errors, 0u);
}

// A chosen way out closes the menu and asks the main loop to end; the
// error system holds it, and takes it once the program has been released
// (onApplicationExit).
TEST_F(Fixture, TheChosenWayOutEndsTheLoopAndIsTakenAfterIt)
{
    struct tCase
    {
        std::int32_t button;
        std::int32_t action;
        pl::SystemExit how;
    };
    // Without an identified disc a restart goes back to the console's menu.
    const tCase cases[] = {
        {pl::HOME_MENU_SELECT_BUTTON1, kErrorSystemWii::EXIT_RETURN_TO_MENU, pl::SystemExit::ReturnToMenu},
        {pl::HOME_MENU_SELECT_BUTTON2, kErrorSystemWii::EXIT_RESTART, pl::SystemExit::Restart}};
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.button);
        // Every round begins with a new menu, library record and error system, so that an exit
        // action or a delete count from the round before cannot satisfy the checks.
        kSystemMenu::destroy();
        pl::homeMenuReset();
        kErrorSystem::destroy();
        ASSERT_NE(kErrorSystem::create(), nullptr);
        ASSERT_NO_FATAL_FAILURE(start());
        pressHome();
        ASSERT_TRUE(system->isInSystemMenu());
        ASSERT_TRUE(errors().isInHomeMenu());
        // The movie player serves as a marker: it must still be initialised after the choice and
        // be shut down once the way out has been taken.
        pl::moviePlayerInit();
        pl::homeMenuScriptSelection(c.button);
        EXPECT_TRUE(frame()) << "the main loop is asked to end";
        EXPECT_EQ(errors().getExitAction(), c.action);
        EXPECT_FALSE(system->isInSystemMenu()) << "the menu closed";
        EXPECT_FALSE(errors().isInHomeMenu());
        EXPECT_FALSE(menu->isLibraryCreated());
        EXPECT_EQ(pl::homeMenuGetRecord().deletes, 1u);
        EXPECT_TRUE(pl::moviePlayerIsInit()) << "nothing is stopped before the program's release";
        // The request to end is given once. The action itself stays with the error system until
        // onApplicationExit().
        EXPECT_FALSE(frame()) << "only the frame of the choice answers true";
        // Starts as Shutdown, which neither case accepts, so the checks below cannot pass unless
        // an exit was really caught.
        tExit e{pl::SystemExit::Shutdown, 0};
        try
        {
            // The simulated console leaves the program by throwing tExit. Coming back normally
            // therefore means that no exit was taken.
            errors().onApplicationExit();
            ADD_FAILURE() << "the way out returned";
        }
        catch (const tExit& taken)
        {
            e = taken;
        }
        // A restart may end in either result, since it falls back to the console's menu when no
        // disc has been identified.
        if (c.how == pl::SystemExit::Restart)
            EXPECT_TRUE(e.how == pl::SystemExit::Restart || e.how == pl::SystemExit::ReturnToMenu);
        else
            EXPECT_EQ(e.how, c.how);
        EXPECT_FALSE(pl::moviePlayerIsInit()) << "the error system's way out ran";
        pl::viReset();
    }
    // Buttons 3 and 4 only close the menu.
    kSystemMenu::destroy();
    pl::homeMenuReset();
    kErrorSystem::destroy();
    ASSERT_NE(kErrorSystem::create(), nullptr);
    ASSERT_NO_FATAL_FAILURE(start());
    pressHome();
    pl::homeMenuScriptSelection(pl::HOME_MENU_SELECT_BUTTON3);
    EXPECT_FALSE(frame());
    EXPECT_FALSE(system->isInSystemMenu());
}

TEST_F(Fixture, RefusedHomeShowsTheIconOnlyWhenEnabled)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The application is still asked about each press but now answers no, which leads to the icon
    // path instead of an opening.
    app.permit = false;
    pressHome();
    EXPECT_EQ(app.asked, 1);
    EXPECT_FALSE(system->isInSystemMenu());
    EXPECT_EQ(menu->getIconState(), kSystemMenuWii::ICON_HIDDEN)
        << "the icon is off until the game enables it";
    EXPECT_EQ(pl::homeMenuGetRecord().creates, 0u);
    EXPECT_FALSE(errors().isInHomeMenu());

    system->enableDisabledIcon(true);
    EXPECT_TRUE(menu->isDisabledIconEnabled());
    pressHome(0.125);
    const float t0 = app.getCurrentTime();
    EXPECT_EQ(menu->getIconStartTime(), t0);

    // Seconds since the press, and the state and alpha that frame leaves.
    struct tStep
    {
        // Measured from the press and not from the step before; the loop turns it into a frame
        // length by subtracting the time already passed.
        double at;
        std::int32_t state;
        int alpha;
    };
    // The fade-in lasts 0.25 s, so 0.1875 s is three quarters: 255 * 0.75 = 191.25, cut to 191.
    // The fade-out runs from 1.25 s to 1.5 s, so at 1.4375 s a quarter is left: 63.75, cut to 63.
    // The times are multiples of 1/16, which binary floating point holds exactly, so rounding
    // cannot move a boundary.
    const tStep steps[] = {
        {0.125, kSystemMenuWii::ICON_FADING_IN, 127}, // 255 * 0.5, truncated
        {0.1875, kSystemMenuWii::ICON_FADING_IN, 191},
        {0.3125, kSystemMenuWii::ICON_SHOWN, 255},
        {1.0, kSystemMenuWii::ICON_SHOWN, 255},
        {1.3125, kSystemMenuWii::ICON_FADING_OUT, 255}, // the state changes, alpha follows next frame
        {1.375, kSystemMenuWii::ICON_FADING_OUT, 127},
        {1.4375, kSystemMenuWii::ICON_FADING_OUT, 63},
        {1.5625, kSystemMenuWii::ICON_HIDDEN, 0},
    };
    double elapsed = 0.0;
    for (const tStep& s : steps)
    {
        SCOPED_TRACE(s.at);
        frame(s.at - elapsed);
        elapsed = s.at;
        EXPECT_EQ(menu->getIconState(), s.state);
        EXPECT_EQ(menu->getIconAlpha(), s.alpha);
    }
    EXPECT_FALSE(system->isInSystemMenu());
}

TEST_F(Fixture, ASecondRefusedPressRestartsTheIcon)
{
    ASSERT_NO_FATAL_FAILURE(start());
    app.permit = false;
    system->enableDisabledIcon(true);
    pressHome();
    // Past the 0.25 s fade-in, so the icon stands at full alpha when the second press arrives.
    frame(0.3125);
    const float first = menu->getIconStartTime();
    EXPECT_EQ(menu->getIconState(), kSystemMenuWii::ICON_SHOWN);
    pressHome(0.1875); // 0.5 s after the first
    EXPECT_EQ(menu->getIconStartTime(), app.getCurrentTime());
    EXPECT_FLOAT_EQ(menu->getIconStartTime(), first + 0.5f);
    EXPECT_EQ(menu->getIconState(), kSystemMenuWii::ICON_FADING_IN);
    // The alpha drops back to 0 with the new start time; it does not carry on from the fully shown
    // icon.
    EXPECT_EQ(menu->getIconAlpha(), 0);
    frame(0.125);
    EXPECT_EQ(menu->getIconAlpha(), 127) << "the fade-in runs from the second press";

    // The state moves one step a frame, however long the frame.
    frame(2.0);
    EXPECT_EQ(menu->getIconState(), kSystemMenuWii::ICON_SHOWN);
    frame();
    EXPECT_EQ(menu->getIconState(), kSystemMenuWii::ICON_FADING_OUT);
    frame();
    EXPECT_EQ(menu->getIconState(), kSystemMenuWii::ICON_HIDDEN);

    // Disabled again (the wrist-strap screen): a refusal shows nothing new.
    system->enableDisabledIcon(false);
    pressHome();
    EXPECT_EQ(menu->getIconState(), kSystemMenuWii::ICON_HIDDEN);
}

TEST_F(Fixture, SoundFadesOutWhileOpenAndBackInAfter)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // Sound and stream get different levels, so that a mix-up between the two would show.
    sound().setMasterSoundVolume(-6.0f);
    sound().setMasterStreamVolume(-12.0f);
    pressHome(0.125);
    const float opened = app.getCurrentTime();
    EXPECT_EQ(menu->getFadeStartTime(), opened);
    // The volumes are kept as amplitudes, because that is the scale on which the fade multiplies
    // them.
    EXPECT_NEAR(menu->getKeptSoundAmplitude(), amp(-6.0f), 1e-6f);
    EXPECT_NEAR(menu->getKeptStreamAmplitude(), amp(-12.0f), 1e-6f);
    EXPECT_EQ(menu->getSoundFadeState(), kSystemMenuWii::SOUND_FADE_OUT);
    EXPECT_NEAR(sound().getMasterSoundVolume(), -6.0f, 1e-4f) << "full volume at the start of the fade";

    // The fade lasts 0.3 s, so 0.15 s leaves half the amplitude. That takes about 6.02 dB off each
    // level: -6 becomes about -12.02 and -12 about -18.02.
    frame(0.15); // half way
    EXPECT_NEAR(sound().getMasterSoundVolume(), db(amp(-6.0f) * 0.5f), 1e-3f);
    EXPECT_NEAR(sound().getMasterStreamVolume(), db(amp(-12.0f) * 0.5f), 1e-3f);
    const float halfWay = sound().getMasterSoundVolume();

    frame(0.2); // past the end: the state turns silent, volumes untouched this frame
    EXPECT_EQ(menu->getSoundFadeState(), kSystemMenuWii::SOUND_FADE_SILENT);
    EXPECT_EQ(sound().getMasterSoundVolume(), halfWay);
    // The silent level is written from the frame after the state change onwards, so a test for
    // silence needs this extra frame.
    frame();
    EXPECT_EQ(sound().getMasterSoundVolume(), kSystemMenuWii::SILENT_DB);
    EXPECT_EQ(sound().getMasterStreamVolume(), kSystemMenuWii::SILENT_DB);
    // The game raising its volume while the menu shows is overruled each frame.
    sound().setMasterSoundVolume(0.0f);
    frame();
    EXPECT_EQ(sound().getMasterSoundVolume(), kSystemMenuWii::SILENT_DB);

    pl::homeMenuScriptSelection(pl::HOME_MENU_SELECT_HOME_BUTTON);
    frame();
    EXPECT_EQ(menu->getSoundFadeState(), kSystemMenuWii::SOUND_FADE_IN);
    EXPECT_EQ(sound().getMasterSoundVolume(), kSystemMenuWii::SILENT_DB) << "f = 0 in the closing frame";
    // 0.075 of 0.3 s restores a quarter of the amplitude, about 12.04 dB below the kept -6.
    frame(0.075); // a quarter of the way back
    EXPECT_NEAR(sound().getMasterSoundVolume(), db(amp(-6.0f) * 0.25f), 1e-3f);
    // Runs past the end of the fade. The 0 dB set while the menu was open is not taken over: the
    // volume returns to the -6 dB kept at the opening.
    frame(0.3);
    EXPECT_EQ(menu->getSoundFadeState(), kSystemMenuWii::SOUND_FADE_NONE);
    EXPECT_NEAR(sound().getMasterSoundVolume(), -6.0f, 1e-4f);
    EXPECT_NEAR(sound().getMasterStreamVolume(), -12.0f, 1e-4f);

    // With no fade running the game's volume is its own again.
    sound().setMasterSoundVolume(-3.0f);
    frame();
    EXPECT_EQ(sound().getMasterSoundVolume(), -3.0f);
}

TEST_F(Fixture, ReopeningDuringTheFadeInKeepsTheFirstVolumes)
{
    ASSERT_NO_FATAL_FAILURE(start());
    sound().setMasterSoundVolume(-6.0f);
    sound().setMasterStreamVolume(-1.0f);
    pressHome();
    // Longer than the 0.3 s fade, so the sound has gone fully down before the menu closes.
    frame(0.5);
    pl::homeMenuScriptSelection(pl::HOME_MENU_SELECT_HOME_BUTTON);
    frame();
    frame(0.1); // a third of the way back in
    ASSERT_EQ(menu->getSoundFadeState(), kSystemMenuWii::SOUND_FADE_IN);
    // A third of the amplitude is about -15.5 dB. This makes sure the live volume really differs
    // from the kept one before the menu opens again.
    ASSERT_LT(sound().getMasterSoundVolume(), -6.5f);

    pressHome();
    ASSERT_TRUE(system->isInSystemMenu());
    // Taking the live volume here would make the game quieter with each quick reopening, since the
    // fade-in would then end at the lower level.
    EXPECT_NEAR(menu->getKeptSoundAmplitude(), amp(-6.0f), 1e-6f) << "not the part-faded volume";
    frame(0.5);
    pl::homeMenuScriptSelection(pl::HOME_MENU_SELECT_HOME_BUTTON);
    frame();
    frame(0.5);
    EXPECT_EQ(menu->getSoundFadeState(), kSystemMenuWii::SOUND_FADE_NONE);
    EXPECT_NEAR(sound().getMasterSoundVolume(), -6.0f, 1e-4f);
    EXPECT_NEAR(sound().getMasterStreamVolume(), -1.0f, 1e-4f);
}

TEST_F(Fixture, SilenceBecomesMinusEighty)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // -200 dB is an amplitude of 1e-10, far below the float epsilon of about 1.2e-7, so it counts
    // as silence.
    sound().setMasterSoundVolume(-200.0f); // amplitude below the float epsilon
    sound().setMasterStreamVolume(-70.0f);
    pressHome();
    // 0.27 of 0.3 s leaves a tenth of the amplitude, which is 20 dB less: the stream's -70 would
    // become -90 and is held at the lower limit.
    frame(0.27); // a tenth of the amplitude left: -90 dB
    EXPECT_EQ(sound().getMasterSoundVolume(), kSystemMenuWii::SILENT_DB);
    EXPECT_EQ(sound().getMasterStreamVolume(), kSystemMenuWii::SILENT_DB) << "held at -80";
}

TEST_F(Fixture, TheMovieFadesAndKeepsAVolumeTheGameChanged)
{
    const std::vector<std::uint8_t> movie = makeMovie();
    ASSERT_TRUE(pl::discAddFile("MOVIE.THP", movie.data(), movie.size()));
    ASSERT_TRUE(pl::moviePlayerInit(false));
    ASSERT_TRUE(pl::moviePlayerOpen("MOVIE.THP")) << pl::moviePlayerGetLastError();
    // The movie's volume is a whole number and fades on that scale, so half of 100 is 50 with no
    // decibels involved.
    ASSERT_TRUE(pl::moviePlayerSetVolume(100, 0));
    ASSERT_NO_FATAL_FAILURE(start());

    pressHome();
    EXPECT_EQ(menu->getKeptMovieVolume(), 100);
    EXPECT_EQ(menu->getCurrentMovieVolume(), 100);
    frame(0.15); // half way; the clock's float seconds may leave it a unit short
    EXPECT_NEAR(pl::moviePlayerGetVolume(), 50, 1);
    // The first of these two frames ends the fade and the second writes the silence, as with the
    // master volumes.
    frame(0.2);
    frame();
    EXPECT_EQ(pl::moviePlayerGetVolume(), 0);

    // The game sets the movie's volume while the menu shows: it is what the
    // fade-in goes back to.
    ASSERT_TRUE(pl::moviePlayerSetVolume(80, 0));
    frame();
    EXPECT_EQ(menu->getKeptMovieVolume(), 80);
    EXPECT_EQ(pl::moviePlayerGetVolume(), 0);
    pl::homeMenuScriptSelection(pl::HOME_MENU_SELECT_HOME_BUTTON);
    frame();
    // Half of the fade-in towards the new level of 80, not towards the original 100.
    frame(0.15);
    EXPECT_NEAR(pl::moviePlayerGetVolume(), 40, 1);
    frame(0.2);
    EXPECT_EQ(pl::moviePlayerGetVolume(), 80);
    EXPECT_EQ(menu->getSoundFadeState(), kSystemMenuWii::SOUND_FADE_NONE);
}

TEST_F(Fixture, WithoutAMovieTheMovieVolumeIsZero)
{
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(menu->getTHPVolume(), 0);
    menu->setTHPVolume(50); // nothing open: nothing to set
    EXPECT_EQ(menu->getCurrentMovieVolume(), 0);
    pressHome();
    frame(0.5);
    // The fade has run with no movie open, and the kept volume stays 0 instead of picking up the
    // 50 set above.
    EXPECT_EQ(menu->getKeptMovieVolume(), 0);
}

TEST_F(Fixture, TheLayoutFollowsTheConsoleLanguage)
{
    struct tCase
    {
        int console;
        const char* archive;
        std::int32_t region;
    };
    // Languages 1 to 6 have an archive and a region of their own. Japanese, the values above that
    // range and a negative one all fall back to the plain archive and region 0.
    const tCase cases[] = {
        {0, "/homeBtn.arc", 0},     {1, "/homeBtn_ENG.arc", 1}, {2, "/homeBtn_GER.arc", 2},
        {3, "/homeBtn_FRA.arc", 3}, {4, "/homeBtn_SPA.arc", 4}, {5, "/homeBtn_ITA.arc", 5},
        {6, "/homeBtn_NED.arc", 6}, {7, "/homeBtn.arc", 0},     {9, "/homeBtn.arc", 0},
        {-1, "/homeBtn.arc", 0},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.console);
        // The old menu goes before the language is changed, so that start() picks its layout under
        // the new setting.
        kSystemMenu::destroy();
        pl::setConsoleLanguage(c.console);
        ASSERT_NO_FATAL_FAILURE(start());
        const pl::HBMDataInfo& info = menu->getDataInfo();
        // The test's layout files contain their own path, so the loaded bytes tell which archive
        // was read.
        EXPECT_EQ(text(info.layoutBuf, std::strlen(c.archive)), c.archive);
        EXPECT_EQ(info.region, c.region);
    }
}

TEST_F(Fixture, TheDataBlockHoldsTheFilesAndSettings)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const pl::HBMDataInfo& info = menu->getDataInfo();
    EXPECT_EQ(text(info.spkSeBuf, 7), "speaker");
    EXPECT_EQ(text(info.msgBuf, 8), "messages");
    EXPECT_EQ(text(info.configBuf, 14), "configuration!");
    EXPECT_EQ(info.configBufSize, 14u);
    // The four file buffers are checked for 32-byte alignment, while the sample buffers below are
    // held to 64.
    for (const void* b : {info.layoutBuf, info.spkSeBuf, info.msgBuf, info.configBuf})
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 32, 0u);
    EXPECT_EQ(info.soundCallback, nullptr);
    EXPECT_EQ(info.backFlag, 0);
    EXPECT_EQ(info.cursor, 0);
    // No opening has happened yet; the first one raises this to 1.
    EXPECT_EQ(info.messageFlag, 0);
    EXPECT_EQ(info.mem, nullptr) << "work memory only while the menu is open";
    EXPECT_TRUE(menu->isIconPaletteBound());
    for (std::int32_t c = 0; c < kSystemMenuWii::NUM_CHANNELS; ++c)
    {
        ASSERT_NE(menu->getSampleBuffer(c), nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(menu->getSampleBuffer(c)) % 64, 0u);
        EXPECT_EQ(menu->getControllerData().wiiCon[c].pos.x, 0.0f);
        EXPECT_EQ(menu->getControllerData().wiiCon[c].useDevType, 0u);
    }
}

TEST_F(Fixture, AdjustmentFollowsAspectRatioAndTelevision)
{
    struct tCase
    {
        int aspect;
        std::int32_t tv;
        float adjustX;
        float frameDelta;
    };
    // The two settings act independently: the aspect ratio changes adjust.x alone, and the
    // television format changes frameDelta alone. PAL and EURGB60 share the 1.2, and adjust.y
    // stays 1 throughout.
    const tCase cases[] = {
        {0, pl::VI_TVFORMAT_NTSC, 1.0f, 1.0f},
        {1, pl::VI_TVFORMAT_NTSC, 1.3684211f, 1.0f},
        {0, pl::VI_TVFORMAT_PAL, 1.0f, 1.2f},
        {1, pl::VI_TVFORMAT_EURGB60, 1.3684211f, 1.2f},
    };
    for (const tCase& c : cases)
    {
        // Makes a number that differs for each pair of settings, so a failure report shows which
        // case it belongs to.
        SCOPED_TRACE(c.aspect * 10 + c.tv);
        kSystemMenu::destroy();
        pl::setAspectRatioSetting(c.aspect);
        pl::viSetTvFormat(c.tv);
        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_EQ(menu->getDataInfo().adjust.x, c.adjustX);
        EXPECT_EQ(menu->getDataInfo().adjust.y, 1.0f);
        EXPECT_EQ(menu->getDataInfo().frameDelta, c.frameDelta);
    }
}

TEST_F(Fixture, MissingFilesLeaveNullBuffersAndTheMenuStillOpens)
{
    // The files have to go before start(), because that is where the menu loads them into its
    // buffers.
    pl::discRemoveAllFiles();
    ASSERT_NO_FATAL_FAILURE(start());
    const pl::HBMDataInfo& info = menu->getDataInfo();
    EXPECT_EQ(info.layoutBuf, nullptr);
    EXPECT_EQ(info.configBuf, nullptr);
    EXPECT_EQ(info.configBufSize, 0u);
    EXPECT_FALSE(menu->isIconPaletteBound());
    pressHome();
    EXPECT_TRUE(system->isInSystemMenu());
    EXPECT_FALSE(pl::homeMenuGetRecord().soundCreated) << "no sound archive: the menu runs silent";
    pl::homeMenuScriptSelection(pl::HOME_MENU_SELECT_HOME_BUTTON);
    frame();
    EXPECT_FALSE(system->isInSystemMenu());
    EXPECT_EQ(pl::homeMenuGetRecord().errors, 0u);

    // Refused, with the icon enabled but no palette: the state runs, nothing
    // is drawn.
    app.permit = false;
    system->enableDisabledIcon(true);
    pressHome();
    EXPECT_EQ(menu->getIconState(), kSystemMenuWii::ICON_FADING_IN);
    // Earlier draws are dropped first, so the empty list below speaks for this one render call.
    pl::gxClearDraws();
    system->render();
    EXPECT_TRUE(pl::gxGetDraws().empty());
}

TEST_F(Fixture, ReadDvdFileAnswersNullForWhatItCannotRead)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // An arbitrary mark that shows whether a failed read writes to the size.
    unsigned long size = 77;
    EXPECT_EQ(menu->ReadDvdFile("HomeButton2/absent.bin", &size), nullptr);
    EXPECT_EQ(size, 77u) << "size untouched on failure";
    // A file that exists but holds no bytes gives the same null as a missing one, so callers
    // cannot tell the two apart by the result.
    ASSERT_TRUE(pl::discAddFile("HomeButton2/empty.bin", "", 0));
    EXPECT_EQ(menu->ReadDvdFile("HomeButton2/empty.bin", &size), nullptr);
    void* data = menu->ReadDvdFile("HomeButton2/home.csv", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(text(data, size), "messages");
    // The buffer belongs to the caller, who gives it back to the memory system.
    kMemorySystem::get().free(data);
}

TEST_F(Fixture, ADamagedIconPaletteIsRefusedNotRead)
{
    std::vector<std::uint8_t> icon = makeIconPalette();
    // One byte short is enough: the palette is checked against the file's size and is not bound at
    // all.
    icon.resize(icon.size() - 1); // the image runs past the end
    ASSERT_TRUE(pl::discAddFile("HomeButton2/homeBtnIcon.tpl", icon.data(), icon.size()));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_FALSE(menu->isIconPaletteBound());
    app.permit = false;
    system->enableDisabledIcon(true);
    pressHome();
    // Half a second after the refusal the icon would be fully shown, so an empty draw list comes
    // from the missing palette and not from an icon that is still transparent.
    frame(0.5);
    pl::gxClearDraws();
    system->render();
    EXPECT_TRUE(pl::gxGetDraws().empty());
}

TEST_F(Fixture, DestroyingTheMenuWhileOpenReleasesTheLibrary)
{
    ASSERT_NO_FATAL_FAILURE(start());
    pressHome();
    ASSERT_TRUE(pl::homeMenuGetRecord().created);
    // No selection is scripted and no closing frame runs, so the destruction itself has to delete
    // the library, and to do so exactly once.
    kSystemMenu::destroy();
    EXPECT_FALSE(pl::homeMenuGetRecord().created);
    EXPECT_EQ(pl::homeMenuGetRecord().deletes, 1u);
    // Memory leaks would show in the sanitizer's report at exit.
}

TEST_F(Fixture, TheSingletonForwardsToItsPlatformMenu)
{
    // Goes without start() and builds the singleton by hand, so that create, initialise and tick
    // are seen passing through to the platform menu one at a time.
    ASSERT_TRUE(kSystemMenu::create(kString("kSystemMenu"), *kMemorySystem::get().getDefaultHeap()));
    system = kSystemMenu::get();
    EXPECT_EQ(system->getName(), kString("kSystemMenu"));
    ASSERT_NE(system->getPlatformSystemMenu(), nullptr);
    EXPECT_TRUE(system->initialise(&app));
    EXPECT_FALSE(system->isInSystemMenu());
    EXPECT_FALSE(system->tick());
    system->enableDisabledIcon(true);
    // Set through the singleton and read from the platform object, which shows that the call was
    // passed on.
    EXPECT_TRUE(static_cast<kSystemMenuWii*>(system->getPlatformSystemMenu())->isDisabledIconEnabled());

    // The base platform menu is a platform without HOME menu.
    kPlatformSystemMenu none;
    // Initialising must succeed here as well, so a platform without the menu starts normally and
    // its tick never asks the main loop to end.
    EXPECT_TRUE(none.initialise(&app));
    EXPECT_FALSE(none.tick());
    EXPECT_FALSE(none.isInSystemMenu());
}
