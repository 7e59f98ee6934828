#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/Audio/plAudio_Device.h"
#include "platform/Audio/plAudio_Sim.h"
#include "platform/Memory/plMemory_Address.h"
#include "platform/System/plSystem_Interrupts.h"
#include "platform/Video/plVideo_Interface.h"
#include "platform/Video/plVideo_Sim.h"
#include "support/kTestSupport_TempFolder.h"

namespace
{

struct AudioFixture : ::testing::Test
{
    void SetUp() override
    {
        pl::audioReset();
        pl::viReset();
        ASSERT_TRUE(pl::audioInitialise());
        pl::axInit();
        pl::audioCaptureEnable(true);
    }
    void TearDown() override { pl::audioReset(); }

    // Sample data lives here; kept for the fixture's life so that voices can
    // read it.
    std::vector<std::vector<std::uint8_t>> data;

    std::uint32_t physical(const std::vector<std::uint8_t>& bytes)
    {
        const std::uint32_t p = pl::cachedToPhysical(bytes.data());
        EXPECT_NE(p, pl::PHYSICAL_NONE);
        return p;
    }

    const std::vector<std::uint8_t>& keep(std::vector<std::uint8_t> bytes)
    {
        data.push_back(std::move(bytes));
        return data.back();
    }

    static pl::AxAddr addr(std::uint16_t format, bool loop, std::uint32_t loopStart, std::uint32_t end,
                           std::uint32_t current)
    {
        pl::AxAddr a;
        a.loopFlag = loop ? 1 : 0;
        a.format = format;
        a.loopAddressHi = static_cast<std::uint16_t>(loopStart >> 16);
        a.loopAddressLo = static_cast<std::uint16_t>(loopStart);
        a.endAddressHi = static_cast<std::uint16_t>(end >> 16);
        a.endAddressLo = static_cast<std::uint16_t>(end);
        a.currentAddressHi = static_cast<std::uint16_t>(current >> 16);
        a.currentAddressLo = static_cast<std::uint16_t>(current);
        return a;
    }

    // A voice at full level on left and right (and none on surround), not
    // running yet.
    static pl::AxVoice* unityVoice(std::uint32_t priority = 15)
    {
        pl::AxVoice* v = pl::axAcquireVoice(priority, nullptr, 0);
        if (!v)
            return nullptr;
        pl::AxMix mix;
        mix.left = pl::AX_UNITY;
        mix.right = pl::AX_UNITY;
        pl::axSetVoiceMix(v, mix);
        pl::axSetVoiceVe(v, pl::AxVe{pl::AX_UNITY, 0});
        return v;
    }

    // A PCM16 voice over big-endian samples from `loopStart` to `end` (sample
    // indices), running.
    pl::AxVoice* pcm16Voice(const std::vector<std::int16_t>& samples, bool loop, std::uint32_t loopStart,
                            std::uint32_t end)
    {
        std::vector<std::uint8_t> bytes;
        for (std::int16_t s : samples)
        {
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
            bytes.push_back(static_cast<std::uint8_t>(s));
        }
        const std::uint32_t base = physical(keep(bytes)) / 2;
        pl::AxVoice* v = unityVoice();
        if (!v)
            return nullptr;
        pl::axSetVoiceAddr(v, addr(pl::AX_FORMAT_PCM16, loop, base + loopStart, base + end, base));
        pl::axSetVoiceState(v, pl::AX_VOICE_RUN);
        return v;
    }

