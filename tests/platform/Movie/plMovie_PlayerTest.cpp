#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/Audio/plAudio_Device.h"
#include "platform/Audio/plAudio_Sim.h"
#include "platform/Disc/plDisc_Drive.h"
#include "platform/Movie/plMovie_Player.h"
#include "platform/Disc/plDisc_Sim.h"
#include "platform/Graphics/plGraphics_Raster.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/Movie/plMovie_Sim.h"
#include "tests/platform/Movie/plMovie_TestSupport.h"
#include "tools/thp/thpWriter.h"

namespace
{

using Bytes = std::vector<std::uint8_t>;

thp::MovieSpec movie(std::uint32_t frames, std::uint32_t tracks = 1)
{
    thp::MovieSpec s;
    s.frames = frames;
    s.tracks = tracks;
    s.samplesPerFrame = 50;
    // Small pictures: these tests are about reading and pacing.
    s.width = 48;
    s.height = 32;
    return s;
}

struct PlayerTest : ::testing::Test
{
    static constexpr const char* PATH = "MOVIES/INTRO.THP";

    void SetUp() override
    {
        pl::moviePlayerQuit();
        pl::discRemoveAllFiles();
        pl::discClearFaults();
        pl::discResetStats();
        pl::moviePlayerResetStats();
        pl::moviePlayerSetDiscErrorHandler(&countDiscError, &discErrors);
    }

    void TearDown() override
    {
        pl::moviePlayerQuit();
        pl::moviePlayerSetDiscErrorHandler(nullptr, nullptr);
        std::free(buffer);
        pl::discRemoveAllFiles();
        pl::discClearFaults();
    }

    static void countDiscError(void* user) { ++*static_cast<int*>(user); }

    void addMovie(const Bytes& bytes) { ASSERT_TRUE(pl::discAddFile(PATH, bytes.data(), bytes.size())); }

    // Init, open, buffer and preload, as a movie's start runs them.
    bool start(bool loop = false)
    {
        if (!pl::moviePlayerInit() || !pl::moviePlayerOpen(PATH))
            return false;
        const std::uint32_t need = pl::moviePlayerCalcNeedMemory();
        std::free(buffer);
        buffer = std::aligned_alloc(32, need);
        return buffer && pl::moviePlayerSetBuffer(buffer) && pl::moviePlayerPreLoad(loop);
    }

    // Decodes until a decode fails (at most limit); answers the frame drawn
    // after each successful decode.
    static std::vector<std::int32_t> playAll(std::int32_t track = 0, int limit = 100)
    {
        std::vector<std::int32_t> frames;
        for (int i = 0; i < limit && pl::moviePlayerDecode(track) == pl::MOVIE_DECODE_SUCCESS; ++i)
            frames.push_back(pl::moviePlayerDrawCurrentFrame(pl::MovieRenderMode(), 0, 0, 1, 1));
        return frames;
    }

    static std::vector<std::int32_t> upTo(std::int32_t n)
    {
        std::vector<std::int32_t> v;
        for (std::int32_t i = 0; i < n; ++i)
            v.push_back(i);
        return v;
    }

