/*
 * Covers the life of an asset in the manager: requested, loading, loaded, idle, and destroyed by
 * expiry or a flush. Tests issue synchronous or asynchronous loads against a small simulated disc,
 * advance the system with tick or frame, and watch reference counts, load states and the idle
 * list. Settings files add prerequisites, which are loaded and referenced on behalf of the asset
 * that names them. A successful request takes a reference that must be given back with
 * returnAsset, whose second argument asks for a flush of idle assets.
 */
#include <cstring>

#include "engine/DisplaySystem/kDisplaySystem_NDLRenderer.h"
#include "engine/TaskSystem/kTaskSystem.h"
#include "kAssetSystem_TestSupport.h"
#include "platform/Disc/plDisc_Sim.h"

namespace
{
using assettest::text;
using disctest::file;
using disctest::pattern;

// X depends on P alone; Y depends on P and on M.MAT, which itself needs a file that the fixture
// does not put on the disc. With these settings an asynchronous request for Y or M.MAT therefore
// cannot start.
const char* const kSettings = R"(<AssetSystem>
  <Asset Path="X.BIN">
    <Prerequisite Path="P.BIN" Type="0"/>
  </Asset>
  <Asset Path="Y.BIN">
    <Prerequisite Path="P.BIN" Type="0"/>
    <Prerequisite Path="M.MAT" Type="2"/>
  </Asset>
  <Asset Path="M.MAT">
    <Prerequisite Path="NOT\THERE.BIN" Type="0"/>
  </Asset>
</AssetSystem>)";

struct Assets : assettest::AssetFixture
{
    void SetUp() override
    {
        AssetFixture::SetUp();
        start({file("A.BIN", pattern(100, 1)), file("B.BIN", pattern(200, 2)), file("C.BIN", pattern(300, 3)),
               file("M.MAT", pattern(40, 4)), file("P.BIN", pattern(50, 5)), file("X.BIN", pattern(60, 6)),
               file("Y.BIN", pattern(70, 7)), file("SETTINGS.XML", text(kSettings))});
    }
    // Looks an asset up without taking a reference, so the counts under test are not disturbed and
    // nothing has to be returned.
    kAssetBase* find(const char* p) { return manager().find(kTokenPath(p)); }
    // Takes a reference when it succeeds; it may answer null when the load cannot start.
    kAssetBlob* blob(const char* p) { return assets->loadBlobAsynchronous(kTokenPath(p)); }
};

