/*
 * Lends out a fixed pool of channels and streams, computes speaker gains for positional sounds and
 * runs hardware voices from creation to release. Callers name a voice by slot index and owner;
 * stopVoice() just marks it, and updateAudio(), called back by the audio library, starts voices
 * and frees ended ones. The slot tables are shared with that callback, so voices are set up under
 * the audio interrupt guard. initialise() has to succeed before playback, and the speaker count
 * must be known before init3d() builds its tables.
 */
#include "engine/SoundSystem/kSoundSystem_HardwareManager.h"

#include <cmath>
#include <cstring>

#include "engine/Math/kMath.h"
#include "engine/SoundSystem/kSoundSystem_Bytes.h"
#include "engine/SoundSystem/kSoundSystem_HardwareChannel.h"
#include "engine/SoundSystem/kSoundSystem_HardwareStream.h"
#include "engine/SoundSystem/kSoundSystem_Heap.h"
#include "engine/SoundSystem/kSoundSystem_WaveBank.h"
#include "platform/Memory/plMemory_Address.h"
#include "platform/System/plSystem_Config.h"
#include "platform/System/plSystem_Interrupts.h"

// Table steps per radian, half a degree each; the widest angle acos can give, pi, lands on entry
// 360.
const float kHardwareManagerBase::COUNT_OVER_RAD = 720.0f / kMath::K_TWO_PI;

namespace
{
// Floor of the decibel gains, also used where the logarithm of a near-zero gain would run off to
// minus infinity.
constexpr float SILENT_DB = -80.0f;

// A voice's stage, kept in its userContext. updateAudio() moves it from created to started to
// running, one step per callback; a stop request can replace any stage and ends the voice at the
// next callback.
enum VoiceLife : std::uint32_t
{
    VOICE_CREATED = 0,
    VOICE_STARTED = 1,
    VOICE_RUNNING = 2,
    VOICE_STOP_REQUESTED = 3,
};

std::uint16_t high16(std::uint32_t v)
{
    return static_cast<std::uint16_t>(v >> 16);
}
std::uint16_t low16(std::uint32_t v)
{
    return static_cast<std::uint16_t>(v & 0xFFFF);
}

// Rate conversion from the source rate to the 32 kHz output: none when the
// rate is the output's, linear interpolation otherwise.
void setSourceRate(pl::AxVoice* voice, std::uint32_t sampleRate)
{
    // 16.16 fixed point: 48,000 Hz gives 1.5, or 0x18000, split into a high half of 1 and a low
    // half of 0x8000.
    const auto ratio = static_cast<std::uint32_t>(65536.0 * (static_cast<double>(sampleRate) / 32000.0));
    pl::axSetVoiceSrcType(voice, sampleRate == pl::AX_SAMPLE_RATE ? pl::AX_SRC_NONE : pl::AX_SRC_LINEAR);
    pl::AxSrc src;
    src.ratioHi = high16(ratio);
    src.ratioLo = low16(ratio);
    pl::axSetVoiceSrc(voice, src);
}

// The last free object of a pool, moved to the used list; null when none is
// free.
template <class T> T* lend(ktArray<T*>& free, ktArray<T*>& used)
{
    if (free.isEmpty())
        return nullptr;
    T* object = free.tail();
    // Added to the used list before it leaves the free one, so a failed add leaves the object in
    // the free pool.
    if (!used.add(object))
        return nullptr;
    free.delTail();
    return object;
}

} // namespace

kHardwareManagerBase::kHardwareManagerBase()
{
    // Room for every object in both lists, so that moving one between them later does not depend
    // on an allocation.
    m_freeChannels.reserve(MAX_CHANNELS);
    m_usedChannels.reserve(MAX_CHANNELS);
    m_freeStreams.reserve(MAX_STREAMS);
    m_usedStreams.reserve(MAX_STREAMS);
    m_listeners.setCount(1);
    // Until a position is set, the listener stands at the origin facing +y with +z up, which makes
    // +x its right.
    setListener(0, kVectorF3(0, 0, 0), kVectorF3(0, 1, 0), kVectorF3(0, 0, 1));
}

