// Hardware streams: the ring of five chunks per voice, stereo split into
// two voices, the end detected after the final buffer, the mix volume.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/SoundSystem/kSoundSystem_HardwareManager.h"
#include "engine/SoundSystem/kSoundSystem_HardwareStream.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "platform/Audio/plAudio_Sim.h"

namespace
{

struct Streams : ::testing::Test
{
    kHardwareManagerWii* manager = nullptr;
    kHardwareStreamWii* stream = nullptr;

    void SetUp() override
    {
        pl::audioReset();
        ASSERT_TRUE((ktSingleton<kHardwareManagerBase>::replace<kHardwareManagerWii>(
            *kMemorySystem::get().getDefaultHeap(), 16)));
        manager = &kHardwareManagerBase::get()->getPlatform();
        ASSERT_TRUE(manager->initialise());
        stream = manager->acquireHardwareStream();
        ASSERT_NE(stream, nullptr);
    }
    void TearDown() override
    {
        kHardwareManagerBase::destroy();
        pl::audioReset();
    }
    // Fills the staging buffer with 16-bit big-endian samples from a
    // function of the sample's index and commits it.
    template <class FN> bool commit(std::uint32_t channels, bool final, FN sample)
    {
        unsigned char* buffer = nullptr;
        std::uint32_t size = 0;
        if (!stream->getCurrentBuffer(buffer, size))
            return false;
        for (std::uint32_t i = 0; i < size / 2; ++i)
        {
            const auto v = static_cast<std::uint16_t>(sample(i));
            buffer[2 * i] = static_cast<unsigned char>(v >> 8);
            buffer[2 * i + 1] = static_cast<unsigned char>(v);
        }
        stream->commitCurrentBuffer(channels, 32000, 16, final);
        return true;
    }
    std::uint32_t playingChunk() const
    {
        return stream->getCurrentPosition(kHardwareStreamWii::LEFT) / stream->getChunkSize();
    }
};

TEST_F(Streams, AMonoRingTakesFiveChunksThenWaitsForPlaybackToMoveOn)
{
    EXPECT_EQ(manager->getFreeStreamCount(), kHardwareManagerBase::MAX_STREAMS - 1);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(commit(1, false, [](std::uint32_t) { return 1000; })) << "commit " << i;
    EXPECT_EQ(stream->getChunkSize(), 16384u);
    EXPECT_FALSE(stream->isBufferAvailable()) << "chunk 0 is the one playing";
    // 8,192 samples a chunk, 96 a frame: playback leaves chunk 0 in frame 86.
    pl::audioRunFrames(85);
    EXPECT_FALSE(stream->isBufferAvailable());
    pl::audioRunFrames(2);
    EXPECT_EQ(playingChunk(), 1u);
    EXPECT_TRUE(stream->isBufferAvailable());
}

TEST_F(Streams, StereoIsSplitIntoALeftAndARightVoice)
{
    pl::audioCaptureEnable(true);
    stream->setVolume(0.0f);
    // Frames of (left, right): left counts up, right down.
    ASSERT_TRUE(commit(2, false, [](std::uint32_t i) { return i % 2 ? -static_cast<int>(i / 2) : 1000; }));
    ASSERT_NE(stream->getVoice(kHardwareStreamWii::LEFT), nullptr);
    ASSERT_NE(stream->getVoice(kHardwareStreamWii::RIGHT), nullptr);
    EXPECT_EQ(stream->getChunkSize(), 8192u);
    const unsigned char* left = stream->getRing(kHardwareStreamWii::LEFT);
    const unsigned char* right = stream->getRing(kHardwareStreamWii::RIGHT);
    for (std::uint32_t i = 0; i < 4096; ++i)
    {
        ASSERT_EQ(left[2 * i] << 8 | left[2 * i + 1], 1000) << i;
        ASSERT_EQ(static_cast<std::int16_t>(right[2 * i] << 8 | right[2 * i + 1]), -static_cast<int>(i)) << i;
    }
    for (std::uint32_t i = 8192; i < 5 * 8192; ++i)
        ASSERT_EQ(left[i] | right[i], 0) << "the rest of each ring is cleared, byte " << i;

    // Both voices start in the same frame: left and right stay in step.
    pl::audioRunFrames(10);
    const std::vector<std::int16_t>& out = pl::audioCapture();
    for (std::size_t i = 0; i < 960; ++i)
    {
        ASSERT_EQ(out[2 * i], 1000) << i;
        ASSERT_EQ(out[2 * i + 1], -static_cast<int>(i)) << i;
    }
}

// Nine buffers: a full ring, then four more as playback moves on, the last
// final, in chunk 3. Entering chunk 3 clears chunk 4 (which still holds the
// first lap's sound), and the stream has finished once playback reaches it.
TEST_F(Streams, TheEndIsSeenOncePlaybackPassesTheFinalChunk)
{
    int commits = 0;
    for (int frames = 0; commits < 9 && frames < 2000; ++frames)
    {
        if (commit(1, commits == 8, [](std::uint32_t) { return 3000; }))
            ++commits;
        else
            pl::audioRunFrames(1);
    }
    ASSERT_EQ(commits, 9);
    EXPECT_EQ(stream->getWriteChunk(), 4u);
    const unsigned char* ring = stream->getRing(kHardwareStreamWii::LEFT);
    EXPECT_NE(ring[4 * 16384], 0);
    int frames = 0;
    while (!stream->hasFinished() && frames < 2000)
    {
        if (playingChunk() != 3)
        {
            EXPECT_NE(ring[4 * 16384], 0) << "cleared before the final chunk plays";
        }
        pl::audioRunFrames(1);
        ++frames;
    }
    EXPECT_EQ(playingChunk(), 4u);
    for (std::uint32_t i = 4 * 16384; i < 5 * 16384; ++i)
        ASSERT_EQ(ring[i], 0) << i;
    manager->returnHardwareStream(*stream);
    stream = nullptr;
    EXPECT_EQ(manager->getFreeStreamCount(), kHardwareManagerBase::MAX_STREAMS);
}

TEST_F(Streams, MixVolumeAndRateConversion)
{
    struct Case
    {
        float volume;
        std::uint16_t mix;
    } cases[] = {
        {-12.0f, 8230}, // 32,768 x 10^-0.6, truncated
        {0.0f, 32768},
        {12.0f, 65535}, // clamped, where the 16 bits would wrap round
    };
    ASSERT_TRUE(commit(1, false, [](std::uint32_t) { return 0; }));
    for (const Case& c : cases)
    {
        stream->updateParameters(c.volume, 1.0f);
        const pl::AxVoice* voice = stream->getVoice(kHardwareStreamWii::LEFT);
        EXPECT_EQ(voice->mix.left, c.mix) << c.volume;
        EXPECT_EQ(voice->mix.right, c.mix) << c.volume;
        EXPECT_EQ(voice->srcType, pl::AX_SRC_NONE) << "32 kHz at pitch 1";
    }
    stream->updateParameters(0.0f, 1.5f);
    EXPECT_EQ(stream->getVoice(kHardwareStreamWii::LEFT)->srcType, pl::AX_SRC_LINEAR);
}

TEST_F(Streams, ADroppedVoiceTakesTheOtherWithIt)
{
    ASSERT_TRUE(commit(2, false, [](std::uint32_t) { return 0; }));
    auto* left = const_cast<pl::AxVoice*>(stream->getVoice(kHardwareStreamWii::LEFT));
    stream->onDroppedVoice(left);
    EXPECT_EQ(stream->getVoice(kHardwareStreamWii::LEFT), nullptr);
    EXPECT_EQ(stream->getVoice(kHardwareStreamWii::RIGHT), nullptr);
    EXPECT_TRUE(stream->hasFinished());
    EXPECT_TRUE(stream->isBufferAvailable());
}

} // namespace
