#pragma once
// The program's kSystem::rand sequence started from a test's seed for the
// scope of one object, and from its start-up seed (1) again afterwards, so
// that no test sees another's draws.
#include <cstdint>

#include "engine/External/kExternal_System.h"

class kSeededRand
{
public:
    explicit kSeededRand(std::uint32_t seed) { kSystem::srand(seed); }
    ~kSeededRand() { kSystem::srand(1); }
    kSeededRand(const kSeededRand&) = delete;
    kSeededRand& operator=(const kSeededRand&) = delete;
};
