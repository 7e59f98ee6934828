// The demo level that levelpack writes into the build's disc loads through
// all nine steps from MAIN.PAK, with its sky world, as the game would load
// it: its object records resolve against the disc's own DDF files (the
// objects' classes are the game's, whose tests make them).
#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/FileSystem/kFileSystem_NativeAsyncFileRequests.h"
#include "framework/GameLevelSystem/kGameLevelSystem_TestSupport.h"
#include "platform/Disc/plDisc_Folder.h"
#include "platform/Disc/plDisc_Sim.h"

using namespace leveltest;

namespace
{
#ifdef QUORVEL_BUILT_DISC
class DemoDiscTest : public LevelFixture
{
protected:
    void TearDown() override
    {
        LevelFixture::TearDown();
        kFileSystem::destroy();
        ktSingleton<kNativeAsyncFileRequestsWii>::destroy();
        kErrorSystem::destroy();
        pl::discUnmountRoot();
        pl::discRemoveAllFiles();
    }
    // The disc as start-up leaves it: the reader with MAIN.PAK as file 0
    // and the file system with the archive on top.
    bool mountDemoDisc()
    {
        std::string why;
        pl::discRemoveAllFiles();
        if (!pl::discMountRoot(QUORVEL_BUILT_DISC, why))
        {
            ADD_FAILURE() << why;
            return false;
        }
        EXPECT_TRUE(ktSingleton<kNativeAsyncFileRequestsWii>::create(heap(), 16));
        kNativeAsyncFileRequestsWii* reader = ktSingleton<kNativeAsyncFileRequestsWii>::get();
        EXPECT_TRUE(reader->initialise());
        EXPECT_EQ(reader->addAsyncFile(kTokenPath("MAIN.PAK")), 0);
        EXPECT_TRUE(kFileSystem::create(kString("kFileSystem"), heap()));
        return kFileSystem::get()->addPakFileSystem(kString("MAIN.PAK"));
    }
};

TEST_F(DemoDiscTest, TheDemoLevelLoadsThroughAllNineSteps)
{
    ASSERT_TRUE(mountDemoDisc());
    ASSERT_EQ(pl::discConvertPathToEntry("LEVELS/DEMO.TBW"), -1) << "only the archive holds the level";
    // The level's records resolve against the disc's own DDF files.
    ktArray<char> ddfPak;
    ASSERT_TRUE(kFileSystem::get()->readWholeFile(kTokenPath("GAMEDATA\\DDF\\DDF_PAK.PAK"), ddfPak));
    ASSERT_TRUE(pak().loadBuffer(ddfPak.begin(), ddfPak.getCount()));
    kGameLevel& game = makeLevel(1);
    tPakOwner owner("ddf");
    game.registerPakOwner(owner);
    const std::vector<int> results = load(game, kTokenPath("LEVELS\\DEMO.TBW"), kTokenPath("LEVELS\\DEMOSKY.TBW"));
    EXPECT_EQ(results, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1})) << game.getLastError().c_str();
    EXPECT_EQ(game.getCurrentStep(), 9);
    EXPECT_NE(game.getWorld(), nullptr);
    EXPECT_NE(game.getSkyWorld(), nullptr);
    float progress = 0.0f;
    game.startPrime();
    EXPECT_TRUE(game.updatePrime(0.0f, progress));
    EXPECT_FLOAT_EQ(progress, 1.0f);
}
#endif
} // namespace