kHardwareManagerBase::~kHardwareManagerBase()
{
    // Finds the lists already empty when the derived destructor has run.
    freeChannels();
}

void kHardwareManagerBase::freeChannels()
{
    // Channels still lent out go too: nothing can return them once the
    // manager is gone.
    for (kHardwareChannelWii* channel : m_freeChannels)
        delete channel;
    for (kHardwareChannelWii* channel : m_usedChannels)
        delete channel;
    // Emptied so that a second call deletes nothing twice.
    m_freeChannels.clear();
    m_usedChannels.clear();
    for (kHardwareStreamWii* stream : m_freeStreams)
        delete stream;
    for (kHardwareStreamWii* stream : m_usedStreams)
        delete stream;
    m_freeStreams.clear();
    m_usedStreams.clear();
}

bool kHardwareManagerBase::initialise()
{
    // Reads the speaker count, so a derived class has to set it before calling this.
    init3d();
    kABCHeap* heap = &soundHeapOf(this);
    for (std::uint32_t i = 0; i < MAX_CHANNELS; ++i)
    {
        auto* channel = new (*heap) kHardwareChannelWii();
        // Channels made so far stay in the free pool after a failure, and the destructor deletes
        // them.
        if (!channel)
            return false;
        if (!m_freeChannels.add(channel))
        {
            delete channel;
            return false;
        }
    }
    for (std::uint32_t i = 0; i < MAX_STREAMS; ++i)
    {
        auto* stream = new (*heap) kHardwareStreamWii();
        if (!stream)
            return false;
        // A stream that did not get into the pool has no other owner, so it is deleted here.
        if (!stream->isAllocated() || !m_freeStreams.add(stream))
        {
            delete stream;
            return false;
        }
    }
    return true;
}

void kHardwareManagerBase::startUpdate(float seconds)
{
    for (kHardwareChannelWii* channel : m_usedChannels)
        channel->tick(seconds, m_masterVolumeChanged);
    for (kHardwareStreamWii* stream : m_usedStreams)
        stream->tick(seconds, m_masterVolumeChanged);
    // Lowered only after every used channel and stream has been ticked with it, so they all take
    // up a new master volume in the same update.
    m_masterVolumeChanged = false;
}

void kHardwareManagerBase::onWaveBankUnload(kWaveBank& bank)
{
    const std::uint32_t count = bank.getWaveCount();
    if (count == 0)
        return;
    const kSoundWave* first = bank.getWave(0);
    const kSoundWave* last = bank.getWave(count - 1);
    // Relies on the bank keeping its waves in one array in index order: any wave from the first to
    // the last address belongs to it.
    auto inBank = [&](const kSoundWave* wave) { return wave && wave >= first && wave <= last; };
    // Looks at the pending wave as well as the current one, since a request still waiting for its
    // time also points into the bank.
    for (kHardwareChannelWii* channel : m_usedChannels)
        if (inBank(channel->getWave()) ||
            (channel->getQueueLength() > 0 && inBank(channel->getQueuedSound().wave)))
            channel->clearQueue();
}

void kHardwareManagerBase::setMasterSoundVolume(float db)
{
    // The master can only attenuate: +3 dB is stored as 0, while -10 dB is kept.
    m_masterSoundVolume = db > 0.0f ? 0.0f : db;
    m_masterVolumeChanged = true;
}

void kHardwareManagerBase::setMasterStreamVolume(float db)
{
    m_masterStreamVolume = db > 0.0f ? 0.0f : db;
    m_masterVolumeChanged = true;
}

bool kHardwareManagerBase::setListenerCount(std::uint32_t count)
{
    return m_listeners.setCount(static_cast<std::int32_t>(count));
}

