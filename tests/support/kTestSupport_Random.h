#pragma once
// The fuzz tests' pseudo-random numbers: a small xorshift generator, so every
// run mutates the same inputs in the same way.
#include <cstdint>

class kTestRandom
{
public:
    // state must not be 0.
    explicit kTestRandom(std::uint64_t state) : m_state(state) {}
    // A state spread from a small seed.
    static kTestRandom seeded(std::uint64_t seed) { return kTestRandom(seed * 0x9E3779B97F4A7C15ull + 1); }

    std::uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return static_cast<std::uint32_t>(m_state >> 11);
    }
    std::uint32_t below(std::uint32_t n) { return n ? next() % n : 0; }

private:
    std::uint64_t m_state;
};
