/*
 * Plays streamed PCM by copying chunks from one staging buffer into a looping ring behind each
 * voice. The caller takes the buffer from getCurrentBuffer, fills it and commits it; the first
 * commit creates the voices, and each successful one writes a chunk and advances m_writeChunk. The
 * play position tells whether the next chunk may be overwritten and, after the final commit, when
 * the sound has ended.
 */
#include "engine/SoundSystem/kSoundSystem_HardwareStream.h"

#include <cmath>
#include <cstring>

#include "engine/SoundSystem/kSoundSystem_HardwareManager.h"
#include "engine/SoundSystem/kSoundSystem_Heap.h"
#include "platform/Memory/plMemory_Cache.h"
#include "platform/System/plSystem_Interrupts.h"

namespace
{
std::uint32_t voiceAddress(const pl::AxVoice& voice, bool current)
{
    return current ? (std::uint32_t(voice.addr.currentAddressHi) << 16 | voice.addr.currentAddressLo)
                   : (std::uint32_t(voice.addr.loopAddressHi) << 16 | voice.addr.loopAddressLo);
}
} // namespace

kHardwareStreamBase::kHardwareStreamBase(std::uint32_t bufferSize) : m_bufferSize(bufferSize)
{
    kABCHeap* heap = &soundHeapOf(this);
    m_buffer = static_cast<unsigned char*>(kMemorySystem::get().malloc(bufferSize, 32, heap));
}

kHardwareStreamBase::~kHardwareStreamBase()
{
    if (m_buffer)
        kMemorySystem::get().free(m_buffer);
}

void kHardwareStreamBase::setVolume(float db)
{
    m_volume = db;
    m_parametersChanged = true;
}

void kHardwareStreamBase::setPitch(float ratio)
{
    m_pitch = ratio;
    m_parametersChanged = true;
}

// On false the outputs stay untouched. A commit copies the whole buffer, so the caller must pad a
// short last block up to the returned size.
bool kHardwareStreamBase::getCurrentBuffer(unsigned char*& buffer, std::uint32_t& size)
{
    if (!m_buffer || !isBufferAvailable())
        return false;
    buffer = m_buffer;
    size = m_bufferSize;
    return true;
}

void kHardwareStreamBase::forceUpdate()
{
    const kHardwareManagerBase* manager = kHardwareManagerBase::get();
    // Decibels add and pitch ratios multiply: a stream at -6 dB under a master at -4 dB plays at
    // -10 dB.
    updateParameters(m_volume + (manager ? manager->getMasterStreamVolume() : 0.0f),
                     m_pitch * (manager ? manager->getStreamPitchScale() : 1.0f));
    m_parametersChanged = false;
}

void kHardwareStreamBase::tick(float, bool force)
{
    if (m_parametersChanged || force)
        forceUpdate();
}

kHardwareStreamWii::~kHardwareStreamWii()
{
    stop();
}

void kHardwareStreamWii::stop()
{
    freeVoice(LEFT);
    freeVoice(RIGHT);
    m_writeChunk = 0;
}

void kHardwareStreamWii::freeVoice(keChannel channel)
{
    if (m_voices[channel])
        if (kHardwareManagerWii* manager = kHardwareManagerWii::getWii())
            manager->stopVoice(this, m_voiceIndices[channel]);
    // Only the pointers are dropped. The frame callback releases the ring with its voice, which
    // may still be reading it now.
    m_voices[channel] = nullptr;
    m_voiceBuffers[channel] = nullptr;
}

bool kHardwareStreamWii::createVoices(std::uint32_t count, std::uint32_t sampleRate,
                                      std::uint32_t bitsPerSample, std::uint32_t chunkSize)
{
    kHardwareManagerWii* manager = kHardwareManagerWii::getWii();
    if (!manager)
        return false;
    // One mask spans both voices, so the frame callback cannot start the left one before the right
    // exists.
    kAudioInterruptGuard guard;
    for (std::uint32_t c = 0; c < count; ++c)
    {
        unsigned char* ring = nullptr;
        pl::AxVoice* voice =
            manager->createVoice(this, PRIORITY, sampleRate, bitsPerSample, CHUNKS * chunkSize, true, ring);
        if (!voice)
        {
            stop();
            return false;
        }
        m_voices[c] = voice;
        m_voiceIndices[c] = voice->index;
        m_voiceBuffers[c] = ring;
        pl::AxVe envelope;
        envelope.currentVolume = pl::AX_UNITY;
        envelope.currentDelta = 0;
        pl::axSetVoiceVe(voice, envelope);
    }
    return true;
}

bool kHardwareStreamWii::commitCurrentBuffer(std::uint32_t channels, std::uint32_t sampleRate,
                                             std::uint32_t bitsPerSample, bool final)
{
    if (!m_buffer)
        return false;
    // The left voice stands for the whole stream: while it exists, commits keep the rate, sample
    // size and channel count of the first one.
    if (!m_voices[LEFT])
    {
        m_stereo = channels > 1;
        m_chunkSize = m_stereo ? m_bufferSize / 2 : m_bufferSize;
        m_sampleRate = sampleRate;
        m_16bit = bitsPerSample == 16;
        // A new ring starts playing from its first chunk.
        m_writeChunk = 0;
        if (!createVoices(m_stereo ? 2 : 1, sampleRate, bitsPerSample, m_chunkSize))
            return false;
        // New voices have not yet received this stream's volume and pitch, and tick would push
        // them only after a change.
        forceUpdate();
    }
    fillBuffer(final);
    return true;
}

