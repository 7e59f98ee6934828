/*
 * Checks two kinds of singleton that treat an existing instance differently. ktSingleton destroys
 * the old instance before it allocates the new one, in create() and replace() alike.
 * ktBaseSingletonSystem only overwrites its pointer, so the earlier system lives on and whoever
 * kept its address must destroy it. In both, a failed allocation leaves get() answering null.
 * Constructors and destructors count in globals, since the objects are gone when the counts are
 * read, and the fixtures reset these before each test.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/Foundation/kFoundation_System.h"

namespace
{
// A heap that refuses every request while `refusing` is set and otherwise
// serves from the default heap.
class tRefusingHeap final : public kABCHeap
{
public:
    const char* getName() const override { return "RefusingHeap"; }
    std::int32_t getAllocationBytes() const override { return 0; }
    std::int32_t getAllocationPeak() const override { return 0; }
    std::int32_t getCommitBytes() const override { return 0; }
    std::int32_t getCommitPeak() const override { return 0; }
    void compactHeap() override {}
    const void* getHeapPointer() const override { return this; }
    void* malloc(std::size_t size, std::size_t alignment, const char* file, int line) override
    {
        if (refusing)
            return nullptr;
        return kMemorySystem::get().getDefaultHeap()->malloc(size, alignment, file, line);
    }
    // Blocks handed out by malloc come from the default heap, so they must go back there.
    void free(void* block) override { kMemorySystem::get().getDefaultHeap()->free(block); }
    // Refuses from construction on, so a test need not set it.
    bool refusing = true;
};

struct tCounts
{
    int baseBuilt = 0, baseDestroyed = 0, derivedBuilt = 0, derivedDestroyed = 0;
};
tCounts g_counts;

class tService
{
public:
    tService() { ++g_counts.baseBuilt; }
    virtual ~tService() { ++g_counts.baseDestroyed; }
    virtual int kind() const { return 1; }
};

class tPadding
{
public:
    virtual ~tPadding() = default;
    // Together with the vtable pointer this pushes the tService part away from the start of
    // tPlatformService. With 8-byte pointers it begins 32 bytes in, so a tService pointer is not
    // the address of the block.
    std::uint64_t pad[3] = {};
};

// The T part does not start at the block: destroy must still free the block.
class tPlatformService : public tPadding, public tService
{
public:
    tPlatformService() { ++g_counts.derivedBuilt; }
    ~tPlatformService() override { ++g_counts.derivedDestroyed; }
    int kind() const override { return 2; }
};

kABCHeap& defaultHeap()
{
    return *kMemorySystem::get().getDefaultHeap();
}
} // namespace

class ktSingletonTest : public ::testing::Test
{
protected:
    void SetUp() override { g_counts = {}; }
    // Also runs when a test has already destroyed the instance, which is harmless: a second
    // destroy() does nothing.
    void TearDown() override { ktSingleton<tService>::destroy(); }
};

TEST_F(ktSingletonTest, CreateGetDestroy)
{
    EXPECT_EQ(ktSingleton<tService>::get(), nullptr);
    ASSERT_TRUE(ktSingleton<tService>::create(defaultHeap(), 16));
    tService* first = ktSingleton<tService>::get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&ktSingleton<tService>::getRef(), first);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 16, 0u);
    EXPECT_EQ(ktSingleton<tService>::getRef().kind(), 1);

    ktSingleton<tService>::destroy();
    EXPECT_EQ(ktSingleton<tService>::get(), nullptr);
    EXPECT_EQ(g_counts.baseDestroyed, 1);
    ktSingleton<tService>::destroy(); // nothing left to destroy
    EXPECT_EQ(g_counts.baseDestroyed, 1);
}

TEST_F(ktSingletonTest, CreateDestroysThePreviousInstance)
{
    ASSERT_TRUE(ktSingleton<tService>::create(defaultHeap(), 16));
    ASSERT_TRUE(ktSingleton<tService>::create(defaultHeap(), 64));
    EXPECT_EQ(g_counts.baseBuilt, 2);
    EXPECT_EQ(g_counts.baseDestroyed, 1);
    // The alignment asked for by the second call applies, not that of the first.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ktSingleton<tService>::get()) % 64, 0u);
}

TEST_F(ktSingletonTest, ReplaceInstallsTheDerivedClassAndDestroysItVirtually)
{
    ASSERT_TRUE(ktSingleton<tService>::create(defaultHeap(), 16));
    ASSERT_TRUE(ktSingleton<tService>::replace<tPlatformService>(defaultHeap(), 64));
    EXPECT_EQ(g_counts.baseDestroyed, 1); // the plain instance went first
    EXPECT_EQ(ktSingleton<tService>::getRef().kind(), 2);

    ktSingleton<tService>::destroy();
    EXPECT_EQ(g_counts.derivedDestroyed, 1);
    // One for the plain instance that was replaced, and one for the base part of the derived
    // object.
    EXPECT_EQ(g_counts.baseDestroyed, 2);
    EXPECT_EQ(ktSingleton<tService>::get(), nullptr);
}

TEST_F(ktSingletonTest, AllocationFailureLeavesNoInstance)
{
    tRefusingHeap refusing;
    ASSERT_TRUE(ktSingleton<tService>::create(defaultHeap(), 16));
    // The old instance is destroyed before the allocation is tried and is not brought back when
    // that fails, so a caller is left with none.
    EXPECT_FALSE(ktSingleton<tService>::replace<tPlatformService>(refusing, 16));
    EXPECT_EQ(ktSingleton<tService>::get(), nullptr);
    EXPECT_EQ(g_counts.baseDestroyed, 1);
    // The constructor is not run when there is no block for it.
    EXPECT_EQ(g_counts.derivedBuilt, 0);
}

namespace
{
int g_systemsDestroyed = 0;

class tTestSystem : public ktBaseSingletonSystem<tTestSystem>
{
public:
    ~tTestSystem() override { ++g_systemsDestroyed; }
    // Opens the inherited flag to the test; destroy() consults it to decide whether the heap goes
    // too.
    void setOwnsHeap(bool owns) { m_ownsHeap = owns; }
    int value = 7;
};
} // namespace

class ktBaseSingletonSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { g_systemsDestroyed = 0; }
    void TearDown() override { tTestSystem::destroy(); }
};

TEST_F(ktBaseSingletonSystemTest, CreateNamesTheSystemAndDestroyDeletesIt)
{
    EXPECT_EQ(tTestSystem::get(), nullptr);
    ASSERT_TRUE(tTestSystem::create("TestSystem", defaultHeap()));
    ASSERT_NE(tTestSystem::get(), nullptr);
    EXPECT_EQ(tTestSystem::getRef().getName(), "TestSystem");
    EXPECT_FALSE(tTestSystem::getRef().getOwnsHeap());
    // Shows that the member initialiser ran on the new object.
    EXPECT_EQ(tTestSystem::getRef().value, 7);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(tTestSystem::get()) % 16, 0u);

    tTestSystem::destroy();
    EXPECT_EQ(tTestSystem::get(), nullptr);
    EXPECT_EQ(g_systemsDestroyed, 1);
}

TEST_F(ktBaseSingletonSystemTest, SecondCreateReplacesThePointerWithoutDestroying)
{
    ASSERT_TRUE(tTestSystem::create("First", defaultHeap()));
    // Keep the address now: after the second create(), get() no longer leads to this system.
    tTestSystem* first = tTestSystem::get();
    ASSERT_TRUE(tTestSystem::create("Second", defaultHeap()));
    // The second system is left for TearDown, which destroys the current instance.
    EXPECT_NE(tTestSystem::get(), first);
    EXPECT_EQ(g_systemsDestroyed, 0);
    EXPECT_EQ(first->getName(), "First");
    // The caller's business now (the static destroy() would take the
    // current instance, so go through the base operation).
    static_cast<kBaseSystem*>(first)->destroy();
    EXPECT_EQ(g_systemsDestroyed, 1);
}

TEST_F(ktBaseSingletonSystemTest, FailedCreateClearsTheInstance)
{
    ASSERT_TRUE(tTestSystem::create("First", defaultHeap()));
    tTestSystem* first = tTestSystem::get();
    tRefusingHeap refusing;
    EXPECT_FALSE(tTestSystem::create("Second", refusing));
    // Only the pointer is cleared. The first system is still alive and has to be destroyed through
    // the saved address, as TearDown finds no instance.
    EXPECT_EQ(tTestSystem::get(), nullptr);
    static_cast<kBaseSystem*>(first)->destroy();
}

TEST_F(ktBaseSingletonSystemTest, ASystemThatOwnsItsHeapDestroysItAfterItself)
{
    kABCHeap* heap = kMemorySystem::get().createHeap("SystemOwnedHeap", nullptr, false);
    ASSERT_NE(heap, nullptr);
    ASSERT_TRUE(tTestSystem::create("Owner", *heap));
    EXPECT_EQ(&tTestSystem::getRef().getHeap(), heap);
    // Must be set before destroy(). The system lies on this very heap, so the heap can go only
    // after the system's destructor has run.
    tTestSystem::getRef().setOwnsHeap(true);
    tTestSystem::destroy();
    EXPECT_EQ(g_systemsDestroyed, 1);
    // The lookup by name finds nothing, which shows that the heap was destroyed along with its
    // system.
    EXPECT_EQ(kMemorySystem::get().getHeap("SystemOwnedHeap"), nullptr);
}