void kHardwareManagerBase::setListener(std::uint32_t index, const kVectorF3& position,
                                       const kVectorF3& forward, const kVectorF3& up)
{
    if (index >= getListenerCount())
        return;
    kListener& listener = m_listeners[static_cast<std::int32_t>(index)];
    const kVectorF3 f = forward.normalized();
    // Builds three perpendicular unit axes even if up is not square to forward: forward (0,1,0)
    // with up (0,1,1) gives right (1,0,0) and up (0,0,1). The two must not be parallel, as their
    // cross product would then have no direction.
    const kVectorF3 r = f.cross(up).normalized();
    listener.position = position;
    listener.forward = f;
    listener.up = r.cross(f);
    listener.right = r;
}

kHardwareChannelWii* kHardwareManagerBase::acquireHardwareChannel()
{
    return lend(m_freeChannels, m_usedChannels);
}

void kHardwareManagerBase::returnHardwareChannel(kHardwareChannelWii& channel)
{
    // Must happen while the channel is still in use: once off the used list it is neither ticked
    // nor told of a dropped voice. It also keeps the next borrower from inheriting a wave.
    channel.clearQueue();
    // Both pools hold capacity for every channel, so this cannot fail.
    m_freeChannels.add(&channel);
    m_usedChannels.del(&channel);
}

kHardwareStreamWii* kHardwareManagerBase::acquireHardwareStream()
{
    return lend(m_freeStreams, m_usedStreams);
}

void kHardwareManagerBase::returnHardwareStream(kHardwareStreamWii& stream)
{
    // Stopped first for the same reason as a channel: the tick and the drop callback walk just the
    // used list.
    stream.stop();
    m_freeStreams.add(&stream);
    m_usedStreams.del(&stream);
}

void kHardwareManagerBase::init3d()
{
    const std::uint32_t speakers = getSpeakerCount();
    // A smaller exponent lifts the middle of the curve and so spreads a sound wider. Halfway up,
    // 0.5 becomes about 0.71 with exponent 0.5, but about 0.55 with 0.85.
    float exponent = 1.0f;
    if (speakers == 1)
        exponent = 0.5f;
    else if (speakers == 2)
        exponent = 0.75f;
    else if (speakers == 3)
        exponent = 0.85f;
    // Rises from 0 to 1 over the first half and falls back to 0 over the
    // second; entries 359 and 360 are both 1.
    const std::uint32_t half = GAIN_TABLE_SIZE / 2;
    // Dividing by 359 rather than 360 makes the rising half end on exactly 1.
    const float last = static_cast<float>(half - 1);
    for (std::uint32_t i = 0; i < half; ++i)
    {
        m_gainTable[i] = std::pow(static_cast<float>(i) / last, exponent);
        m_gainTable[half + i] = std::pow(static_cast<float>(half - 1 - i) / last, exponent);
    }

    // In the listener's frame, x is right, y is ahead and z is up. The order is front left, front
    // right, rear left, rear right, front centre. The diagonals are longer than 1, which is why
    // calculate3d() clamps its dot products.
    const kVectorF3 directions[5] = {kVectorF3(-1, 1, 0), kVectorF3(1, 1, 0), kVectorF3(-1, -1, 0),
                                     kVectorF3(1, -1, 0), kVectorF3(0, 1, 0)};
    // Cleared so a repeated call does not append. A single speaker sits at the origin, so every
    // direction weighs the same and it gets the whole level once divided by the sum.
    m_speakerPositions.clear();
    if (speakers == 1)
        m_speakerPositions.add(kVectorF3(0, 0, 0));
    else if (speakers == 2)
    {
        m_speakerPositions.add(kVectorF3(-1, 0, 0));
        m_speakerPositions.add(kVectorF3(1, 0, 0));
    }
    else if (speakers == 3)
    {
        m_speakerPositions.add(directions[0]);
        m_speakerPositions.add(directions[1]);
        m_speakerPositions.add(kVectorF3(0, -1, 0));
    }
    else
    {
        // Past five speakers the further ones sit at the listener and get
        // an even share.
        for (std::uint32_t i = 0; i < speakers && i < MAX_SPEAKERS; ++i)
            m_speakerPositions.add(i < 5 ? directions[i] : kVectorF3(0, 0, 0));
    }
}