TEST_F(Assets, RequestsShareOneAssetAndOtherTypesAreRefused)
{
    kAssetBlob* a = assets->loadBlobSynchronous(kTokenPath("A.BIN"));
    // The different letter case still reaches the same asset, so this is a second reference and
    // not a second load.
    kAssetBlob* b = assets->loadBlobSynchronous(kTokenPath("a.bin"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_EQ(assets->loadXMLSynchronous(kTokenPath("A.BIN")), nullptr) << "held as a blob";
    EXPECT_EQ(assets->loadTextureAsynchronous(kTokenPath("A.BIN")), nullptr);
    // Refused requests must not leave a reference behind, or the asset could not become idle.
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_EQ(assets->loadBlobSynchronous(kTokenPath("MISSING.BIN")), nullptr);
    // The cast forces a value that the manager does not accept as an asset type; the answer is
    // null even though the path is held.
    EXPECT_EQ(assets->loadAssetAsynchronous(kTokenPath("A.BIN"), static_cast<kAssetBase::keAssetType>(6)), nullptr);
    assets->returnAsset(*a, false);
    EXPECT_EQ(manager().getList(kAssetManager::LIST_IDLE).getHead(), nullptr);
    assets->returnAsset(*b, false);
    EXPECT_EQ(manager().getList(kAssetManager::LIST_IDLE).getHead(), a) << "the last return makes it idle";
}

// Follows the clock by hand: idle at 10 means expiry at 25, so A survives at 24.9. Revived and
// returned there, it is due at 39.9: the next tick reaches 39.8 and keeps it, the last one reaches
// 40.0 and destroys it.
TEST_F(Assets, IdleAssetsExpireAfterFifteenSecondsUnlessAskedForAgain)
{
    assets->tick(10.0f);
    kAssetBlob* a = assets->loadBlobSynchronous(kTokenPath("A.BIN"));
    ASSERT_NE(a, nullptr);
    assets->returnAsset(*a, false);
    EXPECT_FLOAT_EQ(a->getIdleSince(), 10.0f);
    assets->tick(4.9f);
    assets->tick(10.0f); // clock 24.9
    // Resets the counters so that the zero below speaks for the revival alone.
    pl::discResetStats();
    EXPECT_EQ(assets->loadBlobSynchronous(kTokenPath("A.BIN")), a) << "revived";
    EXPECT_EQ(pl::discGetStats().reads, 0u) << "without a read";
    assets->returnAsset(*a, false);
    assets->tick(14.9f);
    EXPECT_NE(find("A.BIN"), nullptr);
    assets->tick(0.2f);
    EXPECT_EQ(find("A.BIN"), nullptr) << "destroyed once the clock reached idle + 15";

    // A flush destroys every idle asset, related or not.
    kAssetBlob* b = assets->loadBlobSynchronous(kTokenPath("B.BIN"));
    kAssetBlob* c = assets->loadBlobSynchronous(kTokenPath("C.BIN"));
    assets->returnAsset(*b, false);
    // Passing true flushes after the return, which takes B along with C.
    assets->returnAsset(*c, true);
    EXPECT_EQ(manager().getAssetCount(), 0u);
}

// Outside level loads the cap is one completion per tick; level-load mode lifts it.
TEST_F(Assets, OneLoadCompletesPerTickOutsideLevelLoads)
{
    kAssetBlob* a = blob("A.BIN");
    kAssetBlob* b = blob("B.BIN");
    kAssetBlob* c = blob("C.BIN");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->getLoadState(), kAssetBase::LOADING);
    int frames = 0;
    // The limit of 30 turns a stuck load into a failed check instead of an endless loop.
    while (c->getLoadState() == kAssetBase::LOADING && frames < 30)
    {
        frame();
        ++frames;
    }
    // All three became ready together; the most recently placed went first.
    EXPECT_EQ(c->getLoadState(), kAssetBase::LOADED);
    EXPECT_EQ(b->getLoadState(), kAssetBase::LOADING);
    frame();
    EXPECT_EQ(b->getLoadState(), kAssetBase::LOADED);
    EXPECT_EQ(a->getLoadState(), kAssetBase::LOADING);
    frame();
    EXPECT_EQ(a->getLoadState(), kAssetBase::LOADED);
    EXPECT_EQ(std::memcmp(a->getData(), pattern(100, 1).data(), 100), 0);
    // Flushing here removes the loaded copies; otherwise the second half would revive them and
    // have nothing to load.
    for (kAssetBlob* x : {a, b, c})
        assets->returnAsset(*x, true);

    assets->startLevelLoad();
    a = blob("A.BIN");
    b = blob("B.BIN");
    c = blob("C.BIN");
    for (frames = 0; a->getLoadState() == kAssetBase::LOADING && frames < 30; ++frames)
    {
        // Comparing before each frame shows that neither blob finishes a tick ahead of the other.
        EXPECT_EQ(b->getLoadState(), a->getLoadState());
        frame();
    }
    EXPECT_EQ(c->getLoadState(), kAssetBase::LOADED) << "in level-load mode all finish in one tick";
    EXPECT_EQ(b->getLoadState(), kAssetBase::LOADED);
    EXPECT_EQ(a->getLoadState(), kAssetBase::LOADED);
    assets->endLevelLoad();
    for (kAssetBlob* x : {a, b, c})
        assets->returnAsset(*x, false);
}

// Returning the last reference does not cancel a load. What follows depends on the outcome: a
// loaded asset turns idle, a failed one without holders is destroyed.
TEST_F(Assets, ALoadWhoseLastUserLetGoGoesOn)
{
    kAssetBlob* a = blob("A.BIN");
    kAssetMaterial* m = assets->loadMaterialAsynchronous(kTokenPath("M.MAT"));
    ASSERT_TRUE(a && m);
    assets->returnAsset(*a, false);
    assets->returnAsset(*m, false);
    EXPECT_EQ(find("A.BIN"), a) << "still loading";
    frame(0.1f, 15);
    EXPECT_EQ(manager().getList(kAssetManager::LIST_IDLE).getHead(), a) << "loaded, then idle";
    EXPECT_EQ(find("M.MAT"), nullptr) << "the display renderer makes no material: failed and destroyed";
    // A synchronous request for an asset that is loading does not wait.
    kAssetBlob* b = blob("B.BIN");
    // Success here means only that the asset exists, so a caller has to look at its load state
    // before using the data. The request adds a reference, hence the two returns below.
    EXPECT_EQ(assets->loadBlobSynchronous(kTokenPath("B.BIN")), b);
    EXPECT_EQ(b->getLoadState(), kAssetBase::LOADING);
    assets->returnAsset(*b, false);
    assets->returnAsset(*b, false);
}

TEST_F(Assets, LevelLoadsNestAndRestoreInReverseOrder)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    // Both systems must exist before the level load starts, since it changes the task budget and
    // vsync; the test destroys them itself at the end.
    ASSERT_TRUE(kTaskSystem::create(kString("kTaskSystem"), heap));
    ASSERT_TRUE(kRenderer::create(heap));
    // A known starting value, so the outer endLevelLoad can be seen to restore it.
    kTaskSystem::get()->setBudgetDivisor(33);
    auto* renderer = static_cast<kNDLRenderer*>(kRenderer::get());
    assets->startLevelLoad();
    assets->startLevelLoad();
    // Two starts and one end leave one level still open, so the level-load values must remain in
    // force.
    assets->endLevelLoad();
    EXPECT_EQ(kTaskSystem::get()->getBudgetDivisor(), 2);
    EXPECT_EQ(manager().getLoadCap(), kAssetManager::NO_CAP);
    EXPECT_FALSE(renderer->getVsync());
    assets->endLevelLoad();
    EXPECT_EQ(kTaskSystem::get()->getBudgetDivisor(), 33);
    EXPECT_EQ(manager().getLoadCap(), 1u);
    EXPECT_TRUE(renderer->getVsync());
    kRenderer::destroy();
    kTaskSystem::destroy();
}