    void* buffer = nullptr;
    int discErrors = 0;
};

TEST_F(PlayerTest, StepsOutOfOrderAreRefused)
{
    addMovie(thp::writeMovie(movie(3)));
    EXPECT_FALSE(pl::moviePlayerOpen(PATH)) << "not initialised";
    EXPECT_TRUE(pl::moviePlayerInit());
    EXPECT_FALSE(pl::moviePlayerInit()) << "already initialised";
    EXPECT_EQ(pl::moviePlayerCalcNeedMemory(), 0u);
    EXPECT_EQ(pl::moviePlayerDecode(0), pl::MOVIE_DECODE_FAILED);
    EXPECT_EQ(pl::moviePlayerDrawCurrentFrame(pl::MovieRenderMode(), 0, 0, 1, 1), -1);
    EXPECT_EQ(pl::moviePlayerGetVolume(), -1);
    ASSERT_TRUE(pl::moviePlayerOpen(PATH));
    EXPECT_FALSE(pl::moviePlayerOpen(PATH)) << "one movie at a time";
    EXPECT_FALSE(pl::moviePlayerPreLoad(false)) << "no buffer yet";
    alignas(32) static std::uint8_t odd[64];
    EXPECT_FALSE(pl::moviePlayerSetBuffer(odd + 4)) << "misaligned";
    EXPECT_EQ(pl::moviePlayerDecode(0), pl::MOVIE_DECODE_FAILED) << "not preloaded";
    EXPECT_TRUE(pl::moviePlayerClose());
    EXPECT_FALSE(pl::moviePlayerClose());
}

TEST_F(PlayerTest, OpenReportsTheMovieAndItsMemoryNeed)
{
    thp::MovieSpec s = movie(6, 3);
    // Counting pictures, whose sizes the memory need below is made of.
    s.pictures = thp::PICTURE_COUNTING;
    s.width = 512;
    s.height = 224;
    s.frameRate = 25.0f;
    s.channels = 1;
    s.frequency = 48000;
    addMovie(thp::writeMovie(s));
    ASSERT_TRUE(pl::moviePlayerInit());
    ASSERT_TRUE(pl::moviePlayerOpen(PATH)) << pl::moviePlayerGetLastError();
    pl::MovieVideoInfo video;
    pl::MovieAudioInfo audio;
    ASSERT_TRUE(pl::moviePlayerGetVideoInfo(&video));
    ASSERT_TRUE(pl::moviePlayerGetAudioInfo(&audio));
    EXPECT_EQ(video.width, 512u);
    EXPECT_EQ(video.height, 224u);
    EXPECT_EQ(audio.channels, 1u);
    EXPECT_EQ(audio.frequency, 48000u);
    EXPECT_EQ(audio.tracks, 3u);
    EXPECT_EQ(audio.samples, 300u);
    EXPECT_FLOAT_EQ(pl::moviePlayerGetFrameRate(), 25.0f);
    EXPECT_EQ(pl::moviePlayerGetTotalFrame(), 6);
    // One buffer per frame read ahead, each the largest record.
    const std::uint32_t largest = (8 + 8 + 64 + 80 + 4 + 50 * 1 * 2 * 3 + 31) / 32 * 32;
    EXPECT_EQ(pl::moviePlayerCalcNeedMemory(), pl::MOVIE_READ_BUFFERS * largest);
    EXPECT_EQ(pl::moviePlayerGetVolume(), pl::MOVIE_VOLUME_MAX);
}

// Short movies (fewer frames than read buffers), exact fits and long ones
// all play every frame once, in order, then end.
TEST_F(PlayerTest, EveryFramePlaysOnceInOrder)
{
    for (std::uint32_t frames : {1u, 3u, 4u, 5u, 13u})
    {
        SCOPED_TRACE(frames);
        pl::moviePlayerQuit();
        pl::discRemoveAllFiles();
        addMovie(thp::writeMovie(movie(frames)));
        ASSERT_TRUE(start()) << pl::moviePlayerGetLastError();
        EXPECT_EQ(playAll(), upTo(static_cast<std::int32_t>(frames)));
        EXPECT_EQ(pl::moviePlayerDecode(0), pl::MOVIE_DECODE_FAILED) << "stays ended";
        EXPECT_EQ(pl::moviePlayerDrawCurrentFrame(pl::MovieRenderMode(), 0, 0, 1, 1),
                  static_cast<std::int32_t>(frames) - 1)
            << "the last frame stays up";
    }
}

TEST_F(PlayerTest, ALoopingMovieStartsOverAfterItsLastFrame)
{
    addMovie(thp::writeMovie(movie(5)));
    ASSERT_TRUE(start(true));
    const std::vector<std::int32_t> frames = playAll(0, 12);
    const std::vector<std::int32_t> expected = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1};
    EXPECT_EQ(frames, expected);
}

