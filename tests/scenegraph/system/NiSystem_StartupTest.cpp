/*
 * Checks start-up and shutdown of the scene-graph libraries, together with the case-blind string
 * comparison and the seconds clock. Replacement root and library functions log each call along
 * with the state of the memory manager and system description, so one list of strings proves both
 * the order and the layering. The manager's state is static and shared, so a test that calls Init
 * must also call Shutdown before it ends. The clock test likewise takes over the global time base
 * and hands it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NiTestSupport.h"
#include "platform/Time/plTime_Clock.h"
#include "platform/Time/plTime_Sim.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"
#include "scenegraph/system/NiSystem_String.h"
#include "scenegraph/system/NiSystem_SystemDesc.h"
#include "scenegraph/system/NiSystem_Time.h"

namespace
{

std::vector<std::string> g_events;

// Adds whether the memory manager and system description exist at the moment of the call, giving
// entries such as "root-init+mem+desc".
void record(const char* what)
{
    std::string e = what;
    e += NiMemManager::IsInitialized() ? "+mem" : "-mem";
    e += NiSystemDesc::GetSystemDesc() ? "+desc" : "-desc";
    g_events.push_back(e);
}
void rootInit() { record("root-init"); }
void rootShutdown() { record("root-shutdown"); }
void libInit() { record("lib-init"); }
void libShutdown() { record("lib-shutdown"); }

// Puts test libraries in place of the registered ones for one test.
struct LibrarySwap
{
    // Must be constructed before Init, which calls the functions put in place here. It also clears
    // the shared event log, so entries from an earlier test cannot leak into this one.
    LibrarySwap()
    {
        init = NiStaticDataManager::ms_pfnRootInitFunction;
        shutdown = NiStaticDataManager::ms_pfnRootShutdownFunction;
        NiStaticDataManager::SetRootLibrary(&rootInit, &rootShutdown);
        NiStaticDataManager::ms_apfnInitFunctions[0] = &libInit;
        NiStaticDataManager::ms_apfnShutdownFunctions[0] = &libShutdown;
        NiStaticDataManager::ms_uiNumLibraries = 1;
        g_events.clear();
    }
    ~LibrarySwap()
    {
        NiStaticDataManager::SetRootLibrary(init, shutdown);
        NiStaticDataManager::ms_uiNumLibraries = 0;
    }
    NiStaticDataManager::LibraryFunction init;
    NiStaticDataManager::LibraryFunction shutdown;
};

TEST(NiStaticDataManager, LibrariesStartInsideTheSystemLayerInOrder)
{
    LibrarySwap swap;
    RecordingAllocator allocator;
    NiInitOptions options(&allocator);
    EXPECT_FALSE(NiStaticDataManager::ms_bInitialized);
    NiStaticDataManager::Init(&options);
    EXPECT_TRUE(NiStaticDataManager::ms_bInitialized);
    EXPECT_EQ(NiStaticDataManager::ms_pkInitOptions, &options);
    EXPECT_FALSE(NiStaticDataManager::ms_bAutoCreatedInitOptions);
    EXPECT_EQ(NiMemManager::GetAllocator(), &allocator);
    ASSERT_NE(NiSystemDesc::GetSystemDesc(), nullptr);
    EXPECT_EQ(NiSystemDesc::GetSystemDesc()->GetNumProcessors(), 1u);
    EXPECT_FLOAT_EQ(NiSystemDesc::GetSystemDesc()->GetTicksPerSecond(), pl::BUS_CLOCK_HZ / 4.0f);

    // The manager's address is compared, since a repeated start-up that built a new manager would
    // orphan the blocks of the first.
    NiMemManager* manager = NiMemManager::Get();
    NiSystemSDM::Init();
    EXPECT_EQ(NiMemManager::Get(), manager) << "a second system start-up changes nothing";

    NiStaticDataManager::Shutdown();
    EXPECT_FALSE(NiStaticDataManager::ms_bInitialized);
    EXPECT_FALSE(NiMemManager::IsInitialized());
    EXPECT_EQ(NiSystemDesc::GetSystemDesc(), nullptr);
    // Everything the start-up took from the allocator has been returned by now. The allocator is a
    // local of this test, so nothing may refer to it after the scope ends.
    EXPECT_TRUE(allocator.live.empty());

    // Shutdown mirrors start-up: the library stops before the root. Both still see memory and the
    // system description, so shutdown functions may free blocks.
    const std::vector<std::string> expected = {"root-init+mem+desc", "lib-init+mem+desc", "lib-shutdown+mem+desc",
                                               "root-shutdown+mem+desc"};
    EXPECT_EQ(g_events, expected);
}

TEST(NiStaticDataManager, DefaultOptionsAreMadeAndDeletedByTheManager)
{
    LibrarySwap swap;
    // With no options given, the manager creates its own, and these own their allocator.
    NiStaticDataManager::Init(nullptr);
    EXPECT_TRUE(NiStaticDataManager::ms_bAutoCreatedInitOptions);
    ASSERT_NE(NiStaticDataManager::ms_pkInitOptions, nullptr);
    EXPECT_TRUE(NiStaticDataManager::ms_pkInitOptions->OwnsAllocator());
    void* p = _NiMalloc(100, 32, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 32, 0u);
    _NiFree(p);
    // The options and their allocator go with the shutdown (the leak checker
    // would report them otherwise).
    NiStaticDataManager::Shutdown();
    EXPECT_EQ(NiStaticDataManager::ms_pkInitOptions, nullptr);
    EXPECT_FALSE(NiStaticDataManager::ms_bAutoCreatedInitOptions);
}

TEST(NiStricmp, ComparesWithoutCase)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    // The result is exactly -1, 0 or 1, and a string that is a prefix of the other is the smaller.
    // Letters fold to lower case: '[' (0x5B) comes before 'a' (0x61), whereas folding to upper
    // case would put it after 'A' (0x41). As signed characters, 0xE9 is -23 and 0xC9 is -55, so
    // the first is greater.
    const Case cases[] = {
        {"Texture.NIF", "texture.nif", 0}, {"abc", "abd", -1}, {"abc", "ab", 1},   {"ab", "abc", -1},
        {"", "", 0},                       {"A", "b", -1},     {"[", "a", -1},     // '[' lies between 'Z' and 'a'
        {"\xE9", "\xC9", 1},                                                        // not folded, signed
        {"\xE9", "a", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NiStricmp(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(NiGetCurrentTimeInSec, CountsSecondsOfTheTimeBase)
{
    // The base starts at a nonzero tick, yet the first reading is 0, so seconds are not counted
    // from tick zero.
    pl::setManualTimeBase(1000000);
    const float first = NiGetCurrentTimeInSec();
    EXPECT_NEAR(first, 0.0f, 1e-6f);
    pl::advanceTimeBase(pl::TIME_BASE_TICKS_PER_SECOND);
    EXPECT_NEAR(NiGetCurrentTimeInSec() - first, 1.0f, 1e-5f);
    pl::advanceTimeBase(pl::TIME_BASE_TICKS_PER_SECOND * 100);
    EXPECT_NEAR(NiGetCurrentTimeInSec() - first, 101.0f, 1e-3f);
    // Past 2^32 ticks (about 70 s) the high half carries.
    pl::advanceTimeBase(0x100000000ull);
    EXPECT_NEAR(NiGetCurrentTimeInSec() - first, 101.0f + 4294967296.0f / pl::TIME_BASE_TICKS_PER_SECOND, 1e-2f);
    // The time base is global, so the manual one must not stay in force for later tests.
    pl::useSteadyTimeBase();
}

} // namespace