void kHardwareStreamWii::fillBuffer(bool final)
{
    kAudioInterruptGuard guard;
    m_finalCommitted = final;
    if (final)
    {
        m_finalChunk = m_writeChunk;
        m_silenced = false;
    }
    unsigned char* left = m_voiceBuffers[LEFT] + m_writeChunk * m_chunkSize;
    if (m_stereo)
    {
        unsigned char* right = m_voiceBuffers[RIGHT] + m_writeChunk * m_chunkSize;
        copyStereo(m_buffer, left, right, m_chunkSize, m_16bit);
        // The audio hardware reads main memory, so the copied samples must be written out of the
        // CPU cache.
        pl::dcFlushRange(right, m_chunkSize);
    }
    else
        std::memcpy(left, m_buffer, m_chunkSize);
    pl::dcFlushRange(left, m_chunkSize);
    m_writeChunk = (m_writeChunk + 1) % CHUNKS;
}

void kHardwareStreamWii::copyStereo(const unsigned char* source, unsigned char* left, unsigned char* right,
                                    std::uint32_t bytes, bool sixteenBit)
{
    if (sixteenBit)
    {
        // Source frames are four bytes, left sample first: at i = 2, bytes 4 and 5 go left, 6 and
        // 7 right.
        for (std::uint32_t i = 0; i + 1 < bytes; i += 2)
        {
            left[i] = source[2 * i];
            left[i + 1] = source[2 * i + 1];
            right[i] = source[2 * i + 2];
            right[i + 1] = source[2 * i + 3];
        }
        return;
    }
    for (std::uint32_t i = 0; i < bytes; ++i)
    {
        left[i] = source[2 * i];
        right[i] = source[2 * i + 1];
    }
}

std::uint32_t kHardwareStreamWii::getCurrentPosition(keChannel channel) const
{
    const pl::AxVoice* voice = m_voices[channel];
    if (!voice)
        return 0;
    const std::uint32_t samples = voiceAddress(*voice, true) - voiceAddress(*voice, false);
    // Voice addresses count samples: 1000 past the loop address is 2000 bytes at 16 bits, 1000 at
    // 8 bits.
    return m_16bit ? 2 * samples : samples;
}

bool kHardwareStreamWii::isBufferAvailable() const
{
    if (!m_voices[LEFT])
        return true;
    kAudioInterruptGuard guard;
    // With 4096-byte chunks, position 5000 lies in chunk 1, so the buffer is refused only while
    // m_writeChunk is 1.
    return m_writeChunk != getCurrentPosition(LEFT) / m_chunkSize;
}

// Must be polled while the final chunk plays: that call silences the following chunk and sets
// m_silenced, and a later call reports the end once play has left the final chunk. Until
// m_silenced is set, play in another chunk does not count as finished.
bool kHardwareStreamWii::hasFinished() const
{
    if (!m_voices[LEFT])
        return true;
    if (!m_finalCommitted)
        return false;
    kAudioInterruptGuard guard;
    const std::uint32_t playing = getCurrentPosition(LEFT) / m_chunkSize;
    if (playing == m_finalChunk && !m_silenced)
    {
        // The chunk after the final one would replay old sound: silence it.
        for (std::uint32_t c = 0; c < (m_stereo ? 2u : 1u); ++c)
        {
            unsigned char* chunk = m_voiceBuffers[c] + m_writeChunk * m_chunkSize;
            std::memset(chunk, 0, m_chunkSize);
            pl::dcFlushRange(chunk, m_chunkSize);
        }
        const_cast<kHardwareStreamWii*>(this)->m_silenced = true;
        return false;
    }
    return playing != m_finalChunk && m_silenced;
}

void kHardwareStreamWii::updateParameters(float volume, float pitch)
{
    if (!m_voices[LEFT])
        return;
    const float rate = static_cast<float>(m_sampleRate) * pitch;
    const std::uint32_t type =
        static_cast<std::uint32_t>(rate) == pl::AX_SAMPLE_RATE ? pl::AX_SRC_NONE : pl::AX_SRC_LINEAR;
    // 0 dB gives 32768 and -20 dB gives 3276; +7 dB would overflow 16 bits and is held at 65535.
    const double level = 32768.0 * std::pow(10.0, 0.05 * static_cast<double>(volume));
    const auto v = static_cast<std::uint16_t>(level > 65535.0 ? 65535.0 : level);
    for (std::uint32_t c = 0; c < (m_stereo ? 2u : 1u); ++c)
    {
        pl::axSetVoiceSrcRatio(m_voices[c], rate / 32000.0f);
        pl::axSetVoiceSrcType(m_voices[c], type);
        pl::AxMix mix;
        if (!m_stereo || c == LEFT)
            mix.left = v;
        if (!m_stereo || c == RIGHT)
            mix.right = v;
        pl::axSetVoiceMix(m_voices[c], mix);
    }
}

void kHardwareStreamWii::onDroppedVoice(pl::AxVoice* voice)
{
    // The null test comes first because a null voice would otherwise match the empty RIGHT slot of
    // a mono stream.
    if (!voice || (voice != m_voices[LEFT] && voice != m_voices[RIGHT]))
        return;
    // The library has taken the dropped voice already; only the other one
    // is asked to stop.
    const keChannel other = voice == m_voices[LEFT] ? RIGHT : LEFT;
    freeVoice(other);
    // With both slots empty, hasFinished returns true and the next commit creates new voices,
    // starting at chunk 0.
    m_voices[LEFT] = m_voices[RIGHT] = nullptr;
    m_voiceBuffers[LEFT] = m_voiceBuffers[RIGHT] = nullptr;
}
