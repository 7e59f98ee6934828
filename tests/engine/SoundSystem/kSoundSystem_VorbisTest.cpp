// Ogg Vorbis streams from the disc: states, stopping with a read in flight,
// looping, stereo split, the end of a stream, what the capture hears, and
// files that must fail rather than hang.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/FileSystem/kFileSystem_TestSupport.h"
#include "engine/SoundSystem/kSoundSystem_HardwareManager.h"
#include "engine/SoundSystem/kSoundSystem_HardwareStream.h"
#include "engine/SoundSystem/kSoundSystem_VorbisStream.h"
#include "platform/Audio/plAudio_Sim.h"
#include "tools/ogg/oggencode.h"
#include "tests/support/kTestSupport_Paths.h"

namespace
{

// Encodes interleaved 16-bit samples into an Ogg Vorbis file in memory. extraComment makes the
// headers larger by about that many bytes. A failed encode is recorded but doesn't stop the test,
// which then carries on with whatever out holds.
std::vector<std::uint8_t> ogg(const std::vector<std::int16_t>& samples, std::uint32_t channels,
                              std::uint32_t rate = 44100, std::size_t extraComment = 0)
{
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_TRUE(oggencode::encode(samples, channels, rate, 0.4f, out, error, extraComment)) << error;
    return out;
}

// A half-scale sine at 44,100 Hz. The length is cut to whole samples: 2.0 seconds gives 88,200 per
// channel.
std::vector<std::uint8_t> tone(double hertz, double seconds, std::uint32_t channels = 1)
{
    return ogg(oggencode::sine(hertz, 0.5, channels, 44100, static_cast<std::uint32_t>(seconds * 44100)),
               channels);
}

// Frequency of one channel of the capture (0 left, 1 right) from its
// upward zero crossings, over the samples from first to last.
double frequency(const std::vector<std::int16_t>& out, int channel, std::size_t first, std::size_t last)
{
    std::size_t crossings = 0, firstCrossing = 0, lastCrossing = 0;
    for (std::size_t i = first + 1; i < last; ++i)
    {
        // A step from below zero to zero or above happens once per cycle of a plain tone, so each
        // crossing marks the start of one period. The capture is interleaved, hence the index 2 *
        // i + channel.
        if (out[2 * (i - 1) + channel] < 0 && out[2 * i + channel] >= 0)
        {
            if (crossings == 0)
                firstCrossing = i;
            lastCrossing = i;
            ++crossings;
        }
    }
    // One crossing alone spans no period, and the division below would be by zero.
    if (crossings < 2)
        return 0.0;
    // There is one period fewer than there are crossings. At the capture's 32,000 samples a
    // second, 12 crossings spread over 800 samples are 11 periods: 32000 x 11 / 800 = 440 Hz.
    return 32000.0 * static_cast<double>(crossings - 1) / static_cast<double>(lastCrossing - firstCrossing);
}

// Runs the whole streaming path without a game: the disc reader, the hardware streams and the
// stream manager are real engine objects over a simulated disc and audio device. Time moves only
// when a test calls frame(), so states can be checked between exact steps.
struct Vorbis : disctest::DiscFixture
{
    kStreamManager* streams = nullptr;
    kHardwareManagerBase* hardware = nullptr;

