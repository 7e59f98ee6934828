// The choice tables of cues and tracks, the varied start time, volume and
// pitch, and the pool of wave ids.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/SoundSystem/kSoundSystem_Data.h"
#include "engine/SoundSystem/kSoundSystem_TestSupport.h"

namespace
{

kSoundCue cueOf(std::int32_t type, const std::vector<float>& weights)
{
    kSoundCue cue;
    cue.setVariationType(type);
    for (std::size_t i = 0; i < weights.size(); ++i)
        cue.addSound(static_cast<std::uint32_t>(i), kToken("BANK"), weights[i]);
    return cue;
}

TEST(SoundVariation, WeightedRandomPicksTheFirstEntryWhoseRunningSumPassesTheThreshold)
{
    struct Case
    {
        std::vector<float> weights;
        std::uint32_t rand; // threshold = 100 x rand / 32767
        std::uint32_t expected;
    } cases[] = {
        {{30, 30, 40}, 16383, 1},                      // threshold 49.998: 30 no, 60 yes
        {{30, 30, 40}, 0, 0},                          // threshold 0: 30 > 0
        {{30, 30, 40}, 32767, 2},                      // threshold 100: never passed, the last entry
        {{20, 30}, 16384, 1},                          // threshold 50.0015: sum 50 never passes it
        {{20, 30}, 32767, 1},     {{20, 30}, 6553, 0}, // threshold 19.999: 20 passes
    };
    for (const Case& c : cases)
    {
        kSoundCue cue = cueOf(kSoundVariation::RANDOM, c.weights);
        soundtest::nextRandIs(c.rand);
        EXPECT_EQ(cue.getVariedIndex(), c.expected)
            << "rand " << c.rand << ", " << c.weights.size() << " entries";
        EXPECT_EQ(cue.getLastIndex(), c.expected);
    }
}

TEST(SoundVariation, OrderedStartsAtOneAndWraps)
{
    kSoundCue three = cueOf(kSoundVariation::ORDERED, {10, 10, 10});
    std::vector<std::uint32_t> picks;
    for (int i = 0; i < 5; ++i)
        picks.push_back(three.getVariedIndex());
    EXPECT_EQ(picks, (std::vector<std::uint32_t>{1, 2, 0, 1, 2}));

    kSoundCue one = cueOf(kSoundVariation::ORDERED, {100});
    EXPECT_EQ(one.getVariedIndex(), 0u);
    EXPECT_EQ(one.getVariedIndex(), 0u);
}

TEST(SoundVariation, NoRepeatNeverPicksTheLastEntryAgain)
{
    // Two entries alternate from a fresh object, whatever the weights and
    // the random numbers.
    kSoundCue two = cueOf(kSoundVariation::RANDOM_NO_REPEAT, {90, 10});
    const std::uint32_t rands[] = {0, 32767, 100, 20000, 5, 31000};
    std::vector<std::uint32_t> picks;
    for (std::uint32_t r : rands)
    {
        soundtest::nextRandIs(r);
        picks.push_back(two.getVariedIndex());
    }
    EXPECT_EQ(picks, (std::vector<std::uint32_t>{1, 0, 1, 0, 1, 0}));

    // Three entries: the threshold is (100 - the last pick's weight) x r and
    // the last pick is skipped in the walk.
    struct Case
    {
        std::uint32_t rand;
        std::uint32_t expected;
    } cases[] = {
        {19660, 2}, // last 0 (weight 50): threshold 30.0; 25 no, 50 yes
        {13107, 1}, // threshold 20.0: 25 passes
        {32767, 2}, // threshold 50: 25, then 50 does not pass: the last visited
    };
    for (const Case& c : cases)
    {
        kSoundCue cue = cueOf(kSoundVariation::RANDOM_NO_REPEAT, {50, 25, 25});
        soundtest::nextRandIs(c.rand);
        EXPECT_EQ(cue.getVariedIndex(), c.expected) << "rand " << c.rand;
    }

    kSoundCue one = cueOf(kSoundVariation::RANDOM_NO_REPEAT, {100});
    EXPECT_EQ(one.getVariedIndex(), 0u);
}

TEST(SoundVariation, AnUnknownTypePicksTheFirstEntryAndKeepsTheLast)
{
    kSoundCue cue = cueOf(kSoundVariation::ORDERED, {10, 10, 10});
    cue.getVariedIndex(); // last 1
    cue.setVariationType(7);
    EXPECT_EQ(cue.getVariedIndex(), 0u);
    EXPECT_EQ(cue.getLastIndex(), 1u);
}

TEST(SoundTrack, VariedStartVolumeAndPitchFollowTheRandomFraction)
{
    kSoundTrack track;
    track.startTime = 0.1f;
    track.startTimeVariation = 0.2f;
    track.volumeVariationLow = -6.0f;
    track.volumeVariationHigh = -2.0f;
    track.pitchVariationLow = 0.5f;
    track.pitchVariationHigh = 2.0f;

    soundtest::nextRandIs(0);
    EXPECT_FLOAT_EQ(track.getVariedStartTime(), 0.1f);
    soundtest::nextRandIs(32767);
    EXPECT_FLOAT_EQ(track.getVariedStartTime(), 0.3f);
    soundtest::nextRandIs(0);
    EXPECT_FLOAT_EQ(track.getVariedVolume(), -6.0f);
    soundtest::nextRandIs(32767);
    EXPECT_FLOAT_EQ(track.getVariedVolume(), -2.0f);

    // Uniform in octaves: the ends of the range, and the middle is no change
    // (not the ratio's midpoint 1.25).
    soundtest::nextRandIs(0);
    EXPECT_NEAR(track.getVariedPitch(), 0.5f, 1e-5f);
    soundtest::nextRandIs(32767);
    EXPECT_NEAR(track.getVariedPitch(), 2.0f, 1e-5f);
    soundtest::nextRandIs(16384); // r = 0.500015
    EXPECT_NEAR(track.getVariedPitch(), 1.0f, 1e-4f);
    soundtest::nextRandIs(24575); // r = 0.75: half an octave up
    EXPECT_NEAR(track.getVariedPitch(), 1.41421f, 1e-3f);
}

TEST(SoundWave, IdsRunOutAfter1024AndReturnedOnesComeBackLastInFirstOut)
{
    const std::uint32_t remaining = kSoundWave::getRemainingWaveIds();
    ASSERT_LE(remaining, kSoundWave::MAX_WAVE_IDS);
    std::vector<std::unique_ptr<kSoundWave>> waves;
    for (std::uint32_t i = 0; i < remaining; ++i)
        waves.push_back(std::make_unique<kSoundWave>());
    EXPECT_EQ(kSoundWave::getRemainingWaveIds(), 0u);

    const std::uint32_t first = waves[3]->waveId;
    const std::uint32_t second = waves[7]->waveId;
    EXPECT_NE(first, second);
    waves[3].reset();
    waves[7].reset();
    EXPECT_EQ(kSoundWave::getRemainingWaveIds(), 2u);
    waves[3] = std::make_unique<kSoundWave>();
    waves[7] = std::make_unique<kSoundWave>();
    EXPECT_EQ(waves[3]->waveId, second);
    EXPECT_EQ(waves[7]->waveId, first);

    // Every wave alive holds a different id.
    std::vector<bool> seen(kSoundWave::MAX_WAVE_IDS);
    for (const auto& wave : waves)
    {
        ASSERT_LT(wave->waveId, kSoundWave::MAX_WAVE_IDS);
        EXPECT_FALSE(seen[wave->waveId]) << "id " << wave->waveId << " given twice";
        seen[wave->waveId] = true;
    }
    waves.clear();
    EXPECT_EQ(kSoundWave::getRemainingWaveIds(), remaining);
}

} // namespace