void kHardwareManagerBase::calculate3d(float volume, const kVectorF3& position, const k3dParameters& params,
                                       float (&gains)[MAX_SPEAKERS], bool linear)
{
    // 20 / ln(10), about 8.686, turns a natural logarithm into decibels: ln(0.1) x 8.686 is -20.
    static const float decibelsPerLn = 20.0f / std::log(10.0f);
    const std::uint32_t speakers = static_cast<std::uint32_t>(m_speakerPositions.getCount());
    // Starts from silence, because the loop over listeners keeps the larger value.
    for (std::uint32_t i = 0; i < speakers; ++i)
        gains[i] = linear ? 0.0f : SILENT_DB;
    // With the default parameters, near is 1 / 0.2 = 5 and far is 500 / 0.2 = 2,500. The scale
    // must not be zero.
    const float nearDistance = params.minimumDistance / params.distanceScale;
    const float farDistance = params.maximumDistance / params.distanceScale;
    for (const kListener& listener : m_listeners)
    {
        // Points from the source to the listener, not the other way round; the gain table is built
        // for that direction.
        const kVectorF3 d = listener.position - position;
        const float distance = d.length();
        float attenuation = 1.0f;
        if (distance > nearDistance)
        {
            // With the defaults, a distance of 100 gives 0.1 x 100 / 5 = 2 and so half level. Up
            // to 50 the value stays at or below 1 and the level is full; from 2,500 on it stays at
            // 1/50.
            const float scaled = params.rolloff * std::fmin(distance, farDistance) / nearDistance;
            attenuation = 1.0f / std::fmax(1.0f, scaled);
        }
        // Turned into the listener's own axes (right, forward, up) to match the speaker
        // directions.
        const kVectorF3 v =
            kVectorF3(d.dot(listener.right), d.dot(listener.forward), d.dot(listener.up)).normalized();
        float weights[MAX_SPEAKERS];
        float sum = 0.0f;
        for (std::uint32_t i = 0; i < speakers; ++i)
        {
            float c = v.dot(m_speakerPositions[static_cast<std::int32_t>(i)]);
            c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
            // A speaker on the source's side lies opposite v, at the widest angle, and gets the
            // largest weight. For a source to the right with two speakers, v is (-1,0,0): the left
            // one reads entry 0, weight 0, and the right one entry 359 or 360, weight 1.
            auto index = static_cast<std::uint32_t>(std::acos(c) * COUNT_OVER_RAD);
            if (index > GAIN_TABLE_SIZE / 2)
                index = GAIN_TABLE_SIZE / 2;
            weights[i] = m_gainTable[index];
            sum += weights[i];
        }
        // Dividing by the sum makes the speakers' shares add up to the attenuation: a source
        // straight ahead of two speakers gives each half of it.
        for (std::uint32_t i = 0; i < speakers; ++i)
        {
            // No weight at all (a source at the listener with speakers
            // that all face away): share the level evenly.
            const float g =
                sum > 0.0f ? attenuation * weights[i] / sum : attenuation / static_cast<float>(speakers);
            float value = g;
            if (!linear)
                value = g < kMath::K_EPSILON ? SILENT_DB : std::fmax(SILENT_DB, std::log(g) * decibelsPerLn);
            // With several listeners each speaker takes the loudest result, not the sum, so an
            // added listener never makes a sound quieter.
            gains[i] = std::fmax(gains[i], value);
        }
    }
    for (std::uint32_t i = 0; i < speakers; ++i)
    {
        // A linear volume multiplies the gain, while a decibel volume is added to it. Both are
        // clamped to full level, which mixVolume() relies on.
        if (linear)
            gains[i] = std::fmin(1.0f, std::fmax(0.0f, volume * gains[i]));
        else
            gains[i] = std::fmin(0.0f, std::fmax(SILENT_DB, volume + gains[i]));
    }
}

