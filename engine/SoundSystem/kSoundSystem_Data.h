#pragma once
// The sound data model: cues pick sounds, sounds play tracks together, tracks
// pick waves, waves are sample data in a wave bank, 3-D parameters shape the
// distance attenuation. Cues and tracks refer to sounds and waves by (index,
// bank name), resolved through the bank manager when used, so a reference
// into a bank that is not loaded yields nothing.
//
// All randomness is kSystem::rand() scaled to 0..1 by 1/32767.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kSoundEffect;
class kSoundWave;

// Distance attenuation of a sound: none up to minimum / scale, then
// 1 / max(1, rolloff x d / (minimum / scale)) with d clamped to maximum / scale.
struct k3dParameters
{
    float minimumDistance = 1.0f;
    float maximumDistance = 500.0f;
    float distanceScale = 0.2f;
    float rolloff = 0.1f;
    // Sounds using these parameters are mixed as non-positional even when
    // they have an owner.
    bool nonPositional = false;
};

// Choice among entries: ordered, weighted random, or weighted random that
// never picks the same entry twice running.
class kSoundVariation
{
public:
    enum : std::int32_t
    {
        ORDERED = 0,
        RANDOM = 1,
        RANDOM_NO_REPEAT = 2,
    };

    virtual ~kSoundVariation() = default;
    virtual std::uint32_t getCount() const = 0;
    // Weight of entry i, in percent.
    virtual float getWeight(std::uint32_t i) const = 0;

    // Picks an entry by the variation type and remembers it as the last one.
    // Callers ask only when there is at least one entry.
    std::uint32_t getVariedIndex();

    std::int32_t getVariationType() const { return m_variationType; }
    void setVariationType(std::int32_t type) { m_variationType = type; }
    std::uint32_t getLastIndex() const { return m_lastIndex; }

private:
    std::uint32_t getOrderedSound();
    std::uint32_t getRandomSound();
    std::uint32_t getRandomNoRepeatSound();

    std::uint32_t m_lastIndex = 0;
    std::int32_t m_variationType = ORDERED;
};

// One candidate of a choice: the index of a sound (cues) or a wave (tracks)
// in the bank of that name, with its weight in percent.
struct kSoundReference
{
    std::uint32_t index = 0;
    kToken bank;
    float weight = 0.0f;
};

// A choice among references; cues choose sounds, tracks waves.
class kSoundChoice : public kSoundVariation
{
public:
    bool add(std::uint32_t index, const kToken& bank, float weight);
    std::uint32_t getCount() const override { return static_cast<std::uint32_t>(m_entries.getCount()); }
    float getWeight(std::uint32_t i) const override { return m_entries[static_cast<std::int32_t>(i)].weight; }
    const kSoundReference& getEntry(std::uint32_t i) const { return m_entries[static_cast<std::int32_t>(i)]; }

protected:
    // The varied pick, or null when there are no candidates.
    const kSoundReference* pick();

private:
    ktArray<kSoundReference> m_entries;
};

class kSoundCue : public kSoundChoice
{
public:
    bool addSound(std::uint32_t index, const kToken& bank, float weight) { return add(index, bank, weight); }
    // One of the candidates, or null when there are none or the chosen one's
    // bank is not loaded.
    kSoundEffect* getVariedSound();
    const kSoundReference& getSound(std::uint32_t i) const { return getEntry(i); }

    const kToken& getName() const { return m_name; }
    void setName(const kToken& name) { m_name = name; }

private:
    kToken m_name;
};

class kSoundTrack : public kSoundChoice
{
public:
    enum : std::int32_t
    {
        PLAY_ONCE = 0,
        LOOP_WAVE = 1,
        REPLAY_TRACK = 2,
    };

    bool addWave(std::uint32_t index, const kToken& waveBank, float weight)
    {
        return add(index, waveBank, weight);
    }
    // One of the candidates, or null when there are none or the chosen one's
    // wave bank is not loaded.
    kSoundWave* getVariedWave();
    const kSoundReference& getWave(std::uint32_t i) const { return getEntry(i); }

    float getVariedStartTime() const;
    float getVariedVolume() const;
    // Drawn uniformly in octaves between the low and high ratios.
    float getVariedPitch() const;

    float startTime = 0.0f;
    // Not negative: the track ends this long after it was set up.
    float stopTime = -1.0f;
    float startTimeVariation = 0.0f;
    std::int32_t loopMode = PLAY_ONCE;
    // Replays allowed in REPLAY_TRACK mode; -1 endless.
    std::int32_t loopCount = -1;
    float volumeVariationLow = 0.0f, volumeVariationHigh = 0.0f;
    float pitchVariationLow = 1.0f, pitchVariationHigh = 1.0f;
};

class kSoundEffect
{
public:
    ktArray<kSoundTrack*> tracks;
    const k3dParameters* parameters = nullptr;
    float volume = 0.0f; // dB
    float pitch = 1.0f;  // ratio
};

// One piece of sample data in a wave bank. Each wave holds one of 1,024 wave
// ids from construction to destruction.
class kSoundWave
{
public:
    static constexpr std::uint32_t MAX_WAVE_IDS = 1024;
    // The DSP-ADPCM header that starts an ADPCM wave's data.
    static constexpr std::uint32_t ADPCM_HEADER_SIZE = 96;

    kSoundWave() : waveId(getNextWaveId()) {}
    ~kSoundWave() { returnWaveId(waveId); }
    kSoundWave(const kSoundWave&) = delete;
    kSoundWave& operator=(const kSoundWave&) = delete;

    // Seconds of sound: for ADPCM the header's sample count over its rate;
    // for PCM the data's frames over the wave's rate. 0 for a wave that
    // cannot be played.
    float getTotalTime() const;
    // An ADPCM wave needs its whole header and the data the header's end
    // address names; a PCM wave must be mono with at least one sample.
    bool isPlayable() const;

    static std::uint32_t getNextWaveId();
    static void returnWaveId(std::uint32_t id);
    static std::uint32_t getRemainingWaveIds();

    std::uint32_t waveId;
    std::uint32_t adpcm = 0;
    std::uint32_t channels = 2;
    std::uint32_t sampleRate = 44100;
    std::uint32_t bitsPerSample = 8;
    std::uint32_t dataLength = 0;
    const unsigned char* data = nullptr;
    std::uint32_t loopStart = 0;
    std::uint32_t loopLength = 0;

private:
    static std::uint32_t s_nextId;
    static std::uint32_t s_freeList[MAX_WAVE_IDS];
    static std::uint32_t s_freeCount;
};