    void SetUp() override
    {
        DiscFixture::SetUp();
        pl::audioReset();
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        // Built from the bottom up: the file reader, then the hardware manager, then the stream
        // manager that draws on both. TearDown takes the stream manager away before the hardware
        // manager.
        ASSERT_TRUE(ktSingleton<kNativeAsyncFileRequestsWii>::create(heap, 16));
        reader = ktSingleton<kNativeAsyncFileRequestsWii>::get();
        ASSERT_TRUE(reader->initialise());
        ASSERT_TRUE((ktSingleton<kHardwareManagerBase>::replace<kHardwareManagerWii>(heap, 16)));
        hardware = kHardwareManagerBase::get();
        ASSERT_TRUE(hardware->initialise());
        ASSERT_TRUE(kStreamManager::create(heap, 16));
        streams = kStreamManager::get();
    }
    void TearDown() override
    {
        kStreamManager::destroy();
        kHardwareManagerBase::destroy();
        pl::audioReset();
        DiscFixture::TearDown();
    }
    void put(const char* name, const std::vector<std::uint8_t>& bytes)
    {
        pl::discAddFile(name, bytes.data(), bytes.size());
    }
    // One game frame: the disc, the hardware, the streams, then 18 ms of
    // audio.
    void frame(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            // The order matters. Polling first lets a read that has just completed reach its
            // stream in this same frame; the streams are updated between the hardware's
            // startUpdate and endUpdate; the audio runs last, on what they committed. Six audio
            // frames of 96 samples are 576 samples, 18 ms at 32,000 Hz.
            reader->pollAsyncReadRequests(false);
            hardware->startUpdate(1.0f / 60);
            streams->update();
            hardware->endUpdate();
            pl::audioRunFrames(6);
        }
    }
    // Garbage, an empty file, a file cut short and one of three channels.
    void putFilesThatCannotPlay()
    {
        // Neighbouring bytes differ by 7 modulo 256, so the OggS mark that opens each Ogg page
        // can't turn up by chance.
        std::vector<std::uint8_t> garbage(20010);
        for (std::size_t i = 0; i < garbage.size(); ++i)
            garbage[i] = static_cast<std::uint8_t>(i * 7);
        std::vector<std::uint8_t> truncated = tone(440.0, 1.0);
        // The cut falls inside the Vorbis headers, so this file fails while opening and not part
        // way through its sound.
        truncated.resize(3000);
        put("GARBAGE.OGG", garbage);
        put("EMPTY.OGG", {});
        put("TRUNC.OGG", truncated);
        put("THREE.OGG", ogg(oggencode::sine(440.0, 0.5, 3, 44100, 4410), 3));
    }
    // Frames until the handle reports state 3; how many it took (or limit).
    int playToEnd(kStreamHandle h, int limit)
    {
        // Returns limit when the stream has not ended in time, which is why callers check that the
        // result is below the limit they passed.
        int frames = 0;
        while (streams->getStreamState(h) != kStreamManager::ENDED && frames < limit)
        {
            frame();
            ++frames;
        }
        return frames;
    }
};

TEST_F(Vorbis, AToneIsHeardAtItsFrequencyAndTheStreamEndsAfterIt)
{
    put("TONE.OGG", tone(440.0, 2.0));
    pl::audioCaptureEnable(true);
    const kStreamHandle h = streams->primeStream(kTokenPath("TONE.WAV"), false, true); // made .OGG
    ASSERT_EQ(h, 0);
    EXPECT_EQ(streams->getStreamState(h), kStreamManager::PREPARING);
    frame(3);
    EXPECT_EQ(streams->getStreamState(h), kStreamManager::PRIMED);
    streams->setStreamVolume(h, 0.0f);
    streams->startStream(h);
    EXPECT_EQ(streams->getStreamState(h), kStreamManager::PLAYING);
    const int frames = playToEnd(h, 400);
    ASSERT_LT(frames, 400) << "the stream never ended";
    EXPECT_EQ(streams->getStreamCount(), 0) << "deleted by the update that saw it finish";
    EXPECT_EQ(hardware->getFreeStreamCount(), kHardwareManagerBase::MAX_STREAMS);

    const std::vector<std::int16_t>& out = pl::audioCapture();
    // The tone peaks near 16,384, so a threshold of 8,000 ignores the silence before and after it.
    // The first and last loud samples then mark where the tone begins and ends.
    std::size_t firstLoud = 0, lastLoud = 0;
    for (std::size_t i = 0; i < out.size() / 2; ++i)
        if (std::abs(out[2 * i]) > 8000)
        {
            if (!firstLoud)
                firstLoud = i;
            lastLoud = i;
        }
    // Two seconds are 64,000 captured samples, with 640 (20 ms) allowed either way. The span
    // catches a tone that is cut short or partly repeated, which its frequency alone might not
    // show.
    EXPECT_NEAR(static_cast<double>(lastLoud - firstLoud), 2.0 * 32000, 0.02 * 32000) << "two seconds, once";
    // Leaves out 3,200 samples, a tenth of a second, at each end so that the edges of the tone
    // don't disturb the count. The tolerance is one per cent.
    EXPECT_NEAR(frequency(out, 0, firstLoud + 3200, lastLoud - 3200), 440.0, 4.4);
    EXPECT_NEAR(frequency(out, 1, firstLoud + 3200, lastLoud - 3200), 440.0, 4.4) << "mono on both sides";
}