    // The left samples of the capture from frame `first` on.
    static std::vector<std::int16_t> left(std::size_t first = 0, std::size_t count = 0)
    {
        const std::vector<std::int16_t>& c = pl::audioCapture();
        std::vector<std::int16_t> out;
        for (std::size_t i = first * 2; i < c.size() && (count == 0 || out.size() < count); i += 2)
            out.push_back(c[i]);
        return out;
    }
};

// Four DSP-ADPCM frames, each decoded by hand from
//   sample = clamp16((code x 2^scale x 2048 + 1024 + c1 x h1 + c2 x h2) >> 11)
// with the pair of coefficients chosen by the header's high nibble.
TEST_F(AudioFixture, AdpcmFramesDecodeAsComputedByHand)
{
    const std::vector<std::uint8_t> frames = {
        // pair 0 (0, 0), scale 1: the codes themselves
        0x00,
        0x12,
        0x34,
        0x56,
        0x78,
        0xF0,
        0x12,
        0x34,
        // pair 1 (1.0, 0), scale 4: 4 x code + previous
        0x12,
        0x11,
        0x11,
        0xFF,
        0xFF,
        0x00,
        0x00,
        0x78,
        // pair 2 (2.0, -1.0), scale 4096: clamps at both ends
        0x2C,
        0x77,
        0x80,
        0x80,
        0x00,
        0x00,
        0x00,
        0x00,
        // pair 3 (0.5, 0), scale 1: halves, rounding half up
        0x30,
        0x10,
        0x00,
        0x00,
        0x00,
        0x00,
        0x00,
        0x03,
    };
    const std::vector<std::int16_t> expected = {
        1,      2,      3,      4,      5,      6,      7,      -8,     -1,     0,      1,      2,
        3,      4,      8,      12,     16,     20,     16,     12,     8,      4,      4,      4,
        4,      4,      32,     0,      28640,  32767,  4126,   -24515, -32768, -32768, -32768, -32768,
        -32768, -32768, -32768, -32768, -32768, -32768, -16383, -8191,  -4095,  -2047,  -1023,  -511,
        -255,   -127,   -63,    -31,    -15,    -7,     -3,     2,
    };
    const std::uint32_t base = 2 * physical(keep(frames));
    pl::AxVoice* v = unityVoice();
    ASSERT_NE(v, nullptr);
    pl::axSetVoiceAddr(v, addr(pl::AX_FORMAT_ADPCM, false, base + 2, base + 63, base + 2));
    pl::AxAdpcm adpcm;
    const std::int16_t coefficients[16] = {0, 0, 2048, 0, 4096, -2048, 1024, 0};
    for (int i = 0; i < 16; ++i)
        adpcm.coefficients[i] = static_cast<std::uint16_t>(coefficients[i]);
    adpcm.predScale = 0x00; // the first frame's header, which a start at its first sample skips
    pl::axSetVoiceAdpcm(v, adpcm);
    pl::axSetVoiceState(v, pl::AX_VOICE_RUN);

    pl::audioRunFrames(1);
    std::vector<std::int16_t> out = left();
    ASSERT_EQ(out.size(), pl::AX_FRAME_SAMPLES);
    EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 56), expected);
    EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 56, out.end()), std::vector<std::int16_t>(40, 0))
        << "silence after the end";
    EXPECT_EQ(v->state, pl::AX_VOICE_STOP) << "a voice that does not loop stops at its end";
    EXPECT_EQ(pl::audioCapture()[1], 1) << "right as left";
}

// The loop context replaces the decoder's state on the jump back; a decoder
// that kept its own history would go on counting from 14.
TEST_F(AudioFixture, AdpcmLoopTakesTheLoopContext)
{
    // pair 1 (1.0, 0), scale 1, every code 1: each sample is the previous + 1
    const std::uint32_t base = 2 * physical(keep({0x10, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}));
    pl::AxVoice* v = unityVoice();
    ASSERT_NE(v, nullptr);
    pl::axSetVoiceAddr(v, addr(pl::AX_FORMAT_ADPCM, true, base + 6, base + 15, base + 2));
    pl::AxAdpcm adpcm;
    adpcm.coefficients[2] = 2048;
    adpcm.predScale = 0x10;
    pl::axSetVoiceAdpcm(v, adpcm);
    pl::axSetVoiceAdpcmLoop(v, pl::AxAdpcmLoop{0x10, 100, 0});
    pl::axSetVoiceState(v, pl::AX_VOICE_RUN);

    pl::audioRunFrames(1);
    const std::vector<std::int16_t> out = left(0, 34);
    const std::vector<std::int16_t> expected = {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,
                                                13,  14,  101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
                                                101, 102, 103, 104, 105, 106, 107, 108, 109, 110};
    EXPECT_EQ(out, expected);
    EXPECT_EQ(v->state, pl::AX_VOICE_RUN);
}

