/*
 * Exercises movie playback from the game's side: a test puts a generated movie on the simulated
 * disc, starts it through the video system, then alternates field retraces and renders while it
 * reads the stream object and the player's statistics. A successful start gives a handle, and
 * renders then decode, draw and finally end the stream behind it. The simulated disc, player and
 * television are global state shared by the tests, so the fixture resets them around each one. One
 * movie can play at a time, which is why the loops over table rows stop each stream before
 * starting the next.
 */
#include <cstring>

#include "engine/ErrorSystem/kErrorSystemWii.h"
#include "engine/Foundation/kFoundation_Singleton.h"
#include "kVideoSystem_TestSupport.h"
#include "platform/Video/plVideo_Sim.h"
#include "platform/Disc/plDisc_Sim.h"
#include "platform/Movie/plMovie_Sim.h"
#include "platform/System/plSystem_Sim.h"

namespace
{

using VideoSystemTest = VideoFixture;

TEST_F(VideoSystemTest, TheSystemOwnsTheConsoleManager)
{
    kVideoHardwareManagerBase* manager = kVideoSystem::getHardwareManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, ktSingleton<kVideoHardwareManagerBase>::get());
    EXPECT_NE(dynamic_cast<kVideoHardwareManagerWii*>(manager), nullptr);
    // The manager has to start on a 64-byte boundary, so its address leaves no remainder when
    // divided by 64.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(manager) % 64, 0u);
    EXPECT_EQ(video().getName(), "kVideoSystem");

    EXPECT_EQ(manager->getMasterVolume(), 0.0f);
    // The system passes its volume straight on to the manager. 0.25 is exact in binary, so
    // comparing floats for equality is sound here.
    video().setMasterVolume(0.25f);
    EXPECT_EQ(manager->getMasterVolume(), 0.25f);

    // Destroying the system has to take the manager with it, so the local pointer is dead from
    // here on and the singleton is asked instead. TearDown calls destroy a second time.
    kVideoSystem::destroy();
    EXPECT_EQ(ktSingleton<kVideoHardwareManagerBase>::get(), nullptr);
}

// The base plays nothing.
struct tNoVideo : kVideoHardwareManagerBase
{
    // None of the playback functions is overridden, so the calls in the test below run the base
    // class's own versions.
    void getPlatform() override {}
};

TEST_F(VideoSystemTest, TheBaseManagerPlaysNothingAndKeepsTheVolume)
{
    tNoVideo base;
    EXPECT_TRUE(base.initialise());
    EXPECT_EQ(base.playStream(kTokenPath("movies\\intro"), false), kVideoStreamHandle(-1));
    EXPECT_EQ(base.getStreamState(kVideoStreamHandle(0)), VIDEO_STREAM_FINISHED);
    // A negative volume shows that the base stores the number as given and does not clamp it.
    base.setMasterVolume(-3.5f);
    EXPECT_EQ(base.getMasterVolume(), -3.5f);
}

// The movie path a game path plays, by television shape.
struct tPathCase
{
    int aspect; // 1: 16:9
    const char* gamePath;
    const char* discFile;
};

// Each row sets the television shape, the path the game asks for and the file that must open. For
// example "movies\intro.bik" on 16:9 loses its extension, is put in upper case, and gains "_W"
// before ".THP", giving MOVIES/INTRO_W.THP. A path without an extension gets ".THP" as well.
const tPathCase kPathCases[] = {
    {0, "movies\\intro", "MOVIES/INTRO.THP"},     {1, "movies\\intro", "MOVIES/INTRO_W.THP"},
    {0, "movies\\intro.bik", "MOVIES/INTRO.THP"}, {1, "movies\\intro.bik", "MOVIES/INTRO_W.THP"},
    {1, "Credits.thp", "CREDITS_W.THP"},          {0, "Credits.thp", "CREDITS.THP"},
};