TEST_F(PlayerTest, ReadsRunInTheBackgroundWhileTheDriveIsSlow)
{
    addMovie(thp::writeMovie(movie(9)));
    pl::discSetBusyPolls(7);
    ASSERT_TRUE(start());
    EXPECT_EQ(pl::moviePlayerGetStats().frameReads, pl::MOVIE_READ_BUFFERS) << "preload fills the buffers";
    EXPECT_EQ(playAll(), upTo(9));
    EXPECT_EQ(pl::moviePlayerGetStats().frameReads, 9u);
}

TEST_F(PlayerTest, DecodeTakesTheAskedTrack)
{
    addMovie(thp::writeMovie(movie(4, 5)));
    ASSERT_TRUE(start());
    for (std::int32_t track : {0, 3, 4, 1})
    {
        SCOPED_TRACE(track);
        ASSERT_EQ(pl::moviePlayerDecode(track), pl::MOVIE_DECODE_SUCCESS);
        EXPECT_EQ(pl::moviePlayerGetStats().lastAudioTrack, track);
        EXPECT_EQ(pl::moviePlayerGetStats().lastAudioFirstSample, track * 1000);
    }
    EXPECT_EQ(pl::moviePlayerGetStats().audioSamples, 4u * 50u);
}

TEST_F(PlayerTest, ATrackTheMovieLacksFailsTheDecode)
{
    addMovie(thp::writeMovie(movie(4, 2)));
    ASSERT_TRUE(start());
    EXPECT_EQ(pl::moviePlayerDecode(2), pl::MOVIE_DECODE_FAILED);
    EXPECT_NE(std::string(pl::moviePlayerGetLastError()).find("audio track 2"), std::string::npos)
        << pl::moviePlayerGetLastError();
    EXPECT_EQ(pl::moviePlayerDecode(-1), pl::MOVIE_DECODE_FAILED);
}

TEST_F(PlayerTest, AudioStartsOnceAndOnlyForMoviesWithSound)
{
    for (bool sound : {true, false})
    {
        SCOPED_TRACE(sound);
        pl::moviePlayerQuit();
        pl::discRemoveAllFiles();
        pl::moviePlayerResetStats();
        thp::MovieSpec s = movie(3);
        s.audio = sound;
        addMovie(thp::writeMovie(s));
        EXPECT_FALSE(pl::moviePlayerAudioStart()) << "nothing preloaded";
        ASSERT_TRUE(start());
        EXPECT_TRUE(pl::moviePlayerAudioStart());
        EXPECT_TRUE(pl::moviePlayerAudioStart());
        EXPECT_EQ(pl::moviePlayerGetStats().audioPlaying, sound);
        EXPECT_EQ(pl::moviePlayerGetStats().audioStarts, sound ? 1u : 0u);
        EXPECT_TRUE(pl::moviePlayerAudioStop());
        EXPECT_FALSE(pl::moviePlayerGetStats().audioPlaying);
    }
}

TEST_F(PlayerTest, DrawRecordsWhereTheFrameGoes)
{
    addMovie(thp::writeMovie(movie(3)));
    ASSERT_TRUE(start());
    ASSERT_EQ(pl::moviePlayerDecode(0), pl::MOVIE_DECODE_SUCCESS);
    pl::MovieRenderMode mode;
    mode.fbWidth = 640;
    mode.efbHeight = 456;
    EXPECT_EQ(pl::moviePlayerDrawCurrentFrame(mode, 160, 108, 320, 240), 0);
    const pl::MoviePlayerStats s = pl::moviePlayerGetStats();
    EXPECT_EQ(s.drawnFrames, 1u);
    EXPECT_EQ(s.lastDraw.x, 160);
    EXPECT_EQ(s.lastDraw.y, 108);
    EXPECT_EQ(s.lastDraw.width, 320);
    EXPECT_EQ(s.lastDraw.height, 240);
    EXPECT_EQ(s.lastDraw.fbWidth, 640u);
    EXPECT_EQ(s.lastDraw.efbHeight, 456u);
}

