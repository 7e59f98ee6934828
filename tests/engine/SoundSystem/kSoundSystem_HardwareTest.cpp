// The hardware manager's 3-D model, pools and voices, and the channels'
// queue, rate, mix and what the capture hears of a queued wave.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/SoundSystem/kSoundSystem_HardwareChannel.h"
#include "engine/SoundSystem/kSoundSystem_HardwareManager.h"
#include "engine/SoundSystem/kSoundSystem_TestSupport.h"
#include "platform/Audio/plAudio_Sim.h"
#include "platform/System/plSystem_Sim.h"

namespace
{
using namespace bankbuild;

// Drives the hardware manager and its channels against the simulated audio library, with no real
// output. A test calls start() for a sound mode, turns steady-level waves into parsed banks,
// queues them on channels from the pool and calls startUpdate(), which starts voices and sets
// their mix and rate. It then reads the voice's fields directly, or runs audio frames and inspects
// the captured samples. Updates and audio frames are separate steps: a voice that has ended or
// been stopped is freed in an audio frame, not in the update.
struct Hardware : ::testing::Test
{
    // Null until start() has run and stale after destroy(). The singleton owns the object, so the
    // fixture doesn't delete it.
    kHardwareManagerWii* manager = nullptr;
    // Owns the parsed banks. The waves handed out by waveOf() belong to them and stay valid until
    // TearDown.
    std::vector<kWaveBank*> banks;