TEST_F(VideoSystemTest, WideTelevisionsPlayTheWVariant)
{
    // The variants differ in length, which tells which one opened.
    addMovie("MOVIES/INTRO.THP", movie(3));
    addMovie("MOVIES/INTRO_W.THP", movie(7));
    addMovie("CREDITS.THP", movie(4));
    addMovie("CREDITS_W.THP", movie(9));
    for (const tPathCase& c : kPathCases)
    {
        SCOPED_TRACE(c.gamePath + std::string(c.aspect ? " on 16:9" : " on 4:3"));
        // The shape has to be set before the path is asked for, because both getMoviePath and
        // playStream choose the variant from it.
        pl::setAspectRatioSetting(c.aspect);
        const kTokenPath path(c.gamePath);
        EXPECT_STREQ(kVideoHardwareManagerWii::getMoviePath(path).asString('/').c_str(), c.discFile);

        const kVideoStreamHandle handle = video().playStream(path, false);
        ASSERT_NE(handle, kVideoStreamHandle(-1)) << pl::moviePlayerGetLastError();
        const bool wide = std::strstr(c.discFile, "_W") != nullptr;
        const bool credits = std::strstr(c.discFile, "CREDITS") != nullptr;
        // The length identifies the file that really opened: 3 or 7 frames for the intro and 4 or
        // 9 for the credits, narrow and wide. This catches a playStream that opens another file
        // than getMoviePath names.
        EXPECT_EQ(pl::moviePlayerGetTotalFrame(), credits ? (wide ? 9 : 4) : (wide ? 7 : 3));
        video().stopStream(handle);
    }
}

TEST_F(VideoSystemTest, AWideTelevisionWithoutAWideMoviePlaysNothing)
{
    addMovie("MOVIES/INTRO.THP", movie(3));
    pl::setAspectRatioSetting(1);
    // Only the 4:3 file is on the disc. The wide path is not found and there is no fall back to
    // the narrow movie, so the start fails and the handle is -1.
    EXPECT_EQ(video().playStream(kTokenPath("movies\\intro"), false), kVideoStreamHandle(-1));
    EXPECT_EQ(wii().getPlayingCount(), 0);
    EXPECT_FALSE(pl::moviePlayerIsInit()) << "the player was shut down";
}

// The audio track by language and by the tracks the movie has.
struct tTrackCase
{
    keLanguage language;
    std::uint32_t tracks;
    std::int32_t expected;
};

// Tracks count from 0, so a language's track exists only when the movie has more tracks than that
// number. Spanish wants track 4: with 5 tracks it gets it, with 4 it falls back to 0. Italian
// wants track 3 and still gets it from 4 tracks, while German wants track 2 and gets 0 from a
// movie with 2.
const tTrackCase kTrackCases[] = {
    {LANGUAGE_ENGLISH, 5, 0}, {LANGUAGE_FRENCH, 5, 1},  {LANGUAGE_GERMAN, 5, 2},   {LANGUAGE_ITALIAN, 5, 3},
    {LANGUAGE_SPANISH, 5, 4}, {LANGUAGE_DUTCH, 5, 0},   {LANGUAGE_JAPANESE, 5, 0}, {LANGUAGE_NONE, 5, 0},
    {LANGUAGE_FRENCH, 1, 0},  {LANGUAGE_SPANISH, 4, 0}, {LANGUAGE_ITALIAN, 4, 3},  {LANGUAGE_GERMAN, 2, 0},
};

TEST_F(VideoSystemTest, TheLanguagePicksTheTrackWhenTheMovieHasIt)
{
    // The console's language is fixed and the cached one dropped before the loop, so a lookup that
    // reaches the console's setting has a known answer and not one left by an earlier test.
    pl::setConsoleLanguage(1);
    kLanguage::resetCache();
    for (const tTrackCase& c : kTrackCases)
    {
        SCOPED_TRACE(testing::Message() << "language " << c.language << ", " << c.tracks << " tracks");
        pl::discRemoveAllFiles();
        // The same file name is used for each row, which is why the disc is emptied first. At
        // 59.94 frames a second on an NTSC television one retrace is one movie frame, so the
        // single frame() below is enough to decode sound.
        addMovie("MOVIE.THP", movie(4, 59.94f, c.tracks));
        kLanguage::overrideLanguage(c.language);
        const kVideoStreamHandle handle = video().playStream(kTokenPath("movie"), false);
        ASSERT_NE(handle, kVideoStreamHandle(-1));
        EXPECT_EQ(wii().getStream(handle)->getAudioTrack(), c.expected);
        frame(); // one movie frame: decoded with its sound
        EXPECT_EQ(pl::moviePlayerGetStats().lastAudioTrack, c.expected);
        // The generated sound starts at 1000 times its track number, 4000 for Spanish with 5
        // tracks. This shows that the samples came from the chosen track and not merely that its
        // number was recorded.
        EXPECT_EQ(pl::moviePlayerGetStats().lastAudioFirstSample, c.expected * 1000);
        video().stopStream(handle);
    }
}