TEST_F(PlayerTest, VolumeNeedsAnOpenMovieAndAValidLevel)
{
    addMovie(thp::writeMovie(movie(2)));
    ASSERT_TRUE(start());
    EXPECT_TRUE(pl::moviePlayerSetVolume(40, 0));
    EXPECT_EQ(pl::moviePlayerGetVolume(), 40);
    EXPECT_FALSE(pl::moviePlayerSetVolume(pl::MOVIE_VOLUME_MAX + 1, 0));
    EXPECT_FALSE(pl::moviePlayerSetVolume(-1, 0));
    EXPECT_EQ(pl::moviePlayerGetVolume(), 40);
    pl::moviePlayerQuit();
    EXPECT_EQ(pl::moviePlayerGetVolume(), -1);
    EXPECT_FALSE(pl::moviePlayerSetVolume(10, 0));
}

// Drive errors during the waits of open and preload go to the error screen
// and the reads then finish; a cancelled read fails the step.
TEST_F(PlayerTest, DriveErrorsWhileWaitingGoToTheErrorScreen)
{
    addMovie(thp::writeMovie(movie(6)));
    // The header, the component table, then the four preloaded frames.
    pl::discFailReads(1, pl::DISC_STATE_RETRY, 0);
    ASSERT_TRUE(pl::moviePlayerInit());
    ASSERT_TRUE(pl::moviePlayerOpen(PATH));
    EXPECT_EQ(discErrors, 1);
    pl::discFailReads(2, pl::DISC_STATE_WRONG_DISK, 1);
    buffer = std::aligned_alloc(32, pl::moviePlayerCalcNeedMemory());
    ASSERT_TRUE(pl::moviePlayerSetBuffer(buffer));
    ASSERT_TRUE(pl::moviePlayerPreLoad(false));
    EXPECT_EQ(discErrors, 3);
    EXPECT_EQ(pl::moviePlayerGetStats().discErrors, 3u);
    EXPECT_EQ(playAll(), upTo(6)) << "the frames arrived intact";
}

TEST_F(PlayerTest, ACancelledReadFailsOpenOrPreloadCleanly)
{
    addMovie(thp::writeMovie(movie(6)));
    struct tCase
    {
        std::uint32_t after; // reads that succeed first
        bool opens;
    };
    for (const tCase c : {tCase{0, false}, tCase{1, false}, tCase{2, true}, tCase{4, true}})
    {
        SCOPED_TRACE(c.after);
        pl::moviePlayerQuit();
        pl::discClearFaults();
        pl::discFailReads(1, pl::DISC_STATE_CANCELED, c.after);
        ASSERT_TRUE(pl::moviePlayerInit());
        EXPECT_EQ(pl::moviePlayerOpen(PATH), c.opens);
        if (!c.opens)
        {
            EXPECT_NE(std::string(pl::moviePlayerGetLastError()).find("cancelled"), std::string::npos);
            EXPECT_EQ(pl::moviePlayerGetTotalFrame(), 0) << "nothing left open";
            continue;
        }
        std::free(buffer);
        buffer = std::aligned_alloc(32, pl::moviePlayerCalcNeedMemory());
        ASSERT_TRUE(pl::moviePlayerSetBuffer(buffer));
        EXPECT_FALSE(pl::moviePlayerPreLoad(false));
        EXPECT_EQ(pl::moviePlayerDecode(0), pl::MOVIE_DECODE_FAILED);
    }
}

TEST_F(PlayerTest, ACancelledReadDuringPlaybackEndsTheMovieAfterTheFramesAlreadyRead)
{
    addMovie(thp::writeMovie(movie(10)));
    ASSERT_TRUE(start());
    // Frames 0 to 3 are in the buffers; the read of frame 4 succeeds, that
    // of frame 5 is cancelled.
    pl::discFailReads(1, pl::DISC_STATE_CANCELED, 1);
    EXPECT_EQ(playAll(), upTo(5));
    EXPECT_NE(std::string(pl::moviePlayerGetLastError()).find("frame 5"), std::string::npos)
        << pl::moviePlayerGetLastError();
}

