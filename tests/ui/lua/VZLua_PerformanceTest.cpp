// The module vz_performance: the shape and values of its tables over the
// runtime's placeholder memory records, index ranges, resets, and calls
// with missing or extra arguments.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "VZLuaTestFixture.h"
#include "ui/lua/VZLua_Context.h"
#include "ui/lua/VZLua_Performance.h"

using namespace Vuzor;

namespace
{

using SCase = VZTest::SChunkCase;

// Runs chunks against the module vz_performance and compares the tables it fills with the
// process-wide placeholder probe and pool. These helpers are loaded into the state before each
// test: PROBE lists the sixteen counter keys, zeros tells how many of the given keys hold 0, and
// count gives the number of entries of any kind. Comparing the two shows both that the expected
// keys are there and that no others are. One test writes figures into the placeholders, so the
// fixture clears them again after each test.
constexpr const char* HELPERS =
    "PROBE = {'CallsAlloc', 'CallsFree', 'CallsPeak', 'CallsCurrent', 'BytesAlloc', 'BytesFree', "
    "'BytesPeak', 'BytesCurrent', 'GlobalCallsAlloc', 'GlobalCallsFree', 'GlobalCallsPeak', "
    "'GlobalCallsCurrent', 'GlobalBytesAlloc', 'GlobalBytesFree', 'GlobalBytesPeak', 'GlobalBytesCurrent'} "
    "function zeros(t, keys) local n = 0 for _, k in ipairs(keys) do if t[k] == 0 then n = n + 1 end end "
    "return n end "
    "function count(t) local n = 0 for _ in pairs(t) do n = n + 1 end return n end";

class VZLuaPerformance : public VZTest::CPresentationFixture
{
protected:
    void SetUp() override
    {
        CPresentationFixture::SetUp();
        // An empty result means that the chunk ran without an error and returned nothing; without
        // the helpers the cases below could not run.
        ASSERT_EQ(Run(HELPERS), "");
    }
    void ReleaseAll() override
    {
        // The placeholder records are shared by the process: leave them as
        // they were found.
        CMemoryPoolManager::s_DummyProbe.m_Calls[0] = {};
        CMemoryPoolManager::s_DummyProbe.m_Calls[1] = {};
        CMemoryPool& pool = CMemoryPoolManager::s_DummyPool;
        pool.m_Probe.m_Bytes[0] = {};
        pool.m_Probe.m_Bytes[1] = {};
        pool.m_lChunkSize = 0;
        pool.m_lChunkCount = 0;
        // CountersReachTheirKeysAndResets points these at arrays on its own stack, so they must
        // not keep their values once that test has returned.
        pool.m_pEnd = pool.m_pTop = nullptr;
        pool.m_pFreeList = nullptr;
        CPresentationFixture::ReleaseAll();
    }
};

TEST_F(VZLuaPerformance, TablesOfThePlaceholderRecords)
{
    // The three tables are globals because the cases below and the report check read them again.
    ASSERT_EQ(Run("m, h, g = {}, {}, {} vz_performance.getAllStatistics(m, h, g)"), "");
    // Results are joined without separators. "11" is one manager and one pool. "1601table" is
    // sixteen zero counters, HeapOverflow 0, a length of 1 and a table at index 0, so pools are
    // keyed from 0 while n holds their count. "22166" is 22 entries, of which 16 are probe
    // counters and 6 are chunk figures. "119100string" is 11 entries: nine zeros, ManagerAlign at
    // 100 and the Report text.
    const SCase cases[] = {
        {"return vz_performance.getPoolMgrCount(), vz_performance.getPoolCount()", "11"},
        {"return count(h), zeros(h, PROBE)", "1616"},
        {"return zeros(g[0], PROBE), g[0].HeapOverflow, table.getn(g[0]), type(g[0][0])", "1601table"},
        // Tables without a stored size still answer their sequence's length.
        {"return table.getn({7, 8, 9}), table.getn({}), table.getn({n = 'x', 4})", "301"},
        {"return g[1], count(g)", "nil1"},
        {"return count(g[0][0]), zeros(g[0][0], PROBE), zeros(g[0][0], {'ChunkOverhead', 'ChunkSize', "
         "'ChunkCount', 'FreeHoles', 'FreeTops', 'FreeChunks'})",
         "22166"},
        {"return count(m), zeros(m, {'PeakHeapBytes', 'PeakHeapCalls', 'TotalAllocBytes', 'TotalAllocCalls', "
         "'PresBytes', 'ManagerMem', 'ManagerHits', 'ManagerUsed', 'ManagerMiss'}), m.ManagerAlign, "
         "type(m.Report)",
         "119100string"},
        {"local t = {} vz_performance.getMiscStatistics(t) return t.Report == m.Report, t.ManagerAlign",
         "true100"},
    };
    RunTable(cases);
    // The report: its header block, every figure 0 but the managers' ALIGN.
    const std::string report = Run("return m.Report");
    for (const char* part : {"=PRES=", "=HEAP=", "=POOLS=", "All Managers"})
    {
        EXPECT_NE(report.find(part), std::string::npos) << part;
    }
    // Each " +" is one or more spaces, so the test fixes the order of the figures but not the
    // width of the columns.
    const std::regex align("All Managers +0k +0 +0% +100% +0\n");
    EXPECT_TRUE(std::regex_search(report, align)) << report;
    std::string others = report;
    // Only the first 100% is taken out. If another figure were not 0, one of its digits 1 to 9
    // would still be found below.
    others.erase(others.find("100%"), 4);
    EXPECT_EQ(others.find_first_of("123456789"), std::string::npos) << report;
}

TEST_F(VZLuaPerformance, IndicesOutOfRangeLeaveTheTable)
{
    // An index is truncated toward zero before its range is checked: -0.5 and 0.7 both become 0
    // and fill the table, while -1, 1, 1e300 and not-a-number store nothing. "x017" is the kept
    // 'x', a zero counter and 17 entries, the sixteen counters beside the script's own key. The
    // resets accept indices out of range without an error, and the final 1 shows that the chunk
    // reached its end.
    const SCase cases[] = {
        {"local t = {keep = 1} vz_performance.getPoolMgrStatistics(t, 1) return count(t)", "1"},
        {"local t = {} vz_performance.getPoolMgrStatistics(t, -1) return count(t)", "0"},
        {"local t = {} vz_performance.getPoolMgrStatistics(t, 0 / 0) return count(t)", "0"},
        {"local t = {} vz_performance.getPoolStatistics(t, 0, 1) return count(t)", "0"},
        {"local t = {} vz_performance.getPoolStatistics(t, 1, 0) return count(t)", "0"},
        {"local t = {} vz_performance.getPoolStatistics(t, 0, -0.5) return count(t)", "22"},
        {"local t = {} vz_performance.getPoolMgrStatistics(t, 0.7) return t.HeapOverflow, t.n, count(t[0])",
         "0122"},
        {"local t = {} vz_performance.getPoolStatistics(t, 1e300, 0) return count(t)", "0"},
        {"local t = {keep = 'x'} vz_performance.getHeapStatistics(t) return t.keep, t.CallsAlloc, count(t)",
         "x017"},
        {"vz_performance.resetAllStatistics() vz_performance.resetHeapStatistics() "
         "vz_performance.resetPoolMgrStatistics(0) vz_performance.resetPoolMgrStatistics(3) "
         "vz_performance.resetPoolStatistics(0, 0) vz_performance.resetPoolStatistics(-1, 5) return 1",
         "1"},
    };
    RunTable(cases);
}

TEST_F(VZLuaPerformance, BadArgumentsAreScriptErrors)
{
    // The texts fall into three groups. A wrong number of arguments or a string for an index names
    // the function, an absent table gives the number of the missing argument, and a value present
    // but not a table fails only when it is indexed. An explicit nil therefore differs from no
    // argument at all.
    const struct
    {
        const char* chunk;
        const char* text;
    } cases[] = {
        {"vz_performance.getHeapStatistics({}, 5)", "error in function 'getHeapStatistics'."},
        {"vz_performance.getPoolMgrCount(1)", "error in function 'getPoolMgrCount'."},
        {"vz_performance.resetPoolMgrStatistics('x')", "error in function 'resetPoolMgrStatistics'."},
        {"vz_performance.getPoolStatistics({}, 0)", "error in function 'getPoolStatistics'."},
        // Missing tables.
        {"vz_performance.getHeapStatistics()", "bad argument #1"},
        {"vz_performance.getMiscStatistics()", "bad argument #1"},
        {"vz_performance.getAllStatistics({}, {})", "bad argument #3"},
        {"vz_performance.getAllStatistics()", "bad argument #1"},
        // Not tables: the first store fails.
        {"vz_performance.getHeapStatistics(nil)", "attempt to index"},
        {"vz_performance.getMiscStatistics(5)", "attempt to index"},
        {"vz_performance.getAllStatistics({}, {}, true)", "attempt to index"},
    };
    for (const auto& c : cases)
    {
        const std::string out = Run(c.chunk);
        EXPECT_EQ(out.rfind("error: ", 0), 0u) << c.chunk << " gave " << out;
        // The text is looked for anywhere after the prefix, because the script position may come
        // before it.
        EXPECT_NE(out.find(c.text), std::string::npos) << c.chunk << " gave " << out;
    }
}

// The placeholders given figures: each key reads its own counter, the
// derived pool counts follow the pool's fields, and a reset clears only
// the since-reset counters.
TEST_F(VZLuaPerformance, CountersReachTheirKeysAndResets)
{
    CMemoryProbe& probe = CMemoryPoolManager::s_DummyProbe;
    // The four figures are read back as Alloc, Free, Peak and Current. Element 0 feeds the plain
    // keys, which a reset clears, and element 1 the Global keys, which it leaves alone.
    probe.m_Calls[0] = {1, 2, 3, 4};
    probe.m_Calls[1] = {5, 6, 7, 8};
    CMemoryPool& pool = CMemoryPoolManager::s_DummyPool;
    // Only the byte counters of the pool and the call counters of the heap probe are given
    // figures, so a key reading the wrong record or the wrong half would show up as 0 or as a
    // foreign number.
    pool.m_Probe.m_Bytes[0] = {10, 20, 30, 40};
    pool.m_Probe.m_Bytes[1] = {50, 60, 70, 80};
    unsigned char block[128];
    // A free list of two holes, each holding the address of the next: holes[0] leads to holes[1],
    // whose null ends the list. FreeHoles is therefore 2.
    void* holes[2] = {&holes[1], nullptr};
    pool.m_lChunkSize = 16;
    pool.m_lChunkCount = 8;
    // The 64 bytes between top and end hold 64 / 16 = 4 chunks never handed out, which is
    // FreeTops. With the two holes, FreeChunks is 6.
    pool.m_pTop = block + 64;
    pool.m_pEnd = block + 128;
    pool.m_pFreeList = &holes[0];
    // Run shows at most four results: the first chunk returns nine and gives "1234", so the Global
    // counters are read by a chunk of their own. The reading cases must stay before the resets,
    // which change the shared records for the cases after them. After a reset "0058" is two
    // cleared counters and then the untouched 5 and 8.
    const SCase cases[] = {
        {"local h = {} vz_performance.getHeapStatistics(h) "
         "return h.CallsAlloc, h.CallsFree, h.CallsPeak, h.CallsCurrent, h.GlobalCallsAlloc, "
         "h.GlobalCallsFree, "
         "h.GlobalCallsPeak, h.GlobalCallsCurrent, h.BytesAlloc",
         "1234"},
        {"local h = {} vz_performance.getHeapStatistics(h) "
         "return h.GlobalCallsAlloc, h.GlobalCallsFree, h.GlobalCallsPeak, h.GlobalCallsCurrent",
         "5678"},
        {"local p = {} vz_performance.getPoolStatistics(p, 0, 0) "
         "return p.BytesAlloc, p.BytesFree, p.BytesPeak, p.BytesCurrent",
         "10203040"},
        {"local p = {} vz_performance.getPoolStatistics(p, 0, 0) "
         "return p.GlobalBytesAlloc, p.GlobalBytesFree, p.GlobalBytesPeak, p.GlobalBytesCurrent",
         "50607080"},
        {"local p = {} vz_performance.getPoolStatistics(p, 0, 0) "
         "return p.ChunkSize, p.ChunkCount, p.FreeTops, p.FreeHoles",
         "16842"},
        {"local p = {} vz_performance.getPoolStatistics(p, 0, 0) return p.FreeChunks, p.CallsAlloc", "60"},
        {"vz_performance.resetHeapStatistics() local h = {} vz_performance.getHeapStatistics(h) "
         "return h.CallsAlloc, h.CallsCurrent, h.GlobalCallsAlloc, h.GlobalCallsCurrent",
         "0058"},
        {"vz_performance.resetPoolMgrStatistics(0) local g = {} vz_performance.getPoolMgrStatistics(g, 0) "
         "return g[0].BytesAlloc, g[0].BytesCurrent, g[0].GlobalBytesAlloc, g[0].GlobalBytesCurrent",
         "005080"},
    };
    RunTable(cases);
}

} // namespace