TEST_F(VideoSystemTest, LanguageTableCoversEveryLanguageValue)
{
    // Indexed by the language's numeric value: 3 to 6 give tracks 1 to 4 and the other values give
    // track 0.
    const unsigned long expected[kVideoHardwareManagerBase::LANGUAGE_TRACK_COUNT] = {0, 0, 0, 1, 2, 3, 4, 0,
                                                                                     0, 0, 0, 0, 0, 0, 0};
    for (int language = 0; language < kVideoHardwareManagerBase::LANGUAGE_TRACK_COUNT; ++language)
    {
        kLanguage::overrideLanguage(static_cast<keLanguage>(language));
        // Value 0 gets a known console language. The cache is reset after the setting changes,
        // since a language cached earlier would otherwise hide it from the lookup below.
        if (language == 0)
        {
            pl::setConsoleLanguage(1);
            kLanguage::resetCache();
        }
        EXPECT_EQ(wii().getLanguageTrack(), expected[language]) << language;
    }
}

// Pacing: the movie's frame follows the retrace count at the movie's rate
// against the television's field rate, one decode per change.
struct tPaceCase
{
    std::int32_t tvFormat;
    float frameRate;
    // Truncated, not rounded: 23.976 becomes 2397. Rounding to 2398 would give a slightly
    // different pace.
    std::int64_t rateHundredths; // truncate(100 * rate)
    std::int64_t fieldHundredths;
};

// The rows pair movie rates with 59.94 and 50 Hz fields, and no movie is faster than its
// television. A retrace therefore advances the movie by one frame at most, which the decode count
// below relies on.
const tPaceCase kPaceCases[] = {
    {pl::VI_TVFORMAT_NTSC, 29.97f, 2997, 5994}, {pl::VI_TVFORMAT_NTSC, 59.94f, 5994, 5994},
    {pl::VI_TVFORMAT_NTSC, 25.0f, 2500, 5994},  {pl::VI_TVFORMAT_NTSC, 23.976f, 2397, 5994},
    {pl::VI_TVFORMAT_PAL, 25.0f, 2500, 5000},   {pl::VI_TVFORMAT_PAL, 50.0f, 5000, 5000},
    {pl::VI_TVFORMAT_PAL, 29.97f, 2997, 5000},  {pl::VI_TVFORMAT_EURGB60, 29.97f, 2997, 5994},
    {pl::VI_TVFORMAT_MPAL, 15.0f, 1500, 5994},
};

TEST_F(VideoSystemTest, FramesArePacedByTheRetraceCount)
{
    for (const tPaceCase& c : kPaceCases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.tvFormat << ", " << c.frameRate << " fps");
        pl::discRemoveAllFiles();
        pl::viSetTvFormat(c.tvFormat);
        // Enough frames for the 60 retraces watched (61 at most, at 50 or 59.94 fps).
        addMovie("PACE.THP", movie(64, c.frameRate));
        // The retrace count is not reset between rows, so these waits and the earlier rows leave
        // each stream a different starting count. Pacing has to be measured from the stream's own
        // start.
        for (int skip = 0; skip < 3; ++skip) // start at different retrace counts
            pl::viWaitForRetrace();
        const kVideoStreamHandle handle = video().playStream(kTokenPath("pace"), false);
        ASSERT_NE(handle, kVideoStreamHandle(-1));
        kThpStream* stream = wii().getStream(handle);
        // Cleared after the start, so the counts below cover just the frames paced in this row.
        pl::moviePlayerResetStats();
        for (std::int64_t r = 0; r <= 60; ++r)
        {
            // The first pass renders without a retrace, which checks that rendering alone does not
            // advance the movie.
            frame(r == 0 ? 0 : 1);
            // Integer division gives the number of whole movie frames due. At 2997 over 5994,
            // retrace 1 gives 0 and retrace 2 gives 1. At 2397 over 5994, retrace 2 gives 4794 /
            // 5994 = 0 and retrace 3 gives 7191 / 5994 = 1.
            const std::int64_t expected = r * c.rateHundredths / c.fieldHundredths;
            ASSERT_EQ(stream->getCurrentFrame(), expected) << "retrace " << r;
            ASSERT_EQ(static_cast<std::int64_t>(pl::moviePlayerGetStats().decodedFrames), expected)
                << "retrace " << r;
            // Nothing is shown, and no sound plays, before the first decode.
            ASSERT_EQ(stream->isWaitingForFirstFrame(), expected == 0);
            ASSERT_EQ(pl::moviePlayerGetStats().audioStarts, expected == 0 ? 0u : 1u);
            // The current frame counts decoded frames from 1 while drawn frames are numbered from
            // 0 in the file, so the picture on screen is one lower.
            if (expected > 0)
                ASSERT_EQ(stream->getLastDrawnFrame(), expected - 1);
            else
                ASSERT_EQ(pl::moviePlayerGetStats().drawnFrames, 0u);
        }
        video().stopStream(handle);
    }
}