TEST_F(PlayerTest, MissingOrDamagedMoviesAreRefusedWithTheirOffset)
{
    EXPECT_TRUE(pl::moviePlayerInit());
    EXPECT_FALSE(pl::moviePlayerOpen(PATH));
    EXPECT_NE(std::string(pl::moviePlayerGetLastError()).find(PATH), std::string::npos);

    Bytes bad = thp::writeMovie(movie(3));
    putU32(bad, pl::MOVIE_FIELD_FRAME_COUNT, 0);
    addMovie(bad);
    EXPECT_FALSE(pl::moviePlayerOpen(PATH));
    EXPECT_EQ(std::string(pl::moviePlayerGetLastError()),
              std::string(PATH) + ": offset 20: the movie has no frames");

    // Too short for its header: the drive pads the read with zeros, the
    // reader still knows the real size.
    pl::discRemoveAllFiles();
    const Bytes whole = thp::writeMovie(movie(3));
    addMovie(Bytes(whole.begin(), whole.begin() + 40));
    EXPECT_FALSE(pl::moviePlayerOpen(PATH));
    EXPECT_NE(std::string(pl::moviePlayerGetLastError()).find("offset 0: the file is 40 bytes"),
              std::string::npos)
        << pl::moviePlayerGetLastError();
}

TEST_F(PlayerTest, ADamagedFrameEndsPlaybackThere)
{
    thp::MovieSpec s = movie(8);
    Bytes file = thp::writeMovie(s);
    // Frame 5's picture claims more than its record holds.
    std::uint32_t offset = thp::movieDataOffset(s);
    const std::vector<std::uint32_t> sizes = thp::recordSizes(s, thp::moviePictures(s));
    for (std::uint32_t f = 0; f < 5; ++f)
        offset += sizes[f];
    putU32(file, offset + 8, 0x00100000);
    addMovie(file);
    ASSERT_TRUE(start());
    EXPECT_EQ(playAll(), upTo(5));
    EXPECT_NE(std::string(pl::moviePlayerGetLastError()).find("offset " + std::to_string(offset + 8)),
              std::string::npos)
        << pl::moviePlayerGetLastError();
}

TEST_F(PlayerTest, QuitInTheMiddleLetsTheReadInFlightEnd)
{
    addMovie(thp::writeMovie(movie(12)));
    pl::discSetBusyPolls(5);
    ASSERT_TRUE(start());
    ASSERT_EQ(pl::moviePlayerDecode(0), pl::MOVIE_DECODE_SUCCESS); // starts the next read
    pl::moviePlayerQuit();
    EXPECT_FALSE(pl::moviePlayerIsInit());
    // The buffer goes: nothing may land in it afterwards.
    std::free(buffer);
    buffer = nullptr;
    const pl::DiscStats before = pl::discGetStats();
    EXPECT_EQ(pl::moviePlayerDecode(0), pl::MOVIE_DECODE_FAILED);
    EXPECT_EQ(pl::discGetStats().reads, before.reads);

    // And the player starts afresh.
    ASSERT_TRUE(start());
    EXPECT_EQ(playAll(), upTo(12));
}

// The player over random damage: every outcome is a clean failure or a
// movie that plays to its end, the reads staying inside the buffer.
TEST_F(PlayerTest, RandomlyDamagedMoviesFailCleanly)
{
    const Bytes good = thp::writeMovie(movie(6, 2));
    std::mt19937 random(77u);
    int played = 0;
    for (int iteration = 0; iteration < 400; ++iteration)
    {
        Bytes file = good;
        for (int i = 0, n = 1 + static_cast<int>(random() % 4); i < n; ++i)
        {
            const std::size_t at = (random() % 2) ? random() % 128 : random() % file.size();
            file[at] = static_cast<std::uint8_t>(random());
        }
        pl::moviePlayerQuit();
        pl::discRemoveAllFiles();
        addMovie(file);
        if (!start(random() % 2 == 0))
        {
            EXPECT_NE(pl::moviePlayerGetLastError()[0], '\0');
            continue;
        }
        ++played;
        playAll(static_cast<std::int32_t>(random() % 2), 20);
    }
    EXPECT_GT(played, 0);
}

