/*
 * Turns weighted references into one concrete sound or wave, and works out how long a wave lasts
 * and whether a voice can play it. Cues and tracks share one path: pick() gets an index from
 * getVariedIndex(), which remembers it for the next choice, and the bank manager then resolves the
 * entry. Start time, volume and pitch are drawn anew at each call. Wave ids come from static
 * counters shared by every wave.
 */
#include "engine/SoundSystem/kSoundSystem_Data.h"

#include <cmath>

#include "engine/External/kExternal_System.h"
#include "engine/SoundSystem/kSoundSystem_BankManager.h"
#include "engine/SoundSystem/kSoundSystem_Bytes.h"

namespace
{
float random01()
{
    return static_cast<float>(kSystem::rand()) / 32767.0f;
}

float log2OfRatio(float ratio)
{
    // log2(x) is ln(x) / ln(2); the factor is worked out once, at the first call.
    static const float invLn2 = 1.0f / std::log(2.0f);
    return std::log(ratio) * invLn2;
}
} // namespace

std::uint32_t kSoundVariation::getVariedIndex()
{
    switch (m_variationType)
    {
    case ORDERED:
        return getOrderedSound();
    case RANDOM:
        return getRandomSound();
    case RANDOM_NO_REPEAT:
        return getRandomNoRepeatSound();
    default:
        return 0;
    }
}

std::uint32_t kSoundVariation::getOrderedSound()
{
    // Steps before it reads, so with three entries and a last index of 0 the picks run 1, 2, 0. An
    // empty table would divide by zero.
    m_lastIndex = (m_lastIndex + 1) % getCount();
    return m_lastIndex;
}

std::uint32_t kSoundVariation::getRandomSound()
{
    // With weights 20, 30 and 50 and a draw of 0.4 the threshold is 40; the running sums are 20,
    // then 50, so entry 1 is picked.
    const float threshold = 100.0f * random01();
    const std::uint32_t count = getCount();
    float sum = 0.0f;
    // Stands when the weights never pass the threshold, as with 30 and 30 against 80.
    std::uint32_t picked = count - 1;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        sum += getWeight(i);
        if (sum > threshold)
        {
            picked = i;
            break;
        }
    }
    m_lastIndex = picked;
    return picked;
}

std::uint32_t kSoundVariation::getRandomNoRepeatSound()
{
    const std::uint32_t count = getCount();
    if (count == 1)
    {
        m_lastIndex = 0;
        return 0;
    }
    // A last index past the entries (the table shrank) excludes nothing.
    const float lastWeight = m_lastIndex < count ? getWeight(m_lastIndex) : 0.0f;
    // The last entry's weight leaves the range. With weights 50, 30 and 20 and last index 0, a
    // draw of 0.7 gives 35; the sums 30 and 50 then pick entry 2.
    const float threshold = (100.0f - lastWeight) * random01();
    float sum = 0.0f;
    std::uint32_t picked = m_lastIndex;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (i == m_lastIndex)
            continue;
        // Set before the test, so weights that fall short still yield the last entry not excluded.
        picked = i;
        sum += getWeight(i);
        if (sum > threshold)
            break;
    }
    m_lastIndex = picked;
    return picked;
}

bool kSoundChoice::add(std::uint32_t index, const kToken& bank, float weight)
{
    kSoundReference entry;
    entry.index = index;
    entry.bank = bank;
    entry.weight = weight;
    return m_entries.add(entry);
}

const kSoundReference* kSoundChoice::pick()
{
    return m_entries.isEmpty() ? nullptr : &m_entries[static_cast<std::int32_t>(getVariedIndex())];
}

kSoundEffect* kSoundCue::getVariedSound()
{
    const kSoundReference* entry = pick();
    kBankManager* banks = kBankManager::get();
    return entry && banks ? banks->getSoundEffect(entry->index, entry->bank) : nullptr;
}