TEST_F(VideoSystemTest, TwoRetracesAdvanceA2997MovieOneFrameAt5994)
{
    // 29.97 is half of the 59.94 field rate, so the first retrace is not yet worth a frame and the
    // second completes it.
    addMovie("PACE.THP", movie(20, 29.97f));
    const kVideoStreamHandle handle = video().playStream(kTokenPath("pace"), false);
    kThpStream* stream = wii().getStream(handle);
    ASSERT_NE(stream, nullptr);
    frame(1);
    EXPECT_EQ(stream->getCurrentFrame(), 0);
    frame(1);
    EXPECT_EQ(stream->getCurrentFrame(), 1);
    EXPECT_EQ(pl::moviePlayerGetStats().lastDraw.frame, 0) << "the first frame in the file";
}

// The movie state's loop: render while the stream plays; the last frame is
// drawn, then the manager stops the stream.
TEST_F(VideoSystemTest, AMovieEndsAfterItsLastFrameIsDrawn)
{
    addMovie("END.THP", movie(5, 59.94f));
    const kVideoStreamHandle handle = video().playStream(kTokenPath("end"), false);
    ASSERT_EQ(handle, kVideoStreamHandle(0));
    EXPECT_EQ(video().getStreamState(handle), VIDEO_STREAM_PLAYING);
    std::vector<std::int32_t> shown;
    int frames = 0;
    // The bound of 100 turns a stream that does not finish into a failed comparison instead of an
    // endless loop.
    while (video().getStreamState(handle) != VIDEO_STREAM_FINISHED && frames < 100)
    {
        frame();
        ++frames;
        shown.push_back(pl::moviePlayerGetStats().lastDraw.frame);
    }
    // Five frames take five renders. The state becomes finished in the same render that draws
    // frame 4, so the loop ends without losing or repeating a picture.
    EXPECT_EQ(shown, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_NE(wii().getStream(handle), nullptr) << "finished, not yet stopped";
    // Finishing and stopping are separate steps: it takes one more render for the manager to
    // remove the stream and shut the player down.
    frame();
    EXPECT_EQ(wii().getStream(handle), nullptr);
    EXPECT_EQ(wii().getPlayingCount(), 0);
    EXPECT_FALSE(pl::moviePlayerIsInit());
}

TEST_F(VideoSystemTest, OneMovieAtATimeAndHandlesAreReused)
{
    addMovie("A.THP", movie(30));
    const kVideoStreamHandle first = video().playStream(kTokenPath("a"), false);
    EXPECT_EQ(first, kVideoStreamHandle(0));
    // A second start is refused while the first stream holds the player, and the refusal leaves
    // the first one playing.
    EXPECT_EQ(video().playStream(kTokenPath("a"), false), kVideoStreamHandle(-1)) << "one plays already";
    EXPECT_EQ(wii().getPlayingCount(), 1);

    video().stopStream(first);
    EXPECT_EQ(wii().getPlayingCount(), 0);
    EXPECT_EQ(video().getStreamState(first), VIDEO_STREAM_FINISHED);
    // Stopping is tolerant: a handle already stopped, the failure value -1 and a handle beyond the
    // list all leave the playing count at 0 and not below it.
    video().stopStream(first); // again: nothing
    video().stopStream(kVideoStreamHandle(-1));
    video().stopStream(kVideoStreamHandle(7));
    EXPECT_EQ(wii().getPlayingCount(), 0);

    EXPECT_EQ(video().playStream(kTokenPath("a"), false), kVideoStreamHandle(0));
    // The stream count is still 1 after a second movie, because the freed place 0 was used again
    // and the list did not grow.
    EXPECT_EQ(wii().getStreamCount(), 1);
    EXPECT_EQ(video().getStreamState(kVideoStreamHandle(-1)), VIDEO_STREAM_FINISHED);
    EXPECT_EQ(video().getStreamState(kVideoStreamHandle(5)), VIDEO_STREAM_FINISHED);
}

TEST_F(VideoSystemTest, AMovieThatCannotStartLeavesItsHandleFree)
{
    std::vector<std::uint8_t> bad = thp::writeMovie(movie(3));
    // Damages the first byte of an otherwise good movie, so the file opens but its header is
    // rejected. The error checked below names the file and offset 0.
    bad[0] = 'X';
    ASSERT_TRUE(pl::discAddFile("BAD.THP", bad.data(), bad.size()));
    addMovie("GOOD.THP", movie(3));

    EXPECT_EQ(video().playStream(kTokenPath("missing"), false), kVideoStreamHandle(-1));
    EXPECT_EQ(video().playStream(kTokenPath("bad"), false), kVideoStreamHandle(-1));
    EXPECT_NE(std::string(pl::moviePlayerGetLastError()).find("BAD.THP: offset 0"), std::string::npos);
    EXPECT_EQ(wii().getPlayingCount(), 0);
    EXPECT_FALSE(pl::moviePlayerIsInit());
    // Two failed starts came before this one. Getting handle 0 and a stream count of 1 shows that
    // neither kept a place.
    EXPECT_EQ(video().playStream(kTokenPath("good"), false), kVideoStreamHandle(0));
    EXPECT_EQ(wii().getStreamCount(), 1);

    // A preload that fails (its read is cancelled) also gives up cleanly.
    video().stopStream(kVideoStreamHandle(0));
    // The same file has just played, so the cancelled read is what makes this start fail.
    pl::discFailReads(1, pl::DISC_STATE_CANCELED, 3);
    EXPECT_EQ(video().playStream(kTokenPath("good"), false), kVideoStreamHandle(-1));
    EXPECT_FALSE(pl::moviePlayerIsInit());
}

TEST_F(VideoSystemTest, MoviesAreCentredInTheFrameBuffer)
{
    struct tCase
    {
        std::uint32_t width, height;
        std::int32_t left, top;
    };
    // The corner is half of what the movie leaves of 640 by 480. A 320 by 240 movie gives (640 -
    // 320) / 2 = 160 and (480 - 240) / 2 = 120. A 704 wide one gives -32 and hangs over both sides
    // equally. An odd 321 by 241 leaves 159.5 and 119.5, which lose the half.
    for (const tCase c : {tCase{320, 240, 160, 120}, tCase{640, 448, 0, 16}, tCase{704, 480, -32, 0},
                          tCase{321, 241, 159, 119}})
    {
        SCOPED_TRACE(c.width);
        // Two frames: the first is the one drawn.
        thp::MovieSpec s = movie(2, 59.94f);
        s.width = c.width;
        s.height = c.height;
        pl::discRemoveAllFiles();
        addMovie("C.THP", s);
        const kVideoStreamHandle handle = video().playStream(kTokenPath("c"), false);
        ASSERT_NE(handle, kVideoStreamHandle(-1));
        EXPECT_EQ(wii().getStream(handle)->getLeft(), c.left);
        EXPECT_EQ(wii().getStream(handle)->getTop(), c.top);
        frame();
        const pl::MoviePlayerStats st = pl::moviePlayerGetStats();
        EXPECT_EQ(st.lastDraw.x, c.left);
        EXPECT_EQ(st.lastDraw.y, c.top);
        EXPECT_EQ(st.lastDraw.width, static_cast<std::int32_t>(c.width));
        EXPECT_EQ(st.lastDraw.height, static_cast<std::int32_t>(c.height));
        EXPECT_EQ(st.lastDraw.fbWidth, ndl().getBackBufferWidth());
        EXPECT_EQ(st.lastDraw.efbHeight, ndl().getBackBufferHeight());
        video().stopStream(handle);
    }
}

TEST_F(VideoSystemTest, RenderIsOnePassWithOrWithoutAMovie)
{
    ndl().startFrame();
    // With no movie playing, render still has to do its clear and close its pass, or the next pass
    // in the frame would find one open.
    video().render();
    EXPECT_EQ(ndl().getLastClearFlags(), 4u);
    EXPECT_EQ(ndl().getLastRenderFlags(), 0u);
    EXPECT_FALSE(ndl().isRenderOpen());

    addMovie("R.THP", movie(10, 59.94f));
    ASSERT_NE(video().playStream(kTokenPath("r"), false), kVideoStreamHandle(-1));
    // Makes the movie's first frame due at 59.94 fps; without this retrace the render would have
    // nothing to draw.
    pl::viWaitForRetrace();
    video().render();
    EXPECT_EQ(ndl().getLastClearFlags(), 4u);
    EXPECT_FALSE(ndl().isRenderOpen());
    EXPECT_EQ(pl::moviePlayerGetStats().drawnFrames, 1u);
    ndl().endFrame();
}

// A drive error while the player opens the movie brings up the error screen;
// once the drive recovers the movie plays.
TEST_F(VideoSystemTest, DiscErrorsWhileOpeningShowTheErrorScreen)
{
    addMovie("E.THP", movie(6, 59.94f));
    const std::int32_t statuses[] = {pl::DISC_STATE_RETRY};
    // The drive status and the failing read are scripted together: the read makes the player meet
    // an error, and the status is what the error screen finds when it polls the drive.
    pl::discScriptDriveStatus(statuses, 1, 0);
    pl::discFailReads(1, pl::DISC_STATE_RETRY, 0);
    const std::uint32_t framesBefore = ndl().getPresentedFrames();

    const kVideoStreamHandle handle = video().playStream(kTokenPath("e"), false);
    ASSERT_NE(handle, kVideoStreamHandle(-1)) << pl::moviePlayerGetLastError();
    EXPECT_EQ(pl::moviePlayerGetStats().discErrors, 1u);
    EXPECT_GE(pl::discGetDriveStatusPolls(), 2u) << "the error screen polled the drive until it was idle";
    EXPECT_GT(ndl().getPresentedFrames(), framesBefore) << "the message was shown";
    ASSERT_GT(ndl().getLastFrameText().getCount(), 0);
    EXPECT_STREQ(ndl().getLastFrameText()[0].text.c_str(),
                 kErrorSystemWii::s_dvdErrorMessagesEnglish[kErrorSystemWii::DVD_ERROR_RETRY].str());

    // At one movie frame per field, six renders reach the last frame, number 5. The error at the
    // start has cost the movie no pictures.
    for (int i = 0; i < 6; ++i)
        frame();
    EXPECT_EQ(pl::moviePlayerGetStats().lastDraw.frame, 5);
}

// The error screen shuts the player down before a restart: the stream then
// reports finished and ends at its next render without touching the player.
TEST_F(VideoSystemTest, APlayerShutDownUnderAStreamEndsIt)
{
    addMovie("Q.THP", movie(30, 59.94f));
    const kVideoStreamHandle handle = video().playStream(kTokenPath("q"), false);
    ASSERT_NE(handle, kVideoStreamHandle(-1));
    frame();
    frame();
    // Shuts the player down behind the stream's back with 28 of its 30 frames still to come, so
    // the finished state below cannot come from reaching the end.
    pl::moviePlayerQuit();
    EXPECT_EQ(video().getStreamState(handle), VIDEO_STREAM_FINISHED);
    frame();
    EXPECT_EQ(wii().getStream(handle), nullptr);
    EXPECT_EQ(wii().getPlayingCount(), 0);
}

} // namespace