TEST_F(Assets, PrerequisitesLoadFirstAndAreHeldWhileTheAssetLives)
{
    assets->loadSettings(kTokenPath("SETTINGS.XML"));
    // Lifts the completion cap, so the chain of loads is not held to one per tick.
    assets->startLevelLoad();
    kAssetBlob* x = blob("X.BIN");
    ASSERT_NE(x, nullptr);
    kAssetBase* p = find("P.BIN");
    ASSERT_NE(p, nullptr) << "started with X";
    // This single reference belongs to X, not to the test.
    EXPECT_EQ(p->getRefCount(), 1);
    frame(0.1f, 15);
    EXPECT_EQ(x->getLoadState(), kAssetBase::LOADED);
    EXPECT_EQ(p->getLoadState(), kAssetBase::LOADED);
    EXPECT_EQ(x->getPrerequisites().getCount(), 1);
    assets->returnAsset(*x, false);
    EXPECT_EQ(p->getRefCount(), 1) << "an idle asset keeps its prerequisites";
    // The test's own reference brings P to 2. When the flush destroys X, P drops to 1 and
    // survives, so the count can still be read.
    kAssetBlob* user = assets->loadBlobSynchronous(kTokenPath("P.BIN"));
    ASSERT_EQ(user, p);
    assets->flush();
    EXPECT_EQ(find("X.BIN"), nullptr);
    ASSERT_EQ(find("P.BIN"), p);
    EXPECT_EQ(p->getRefCount(), 1) << "destroying X gave its reference on P back";
    assets->returnAsset(*user, false);

    // Y's second prerequisite (a material) fails: Y fails with error 2 and
    // gives P back; a synchronous load ignores the settings.
    kAssetBlob* y = blob("Y.BIN");
    ASSERT_EQ(y, nullptr) << "M.MAT's own prerequisite is not on the disc: it cannot start";
    y = assets->loadBlobSynchronous(kTokenPath("Y.BIN"));
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->getPrerequisites().getCount(), 0);
    assets->returnAsset(*y, true);
    assets->endLevelLoad();
    assets->unloadSettings(kTokenPath("SETTINGS.XML"));
}