// A damaged picture ends playback at its frame, named with the offset in the
// file of the byte found wrong.
TEST_F(PlayerTest, ADamagedPictureEndsPlaybackWithItsFileOffset)
{
    thp::MovieSpec s = movie(3);
    Bytes file = thp::writeMovie(s);
    // Frame 1's picture starts after its record's two sizes and the two
    // components' sizes; its first byte should open the JPEG image.
    const std::uint32_t picture = thp::movieDataOffset(s) + thp::recordSizes(s, thp::moviePictures(s))[0] + 16;
    ASSERT_EQ(file[picture], 0xFF);
    file[picture] = 0x00;
    addMovie(file);
    ASSERT_TRUE(start());
    EXPECT_EQ(playAll(), upTo(1));
    EXPECT_NE(std::string(pl::moviePlayerGetLastError())
                  .find(std::string(PATH) + ": frame 1, offset " + std::to_string(picture) + ": "),
              std::string::npos)
        << pl::moviePlayerGetLastError();
}

// The picture goes through GX: the movie maker's card, drawn at the middle
// of a 640 x 480 frame, shows the card's colours where its design puts them.
TEST_F(PlayerTest, TheDrawShowsThePictureWhereItIsAsked)
{
    thp::MovieSpec s = movie(2);
    s.width = 320;
    s.height = 240;
    addMovie(thp::writeMovie(s));
    ASSERT_TRUE(start());
    pl::gxResetState();
    pl::gxSimRasterise(true);
    struct Probe
    {
        std::uint32_t x, y; // in the picture
        int r, g, b;
    };
    // Frame f's background is (32 + 3f, 64, 192 - 2f); its square, green
    // (64, 220, 96), covers x 8 + 6f .. 31 + 6f, y 192 .. 215 (whole 8 x 8
    // blocks for f = 0, and whole chroma cells, so no ringing reaches its
    // middle); the top-left corner is background.
    const Probe probes[2][2] = {{{4, 4, 32, 64, 192}, {20, 204, 64, 220, 96}},
                                {{4, 4, 35, 64, 190}, {300, 4, 35, 64, 190}}};
    for (int f = 0; f < 2; ++f)
    {
        SCOPED_TRACE(f);
        ASSERT_EQ(pl::moviePlayerDecode(0), pl::MOVIE_DECODE_SUCCESS) << pl::moviePlayerGetLastError();
        pl::MovieRenderMode mode;
        mode.fbWidth = 640;
        mode.efbHeight = 480;
        ASSERT_EQ(pl::moviePlayerDrawCurrentFrame(mode, 160, 120, 320, 240), f);
        const pl::GxEfb& efb = pl::gxEfb();
        for (const Probe& p : probes[f])
        {
            const pl::GxColor c = efb.color[(120 + p.y) * pl::GxEfb::WIDTH + 160 + p.x];
            EXPECT_NEAR(c.r, p.r, 2) << p.x << "," << p.y;
            EXPECT_NEAR(c.g, p.g, 2) << p.x << "," << p.y;
            EXPECT_NEAR(c.b, p.b, 2) << p.x << "," << p.y;
        }
    }
    EXPECT_EQ(pl::moviePlayerGetStats().drawnFrames, 2u);
    pl::gxSimRasterise(false);
    pl::gxResetState();
}

struct MovieSoundTest : PlayerTest
{
    void SetUp() override
    {
        PlayerTest::SetUp();
        pl::audioReset();
        ASSERT_TRUE(pl::audioInitialise());
        pl::axInit();
        pl::audioCaptureEnable(true);
    }
    void TearDown() override
    {
        PlayerTest::TearDown();
        pl::audioReset();
    }

    // Two frames of the given samples on two tracks at the output's rate,
    // the first decoded with track 1; the counting sound: sample n of a
    // frame's channel c on track t is t * 1000 + c * 100 + n % 100.
    void startMovie(std::uint32_t samplesPerFrame)
    {
        thp::MovieSpec s = movie(2, 2);
        s.samplesPerFrame = samplesPerFrame;
        s.frequency = pl::AX_SAMPLE_RATE;
        addMovie(thp::writeMovie(s));
        ASSERT_TRUE(start());
        ASSERT_EQ(pl::moviePlayerDecode(1), pl::MOVIE_DECODE_SUCCESS);
    }