TEST_F(AudioFixture, PcmSamplesAreReadInTheirOwnWidthAndOrder)
{
    struct Case
    {
        std::uint16_t format;
        std::vector<std::uint8_t> bytes;
        std::vector<std::int16_t> expected;
    };
    const Case cases[] = {
        {pl::AX_FORMAT_PCM16, {0x12, 0x34, 0xFF, 0xFE, 0x80, 0x00, 0x7F, 0xFF}, {0x1234, -2, -32768, 32767}},
        {pl::AX_FORMAT_PCM8, {0x01, 0xFF, 0x80, 0x7F}, {256, -256, -32768, 32512}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        SetUp();
        const std::uint32_t p = physical(keep(c.bytes));
        const std::uint32_t base = c.format == pl::AX_FORMAT_PCM16 ? p / 2 : p;
        pl::AxVoice* v = unityVoice();
        ASSERT_NE(v, nullptr);
        const auto n = static_cast<std::uint32_t>(c.expected.size());
        pl::axSetVoiceAddr(v, addr(c.format, false, base, base + n - 1, base));
        pl::axSetVoiceState(v, pl::AX_VOICE_RUN);
        pl::audioRunFrames(1);
        EXPECT_EQ(left(0, n), c.expected);
        EXPECT_EQ(left(n, 1), std::vector<std::int16_t>{0});
    }
}

TEST_F(AudioFixture, LoopingVoiceReturnsToItsLoopAddressAndOtherVoiceStops)
{
    const std::vector<std::int16_t> samples = {10, 20, 30, 40};
    pl::AxVoice* looping = pcm16Voice(samples, true, 1, 3);
    ASSERT_NE(looping, nullptr);
    pl::audioRunFrames(1);
    EXPECT_EQ(left(0, 10), (std::vector<std::int16_t>{10, 20, 30, 40, 20, 30, 40, 20, 30, 40}));
    EXPECT_EQ(looping->state, pl::AX_VOICE_RUN);
    pl::audioRunFrames(1);
    // 96 = 4 + 3 x 30 + 2: the second frame goes on from the third sample of
    // the loop
    EXPECT_EQ(left(96, 3), (std::vector<std::int16_t>{40, 20, 30}));

    SetUp();
    pl::AxVoice* once = pcm16Voice(samples, false, 1, 3);
    ASSERT_NE(once, nullptr);
    pl::audioRunFrames(1);
    EXPECT_EQ(left(0, 6), (std::vector<std::int16_t>{10, 20, 30, 40, 0, 0}));
    EXPECT_EQ(once->state, pl::AX_VOICE_STOP);
    EXPECT_NE(once->priority, 0u) << "stopped, but still its owner's until freed";
}

// Memory from the C allocator (every heap's in the sanitizer build) is
// reached through a window that guarantees half a window after the address
// it was handed out for: a voice over a buffer that starts late in a
// window's first half, such as a stream's ring, plays on into the second
// half instead of stopping there. The buffer starts 64 bytes into a page,
// so it never sits at the very start of its window and the last frames
// below always cross into the second half.
TEST_F(AudioFixture, VoiceOverOtherMemoryPlaysOnPastHalfItsWindow)
{
    constexpr std::uint32_t HALF = pl::PHYSICAL_WINDOW_SIZE / 2;
    std::vector<std::uint8_t>& block = data.emplace_back(HALF + 8192, std::uint8_t{0x20});
    const auto address = reinterpret_cast<std::uintptr_t>(block.data());
    const std::uint8_t* ring = block.data() + (4096 - address % 4096) % 4096 + 64;
    const std::uint32_t base = pl::cachedToPhysical(ring);
    ASSERT_NE(base, pl::PHYSICAL_NONE);
    pl::AxVoice* v = unityVoice();
    ASSERT_NE(v, nullptr);
    // Looping over the half window after the ring's start, two frames before
    // its end.
    pl::axSetVoiceAddr(v, addr(pl::AX_FORMAT_PCM8, true, base, base + HALF - 1,
                               base + HALF - 2 * pl::AX_FRAME_SAMPLES));
    pl::axSetVoiceState(v, pl::AX_VOICE_RUN);
    pl::audioRunFrames(3);
    EXPECT_EQ(left(0, 3 * pl::AX_FRAME_SAMPLES), std::vector<std::int16_t>(3 * pl::AX_FRAME_SAMPLES, 0x2000))
        << "up to the loop's end and on from its start";
    EXPECT_EQ(v->state, pl::AX_VOICE_RUN);
    EXPECT_EQ(pl::physicalToCached(base + HALF - 1), ring + HALF - 1);
}

// A voice is set up stopped; the frame callback that runs before each frame
// is mixed starts it, and it is heard from that frame's first sample.
TEST_F(AudioFixture, VoiceStartsInTheFrameWhoseCallbackSetsItRunning)
{
    static pl::AxVoice* s_voice;
    static int s_calls;
    s_calls = 0;
    const std::vector<std::int16_t> samples(300, 1000);
    s_voice = pcm16Voice(samples, false, 0, 299);
    ASSERT_NE(s_voice, nullptr);
    pl::axSetVoiceState(s_voice, pl::AX_VOICE_STOP); // created, not running

    pl::audioRunFrames(1);
    EXPECT_EQ(left(0), std::vector<std::int16_t>(96, 0)) << "not running: not heard";

    pl::axRegisterCallback(
        []
        {
            if (++s_calls == 1 && s_voice->userContext == 0)
            {
                pl::axSetVoiceState(s_voice, pl::AX_VOICE_RUN);
                s_voice->userContext = 1;
            }
        });
    pl::audioRunFrames(1);
    EXPECT_EQ(s_calls, 1);
    EXPECT_EQ(left(96), std::vector<std::int16_t>(96, 1000)) << "heard from the first sample of the frame";
}

TEST_F(AudioFixture, AcquisitionStealsTheLowestPriorityAndCallsItsDropCallbackFirst)
{
    static std::vector<std::uint32_t> s_dropped;
    static std::vector<std::uint32_t> s_contextAtDrop;
    s_dropped.clear();
    s_contextAtDrop.clear();
    const pl::AxDropCallback drop = [](void* voice)
    {
        auto* v = static_cast<pl::AxVoice*>(voice);
        s_dropped.push_back(v->index);
        s_contextAtDrop.push_back(v->userContext);
    };
    std::vector<pl::AxVoice*> voices;
    for (std::uint32_t i = 0; i < pl::AX_MAX_VOICES; ++i)
    {
        pl::AxVoice* v = pl::axAcquireVoice(i == 7 ? 10 : i == 9 ? 31 : 15, drop, 1000 + i);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->index, i);
        voices.push_back(v);
    }
    EXPECT_EQ(pl::axAcquireVoice(10, nullptr, 0), nullptr) << "equal priority is not taken";
    EXPECT_TRUE(s_dropped.empty());

    pl::AxVoice* taken = pl::axAcquireVoice(15, nullptr, 5);
    ASSERT_EQ(taken, voices[7]) << "the one voice below 15";
    EXPECT_EQ(s_dropped, std::vector<std::uint32_t>{7});
    EXPECT_EQ(s_contextAtDrop, std::vector<std::uint32_t>{1007}) << "called before the voice changed hands";
    EXPECT_EQ(taken->userContext, 5u);
    EXPECT_EQ(taken->priority, 15u);

    pl::AxVoice* next = pl::axAcquireVoice(31, nullptr, 0);
    EXPECT_EQ(next, voices[0]) << "the lowest index among the lowest priority";
    EXPECT_EQ(s_dropped, (std::vector<std::uint32_t>{7, 0}));

    pl::axFreeVoice(voices[40]);
    EXPECT_EQ(pl::axAcquireVoice(1, nullptr, 0), voices[40]) << "a free voice before any steal";
    EXPECT_EQ(s_dropped.size(), 2u);
    EXPECT_EQ(pl::axAcquireVoice(0, nullptr, 0), nullptr);
    EXPECT_EQ(pl::axAcquireVoice(32, nullptr, 0), nullptr);
}