TEST_F(Vorbis, StereoIsSplitBetweenTheSpeakers)
{
    const std::uint32_t frames = 44100;
    std::vector<std::int16_t> samples(2 * frames);
    const std::vector<std::int16_t> low = oggencode::sine(440.0, 0.5, 1, 44100, frames);
    const std::vector<std::int16_t> high = oggencode::sine(1000.0, 0.5, 1, 44100, frames);
    // Interleaves the two tones, left on even indices and right on odd. With 440 Hz on one side
    // and 1,000 Hz on the other, swapped or mixed channels would show up as a wrong frequency.
    for (std::uint32_t i = 0; i < frames; ++i)
    {
        samples[2 * i] = low[i];
        samples[2 * i + 1] = high[i];
    }
    put("STEREO.OGG", ogg(samples, 2));
    pl::audioCaptureEnable(true);
    const kStreamHandle h = streams->primeStream(kTokenPath("STEREO.OGG"), false, false);
    streams->startStream(h); // while priming: starts as soon as the first block is in
    // Thirty frames are 0.54 s of audio, well inside the one-second file, so the stream still
    // exists to be inspected.
    frame(30);
    const kVorbisStream* stream = streams->getStream(h);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getChannels(), 2u);
    ASSERT_NE(stream->getHardwareStream(), nullptr);
    EXPECT_TRUE(stream->getHardwareStream()->isStereo());
    const std::vector<std::int16_t>& out = pl::audioCapture();
    EXPECT_NEAR(frequency(out, 0, 3200, out.size() / 2 - 100), 440.0, 4.4);
    EXPECT_NEAR(frequency(out, 1, 3200, out.size() / 2 - 100), 1000.0, 10.0);
}

TEST_F(Vorbis, StopWithAReadInFlightWaitsForIt)
{
    put("TONE.OGG", tone(440.0, 3.0));
    // Slows the disc down so that a read spans several polls; otherwise the loop below might never
    // see one in flight.
    pl::discSetBusyPolls(3);
    const kStreamHandle h = streams->primeStream(kTokenPath("TONE.OGG"), false, false);
    streams->startStream(h);
    kVorbisStream* stream = streams->getStream(h);
    int guard = 0;
    // Waits for both conditions at once, since a stream may play with no read pending or read
    // before it plays. If the guard runs out, the assertion after the loop reports it.
    while ((stream->getState() != kVorbisStream::PLAYING || !stream->isReading()) && guard++ < 100)
        frame();
    ASSERT_TRUE(stream->isReading());
    streams->stopStream(h);
    // The two states differ here: the stream itself is STOPPING, while the manager still reports
    // PLAYING until the pending read is done and the stream can be deleted. The hardware stream
    // doesn't wait for that and goes back at once.
    EXPECT_EQ(stream->getState(), kVorbisStream::STOPPING);
    EXPECT_EQ(streams->getStreamState(h), kStreamManager::PLAYING);
    EXPECT_EQ(hardware->getFreeStreamCount(), kHardwareManagerBase::MAX_STREAMS) << "sound stops at once";
    EXPECT_LT(playToEnd(h, 20), 20);
    EXPECT_EQ(streams->getStreamCount(), 0);
}

TEST_F(Vorbis, ALoopingStreamRestartsAndNeverEnds)
{
    put("SHORT.OGG", tone(440.0, 0.4));
    const kStreamHandle h = streams->primeStream(kTokenPath("SHORT.OGG"), true, true);
    streams->startStream(h);
    int restarts = 0;
    std::int32_t last = streams->getStreamState(h);
    for (int i = 0; i < 200; ++i)
    {
        frame();
        const std::int32_t now = streams->getStreamState(h);
        ASSERT_NE(now, kStreamManager::ENDED) << "frame " << i;
        // Counts falling edges: one restart for each change from PLAYING to another state, however
        // many frames the stream then spends preparing again.
        restarts += last == kStreamManager::PLAYING && now != kStreamManager::PLAYING;
        last = now;
        if (now != kStreamManager::PLAYING)
        {
            // Only three hardware streams exist, so holding on to this one means no other stream
            // can take it between two laps.
            ASSERT_NE(streams->getStream(h)->getHardwareStream(), nullptr) << "keeps its hardware stream";
        }
    }
    EXPECT_GE(restarts, 5) << "3.3 s of 0.4 s loops";
    streams->stopAll();
    // No frame runs between stopAll and this check: the handle reads as ENDED immediately.
    EXPECT_EQ(streams->getStreamState(h), kStreamManager::ENDED);
    put("AGAIN.OGG", tone(440.0, 0.4));
    // The new stream gets a fresh number although the old one has gone, so a handle kept from the
    // ended stream doesn't name its successor.
    EXPECT_EQ(streams->primeStream(kTokenPath("AGAIN.OGG"), false, false), h + 1) << "handles go on counting";
}

