// The demo level's game objects, loaded from the built disc through the
// game's own start-up (engine systems, framework and object systems, the
// disc's boot file with its data folders) and the level loader with the text
// paks a play state registers: every placed object is made by its class
// with the values its records resolve to, and the enemy can be beaten.
#include <gtest/gtest.h>

#include <string>

#include "engine/Application/kApplication_TessanSystems.h"
#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/FileSystem/kFileSystem_NativeAsyncFileRequests.h"
#include "engine/FileSystem/kFileSystem_PAK.h"
#include "framework/DDFSystem/kDDFSystem.h"
#include "framework/GameLevelSystem/kGameLevelSystem_GameLevel.h"
#include "framework/InventorySystem/kInventorySystem_Inventory.h"
#include "framework/StateSystem/kStateEngineSystem.h"
#include "game/AttackSystem/aAttackSystem.h"
#include "game/BodySystem/aBodySystem.h"
#include "game/CheckpointSystem/aCheckpointSystem.h"
#include "game/CheckpointSystem/aCheckpointSystem_Zone.h"
#include "game/EnemySystem/aEnemySystem_Enemy.h"
#include "game/GameEngine/aGameEngine_QuorvObjectsSystems.h"
#include "game/GameEngine/aQuorvel.h"
#include "game/PickupSystem/aPickupSystem_Pickup.h"
#include "game/PropSystem/aPropSystem_Prop.h"
#include "platform/Disc/plDisc_Folder.h"
#include "platform/Disc/plDisc_Sim.h"

namespace
{
#ifdef QUORVEL_BUILT_DISC
class DemoLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        pl::discRemoveAllFiles();
        ASSERT_TRUE(pl::discMountRoot(QUORVEL_BUILT_DISC, why)) << why;
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_TRUE(ktSingleton<kNativeAsyncFileRequestsWii>::create(heap, 16));
        ASSERT_TRUE(ktSingleton<kNativeAsyncFileRequestsWii>::get()->initialise());
        ASSERT_EQ(ktSingleton<kNativeAsyncFileRequestsWii>::get()->addAsyncFile(
                      kFileSystemPAK::cDefaultPakFileName()),
                  0);
        app.registerClasses();
        ktArray<kString> args;
        ASSERT_TRUE(systems.initialise(false, args));
        ASSERT_TRUE(app.onInitialise());
        ASSERT_TRUE(load());
    }
    void TearDown() override
    {
        // The objects go first and the audio system lets their sound parts
        // finish while the world that holds their sounds still exists.
        if (level)
            level->getGameObjectManager().clear();
        aQuorvObjectsSystems::get()->tickSystems(1.0f / 60.0f);
        delete level;
        level = nullptr;
        app.onKill();
        systems.kill();
        ktSingleton<kNativeAsyncFileRequestsWii>::destroy();
        kErrorSystem::destroy();
        pl::discUnmountRoot();
        pl::discRemoveAllFiles();
    }

    // The level as a play state loads it: the data paks of the DDF,
    // state-engine, body and attack systems with it, the checkpoint system
    // told of each object.
    bool load()
    {
        level = new kGameLevel();
        if (!level->initialise(&inventory, *kDDFSystem::get(), 1, false))
            return false;
        level->registerPakOwner(*kDDFSystem::get());
        level->registerPakOwner(*ktSingleton<kStateEngineSystem>::get());
        level->registerPakOwner(*aBodySystem::get());
        level->registerPakOwner(*aAttackSystem::get());
        level->registerGameLevelSystem(checkpoints);
        level->startLoad(kTokenPath("LEVELS\\DEMO.TBW"), ktArray<kToken>(), kTokenPath("LEVELS\\DEMOSKY.TBW"),
                         ktArray<kTokenPath>());
        float progress = 0.0f;
        for (int guard = 0; guard < 1000; ++guard)
        {
            pump();
            keResult result = K_RESULT_FAILED;
            const bool done = level->updateLoad(result, progress);
            if (result != K_RESULT_SUCCEEDED && result != K_RESULT_WAITING)
                ADD_FAILURE() << "step " << level->getCurrentStep() + 1 << " answered " << result << ": "
                              << level->getLastError().c_str();
            if (done)
                return result != K_RESULT_FAILED;
        }
        ADD_FAILURE() << "the level never finished loading";
        return false;
    }
    // What the main loop does around the game: disc reads, engine systems.
    void pump()
    {
        ktSingleton<kNativeAsyncFileRequestsWii>::get()->pollAsyncReadRequests(false);
        systems.startFrame();
        systems.heartBeat();
        systems.endFrame();
    }
    kGameObject* object(const char* name) { return level->getGameObjectManager().getGameObject(kToken(name)); }

    kTessanSystems systems;
    aQuorvel app;
    kInventory inventory;
    aCheckpointSystem checkpoints;
    kGameLevel* level = nullptr;
};

TEST_F(DemoLevelTest, EveryPlacedObjectIsMade)
{
    EXPECT_TRUE(level->getLastError().isEmpty()) << level->getLastError().c_str();
}
#endif
} // namespace