TEST_F(AudioFixture, EnvelopeAndMixScaleByHalfSteps)
{
    // 0x8000 is 1.0; surround is heard only in the surround mode, at 1/sqrt(2)
    // (23170 / 32768) added to left and taken from right.
    struct Case
    {
        std::uint32_t mode;
        std::uint16_t ve, left, right, surround;
        std::int16_t expectLeft, expectRight;
    };
    const Case cases[] = {
        {pl::AX_MODE_STEREO, 0x8000, 0x8000, 0x4000, 0, 20000, 10000},
        {pl::AX_MODE_STEREO, 0x4000, 0x8000, 0x8000, 0, 10000, 10000},
        {pl::AX_MODE_STEREO, 0x2000, 0x4000, 0x0000, 0, 2500, 0},
        {pl::AX_MODE_STEREO, 0x8000, 0, 0, 0x8000, 0, 0},
        {pl::AX_MODE_SURROUND, 0x8000, 0, 0, 0x8000, 14141, -14141},
        {pl::AX_MODE_SURROUND, 0x8000, 0x4000, 0x4000, 0x8000, 24141, -4141},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.mode << " " << c.ve << " " << c.left << " " << c.right << " " << c.surround);
        SetUp();
        pl::axSetMode(c.mode);
        pl::AxVoice* v = pcm16Voice(std::vector<std::int16_t>(100, 20000), false, 0, 99);
        ASSERT_NE(v, nullptr);
        pl::axSetVoiceVe(v, pl::AxVe{c.ve, 0});
        pl::AxMix mix;
        mix.left = c.left;
        mix.right = c.right;
        mix.surround = c.surround;
        pl::axSetVoiceMix(v, mix);
        pl::audioRunFrames(1);
        EXPECT_EQ(pl::audioCapture()[0], c.expectLeft);
        EXPECT_EQ(pl::audioCapture()[1], c.expectRight);
    }
}