kSoundWave* kSoundTrack::getVariedWave()
{
    const kSoundReference* entry = pick();
    kBankManager* banks = kBankManager::get();
    return entry && banks ? banks->getSoundWave(entry->index, entry->bank) : nullptr;
}

float kSoundTrack::getVariedStartTime() const
{
    return startTime + startTimeVariation * random01();
}

float kSoundTrack::getVariedVolume() const
{
    return volumeVariationLow + (volumeVariationHigh - volumeVariationLow) * random01();
}

float kSoundTrack::getVariedPitch() const
{
    // Ratios 0.5 and 2 become -1 and +1 octave, so a draw of 0.5 gives pitch 1. Both ratios must
    // be above zero.
    const float low = log2OfRatio(pitchVariationLow);
    const float high = log2OfRatio(pitchVariationHigh);
    return std::exp2(low + (high - low) * random01());
}

float kSoundWave::getTotalTime() const
{
    if (!isPlayable())
        return 0.0f;
    if (adpcm)
    {
        const std::uint32_t samples = kSoundBytes::be32(data);
        const std::uint32_t rate = kSoundBytes::be32(data + 8);
        return rate ? static_cast<float>(samples) / static_cast<float>(rate) : 0.0f;
    }
    // isPlayable() has ensured a single channel, so a frame is one sample: 32,000 bytes of 16-bit
    // data at 32,000 Hz last half a second.
    const std::uint32_t frames = dataLength / (bitsPerSample == 16 ? 2u : 1u);
    return static_cast<float>(frames) / static_cast<float>(sampleRate);
}

bool kSoundWave::isPlayable() const
{
    if (!data)
        return false;
    if (adpcm)
    {
        // Comes before any header read and keeps the subtraction below from wrapping.
        if (dataLength < ADPCM_HEADER_SIZE)
            return false;
        // Nibble addresses relative to the first data byte after the header.
        const std::uint64_t nibbles = 2ull * (dataLength - ADPCM_HEADER_SIZE);
        const std::uint32_t loopStartNibble = kSoundBytes::be32(data + 16);
        const std::uint32_t endNibble = kSoundBytes::be32(data + 20);
        const std::uint32_t currentNibble = kSoundBytes::be32(data + 24);
        // The end address is inclusive, hence the strict comparison: 8 data bytes hold 16 nibbles,
        // so the highest valid end is 15.
        return endNibble < nibbles && loopStartNibble <= endNibble && currentNibble <= endNibble &&
               kSoundBytes::be32(data + 8) != 0;
    }
    // A voice plays one channel: interleaved frames would play as noise at
    // the wrong speed. 16-bit voices address whole samples.
    const std::uint32_t bytes = bitsPerSample == 16 ? 2u : 1u;
    const bool aligned = bytes == 1 || (reinterpret_cast<std::uintptr_t>(data) & 1) == 0;
    return channels == 1 && sampleRate != 0 && dataLength >= bytes && aligned;
}

std::uint32_t kSoundWave::s_nextId = 0;
std::uint32_t kSoundWave::s_freeList[kSoundWave::MAX_WAVE_IDS];
std::uint32_t kSoundWave::s_freeCount = 0;

std::uint32_t kSoundWave::getNextWaveId()
{
    // Fresh ids go out first, 0 to 1023, and then returned ones, the latest returned first.
    if (s_nextId < MAX_WAVE_IDS)
        return s_nextId++;
    if (s_freeCount > 0)
        return s_freeList[--s_freeCount];
    return 0;
}

void kSoundWave::returnWaveId(std::uint32_t id)
{
    if (s_freeCount < MAX_WAVE_IDS)
        s_freeList[s_freeCount++] = id;
}

std::uint32_t kSoundWave::getRemainingWaveIds()
{
    // After 10 fresh ids, 3 of them returned, 1,014 + 3 = 1,017 remain.
    return (MAX_WAVE_IDS - s_nextId) + s_freeCount;
}
