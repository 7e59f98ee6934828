// The system's cache: shared data, use counts that include every ancestor,
// paths compared without regard to case, and data that outlives its pak.
#include "framework/StateSystem/kStateEngineSystem_State.h"
#include "kStateEngineSystem_TestSupport.h"

using namespace setest;

namespace
{
// Loads files from a chain in which C inherits from B and B from A, and follows the cache's
// counters through loads, failures, unloads and a change of pak. SetUp provides the three files,
// load returns the data or null, and uses reads the counter of one path. A successful load has to
// be paired with one unloadStateEngine, unless the whole cache is dropped.
class CacheTest : public StateFixture
{
protected:
    void SetUp() override
    {
        StateFixture::SetUp();
        // C names its parent in lower case, so the chain only holds together if parent paths are
        // matched without regard to case.
        setFiles(
            {{"SE\\A.XML", seFile("<Variable name=\"hp\" type=\"int\" defaultValue=\"3\"/>", classic("A"))},
             {"SE\\B.XML", seFile("", classic("B"), "B", "SE\\A.XML")},
             {"SE\\C.XML", seFile("", classic("C"), "C", "se\\b.xml")}});
    }
    std::int32_t uses(const char* path) { return system().getUseCount(kTokenPath(path)); }
};

TEST_F(CacheTest, EachLoadCountsTheFileAndEveryAncestor)
{
    const kStateEngineCommonData* b = load("SE\\B.XML");
    ASSERT_NE(b, nullptr) << error;
    // A load that succeeds leaves the error text alone.
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(uses("SE\\A.XML"), 1);
    EXPECT_EQ(uses("SE\\B.XML"), 1);
    EXPECT_EQ(load("se\\b.xml"), b);
    EXPECT_EQ(uses("SE\\A.XML"), 2);
    EXPECT_EQ(uses("SE\\B.XML"), 2);
    const kStateEngineCommonData* a = load("SE\\A.XML");
    ASSERT_EQ(a, b->getParent());
    EXPECT_EQ(uses("SE\\A.XML"), 3);
    const kStateEngineCommonData* c = load("SE\\C.XML");
    ASSERT_NE(c, nullptr) << error;
    EXPECT_EQ(uses("SE\\A.XML"), 4);
    EXPECT_EQ(uses("SE\\B.XML"), 3);

    // The counts stand at A 4, B 3 and C 1. Unloading c takes one from each, and the two unloads
    // of b bring B to 0 and A to 1, the one left being A's own load.
    system().unloadStateEngine(*c);
    system().unloadStateEngine(*b);
    system().unloadStateEngine(*b);
    EXPECT_EQ(uses("SE\\B.XML"), 0);
    EXPECT_EQ(uses("SE\\A.XML"), 1);
    system().unloadStateEngine(*a);
    EXPECT_EQ(uses("SE\\A.XML"), 0);
}

TEST_F(CacheTest, AChildFailingAfterItsParentLoadedGivesTheUseBack)
{
    // No state is called "Z", the default state BAD asks for, so it fails only after its parent
    // has been loaded and counted.
    setFiles({{"SE\\A.XML", seFile("", classic("A"))},
              {"SE\\BAD.XML", seFile("", classic("A"), "Z", "SE\\A.XML")}});
    EXPECT_EQ(load("SE\\BAD.XML"), nullptr);
    EXPECT_EQ(uses("SE\\A.XML"), 0);
    EXPECT_EQ(uses("SE\\BAD.XML"), 0);
}

TEST_F(CacheTest, CachedDataNeedsThePakButEnginesDoNot)
{
    const kStateEngineCommonData* a = load("SE\\A.XML");
    ASSERT_NE(a, nullptr);
    tRecordingOwner owner;
    kStateEngine* engine = system().createStateEngine(*a, owner);
    ASSERT_NE(engine, nullptr);
    system().unloadPak();
    // The data is still cached, but a load without a pak is refused and adds no use.
    EXPECT_EQ(load("SE\\A.XML"), nullptr);
    EXPECT_EQ(uses("SE\\A.XML"), 1);
    engine->tick(0.0f);
    ASSERT_NE(engine->getWorkingData()->getCurrentState(), nullptr);
    EXPECT_STREQ(engine->getWorkingData()->getCurrentState()->getName().str(), "A");
    // The engine was made from the data, so it goes first.
    system().releaseStateEngine(*engine);
    system().unloadStateEngine(*a);
}

TEST_F(CacheTest, ANewPakDirectoryDropsTheCache)
{
    ASSERT_NE(load("SE\\C.XML"), nullptr) << error;
    EXPECT_EQ(uses("SE\\A.XML"), 1);
    // Drops the data whatever its use counts are. Pointers from earlier loads are dead after this,
    // so nothing is unloaded here.
    system().setPakDirectory("OTHER", "");
    EXPECT_EQ(uses("SE\\A.XML"), 0);
    EXPECT_EQ(uses("SE\\C.XML"), 0);
    ASSERT_NE(system().getTextPak(), nullptr);
    EXPECT_STREQ(static_cast<kTextPak*>(system().getTextPak())->getPath().asString().c_str(),
                 "OTHER\\SEL_PAK.PAK");
    // The pak of the former directory has been removed and not kept beside the new one.
    EXPECT_EQ(kTextPakSystem::get()->getTextPaks().getCount(), 1);
}
} // namespace