TEST_F(AudioFixture, EnvelopeDeltaStepsEverySampleAndVoicesSumWithClamping)
{
    pl::AxVoice* v = pcm16Voice(std::vector<std::int16_t>(100, 20000), false, 0, 99);
    ASSERT_NE(v, nullptr);
    pl::axSetVoiceVe(v, pl::AxVe{0x8000, -0x100});
    pl::audioRunFrames(1);
    const std::vector<std::int16_t> out = left();
    EXPECT_EQ(out[0], 20000);
    EXPECT_EQ(out[1], 19843);  // 20000 x 32512 / 32768
    EXPECT_EQ(out[10], 18437); // 20000 x 30208 / 32768
    EXPECT_EQ(v->ve.currentVolume, 0x8000 - 96 * 0x100);

    SetUp();
    ASSERT_NE(pcm16Voice(std::vector<std::int16_t>(100, 20000), false, 0, 99), nullptr);
    ASSERT_NE(pcm16Voice(std::vector<std::int16_t>(100, 20000), false, 0, 99), nullptr);
    ASSERT_NE(pcm16Voice(std::vector<std::int16_t>(100, -30000), false, 0, 99), nullptr);
    pl::audioRunFrames(1);
    EXPECT_EQ(pl::audioCapture()[0], 10000) << "summed before the clamp";
    SetUp();
    ASSERT_NE(pcm16Voice(std::vector<std::int16_t>(100, 20000), false, 0, 99), nullptr);
    ASSERT_NE(pcm16Voice(std::vector<std::int16_t>(100, 20000), false, 0, 99), nullptr);
    pl::audioRunFrames(1);
    EXPECT_EQ(pl::audioCapture()[0], 32767);
}