// Headers larger than one 8,192-byte block: the decoder's first reads run
// ahead of the disc, and the open is tried again when more has arrived.
TEST_F(Vorbis, HeadersLargerThanABlockStillOpen)
{
    // The 12,000 extra bytes of comment alone push the headers past the first 8,192-byte block,
    // and the busy disc delays the second one.
    put("BIG.OGG", ogg(oggencode::sine(440.0, 0.5, 1, 44100, 22050), 1, 44100, 12000));
    pl::discSetBusyPolls(2);
    const kStreamHandle h = streams->primeStream(kTokenPath("BIG.OGG"), false, false);
    streams->startStream(h);
    bool played = false;
    for (int i = 0; i < 200 && streams->getStreamState(h) != kStreamManager::ENDED; ++i)
    {
        frame();
        // ENDED is also what a failed open reports, so the final state can't prove success;
        // PLAYING has to be seen along the way. The pointer is tested first because an ended
        // stream is deleted and getStream then gives null.
        played |= streams->getStream(h) && streams->getStream(h)->getState() == kVorbisStream::PLAYING;
    }
    EXPECT_TRUE(played);
    EXPECT_EQ(streams->getStreamState(h), kStreamManager::ENDED);
}

TEST_F(Vorbis, FilesThatCannotPlayFailInsteadOfHanging)
{
    putFilesThatCannotPlay();
    // A missing file is refused by primeStream itself. The files in the loop below are on the
    // disc, so they do get a handle, and their faults come out only as the stream is updated.
    EXPECT_EQ(streams->primeStream(kTokenPath("MISSING.OGG"), false, false), -1);
    for (const char* name : {"GARBAGE.OGG", "EMPTY.OGG", "TRUNC.OGG", "THREE.OGG"})
    {
        const kStreamHandle h = streams->primeStream(kTokenPath(name), false, false);
        ASSERT_NE(h, -1) << name;
        streams->startStream(h);
        EXPECT_LT(playToEnd(h, 50), 50) << name;
        // A failed stream must leave nothing behind: neither its entry in the manager nor a
        // hardware stream, or later streams would run short.
        EXPECT_EQ(streams->getStreamCount(), 0) << name;
        EXPECT_EQ(hardware->getFreeStreamCount(), kHardwareManagerBase::MAX_STREAMS) << name;
    }
}

// Each failure is reported once, naming the file and the cause.
TEST_F(Vorbis, FailuresNameTheFileAndTheCauseOnce)
{
    putFilesThatCannotPlay();
    const struct
    {
        const char* name;
        const char* said;
    } cases[] = {
        {"MISSING.OGG", "quorvel: sound: stream MISSING.OGG: not on the disc\n"},
        {"GARBAGE.OGG", "quorvel: sound: stream GARBAGE.OGG: the Vorbis headers are missing or cut short\n"},
        {"EMPTY.OGG", "quorvel: sound: stream EMPTY.OGG: the file is empty\n"},
        {"TRUNC.OGG", "quorvel: sound: stream TRUNC.OGG: the Vorbis headers are missing or cut short\n"},
        {"THREE.OGG", "quorvel: sound: stream THREE.OGG: 3 channels (one or two are played)\n"},
    };
    for (const auto& c : cases)
    {
        // Capturing starts before primeStream because the missing file is reported there, and goes
        // on until the stream ends. The whole text is compared, so a message repeated on a later
        // frame fails too. For the missing file the handle is -1, and starting it or waiting on it
        // must print nothing more.
        testing::internal::CaptureStderr();
        const kStreamHandle h = streams->primeStream(kTokenPath(c.name), false, false);
        streams->startStream(h);
        playToEnd(h, 50);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.name;
    }
}

