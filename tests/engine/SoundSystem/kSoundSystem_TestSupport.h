#pragma once
// What the sound tests share: the random sequence steered to a wanted
// number, and banks parsed straight from the builder's bytes.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/External/kExternal_System.h"
#include "engine/SoundSystem/kSoundSystem_SoundBank.h"
#include "engine/SoundSystem/kSoundSystem_WaveBank.h"
#include "tools/bank/bankbuild.h"

namespace soundtest
{

// Seeds the program's generator so that its next rand() answers value
// (0..32767): the state after the step must hold value in bits 16 to 30,
// and the step is inverted with the multiplier's inverse modulo 2^32.
inline void nextRandIs(std::uint32_t value)
{
    const std::uint32_t a = 1103515245u;
    std::uint32_t inverse = a; // Newton's iteration doubles the correct bits
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - a * inverse;
    const std::uint32_t state = value << 16;
    kSystem::srand((state - 12345u) * inverse);
}

// A sound bank parsed from a description (heap-made, as the manager makes
// them); the test owns it.
inline kSoundBank* parsedSoundBank(const std::vector<std::uint8_t>& bytes)
{
    auto* bank = new (*kMemorySystem::get().getDefaultHeap()) kSoundBank();
    EXPECT_TRUE(bank->parseFile(bytes.data(), bytes.size())) << bank->getError().c_str();
    return bank;
}

inline kWaveBank* parsedWaveBank(const std::vector<std::uint8_t>& bytes)
{
    auto* bank = new (*kMemorySystem::get().getDefaultHeap()) kWaveBank();
    EXPECT_TRUE(bank->parseWavebank(bytes.data(), bytes.size())) << bank->getError().c_str();
    return bank;
}

} // namespace soundtest

namespace soundtest
{
inline std::uint32_t getLe32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
inline void putLe32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void putLe16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
} // namespace soundtest