// Unlike the fixture's settings, this file gives M.MAT no prerequisite of its own, so Y can start
// and the failure arrives during loading.
TEST_F(Assets, APrerequisiteThatFailsWhileLoadingFailsTheAsset)
{
    const char* settings = R"(<AssetSystem><Asset Path="Y.BIN">
        <Prerequisite Path="P.BIN" Type="0"/><Prerequisite Path="M.MAT" Type="2"/></Asset></AssetSystem>)";
    pl::discAddFile("Y.XML", settings, std::strlen(settings));
    assets->loadSettings(kTokenPath("Y.XML"));
    kAssetBlob* y = blob("Y.BIN");
    ASSERT_NE(y, nullptr);
    kAssetBase* p = find("P.BIN");
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 30 && y->getLoadState() == kAssetBase::LOADING; ++i)
    {
        frame();
        // The failure is seen only once the first prerequisite has loaded.
        if (y->getLoadState() != kAssetBase::LOADING)
        {
            EXPECT_EQ(p->getLoadState(), kAssetBase::LOADED);
        }
    }
    EXPECT_EQ(y->getLoadState(), kAssetBase::NOT_LOADED);
    EXPECT_EQ(y->getLoadError(), kAssetBase::ERROR_PREREQUISITE_FAILED);
    EXPECT_EQ(y->getPrerequisites().getCount(), 0);
    // P is now idle but not yet destroyed, so the pointer is still valid; the flushing return of Y
    // below removes it.
    EXPECT_EQ(p->getRefCount(), 0) << "given back";
    assets->returnAsset(*y, true);
    EXPECT_EQ(manager().getAssetCount(), 0u);
    assets->unloadSettings(kTokenPath("Y.XML"));
}

TEST_F(Assets, ARetryThatCannotStartLeavesTheAssetToItsOtherHolders)
{
    // A material fails its type step; its holder keeps it with load error 1.
    kAssetMaterial* held = assets->loadMaterialAsynchronous(kTokenPath("M.MAT"));
    ASSERT_NE(held, nullptr);
    frame(0.1f, 15);
    ASSERT_EQ(held->getLoadError(), kAssetBase::ERROR_LOAD_FAILED);
    // Now M.MAT gets a prerequisite that is not on the disc: a second
    // request retries, cannot start, and answers null.
    assets->loadSettings(kTokenPath("SETTINGS.XML"));
    // A failed retry answers null and takes no reference, so the holder's count stays at 1. It
    // does replace the recorded error: load failed becomes prerequisite failed.
    EXPECT_EQ(assets->loadMaterialAsynchronous(kTokenPath("M.MAT")), nullptr);
    ASSERT_EQ(find("M.MAT"), held) << "still there for its holder";
    EXPECT_EQ(held->getRefCount(), 1);
    EXPECT_EQ(held->getLoadError(), kAssetBase::ERROR_PREREQUISITE_FAILED);
    // No flush is needed: a failed asset goes with its last reference instead of waiting in the
    // idle list.
    assets->returnAsset(*held, false);
    EXPECT_EQ(find("M.MAT"), nullptr);
    assets->unloadSettings(kTokenPath("SETTINGS.XML"));
}

} // namespace