kHardwareManagerWii::~kHardwareManagerWii()
{
    // A channel's destructor stops its voice through the manager, so the pools go while the voice
    // tables are still in place.
    freeChannels();
    if (m_initialised)
    {
        // Unhooked before the slots are released below, so no audio callback walks the tables
        // while ring buffers are being freed.
        pl::axRegisterCallback(nullptr);
        pl::axQuit();
        pl::audioShutdown();
    }
    // Frees the ring buffers of voices that had not finished; the library itself is already shut
    // down.
    for (std::uint32_t i = 0; i < pl::AX_MAX_VOICES; ++i)
        releaseVoice(i);
}

bool kHardwareManagerWii::initialise()
{
    if (!pl::audioInitialise())
        return false;
    pl::axInit();
    pl::axRegisterCallback(&updateAudio);
    // Only the low byte selects the mode. One speaker still uses stereo output, with the channel
    // putting the same gain on both sides; any other value leaves the mode and the speaker count
    // as they were.
    switch (pl::getSoundMode() & 0xFF)
    {
    case 0:
        pl::axSetMode(pl::AX_MODE_STEREO);
        m_speakerCount = 1;
        break;
    case 1:
        pl::axSetMode(pl::AX_MODE_STEREO);
        m_speakerCount = 2;
        break;
    case 2:
        pl::axSetMode(pl::AX_MODE_SURROUND);
        m_speakerCount = 3;
        break;
    default:
        break;
    }
    // Set before the pools are built, so the destructor shuts the library down even if an
    // allocation below fails.
    m_initialised = true;
    return kHardwareManagerBase::initialise();
}

pl::AxVoice* kHardwareManagerWii::createVoice(const void* owner, const kSoundWave& wave,
                                              std::uint32_t priority, bool loop)
{
    // The raw header reads below depend on this check of the data's length and addresses.
    if (!wave.isPlayable())
        return nullptr;
    const bool adpcm = wave.adpcm != 0;
    const unsigned char* samples = adpcm ? wave.data + kSoundWave::ADPCM_HEADER_SIZE : wave.data;
    // Voices read memory by physical address, so data without one cannot be played.
    const std::uint32_t physical = pl::cachedToPhysical(samples);
    if (physical == pl::PHYSICAL_NONE)
        return nullptr;

    // Held until return, so the callback cannot start this voice before its addresses, decoder
    // state and rate are set.
    kAudioInterruptGuard guard;
    pl::AxVoice* voice = pl::axAcquireVoice(priority, &dropVoice, VOICE_CREATED);
    if (!voice)
        return nullptr;
    // From here updateAudio() looks after the voice. No buffer is entered, because the samples
    // belong to the bank and must not be freed with the voice.
    m_voices[voice->index] = voice;
    m_voiceOwners[voice->index] = owner;

    pl::AxAddr addr;
    addr.loopFlag = loop ? 1 : 0;
    std::uint32_t loopAddress, endAddress, currentAddress, sampleRate;
    if (adpcm)
    {
        const unsigned char* header = wave.data;
        // The sample data's address in 4-bit units.
        const std::uint32_t base = 2u * physical;
        addr.format = kSoundBytes::be16(header + 14);
        // The header's addresses count from the first nibble after it: samples at physical 0x1000
        // have base 0x2000, so an end of 15 becomes 0x200F.
        loopAddress = base + kSoundBytes::be32(header + 16);
        endAddress = base + kSoundBytes::be32(header + 20);
        currentAddress = base + kSoundBytes::be32(header + 24);
        sampleRate = kSoundBytes::be32(header + 8);
        pl::AxAdpcm decoder;
        // The 16 coefficients fill header bytes 28 to 59, right up to the gain at 60.
        for (std::uint32_t i = 0; i < 16; ++i)
            decoder.coefficients[i] = kSoundBytes::be16(header + 28 + 2 * i);
        decoder.gain = kSoundBytes::be16(header + 60);
        decoder.predScale = kSoundBytes::be16(header + 62);
        decoder.history1 = kSoundBytes::be16(header + 64);
        decoder.history2 = kSoundBytes::be16(header + 66);
        pl::axSetVoiceAdpcm(voice, decoder);
        pl::AxAdpcmLoop loopState;
        // Each ADPCM sample is predicted from the ones before it, so a jump back to the loop start
        // needs the decoder state that belongs there.
        if (loop)
        {
            loopState.predScale = kSoundBytes::be16(header + 68);
            loopState.history1 = kSoundBytes::be16(header + 70);
            loopState.history2 = kSoundBytes::be16(header + 72);
        }
        pl::axSetVoiceAdpcmLoop(voice, loopState);
    }
    else
    {
        // PCM voices count 16-bit samples or bytes.
        const bool wide = wave.bitsPerSample == 16;
        const std::uint32_t base = wide ? physical / 2 : physical;
        const std::uint32_t frames = wide ? wave.dataLength / 2 : wave.dataLength;
        addr.format = wide ? pl::AX_FORMAT_PCM16 : pl::AX_FORMAT_PCM8;
        // loopLength only decides whether loopStart counts; the loop itself runs to the last
        // sample. A start past the data falls back to the beginning.
        loopAddress = base + (wave.loopLength > 0 && wave.loopStart < frames ? wave.loopStart : 0);
        // The end address names the last sample itself: 64 bytes of 16-bit data at physical 0x1000
        // run from 0x800 to 0x81F.
        endAddress = base + frames - 1;
        currentAddress = base;
        sampleRate = wave.sampleRate;
    }
    addr.loopAddressHi = high16(loopAddress);
    addr.loopAddressLo = low16(loopAddress);
    addr.endAddressHi = high16(endAddress);
    addr.endAddressLo = low16(endAddress);
    addr.currentAddressHi = high16(currentAddress);
    addr.currentAddressLo = low16(currentAddress);
    pl::axSetVoiceAddr(voice, addr);
    setSourceRate(voice, sampleRate);
    return voice;
}

