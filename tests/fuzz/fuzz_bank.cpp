// Fuzz target: sound banks and wave banks from arbitrary bytes. A refused
// bank says why and keeps nothing; an accepted one yields cues, sounds,
// tracks and waves whose every reference lies inside what it holds (read
// here in full), and no wave id outlives its bank.
#include <cstddef>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/SoundSystem/kSoundSystem_Bytes.h"
#include "engine/SoundSystem/kSoundSystem_SoundBank.h"
#include "engine/SoundSystem/kSoundSystem_WaveBank.h"

namespace
{
std::uint32_t walk(kSoundBank& bank)
{
    std::uint32_t sum = 0;
    for (std::uint32_t s = 0; s < bank.getSoundCount(); ++s)
    {
        kSoundEffect* sound = bank.getSound(s);
        if (!sound->parameters)
            std::abort();
        // The bits, not the value: a bank may hold any float here.
        sum += std::bit_cast<std::uint32_t>(sound->parameters->rolloff);
        for (kSoundTrack* track : sound->tracks)
            for (std::uint32_t w = 0; w < track->getCount(); ++w)
                sum += track->getWave(w).index + static_cast<std::uint32_t>(track->getWave(w).bank.length());
    }
    return sum;
}

std::uint32_t walk(kWaveBank& bank)
{
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < bank.getWaveCount(); ++i)
    {
        const kSoundWave& wave = *bank.getWave(i);
        for (std::uint32_t b = 0; b < wave.dataLength; ++b)
            sum += wave.data[b];
        if (wave.isPlayable() && wave.adpcm)
        {
            // Everything up to the header's end address is the wave's.
            const std::uint32_t end = kSoundBytes::be32(wave.data + 20);
            if (kSoundWave::ADPCM_HEADER_SIZE + end / 2 >= wave.dataLength)
                std::abort();
        }
        sum += static_cast<std::uint32_t>(wave.getTotalTime());
    }
    return sum;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    const std::uint32_t ids = kSoundWave::getRemainingWaveIds();
    std::uint32_t sum = 0;
    if (auto* sounds = new (heap) kSoundBank())
    {
        if (sounds->parseFile(data, size))
            sum += walk(*sounds);
        else if (sounds->getError().isEmpty() || sounds->getCueCount() != 0 || sounds->getSoundCount() != 0)
            std::abort();
        delete sounds;
    }
    if (auto* waves = new (heap) kWaveBank())
    {
        if (waves->parseWavebank(data, size))
            sum += walk(*waves);
        else if (waves->getError().isEmpty() || waves->getWaveCount() != 0)
            std::abort();
        delete waves;
    }
    if (kSoundWave::getRemainingWaveIds() != ids)
        std::abort();
    return static_cast<int>(sum & 0);
}
