#pragma once
// The game's state hash: one 64-bit number that a run replayed from the same
// input must reproduce, printed by the host at exit (--state-hash). It
// covers the random sequence's state, the states on the game-state stack
// (bottom to top, by class and name) and, for every level being played, its
// game objects in id order (id, name, class, position, and an avatar's
// health and maximum health) and the inventory's items (name, count,
// level-only flag), and, for the menus' root state, the campaign as the save
// record holds it (the bytes a save would write now). Floats enter by their
// bits: a replay must match exactly.
//
// Limitations:
// [ ] an object's own state (state engine, timers, velocities) in the hash: a difference
//     there shows only once it moves an object or changes a health
#include <cstdint>

class aGameEngine;

class aStateHash
{
public:
    static constexpr std::uint64_t OFFSET = 0xcbf29ce484222325ull; // FNV-1a 64
    static constexpr std::uint64_t PRIME = 0x100000001b3ull;

    void addBytes(const void* data, std::uint64_t size);
    void addText(const char* text);    // the bytes and a closing zero
    void addWord(std::uint32_t value); // little-endian
    void addFloat(float value);        // its bits
    std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = OFFSET;
};

// The hash of the game held by engine, with the random state now.
std::uint64_t aStateHashOf(const aGameEngine& engine);
// The hash of what a save carries: the campaign's save record as the root
// menu state's campaign would write it now (the empty hash without one). A
// game that loads a save has the same saved-state hash as the game that
// wrote it.
std::uint64_t aSavedStateHashOf(const aGameEngine& engine);
// The hash of the running game (the random state alone when no game runs):
// what the game gives the host. Once the game has been released at its end
// (the program leaves after that), the hash it had when the release began.
std::uint64_t aStateHashOfRunningGame();
// The game's application notes its state as its release begins, and forgets
// it when it starts again.
void aNoteStateHashAtRelease(const aGameEngine& engine);
void aForgetStateHashAtRelease();