    static int held(std::uint32_t n, std::uint32_t channel) { return 1000 + static_cast<int>(channel * 100 + n % 100); }
};

TEST_F(MovieSoundTest, TheChosenTrackIsHeardOnceAudioStarts)
{
    startMovie(2 * pl::AX_FRAME_SAMPLES);
    pl::audioRunFrames(1);
    EXPECT_EQ(pl::moviePlayerGetStats().audioPlayedSamples, 0u) << "not started";
    pl::audioCaptureEnable(true);
    ASSERT_TRUE(pl::moviePlayerAudioStart());
    // One decoded frame holds two output frames; the third is silent.
    pl::audioRunFrames(3);
    const std::vector<std::int16_t>& out = pl::audioCapture();
    ASSERT_EQ(out.size(), 3u * 2u * pl::AX_FRAME_SAMPLES);
    for (std::uint32_t n = 0; n < 2 * pl::AX_FRAME_SAMPLES; ++n)
    {
        ASSERT_EQ(out[2 * n], held(n, 0)) << n;
        ASSERT_EQ(out[2 * n + 1], held(n, 1)) << n;
    }
    for (std::uint32_t i = 4 * pl::AX_FRAME_SAMPLES; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << i;
    EXPECT_EQ(pl::moviePlayerGetStats().audioPlayedSamples, 2u * pl::AX_FRAME_SAMPLES);

    // Stopped, the next frame's sound stays queued and unheard.
    ASSERT_EQ(pl::moviePlayerDecode(1), pl::MOVIE_DECODE_SUCCESS);
    ASSERT_TRUE(pl::moviePlayerAudioStop());
    pl::audioCaptureEnable(true);
    pl::audioRunFrames(1);
    for (const std::int16_t v : pl::audioCapture())
        ASSERT_EQ(v, 0);
}

// The volume scales the sound (MOVIE_VOLUME_MAX is full); a fade moves it
// evenly over its time of output, 10 ms being 320 samples at 32 kHz.
TEST_F(MovieSoundTest, TheVolumeScalesAndFadesTheSound)
{
    startMovie(4 * pl::AX_FRAME_SAMPLES);
    ASSERT_TRUE(pl::moviePlayerSetVolume(64, 0));
    ASSERT_TRUE(pl::moviePlayerAudioStart());
    pl::audioRunFrames(1);
    for (std::uint32_t n = 0; n < pl::AX_FRAME_SAMPLES; ++n)
        ASSERT_NEAR(pl::audioCapture()[2 * n], held(n, 0) * 64 / 127, 1) << n;

    ASSERT_TRUE(pl::moviePlayerSetVolume(0, 10));
    EXPECT_EQ(pl::moviePlayerGetVolume(), 0);
    ASSERT_EQ(pl::moviePlayerDecode(1), pl::MOVIE_DECODE_SUCCESS);
    pl::audioCaptureEnable(true);
    pl::audioRunFrames(4);
    const std::vector<std::int16_t>& out = pl::audioCapture();
    // Output sample i is frame 0's sample 96 + i, then frame 1's from 0.
    for (std::uint32_t i = 0; i < 320; ++i)
    {
        const std::uint32_t n = i < 3 * pl::AX_FRAME_SAMPLES ? pl::AX_FRAME_SAMPLES + i : i - 3 * pl::AX_FRAME_SAMPLES;
        const double expected = held(n, 1) * 64.0 / 127.0 * (320.0 - i) / 320.0;
        ASSERT_NEAR(out[2 * i + 1], expected, 2.0) << i;
    }
    for (std::uint32_t i = 320; i < 4 * pl::AX_FRAME_SAMPLES; ++i)
        ASSERT_EQ(out[2 * i + 1], 0) << i;
    EXPECT_EQ(pl::moviePlayerGetStats().audioPlayedSamples, 5u * pl::AX_FRAME_SAMPLES);
}

} // namespace