TEST_F(AudioFixture, RateConversionIsExactAtOneAndInterpolatesLinearly)
{
    std::vector<std::int16_t> ramp;
    for (int i = 0; i < 96; ++i)
        ramp.push_back(static_cast<std::int16_t>((i * 7919) % 65536 - 32768));
    for (std::uint32_t type : {pl::AX_SRC_NONE, pl::AX_SRC_LINEAR})
    {
        SCOPED_TRACE(type);
        SetUp();
        pl::AxVoice* v = pcm16Voice(ramp, false, 0, 95);
        ASSERT_NE(v, nullptr);
        pl::axSetVoiceSrcType(v, type);
        pl::axSetVoiceSrcRatio(v, 1.0f);
        pl::audioRunFrames(1);
        EXPECT_EQ(left(), ramp);
    }

    struct Case
    {
        float ratio;
        std::uint16_t hi, lo;
        std::vector<std::int16_t> expected;
    };
    // Source 0, 100, -100, 1; between two samples a + ((b - a) x fraction >> 16).
    const Case cases[] = {
        {0.5f, 0, 0x8000, {0, 50, 100, 0, -100, -50, 1, 0, 0}},
        {1.5f, 1, 0x8000, {0, 0, 1, 0}},
        {2.0f, 2, 0x0000, {0, -100, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ratio);
        SetUp();
        pl::AxVoice* v = pcm16Voice({0, 100, -100, 1}, false, 0, 3);
        ASSERT_NE(v, nullptr);
        pl::axSetVoiceSrcType(v, pl::AX_SRC_LINEAR);
        pl::axSetVoiceSrcRatio(v, c.ratio);
        EXPECT_EQ(v->src.ratioHi, c.hi);
        EXPECT_EQ(v->src.ratioLo, c.lo);
        pl::audioRunFrames(1);
        EXPECT_EQ(left(0, c.expected.size()), c.expected);
        EXPECT_EQ(v->state, pl::AX_VOICE_STOP);
    }
}

// 32,000 samples a second in frames of 96 at 60 retraces a second: 50 frames
// every 9 retraces, the remainder carried. Frames due while interrupts are
// disabled are made at the next retrace.
TEST_F(AudioFixture, RetracesMakeTheFramesDueAndTheRunRepeatsExactly)
{
    static int s_frames;
    s_frames = 0;
    pl::axRegisterCallback([] { ++s_frames; });
    const int dueAfter[] = {5, 11, 16, 22, 27, 33, 38, 44, 50};
    for (int n = 0; n < 9; ++n)
    {
        pl::viWaitForRetrace();
        EXPECT_EQ(s_frames, dueAfter[n]) << "after retrace " << n + 1;
    }
    EXPECT_EQ(pl::audioCapture().size(), 50u * 96u * 2u);

    const bool enabled = pl::disableInterrupts();
    pl::viWaitForRetrace();
    EXPECT_EQ(s_frames, 50) << "deferred";
    pl::restoreInterrupts(enabled);
    pl::viWaitForRetrace();
    EXPECT_EQ(s_frames, 61);

    // The same calls give the same output.
    auto scene = [this]
    {
        SetUp();
        std::vector<std::int16_t> samples;
        for (int i = 0; i < 500; ++i)
            samples.push_back(static_cast<std::int16_t>(i * 37 - 9000));
        pl::AxVoice* a = pcm16Voice(samples, true, 100, 499);
        pl::AxVoice* b = pcm16Voice(samples, false, 0, 499);
        pl::axSetVoiceSrcType(a, pl::AX_SRC_LINEAR);
        pl::axSetVoiceSrcRatio(a, 0.731f);
        pl::axSetVoiceSrcType(b, pl::AX_SRC_LINEAR);
        pl::axSetVoiceSrcRatio(b, 1.37f);
        pl::axSetVoiceVe(b, pl::AxVe{0x6000, -3});
        for (int i = 0; i < 20; ++i)
            pl::viWaitForRetrace();
        return pl::audioCapture();
    };
    const std::vector<std::int16_t> first = scene();
    const std::vector<std::int16_t> second = scene();
    EXPECT_EQ(first.size(), 111u * 96u * 2u);
    EXPECT_EQ(first, second);
}

TEST_F(AudioFixture, CaptureIsWrittenAsA32kHzStereoWav)
{
    ASSERT_NE(pcm16Voice({0x1234, -2}, false, 0, 1), nullptr);
    pl::audioRunFrames(1);
    kTestTempFolder folder("audio");
    ASSERT_TRUE(folder.made());
    std::string error;
    ASSERT_TRUE(pl::audioWriteWav((folder / "out.wav").c_str(), error)) << error;
    std::ifstream in(folder / "out.wav", std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 44u + 96u * 4u);
    const std::vector<std::uint8_t> header = {
        'R',  'I',  'F',  'F',  0xA4, 0x01, 0x00, 0x00, 'W', 'A', 'V', 'E', // 36 + 384
        'f',  'm',  't',  ' ',  16,   0,    0,    0,    1,   0,   2,   0,   // PCM, 2 channels
        0x00, 0x7D, 0x00, 0x00, 0x00, 0xF4, 0x01, 0x00, 4,   0,   16,  0,   // 32000 Hz, 128000 bytes/s
        'd',  'a',  't',  'a',  0x80, 0x01, 0x00, 0x00,                     // 384 bytes
        0x34, 0x12, 0x34, 0x12, 0xFE, 0xFF, 0xFE, 0xFF, 0,   0,   0,   0,   // little-endian samples
    };
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 56), header);

    EXPECT_FALSE(pl::audioWriteWav((folder / "missing/out.wav").c_str(), error));
    EXPECT_NE(error.find("missing/out.wav"), std::string::npos) << error;
}

// The output's interrupt drives the frames, and the library must be started
// for voices: a stopped output (as after a reset to the console's menu)
// makes no frame and calls no callback.
TEST_F(AudioFixture, FramesNeedBothTheOutputAndTheLibrary)
{
    static int s_frames;
    s_frames = 0;
    pl::axRegisterCallback([] { ++s_frames; });
    pl::audioShutdown();
    pl::audioRunFrames(3);
    pl::viWaitForRetrace();
    EXPECT_EQ(s_frames, 0);
    ASSERT_TRUE(pl::audioInitialise());
    pl::viWaitForRetrace();
    EXPECT_EQ(s_frames, 5) << "retraces count from when the output runs";

    pl::axQuit();
    EXPECT_EQ(pl::axAcquireVoice(31, nullptr, 0), nullptr);
    pl::audioRunFrames(3);
    pl::viWaitForRetrace();
    EXPECT_EQ(pl::audioCapture().size(), 5u * 96u * 2u);
}

} // namespace
