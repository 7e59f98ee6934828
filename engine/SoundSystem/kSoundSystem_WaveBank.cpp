/*
 * Turns a wave-bank file image into playable wave entries backed by one heap block. Parsing runs
 * in two stages: the header, record table and sample ranges are checked against the caller's
 * bytes, and only then is the image copied and the wave array rebuilt. Each wave borrows a pointer
 * into that copy, so freeing the block also nulls the pointers. Unloading keeps the wave entries;
 * destruction unloads first, then drops them.
 */
#include "engine/SoundSystem/kSoundSystem_WaveBank.h"

#include "engine/External/kExternal_System.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/SoundSystem/kSoundSystem_Bytes.h"

using kSoundBytes::le32;

namespace
{
// The audio hardware reads sample data in 32-byte lines.
constexpr std::size_t BUFFER_ALIGNMENT = 32;
} // namespace

kWaveBank::~kWaveBank()
{
    unload();
    m_waves.clear();
}

void kWaveBank::unload()
{
    deload();
    freeBuffer();
    m_loaded = false;
}

// Can run repeatedly: the nulled pointer makes a second call free nothing, which the destructor
// relies on after an earlier unload.
void kWaveBank::freeBuffer()
{
    if (m_buffer)
        kMemorySystem::get().free(m_buffer);
    m_buffer = nullptr;
    for (kSoundWave& wave : m_waves)
        wave.data = nullptr;
}

kSoundWave* kWaveBank::getWave(std::uint32_t index)
{
    // The comparison is unsigned, so a -1 passed as index becomes 0xFFFFFFFF and yields null.
    return index < getWaveCount() ? &m_waves[static_cast<std::int32_t>(index)] : nullptr;
}

bool kWaveBank::parseWavebank(const unsigned char* data, unsigned long size)
{
    if (size < HEADER_SIZE)
        return reject(size, "the file is shorter than its 40-byte header");
    if (le32(data) != MAGIC)
        return reject(0, "not a wave bank (wrong magic)");
    if (le32(data + 4) != VERSION)
        return reject(4, "unsupported wave-bank version (3 expected)");
    const std::uint32_t bankData = le32(data + 8);
    const std::uint32_t records = le32(data + 16);
    const std::uint32_t waveData = le32(data + 32);
    if (!kSoundBytes::within(bankData, BANK_DATA_SIZE, size))
        return reject(8, "the bank-data block runs past the end of the file");
    const std::uint32_t count = le32(data + bankData + 4);
    if (count == 0)
        return reject(bankData + 4, "the bank holds no waves");
    // The product needs 64 bits: a count of 0x0AAAAAAB times 24 would wrap to 8 in 32 bits and
    // pass the check.
    if (!kSoundBytes::within(records, std::uint64_t(count) * RECORD_SIZE, size))
        return reject(16, "the wave records run past the end of the file");
    if (waveData > size)
        return reject(32, "the wave-data region starts past the end of the file");
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const unsigned char* record = data + records + i * RECORD_SIZE;
        if (!kSoundBytes::within(std::uint64_t(waveData) + le32(record + 8), le32(record + 12), size))
            return reject(records + i * RECORD_SIZE + 8, "a wave's data runs past the end of the file");
    }
    if (kSoundWave::getRemainingWaveIds() < count)
        return reject(bankData + 4, "not enough wave ids left for the bank's waves");

    auto* copy = static_cast<unsigned char*>(kMemorySystem::get().malloc(size, BUFFER_ALIGNMENT, &getHeap()));
    if (!copy)
        return reject(0, "out of memory for the bank's data");
    kMemcpy(copy, data, size);

    // The 17th byte stays zero, ending a name that fills all 16 bytes.
    char text[17] = {};
    kMemcpy(text, data + bankData + 8, 16);
    // Emptying the array first makes setCount construct every wave afresh instead of keeping
    // fields from an earlier parse.
    m_waves.clear();
    if (!m_waves.setCount(static_cast<std::int32_t>(count)))
    {
        kMemorySystem::get().free(copy);
        return reject(bankData + 4, "out of memory for the waves");
    }
    m_name = kToken(text);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const unsigned char* record = data + records + i * RECORD_SIZE;
        kSoundWave& wave = m_waves[static_cast<std::int32_t>(i)];
        // Example: 0x800FA004 gives non-ADPCM, 1 channel, 32000 Hz and 16 bits; the rate mask
        // keeps the top bit out of the rate.
        const std::uint32_t format = le32(record + 4);
        wave.adpcm = (format & 3) != 0;
        wave.channels = (format >> 2) & 7;
        wave.sampleRate = (format >> 5) & 0x3FFFFFF;
        wave.bitsPerSample = (format & 0x80000000u) ? 16 : 8;
        wave.dataLength = le32(record + 12);
        unsigned char* samples = copy + waveData + le32(record + 8);
        wave.data = samples;
        wave.loopStart = le32(record + 16);
        wave.loopLength = le32(record + 20);
        if (!wave.adpcm && wave.bitsPerSample == 16)
        {
            // Swaps in the private copy, leaving the caller's image unchanged. An odd last byte
            // stays put: length 5 swaps bytes 0-1 and 2-3 only.
            for (std::uint32_t b = 0; b + 1 < wave.dataLength; b += 2)
            {
                const unsigned char low = samples[b];
                samples[b] = samples[b + 1];
                samples[b + 1] = low;
            }
        }
    }
    // The previous block goes last, when no wave points into it any more.
    if (m_buffer)
        kMemorySystem::get().free(m_buffer);
    m_buffer = copy;
    return true;
}