pl::AxVoice* kHardwareManagerWii::createVoice(const void* owner, std::uint32_t priority,
                                              std::uint32_t sampleRate, std::uint32_t bitsPerSample,
                                              std::uint32_t bufferSize, bool loop, unsigned char*& ring)
{
    // Stays null on every failure path; it is set only once the voice is complete.
    ring = nullptr;
    kABCHeap* heap = &soundHeapOf(this);
    kAudioInterruptGuard guard;
    pl::AxVoice* voice = pl::axAcquireVoice(priority, &dropVoice, VOICE_CREATED);
    if (!voice)
        return nullptr;
    // The 32-byte alignment also makes the halved address for 16-bit samples exact.
    auto* buffer = static_cast<unsigned char*>(kMemorySystem::get().malloc(bufferSize, 32, heap));
    const std::uint32_t physical = buffer ? pl::cachedToPhysical(buffer) : pl::PHYSICAL_NONE;
    if (physical == pl::PHYSICAL_NONE)
    {
        if (buffer)
            kMemorySystem::get().free(buffer);
        // The voice is not in the tables yet, so updateAudio() would not free it; it goes straight
        // back to the library.
        pl::axFreeVoice(voice);
        return nullptr;
    }
    // Until the decoder has filled it, the ring must play silence, not
    // whatever the heap held.
    std::memset(buffer, 0, bufferSize);
    // Entering the buffer beside the voice hands it to releaseVoice(), which frees it when the
    // voice ends or is dropped. The caller must not free the ring.
    m_voices[voice->index] = voice;
    m_voiceBuffers[voice->index] = buffer;
    m_voiceOwners[voice->index] = owner;

    const bool wide = bitsPerSample == 16;
    const std::uint32_t start = wide ? physical / 2 : physical;
    const std::uint32_t count = wide ? bufferSize / 2 : bufferSize;
    pl::AxAddr addr;
    addr.loopFlag = loop ? 1 : 0;
    addr.format = wide ? pl::AX_FORMAT_PCM16 : pl::AX_FORMAT_PCM8;
    // Loop start and play position are both the ring's first sample, and the end is its last.
    // 8,192 bytes of 16-bit data at physical 0x4000 run from 0x2000 to 0x2FFF.
    addr.loopAddressHi = high16(start);
    addr.loopAddressLo = low16(start);
    addr.endAddressHi = high16(start + count - 1);
    addr.endAddressLo = low16(start + count - 1);
    addr.currentAddressHi = high16(start);
    addr.currentAddressLo = low16(start);
    pl::axSetVoiceAddr(voice, addr);
    setSourceRate(voice, sampleRate);
    ring = buffer;
    return voice;
}

