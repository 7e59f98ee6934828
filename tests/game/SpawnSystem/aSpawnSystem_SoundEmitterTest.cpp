// Sound emitters in a world with a sound component (the sound hardware is
// not started, so nothing is heard): when a played cue comes round again,
// and the texts that fail the kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kTestSupport_ArchetypeError.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/SoundSystem/kSoundSystem_Component.h"
#include "game/SpawnSystem/aSpawnSystem_Archetypes.h"
#include "game/SpawnSystem/aSpawnSystem_SoundEmitter.h"
#include "support/kTestSupport_World.h"
#include "tests/framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"

namespace
{
// The argument is pasted in as a bare word, not quoted, so it must be a bool literal of the item
// text: "true" or "false".
std::string emitterItems(const char* loops)
{
    return std::string("string soundEffectName = \"HUM\";\nbool loops = ") + loops +
           ";\nfloat loopInterval = 2.0;\n";
}

class SoundEmitterTest : public objtest::ObjectFixture
{
protected:
    // The order matters. The sound system exists before the component that is added to the world,
    // and the level has that world before initialise() loads the kinds, because a sound emitter
    // kind fails to load in a level without a world.
    void SetUp() override
    {
        ObjectFixture::SetUp();
        registerFactory_aSoundEmitterArchetype();
        worldsupport::registerWorldClasses();
        ASSERT_TRUE(kSoundSystem::create(kString("kSoundSystem"), *kMemorySystem::get().getDefaultHeap()));
        world = new kWorld();
        world->initialise();
        world->addWorldComponent(new kSoundComponent(*world));
        level.world = world;
        setDDFs({{"Looping", objtest::ddfText("aSoundEmitter", emitterItems("true").c_str())},
                 {"Once", objtest::ddfText("aSoundEmitter", emitterItems("false").c_str())},
                 {"NoInterval", objtest::ddfText("aSoundEmitter", "string soundEffectName = \"HUM\";\n"
                                                                  "bool loops = true;\n")}});
        addRecord("Looping", "L", 10);
        addRecord("Once", "O", 11);
        ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    }
    // Takes things down in the reverse order: the emitters go while their world and the sound
    // system still exist, then the world, then the sound system.
    void TearDown() override
    {
        manager.clear();
        delete world;
        kSoundSystem::destroy();
        ObjectFixture::TearDown();
    }
    // The cast is not checked, so the name must be that of an emitter record made in SetUp: "L" or
    // "O".
    aSoundEmitter& emitter(const char* name)
    {
        return *static_cast<aSoundEmitter*>(manager.getGameObject(kToken(name)));
    }
    // Half-second frames near the emitters; the frames (1-based) after which
    // the emitter had just played.
    std::vector<int> played(const char* name, int frames)
    {
        std::vector<int> at;
        ktArray<kVectorF3> focus;
        focus.add(kVectorF3());
        for (int f = 1; f <= frames; ++f)
        {
            manager.update(0.5f, focus, nullptr);
            // The timer also reads 0 on an emitter that is quiet or does not loop, so a zero
            // counts as a play only while the emitter is repeating.
            if (emitter(name).isRepeating() && emitter(name).getTimeSincePlay() == 0.0f)
                at.push_back(f);
        }
        return at;
    }

    // Owned by the fixture, which deletes it in TearDown; the level only borrows the pointer.
    kWorld* world = nullptr;
};

TEST_F(SoundEmitterTest, ALoopingCueComesRoundEveryIntervalUntilStopped)
{
    // Quiet until asked.
    EXPECT_EQ(played("L", 2), std::vector<int>());
    EXPECT_FALSE(emitter("L").isRepeating());
    ASSERT_TRUE(emitter("L").processMessage(kToken("playSound"), kMessageVariantArray()));
    EXPECT_TRUE(emitter("L").isRepeating());
    // The interval of 2.0 seconds is four frames of 0.5, so the timer comes back to 0 after frames
    // 4 and 8. The play started by the message itself falls before frame 1 and is not listed.
    EXPECT_EQ(played("L", 9), std::vector<int>({4, 8}));
    ASSERT_TRUE(emitter("L").processMessage(kToken("stopSound"), kMessageVariantArray()));
    EXPECT_FALSE(emitter("L").isRepeating());
    // The ninth frame had moved the timer on past 0, so this zero comes from the stop.
    EXPECT_EQ(emitter("L").getTimeSincePlay(), 0.0f);
    EXPECT_EQ(played("L", 8), std::vector<int>());
}

TEST_F(SoundEmitterTest, ACueThatDoesNotLoopPlaysOncePerRequest)
{
    played("O", 1);
    ASSERT_TRUE(emitter("O").processMessage(kToken("playSound"), kMessageVariantArray()));
    EXPECT_FALSE(emitter("O").isRepeating());
    // Eight frames are 4 seconds, two whole intervals, yet the timer must not have moved at all.
    played("O", 8);
    EXPECT_EQ(emitter("O").getTimeSincePlay(), 0.0f);
}

TEST_F(SoundEmitterTest, KindsWithoutTheirItemsOrAWorldSoundFail)
{
    EXPECT_EQ(manager.loadArchetype(kToken("NoInterval")), nullptr);
    EXPECT_STREQ(manager.getLoadArchetypeError().c_str(),
                 archetypetest::itemError("NoInterval", "Could not get item: loopInterval").c_str());
    // Only the world is taken away; the item text is complete, so the failure can come from
    // nothing but the missing sound component.
    level.world = nullptr;
    setDDFs({{"Elsewhere", objtest::ddfText("aSoundEmitter", emitterItems("true").c_str())}});
    EXPECT_EQ(manager.loadArchetype(kToken("Elsewhere")), nullptr);
    EXPECT_STREQ(manager.getLoadArchetypeError().c_str(), "Sound component doesn't exist in the world.");
    // The level gets its world back before TearDown clears the manager.
    level.world = world;
}
} // namespace