TEST_F(Vorbis, AFourthStreamFindsNoHardwareStream)
{
    put("TONE.OGG", tone(440.0, 1.0));
    kStreamHandle h[4];
    // All four play the same good file, so the only thing the last one can lack is a hardware
    // stream.
    for (kStreamHandle& handle : h)
    {
        handle = streams->primeStream(kTokenPath("TONE.OGG"), false, false);
        streams->startStream(handle);
    }
    // Five frames are 90 ms of a one-second tone, so the first three can't have ended by
    // themselves.
    frame(5);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(streams->getStreamState(h[i]), kStreamManager::PLAYING);
    EXPECT_EQ(streams->getStreamState(h[3]), kStreamManager::ENDED);
    EXPECT_EQ(streams->getStream(h[3]), nullptr);
}

// A real file from a Debian package (sound-theme-freedesktop, which
// install-deps adds).
TEST_F(Vorbis, ARealFilePlaysToItsEnd)
{
    const char* path = "/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga";
    std::ifstream file(path, std::ios::binary);
    // The file comes from the machine and not from this tree, so its absence skips the test
    // instead of failing it.
    if (!file)
        GTEST_SKIP() << path << " is missing: install sound-theme-freedesktop (tools/scripts/install-deps)";
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    put("ALARM.OGG", bytes);
    pl::audioCaptureEnable(true);
    const kStreamHandle h = streams->primeStream(kTokenPath("ALARM.OGG"), false, false);
    streams->startStream(h);
    frame();
    ASSERT_EQ(streams->getStreamState(h), kStreamManager::PLAYING);
    EXPECT_EQ(streams->getStream(h)->getSampleRate(), 48000u);
    streams->setStreamVolume(h, 0.0f);
    const int frames = playToEnd(h, 2000);
    // 6.13 s of sound (its last granule position, 294,128, over 48,000), in
    // frames of 18 ms, and the ring played out after it.
    EXPECT_GE(frames * 0.018, 6.13);
    // Counted in frames, the two bounds allow 341 (6.138 s) to 396 (7.128 s).
    EXPECT_LT(frames * 0.018, 6.13 + 1.0);
    std::size_t loud = 0;
    for (std::int16_t s : pl::audioCapture())
        loud += std::abs(s) > 1000;
    // A low bar, meant only to rule out silence: 3,200 values, left and right counted separately,
    // are 50 ms of stereo sound.
    EXPECT_GT(loud, 32000u / 10) << "something was heard in " << frames << " frames";
}

// The demo disc's music, made by the build's music tool: the menus', the
// level's idle and action pieces and the battle's end sting, each played
// as the game plays it.
TEST_F(Vorbis, TheDemoMusicPlays)
{
    for (const char* name : {"MENU.OGG", "LEVEL.OGG", "ACTION.OGG", "MUSIC/STINGS/STING1.OGG"})
    {
        SCOPED_TRACE(name);
        std::ifstream file(kTestPath("DEMO_DISC") + "/" + name, std::ios::binary);
        ASSERT_TRUE(file) << "the build writes it beside MAIN.PAK";
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                              std::istreambuf_iterator<char>());
        put(name, bytes);
        pl::audioCaptureEnable(true);
        const kStreamHandle h = streams->primeStream(kTokenPath(name), true, true);
        streams->startStream(h);
        // 120 frames are 2.16 s of audio, enough to judge the level of each piece.
        frame(120);
        EXPECT_EQ(streams->getStreamState(h), kStreamManager::PLAYING);
        EXPECT_EQ(streams->getStream(h)->getChannels(), 2u);
        std::size_t loud = 0;
        for (std::int16_t s : pl::audioCapture())
            loud += std::abs(s) > 300;
        // More than a quarter of all captured values must exceed 300, so a short burst followed by
        // silence would not pass.
        EXPECT_GT(loud, pl::audioCapture().size() / 4) << "music, not silence";
        pl::audioCaptureEnable(false);
        streams->stopStream(h);
        // A stop with a read in flight takes some frames to complete; these ten let it finish
        // before the next piece starts.
        frame(10);
    }
}

} // namespace