    void SetUp() override { pl::audioReset(); }
    // Sound mode 0 mono, 1 stereo, 2 surround.
    void start(int soundMode = 1)
    {
        // The mode is set before the manager is created and initialised. The speaker count has to
        // match it: one for mode 0, two for mode 1, three for mode 2.
        pl::setSoundMode(soundMode);
        ASSERT_TRUE((ktSingleton<kHardwareManagerBase>::replace<kHardwareManagerWii>(
            *kMemorySystem::get().getDefaultHeap(), 16)));
        manager = &kHardwareManagerBase::get()->getPlatform();
        ASSERT_TRUE(manager->initialise());
    }
    void TearDown() override
    {
        // The manager goes before the banks, because its channels may still refer to waves that
        // the banks own. The mode is put back to stereo at the end so that a mono or surround test
        // doesn't hand its mode to the next one.
        kHardwareManagerBase::destroy();
        for (kWaveBank* bank : banks)
            delete bank;
        pl::audioReset();
        pl::setSoundMode(1);
    }
    // Builds a bank holding just this wave, writes it to its binary form and parses it back, so
    // the channel gets a wave that came through the real bank format. The caller must not delete
    // the result.
    kSoundWave* waveOf(Wave w)
    {
        WaveBank desc;
        desc.name = "W";
        desc.waves = {std::move(w)};
        banks.push_back(soundtest::parsedWaveBank(writeWaveBank(desc)));
        return banks.back()->getWave(0);
    }
    // A channel from the pool with the wave queued to start now, after one
    // update (with the capture on when asked).
    kHardwareChannelWii* playing(kSoundWave* wave, float volumeDb = 0.0f, bool capture = false,
                                 bool loop = false)
    {
        // Volume, request and capture are all set before the update, which is what starts the
        // voice. The capture is therefore running before the first audio frame. Passing false
        // switches it off again if an earlier call had it on.
        kHardwareChannelWii* channel = manager->acquireHardwareChannel();
        channel->setVolumeBase(volumeDb);
        kQueuedSound request;
        request.wave = wave;
        request.loop = loop ? 1.0f : 0.0f;
        channel->queueSound(request);
        pl::audioCaptureEnable(capture);
        manager->startUpdate(0.01f);
        return channel;
    }
    // A steady level gives the same expected output at every position, so tests can compare
    // samples without tracking phase. The default rate equals the output rate, which keeps the
    // rate converter out of the result.
    static Wave constant(WaveFormat format, std::int16_t value, std::uint32_t count,
                         std::uint32_t rate = 32000)
    {
        Wave w;
        w.format = format;
        w.rate = rate;
        w.samples = level(value, count);
        return w;
    }
};

struct Listener
{
    kVectorF3 position, forward, up;
};

TEST_F(Hardware, ThreeDimensionalGainsPerSpeaker)
{
    // With +y ahead and +z up, the listener's right is ahead x up = +x. That is why a source at
    // (10, 0, 0) belongs to the right speaker.
    const kVectorF3 ahead(0, 1, 0), up(0, 0, 1);
    const Listener origin{kVectorF3(0, 0, 0), ahead, up};
    // The distances in the table fit a gain of 50 / distance, held at 1 up to 50 and at 0.02 from
    // 2,500 on. So 100 gives 0.5, while 9,000 would give 0.0056 but stays at 0.02.
    k3dParameters defaults;
    const float half = 0.5f;
    struct Case
    {
        const char* what;
        int soundMode;
        std::vector<Listener> listeners;
        kVectorF3 source;
        float volume;
        // When true, volume and gains are plain factors. When false, both are decibels: half
        // becomes 20 x log10(0.5) = -6.02, and a speaker with no share gets -80 instead of minus
        // infinity.
        bool linear;
        // One gain per speaker in the order left, right, surround. Its length doubles as the
        // expected speaker count.
        std::vector<float> expected;
    } cases[] = {
        {"stereo, source to the right", 1, {origin}, kVectorF3(10, 0, 0), 1.0f, true, {0.0f, 1.0f}},
        {"stereo, source to the left", 1, {origin}, kVectorF3(-10, 0, 0), 1.0f, true, {1.0f, 0.0f}},
        {"stereo, source ahead", 1, {origin}, kVectorF3(0, 10, 0), 1.0f, true, {half, half}},
        {"stereo, source at the listener", 1, {origin}, kVectorF3(0, 0, 0), 1.0f, true, {half, half}},
        {"surround, source behind", 2, {origin}, kVectorF3(0, -10, 0), 1.0f, true, {0.0f, 0.0f, 1.0f}},
        {"mono, any direction, attenuated at 100", 0, {origin}, kVectorF3(100, 0, 0), 1.0f, true, {0.5f}},
        {"mono, attenuation 1 up to 50", 0, {origin}, kVectorF3(0, -50, 0), 1.0f, true, {1.0f}},
        {"mono, 1/50 at 2,500", 0, {origin}, kVectorF3(0, 2500, 0), 1.0f, true, {0.02f}},
        {"mono, 1/50 beyond 2,500", 0, {origin}, kVectorF3(0, 0, 9000), 1.0f, true, {0.02f}},
        {"no listeners: silent", 1, {}, kVectorF3(10, 0, 0), 1.0f, true, {0.0f, 0.0f}},
        {"two listeners: the larger, not the sum",
         1,
         {origin, {kVectorF3(0, 20, 0), ahead, up}},
         kVectorF3(0, 10, 0),
         1.0f,
         true,
         {half, half}},
        {"two listeners on either side",
         1,
         {origin, {kVectorF3(20, 0, 0), ahead, up}},
         kVectorF3(10, 0, 0),
         0.8f,
         true,
         {0.8f, 0.8f}},
        {"volume 2 clamped to full", 1, {origin}, kVectorF3(10, 0, 0), 2.0f, true, {0.0f, 1.0f}},
        {"decibels: -6, the silent side at -80",
         1,
         {origin},
         kVectorF3(10, 0, 0),
         -6.0f,
         false,
         {-80.0f, -6.0f}},
        {"decibels: ahead, half is -6.02",
         1,
         {origin},
         kVectorF3(0, 10, 0),
         0.0f,
         false,
         {-6.0206f, -6.0206f}},
        {"listener turned to face +x: the source ahead of it is centred",
         1,
         {{kVectorF3(0, 0, 0), kVectorF3(1, 0, 0), up}},
         kVectorF3(10, 0, 0),
         1.0f,
         true,
         {half, half}},
    };
    for (const Case& c : cases)
    {
        start(c.soundMode);
        // The count is set first, then each listener is placed by index. With a count of zero the
        // loop places none and the gains must come out silent.
        ASSERT_TRUE(manager->setListenerCount(static_cast<std::uint32_t>(c.listeners.size())));
        for (std::size_t i = 0; i < c.listeners.size(); ++i)
            manager->setListener(static_cast<std::uint32_t>(i), c.listeners[i].position,
                                 c.listeners[i].forward, c.listeners[i].up);
        float gains[kHardwareManagerBase::MAX_SPEAKERS];
        // A marker that no gain can equal, so an entry the calculation leaves alone can be told
        // from one it writes. The check after the loop reads one entry past the speakers, so
        // MAX_SPEAKERS has to be above three.
        for (float& g : gains)
            g = 12345.0f;
        // With several listeners each speaker takes its largest gain. For a source midway between
        // listeners at x = 0 and x = 20, the first hears it on the right and the second on the
        // left, so both speakers get 0.8.
        manager->calculate3d(c.volume, c.source, defaults, gains, c.linear);
        ASSERT_EQ(manager->getSpeakerCount(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(gains[i], c.expected[i], 1e-4f) << c.what << ", speaker " << i;
        EXPECT_EQ(gains[c.expected.size()], 12345.0f) << c.what << ": only the speakers' entries are written";
        // Each case needs a new manager for its sound mode. After the last case TearDown calls
        // destroy() again, so that call has to accept that no manager is left.
        kHardwareManagerBase::destroy();
        pl::audioReset();
    }
}

TEST_F(Hardware, ThePanningCurveAndTheDefaultListener)
{
    start(1);
    EXPECT_FLOAT_EQ(manager->getGain(0), 0.0f);
    EXPECT_FLOAT_EQ(manager->getGain(359), 1.0f);
    EXPECT_FLOAT_EQ(manager->getGain(360), 1.0f);
    EXPECT_FLOAT_EQ(manager->getGain(719), 0.0f);
    // The curve rises to index 359 and mirrors from 360 on. Index 180 gives (180 / 359)^0.75,
    // about 0.596; index 540 is 719 - 540 = 179 steps from the far end, about 0.593.
    EXPECT_NEAR(manager->getGain(180), std::pow(180.0f / 359.0f, 0.75f), 1e-6f);
    EXPECT_NEAR(manager->getGain(540), std::pow(179.0f / 359.0f, 0.75f), 1e-6f);
    const kListener& l = manager->getListener(0);
    EXPECT_TRUE(l.right.equal(kVectorF3(1, 0, 0), 1e-6f));
    EXPECT_TRUE(l.up.equal(kVectorF3(0, 0, 1), 1e-6f));
    // A forward vector not of unit length and an up vector not at right
    // angles are made into a frame.
    manager->setListener(0, kVectorF3(1, 2, 3), kVectorF3(0, 5, 0), kVectorF3(0, 1, 1));
    // Forward (0, 5, 0) is scaled to unit length. Right is forward x up, (0, 1, 0) x (0, 1, 1) =
    // (1, 0, 0), and up is rebuilt as right x forward = (0, 0, 1), which drops its part along
    // forward.
    EXPECT_TRUE(manager->getListener(0).forward.equal(kVectorF3(0, 1, 0), 1e-6f));
    EXPECT_TRUE(manager->getListener(0).right.equal(kVectorF3(1, 0, 0), 1e-6f));
    EXPECT_TRUE(manager->getListener(0).up.equal(kVectorF3(0, 0, 1), 1e-6f));
    // Master volumes are decibels with a ceiling of 0: +3 is cut to 0, while -4 is kept.
    manager->setMasterSoundVolume(3.0f);
    EXPECT_EQ(manager->getMasterSoundVolume(), 0.0f);
    manager->setMasterStreamVolume(-4.0f);
    EXPECT_EQ(manager->getMasterStreamVolume(), -4.0f);
}

TEST_F(Hardware, ChannelsComeFromAPoolOfSixtyFourLastInFirstOut)
{
    start();
    std::vector<kHardwareChannelWii*> taken;
    for (std::uint32_t i = 0; i < kHardwareManagerBase::MAX_CHANNELS; ++i)
        taken.push_back(manager->acquireHardwareChannel());
    // An exhausted pool answers with null, so callers have to check what they get.
    EXPECT_EQ(manager->acquireHardwareChannel(), nullptr);
    manager->returnHardwareChannel(*taken[10]);
    EXPECT_EQ(manager->acquireHardwareChannel(), taken[10]);
    EXPECT_EQ(manager->getFreeChannelCount(), 0u);
}

TEST_F(Hardware, AQueuedWaveStartsAtTheFirstTickThatBeginsAtItsTime)
{
    start();
    kSoundWave* first = waveOf(constant(WAVE_PCM16, 100, 3200));
    kSoundWave* second = waveOf(constant(WAVE_PCM16, 200, 3200));
    kHardwareChannelWii* channel = manager->acquireHardwareChannel();
    for (int i = 0; i < 40; ++i)
        manager->startUpdate(0.25f);
    // Exact comparison works because 0.25 and its multiples up to 10 have exact binary forms. A
    // step such as 0.01 would accumulate rounding.
    ASSERT_EQ(channel->getClock(), 10.0f);

    kQueuedSound request;
    request.wave = first;
    // Counted from the channel's clock at the time of queueing, so the wave is due at 10.0 + 0.5 =
    // 10.5. An update compares the time at which it begins, not the one at which it ends, so the
    // update running from 10.25 to 10.5 doesn't start it yet.
    request.delay = 0.5f;
    channel->queueSound(request);
    request.wave = second;
    channel->queueSound(request); // replaces the first
    EXPECT_EQ(channel->getQueueLength(), 1);
    EXPECT_FALSE(channel->hasFinished()) << "pending, though no voice plays";
    manager->startUpdate(0.25f); // begins at 10.0
    manager->startUpdate(0.25f); // begins at 10.25
    EXPECT_EQ(channel->getVoice(), nullptr);
    manager->startUpdate(0.25f); // begins at 10.5
    ASSERT_NE(channel->getVoice(), nullptr);
    EXPECT_EQ(channel->getWave(), second);
    EXPECT_EQ(channel->getQueueLength(), 0);
    EXPECT_FALSE(channel->hasFinished());
}

TEST_F(Hardware, ChannelVolumeBecomesTheMixAndPitchTheRate)
{
    start();
    kHardwareChannelWii* channel = manager->acquireHardwareChannel();
    kQueuedSound request;
    request.wave = waveOf(constant(WAVE_PCM16, 100, 32000));
    channel->queueSound(request);
    channel->setVolumeBase(-3.0f);
    channel->setVolumeModifier(-2.0f);
    manager->setMasterSoundVolume(-5.0f);
    manager->startUpdate(0.01f);
    const pl::AxVoice* voice = channel->getVoice();
    ASSERT_NE(voice, nullptr);
    // Base, modifier and master add up in decibels: -3 - 2 - 5 = -10.
    EXPECT_FLOAT_EQ(channel->getVolume(), -10.0f);
    EXPECT_EQ(voice->mix.left, 10362) << "32,768 x 10^-0.5, truncated";
    EXPECT_EQ(voice->mix.right, 10362);
    EXPECT_EQ(voice->mix.surround, 0);
    EXPECT_EQ(voice->srcType, pl::AX_SRC_NONE) << "32 kHz at pitch 1";
    // The level is carried by the mix alone. The envelope stays at unity, otherwise the volume
    // would be applied twice.
    EXPECT_EQ(voice->ve.currentVolume, pl::AX_UNITY);

    // One hertz off the output rate is converted.
    kHardwareChannelWii* offRate = manager->acquireHardwareChannel();
    kQueuedSound other;
    other.wave = waveOf(constant(WAVE_PCM16, 100, 320, 32001));
    offRate->queueSound(other);
    manager->startUpdate(0.01f);
    ASSERT_NE(offRate->getVoice(), nullptr);
    EXPECT_EQ(offRate->getVoice()->srcType, pl::AX_SRC_LINEAR);
    manager->returnHardwareChannel(*offRate);

    struct Case
    {
        float base, modifier, master, pitch;
        std::uint16_t mix;
        // The ratio is 16.16 fixed point, source rate x pitch / output rate: pitch 1.5 at 32 kHz
        // gives 0x18000. Conversion is used as soon as the ratio isn't exactly one.
        std::uint32_t src, ratio;
    } cases[] = {
        {6.0f, 0.0f, 0.0f, 1.0f, 0x8000, pl::AX_SRC_NONE, 0x10000},   // +6 dB clamped to full
        {0.0f, 0.0f, 0.0f, 1.5f, 0x8000, pl::AX_SRC_LINEAR, 0x18000}, // pitch 1.5
        {-20.0f, 0.0f, 0.0f, 0.5f, 3276, pl::AX_SRC_LINEAR, 0x8000},  // 32,768 x 0.1
        {0.0f, -200.0f, 0.0f, 1.0f, 0, pl::AX_SRC_NONE, 0x10000},
    };
    // No audio frames run in this test, so the one-second wave doesn't advance to its end and the
    // voice pointer taken above stays good through the cases.
    for (const Case& c : cases)
    {
        channel->setVolumeBase(c.base);
        channel->setVolumeModifier(c.modifier);
        manager->setMasterSoundVolume(c.master);
        channel->setPitchBase(c.pitch);
        manager->startUpdate(0.01f);
        EXPECT_EQ(voice->mix.left, c.mix) << c.base << " dB, pitch " << c.pitch;
        EXPECT_EQ(voice->mix.right, c.mix);
        EXPECT_EQ(voice->srcType, c.src);
        EXPECT_EQ(std::uint32_t(voice->src.ratioHi) << 16 | voice->src.ratioLo, c.ratio);
    }

    // An ADPCM wave is played at the rate of its wave record, which the
    // bank describes it by, even where its DSP header says otherwise.
    kSoundWave* adpcm = waveOf(constant(WAVE_ADPCM, 100, 1400, 16000));
    // Changed after parsing, so the record now says 32,000 while the wave's own header still says
    // 16,000. Going by the header would give a ratio of 0x8000 instead of 0x10000.
    adpcm->sampleRate = 32000;
    kHardwareChannelWii* recordRate = playing(adpcm);
    ASSERT_NE(recordRate->getVoice(), nullptr);
    EXPECT_EQ(recordRate->getVoice()->srcType, pl::AX_SRC_NONE);
    EXPECT_EQ(std::uint32_t(recordRate->getVoice()->src.ratioHi) << 16 | recordRate->getVoice()->src.ratioLo,
              0x10000u);
    manager->returnHardwareChannel(*recordRate);

    // A master volume change alone reaches the voice at the next update.
    manager->setMasterSoundVolume(-20.0f);
    manager->startUpdate(0.01f);
    // The last case left the modifier at -200 dB, so the sum is -220 dB and truncates to 0.
    // Clearing the modifier leaves the master's -20 dB, which is 3,276.
    EXPECT_EQ(voice->mix.left, 0);
    channel->setVolumeModifier(0.0f);
    manager->startUpdate(0.01f);
    EXPECT_EQ(voice->mix.left, 3276);
}

TEST_F(Hardware, PositionalChannelsMixThroughTheThreeDimensionalModel)
{
    start(2); // surround: three speakers
    const kSoundWave* wave = waveOf(constant(WAVE_PCM16, 100, 32000));
    // Channels hold a pointer to these parameters, so they are declared outside the loop and must
    // outlive the channels' use of them.
    k3dParameters positional, flat;
    flat.nonPositional = true;
    struct Case
    {
        const char* what;
        bool positional;
        const k3dParameters* parameters;
        std::uint16_t left, right, surround;
    } cases[] = {
        {"behind the listener: surround only", true, &positional, 0, 0, 0x8000},
        {"non-positional parameters: like a sound without position", true, &flat, 0x8000, 0x8000, 0},
        {"no owner: no position", false, &positional, 0x8000, 0x8000, 0},
    };
    for (const Case& c : cases)
    {
        kHardwareChannelWii* channel = manager->acquireHardwareChannel();
        // The pool hands out the channel returned last, so a case may get the one the previous
        // case used. Position, flag and parameters are therefore set anew each time, before the
        // update that computes the mix.
        channel->m_position = kVectorF3(0, -10, 0);
        channel->m_positional = c.positional;
        channel->m_3dParameters = c.parameters;
        kQueuedSound request;
        request.wave = const_cast<kSoundWave*>(wave);
        channel->queueSound(request);
        manager->startUpdate(0.01f);
        const pl::AxVoice* voice = channel->getVoice();
        ASSERT_NE(voice, nullptr) << c.what;
        EXPECT_EQ(voice->mix.left, c.left) << c.what;
        EXPECT_EQ(voice->mix.right, c.right) << c.what;
        EXPECT_EQ(voice->mix.surround, c.surround) << c.what;
        EXPECT_EQ(channel->is3d(), c.positional && !c.parameters->nonPositional) << c.what;
        manager->returnHardwareChannel(*channel);
    }

    // A positional channel follows its source every update; a flat one
    // only when something changed.
    kHardwareChannelWii* channel = manager->acquireHardwareChannel();
    channel->m_positional = true;
    channel->m_3dParameters = &positional;
    channel->m_position = kVectorF3(0, -10, 0);
    kQueuedSound request;
    request.wave = const_cast<kSoundWave*>(wave);
    channel->queueSound(request);
    manager->startUpdate(0.01f);
    // Written straight to the field, with no call that could flag a change. The mix can only
    // follow if the update recomputes positional channels each time.
    channel->m_position = kVectorF3(10, 0, 0); // to the right
    manager->startUpdate(0.01f);
    const pl::AxMix& mix = channel->getVoice()->mix;
    EXPECT_EQ(mix.left, 0);
    EXPECT_GT(mix.right, mix.surround) << "the rear speaker, at right angles, keeps a share";
}

// The capture hears the wave at the channel's level: a constant 16,000 at
// -10 dB is 16,000 x 10,362 / 32,768 = 5,059 (the mixer truncates).
TEST_F(Hardware, AQueuedWaveIsHeardAtItsLevelUntilItEnds)
{
    start();
    kHardwareChannelWii* channel =
        playing(waveOf(constant(WAVE_PCM16, 16000, 960)), -10.0f, true); // ten frames
    pl::audioRunFrames(12);
    const std::vector<std::int16_t>& out = pl::audioCapture();
    // The capture interleaves left and right, hence the factor 2 here and the i / 2 in the
    // messages. Twelve frames are two more than the wave needs, which leaves room to see the
    // silence and the freeing of the voice.
    ASSERT_EQ(out.size(), 2u * 12 * pl::AX_FRAME_SAMPLES);
    for (std::size_t i = 0; i < 2 * 960; ++i)
        ASSERT_EQ(out[i], 5059) << "sample " << i / 2;
    for (std::size_t i = 2 * 961; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << "after the end, sample " << i / 2;
    EXPECT_TRUE(channel->hasFinished()) << "the frame callback freed the ended voice";
    EXPECT_EQ(channel->getVoice(), nullptr);
}

TEST_F(Hardware, AdpcmAndEightBitWavesPlayAtTheirLevel)
{
    start();
    struct Case
    {
        // 0x4000 has an empty low byte, so the eight-bit format stores it as 0x40 without loss and
        // it comes back exact.
        Wave wave;
        std::int16_t heard; // at full level, once the encoder has settled
    } cases[] = {
        {constant(WAVE_ADPCM, 12000, 1400), 12000},
        {constant(WAVE_ADPCM, -7777, 1400), -7777},
        {constant(WAVE_PCM8, 0x4000, 1400), 0x4000},
    };
    for (Case& c : cases)
    {
        // Sample indices below count from the start of this case, which relies on enabling the
        // capture also emptying it. Otherwise the second case would read the first one's 12,000.
        kHardwareChannelWii* channel = playing(waveOf(c.wave), 0.0f, true);
        pl::audioRunFrames(16); // the end is seen by the frame after it
        const std::vector<std::int16_t>& out = pl::audioCapture();
        // From the third ADPCM frame of 14 samples to the end.
        for (std::size_t i = 2 * 42; i < 2 * 1400; ++i)
            ASSERT_EQ(out[i], c.heard) << "sample " << i / 2;
        EXPECT_EQ(out[2 * 1401], 0);
        EXPECT_TRUE(channel->hasFinished());
        manager->returnHardwareChannel(*channel);
    }
}

// A looping request keeps the wave going from its loop start, with the
// decoder state the header gives for that point.
TEST_F(Hardware, LoopedWavesPlayOnFromTheirLoopStart)
{
    start();
    for (WaveFormat format : {WAVE_ADPCM, WAVE_PCM16})
    {
        Wave w = constant(format, 9000, 700);
        w.loop = true;
        // Sample 100 lies inside an ADPCM frame, two samples into the eighth frame of 14, so
        // decoding from there needs saved state. The first pass plays 700 samples and each repeat
        // 600, so 2,880 samples end within the fourth repeat.
        w.loopStart = 100;
        kHardwareChannelWii* channel = playing(waveOf(w), 0.0f, true, true);
        pl::audioRunFrames(30); // 2,880 samples: four times round
        const std::vector<std::int16_t>& out = pl::audioCapture();
        for (std::size_t i = 2 * 42; i < out.size(); ++i)
            ASSERT_EQ(out[i], 9000) << "format " << format << ", sample " << i / 2;
        EXPECT_FALSE(channel->hasFinished());
        manager->returnHardwareChannel(*channel);
        // Returning the channel only asks for the stop; the next audio frame frees the voice. The
        // channel object stays readable after its return because the pool keeps it.
        pl::audioRunFrames(1);
        EXPECT_TRUE(channel->hasFinished()) << "returned: its voice stopped and freed";
    }
}

TEST_F(Hardware, AVoiceStoppedBeforeTheNextFrameIsFreedUnheard)
{
    start();
    kHardwareChannelWii* channel = playing(waveOf(constant(WAVE_PCM16, 16000, 3200)));
    const pl::AxVoice* voice = channel->getVoice();
    ASSERT_NE(voice, nullptr);
    // Saved while the channel still has its voice. Validity is asked by owner and index together,
    // so the same index under another owner is refused.
    const std::uint32_t index = voice->index;
    EXPECT_TRUE(manager->isVoiceValid(channel, index));
    EXPECT_FALSE(manager->isVoiceValid(manager, index)) << "only its owner";
    // Clears more than waiting requests: it also asks for the playing voice to stop. The voice is
    // still valid until the audio frame below frees it, and that frame must contain none of its
    // samples.
    channel->clearQueue();
    EXPECT_TRUE(manager->isVoiceValid(channel, index)) << "the main thread only asks";
    pl::audioCaptureEnable(true);
    pl::audioRunFrames(1);
    EXPECT_FALSE(manager->isVoiceValid(channel, index));
    EXPECT_EQ(voice->priority, 0u) << "given back to the library";
    for (std::int16_t s : pl::audioCapture())
        ASSERT_EQ(s, 0);
}

// Waves the voices cannot play end their track at once, as if finished.
TEST_F(Hardware, UnplayableWavesFinishAtOnce)
{
    start();
    kSoundWave* shortAdpcm = waveOf(constant(WAVE_ADPCM, 100, 28));
    shortAdpcm->dataLength = 50; // shorter than the header
    Wave stereo = constant(WAVE_PCM16, 100, 64);
    stereo.channels = 2;
    kSoundWave* twoChannels = waveOf(stereo);
    // The cast gives the null the same type as the other entries, since a braced list in a
    // range-for must deduce a single element type.
    for (kSoundWave* wave : {shortAdpcm, twoChannels, static_cast<kSoundWave*>(nullptr)})
    {
        kHardwareChannelWii* channel = manager->acquireHardwareChannel();
        kQueuedSound request;
        request.wave = wave;
        channel->queueSound(request);
        // A pending request counts as unfinished, whatever its wave. The update finds that it
        // can't be played and drops it, so a track waiting on the channel doesn't hang.
        EXPECT_FALSE(channel->hasFinished());
        manager->startUpdate(0.01f);
        EXPECT_EQ(channel->getVoice(), nullptr);
        EXPECT_TRUE(channel->hasFinished());
        manager->returnHardwareChannel(*channel);
    }
}

TEST_F(Hardware, AVoiceTakenByAHigherPriorityIsForgotten)
{
    start();
    kHardwareChannelWii* channel = playing(waveOf(constant(WAVE_PCM16, 100, 3200)));
    ASSERT_NE(channel->getVoice(), nullptr);
    std::vector<pl::AxVoice*> taken;
    // The channel already holds one voice, so the free ones run out one short of AX_MAX_VOICES.
    // The last request can only be met by dropping the channel's lower-priority voice.
    for (std::uint32_t i = 0; i < pl::AX_MAX_VOICES; ++i)
        taken.push_back(pl::axAcquireVoice(pl::AX_PRIORITY_MAX, nullptr, 0));
    EXPECT_NE(taken.back(), nullptr) << "the channel's voice was dropped for the last one";
    // No update or audio frame has run since the voice was taken, so the channel must have learned
    // of the loss during the acquisition itself.
    EXPECT_EQ(channel->getVoice(), nullptr);
    EXPECT_TRUE(channel->hasFinished());
    // These voices were taken from the library directly, without the manager, so the test has to
    // give them back.
    for (pl::AxVoice* v : taken)
        pl::axFreeVoice(v);
}

} // namespace