void kHardwareManagerWii::releaseVoice(std::uint32_t index)
{
    // Only stream voices have a buffer here. The library's voice is left alone: callers have
    // already freed it, lost it or shut the library down.
    if (m_voiceBuffers[index])
        kMemorySystem::get().free(m_voiceBuffers[index]);
    m_voices[index] = nullptr;
    m_voiceBuffers[index] = nullptr;
    m_voiceOwners[index] = nullptr;
}

void kHardwareManagerWii::stopVoice(const void* owner, std::uint32_t index)
{
    // A slot may have passed to another owner since the caller noted its index; the owner check
    // keeps a late stop from ending someone else's voice.
    if (index < pl::AX_MAX_VOICES && m_voices[index] && m_voiceOwners[index] == owner)
        m_voices[index]->userContext = VOICE_STOP_REQUESTED;
}

bool kHardwareManagerWii::isVoiceValid(const void* owner, std::uint32_t index) const
{
    // The same test as in stopVoice(): a slot that was emptied or taken over is no longer the
    // caller's.
    return index < pl::AX_MAX_VOICES && m_voices[index] && m_voiceOwners[index] == owner;
}

void kHardwareManagerWii::updateAudio()
{
    auto* self = static_cast<kHardwareManagerWii*>(get());
    // The library may call while no manager is registered.
    if (!self)
        return;
    for (std::uint32_t i = 0; i < pl::AX_MAX_VOICES; ++i)
    {
        pl::AxVoice* voice = self->m_voices[i];
        if (!voice)
            continue;
        bool finished = false;
        switch (voice->userContext)
        {
        case VOICE_CREATED:
            pl::axSetVoiceState(voice, pl::AX_VOICE_RUN);
            voice->userContext = VOICE_STARTED;
            break;
        case VOICE_STARTED:
            // The stop state is looked at only from the next callback on, which gives the voice a
            // frame to get going.
            voice->userContext = VOICE_RUNNING;
            break;
        case VOICE_RUNNING:
            // A voice that does not loop stops by itself at its end address.
            finished = voice->state == pl::AX_VOICE_STOP;
            break;
        case VOICE_STOP_REQUESTED:
            finished = true;
            break;
        default:
            break;
        }
        if (finished)
        {
            // Stop, free, then release: the ring buffer may go only when the voice no longer reads
            // it.
            pl::axSetVoiceState(voice, pl::AX_VOICE_STOP);
            pl::axFreeVoice(voice);
            self->releaseVoice(i);
        }
    }
}

void kHardwareManagerWii::dropVoice(void* dropped)
{
    auto* self = static_cast<kHardwareManagerWii*>(get());
    if (!self)
        return;
    auto* voice = static_cast<pl::AxVoice*>(dropped);
    // Holders forget the voice before its slot and ring are released below. axFreeVoice() is not
    // called, as the library has already taken the voice back.
    for (kHardwareChannelWii* channel : self->getUsedChannels())
        channel->onDroppedVoice(voice);
    for (kHardwareStreamWii* stream : self->getUsedStreams())
        stream->onDroppedVoice(voice);
    // The slot is cleared only if it still holds this very voice, so an entry for another one is
    // left untouched.
    if (voice->index < pl::AX_MAX_VOICES && self->m_voices[voice->index] == voice)
        self->releaseVoice(voice->index);
}
