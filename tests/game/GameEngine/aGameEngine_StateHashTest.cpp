// The game's state hash: FNV-1a over the random state and the state stack
// (and the levels' objects and inventories, which need a level and are left
// to the replay tests). Equal games hash equal; a step of the random
// sequence, another state or another order changes the hash.
#include "game/GameEngine/aGameEngine_StateHash.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/External/kExternal_System.h"
#include "game/GameStates/aGameStates_GameEngine.h"
#include "game/GameStates/aGameStates_GameState.h"

namespace
{

class tQuietState : public aGameState
{
public:
    explicit tQuietState(const char* name) { initialise(kToken(name), false); }
    void tick(float, aGameEngine&) override {}
    void render(const aGameEngine&) override {}
    void onFocus(aGameEngine&) override {}
    void onDefocus(const aGameEngine&) override {}
};

std::uint64_t hashOf(const char* text)
{
    aStateHash h;
    h.addBytes(text, std::strlen(text));
    return h.value();
}

// The published FNV-1a 64 test values.
TEST(StateHash, IsFnv1a64)
{
    EXPECT_EQ(hashOf(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(hashOf("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(hashOf("foobar"), 0x85944171f73967e8ull);
    aStateHash word;
    word.addWord(0x64636261u); // "abcd", little-endian
    EXPECT_EQ(word.value(), hashOf("abcd"));
    aStateHash text;
    text.addText("ab");
    EXPECT_EQ(text.value(),
              []
              {
                  aStateHash h;
                  h.addBytes("ab", 3); // with its closing zero
                  return h.value();
              }());
    aStateHash one;
    one.addFloat(1.0f); // 0x3f800000
    aStateHash bits;
    bits.addWord(0x3f800000u);
    EXPECT_EQ(one.value(), bits.value());
}

TEST(StateHash, CoversTheRandomStateAndTheStack)
{
    aGameEngine a;
    aGameEngine b;
    for (aGameEngine* e : {&a, &b})
    {
        e->pushState(new tQuietState("boot"));
        e->pushState(new tQuietState("menu"));
        e->updateCurrentState();
    }
    kSystem::srand(7u);
    const std::uint64_t equal = aStateHashOf(a);
    EXPECT_EQ(aStateHashOf(b), equal);
    EXPECT_EQ(aStateHashOf(a), equal) << "hashing moves nothing";

    (void)kSystem::rand();
    EXPECT_NE(aStateHashOf(a), equal) << "a step of the random sequence";
    kSystem::srand(7u);
    EXPECT_EQ(aStateHashOf(a), equal);

    aGameEngine swapped;
    swapped.pushState(new tQuietState("menu"));
    swapped.pushState(new tQuietState("boot"));
    swapped.updateCurrentState();
    EXPECT_NE(aStateHashOf(swapped), equal) << "the stack's order";

    b.pushState(new tQuietState("options"));
    b.updateCurrentState();
    EXPECT_NE(aStateHashOf(b), equal) << "one more state";
    for (aGameEngine* e : {&a, &b, &swapped})
        e->release();
}

} // namespace
