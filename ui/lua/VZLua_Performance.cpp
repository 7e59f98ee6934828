/*
 * Copies the memory counters of the global manager and its pools into plain C++ snapshots, then
 * writes them as named fields into tables the script passed in. CopyProbe, TakeSnapshot and Gather
 * do the reading and CTableWriter the storing. That order matters: filling a Lua table allocates
 * through the runtime's own hooks, so counters read between two stores could already have moved.
 * The resets clear the live probes and leave earlier snapshots and tables as they are.
 */
#include "ui/lua/VZLua_Performance.h"

#include "ui/lua/VZLua_Object.h"
#include "ui/lua/VZLua_Values.h"

namespace Vuzor
{

// Raising POOL_MANAGER_COUNT without adding an entry leaves null slots: Manager then returns null
// for them, and GetAllStatistics stops at the first.
CMemoryPoolManager* CPerformance::m_MemoryPoolMgrs[CPerformance::POOL_MANAGER_COUNT] = {
    &GetGlobalMemoryManager()};

namespace
{

// The glue hands table arguments over as bare stack positions, 0 when the
// argument is missing.
void CheckTable(lua_State* L, lua_Object table, int argument)
{
    if (table == 0)
    {
        // Does not return, so code after CheckTable can count on a real stack position.
        luaL_argerror(L, argument, "table expected, got no value");
    }
}

// With one manager only index 0 finds anything; -1 and 1 both give null.
CMemoryPoolManager* Manager(long index)
{
    return index >= 0 && index < CPerformance::POOL_MANAGER_COUNT ? CPerformance::m_MemoryPoolMgrs[index]
                                                                  : nullptr;
}

class CTableWriter
{
public:
    CTableWriter(CLuaState& state, long index) : m_Table(state, index) {}
    void Number(const char* key, long value)
    {
        SLuaVariant k, v;
        CLuaVariant::Set(k, key);
        CLuaVariant::Set(v, value);
        m_Table.SetValue(k, v);
    }
    void String(const char* key, const char* value)
    {
        SLuaVariant k, v;
        CLuaVariant::Set(k, key);
        CLuaVariant::Set(v, value);
        m_Table.SetValue(k, v);
    }
    // Writes 16 fields: two sets, each with calls and bytes, four figures apiece. The column order
    // of s_Keys must match the four Number calls below. For set 1 and kind 1, for example,
    // bytes[1].m_lPeak is stored as "GlobalBytesPeak".
    void Probe(const CMemoryProbe::SValue (&calls)[2], const CMemoryProbe::SValue (&bytes)[2])
    {
        static const char* const s_Keys[2][2][4] = {
            {{"CallsAlloc", "CallsFree", "CallsPeak", "CallsCurrent"},
             {"BytesAlloc", "BytesFree", "BytesPeak", "BytesCurrent"}},
            {{"GlobalCallsAlloc", "GlobalCallsFree", "GlobalCallsPeak", "GlobalCallsCurrent"},
             {"GlobalBytesAlloc", "GlobalBytesFree", "GlobalBytesPeak", "GlobalBytesCurrent"}},
        };
        for (int set = 0; set < 2; ++set)
        {
            for (int kind = 0; kind < 2; ++kind)
            {
                const CMemoryProbe::SValue& value = kind == 0 ? calls[set] : bytes[set];
                const char* const* keys = s_Keys[set][kind];
                Number(keys[0], value.m_lAllocated);
                Number(keys[1], value.m_lFreed);
                Number(keys[2], value.m_lPeak);
                Number(keys[3], value.m_lCurrent);
            }
        }
    }
    void Pool(const CPerformance::SPoolStatisticsSnapshot& pool)
    {
        Probe(pool.m_Calls, pool.m_Bytes);
        Number("ChunkOverhead", pool.m_lChunkOverhead);
        Number("ChunkSize", pool.m_lChunkSize);
        Number("ChunkCount", pool.m_lChunkCount);
        Number("FreeHoles", pool.m_lFreeHoles);
        Number("FreeTops", pool.m_lFreeTops);
        Number("FreeChunks", pool.m_lFreeChunks);
    }
    // Pool tables are stored under number keys from 0, so a script has to loop from 0 to n - 1;
    // ipairs would start at 1 and miss the first pool.
    void Manager(lua_State* L, CLuaState& state, const CPerformance::SPoolMgrStatisticsSnapshot& manager)
    {
        Probe(manager.m_Calls, manager.m_Bytes);
        Number("HeapOverflow", manager.m_lHeapOverflow);
        for (long j = 0; j < CMemoryPoolManager::POOL_COUNT; ++j)
        {
            lua_newtable(L);
            CTableWriter(state, lua_gettop(L)).Pool(manager.m_Pools[j]);
            // Takes the new table off the stack again, so the stack does not grow with the number
            // of pools.
            Store(L, j);
        }
        // The length operator does not count key 0: with three pools the keys are 0, 1 and 2, for
        // which it gives 2, while n holds 3.
        m_Table.SetN(CMemoryPoolManager::POOL_COUNT);
    }
    // Stores the value on top of the stack under the number key, popping it.
    void Store(lua_State* L, long key)
    {
        m_Table.Push();
        lua_pushnumber(L, static_cast<lua_Number>(key));
        // The stack is now value, table, key, so -3 is the value. Once its copy is pushed, -3 is
        // the table, which is what lua_settable needs.
        lua_pushvalue(L, -3);
        lua_settable(L, -3);
        m_Table.Pop();
        // Removes the original value; lua_settable took only the key and the copy.
        lua_pop(L, 1);
    }

private:
    CLuaTable m_Table;
};

void CopyProbe(const CMemoryProbe& probe, CMemoryProbe::SValue (&calls)[2], CMemoryProbe::SValue (&bytes)[2])
{
    for (int set = 0; set < 2; ++set)
    {
        calls[set] = probe.m_Calls[set];
        bytes[set] = probe.m_Bytes[set];
    }
}

CPerformance::SPoolMgrStatisticsSnapshot TakeSnapshot(CMemoryPoolManager& manager)
{
    CPerformance::SPoolMgrStatisticsSnapshot snapshot;
    CopyProbe(manager.GetProbe(), snapshot.m_Calls, snapshot.m_Bytes);
    snapshot.m_lHeapOverflow = manager.GetHeapOverflow();
    for (long j = 0; j < CMemoryPoolManager::POOL_COUNT; ++j)
    {
        // A pool that does not exist keeps the zeros of its default snapshot, so the pools after
        // it keep their own indices.
        if (CMemoryPool* pool = manager.GetPool(j))
        {
            snapshot.m_Pools[j] = CPerformance::SPoolStatisticsSnapshot(manager.GetPoolOverhead(j), *pool);
        }
    }
    return snapshot;
}

struct SMisc
{
    CMemoryStatistics::SFactSheet sheet;
    long presentation = 0;
    TString report;
};

// The figures and the report text come from two separate calls, made back to back with no table
// store between them.
void Gather(SMisc& misc)
{
    misc.presentation = CMemoryStatistics::GetFacts(misc.sheet, true, true);
    misc.report = CMemoryStatistics::Report(true, true);
}

void WriteMisc(CTableWriter& out, const SMisc& misc)
{
    // Lines are picked by position: 0 for the peak, 1 for the totals, 2 for the manager.
    // Reordering the summary would put figures under the wrong names without any error.
    const CMemoryStatistics::SLine* lines = misc.sheet.m_Summary;
    out.Number("PeakHeapBytes", lines[0].m_lMem);
    out.Number("PeakHeapCalls", lines[0].m_lHits);
    out.Number("TotalAllocBytes", lines[1].m_lMem);
    out.Number("TotalAllocCalls", lines[1].m_lHits);
    out.Number("PresBytes", misc.presentation);
    out.Number("ManagerMem", lines[2].m_lMem);
    out.Number("ManagerHits", lines[2].m_lHits);
    out.Number("ManagerUsed", lines[2].m_lUsed);
    out.Number("ManagerAlign", lines[2].m_lAlign);
    out.Number("ManagerMiss", lines[2].m_lMiss);
    out.String("Report", misc.report.c_str());
}

// Works only for a Lua state opened by CLuaState, which files itself in the registry; the result
// is dereferenced unchecked.
CLuaState& StateOf(lua_State* L)
{
    return *CLuaState::GetLuaState(L);
}

} // namespace

// The overhead is passed in because the manager knows it and the pool does not.
CPerformance::SPoolStatisticsSnapshot::SPoolStatisticsSnapshot(long overhead, const CMemoryPool& pool)
    : m_lChunkOverhead(overhead), m_lChunkSize(pool.m_lChunkSize), m_lChunkCount(pool.m_lChunkCount),
      m_lFreeHoles(pool.GetFreeHoles()), m_lFreeTops(pool.GetFreeTops()), m_lFreeChunks(pool.GetFreeChunks())
{
    CopyProbe(pool.m_Probe, m_Calls, m_Bytes);
}

void CPerformance::ResetAllStatistics()
{
    // Clears the manager's own probe, which the loop below does not touch, as it resets only the
    // probes of the pools.
    ResetHeapStatistics();
    for (long i = 0; i < POOL_MANAGER_COUNT; ++i)
    {
        ResetPoolMgrStatistics(static_cast<double>(i));
    }
}

void CPerformance::GetAllStatistics(lua_State* L, lua_Object misc, lua_Object heap, lua_Object managers)
{
    // All three are checked before anything is read or written, so a missing argument leaves no
    // table half filled.
    CheckTable(L, misc, 1);
    CheckTable(L, heap, 2);
    CheckTable(L, managers, 3);
    CMemoryProbe::SValue calls[2], bytes[2];
    CopyProbe(GetGlobalMemoryManager().GetProbe(), calls, bytes);
    SPoolMgrStatisticsSnapshot snapshots[POOL_MANAGER_COUNT];
    long count = 0;
    for (; count < POOL_MANAGER_COUNT && m_MemoryPoolMgrs[count] != nullptr; ++count)
    {
        snapshots[count] = TakeSnapshot(*m_MemoryPoolMgrs[count]);
    }
    SMisc facts;
    Gather(facts);

    // Reading ends above this point; from here on only the copies are used.
    CLuaState& state = StateOf(L);
    CTableWriter(state, heap).Probe(calls, bytes);
    CTableWriter managerTable(state, managers);
    for (long i = 0; i < count; ++i)
    {
        lua_newtable(L);
        CTableWriter(state, lua_gettop(L)).Manager(L, state, snapshots[i]);
        // Stored from 0, the same index that GetPoolMgrStatistics takes.
        managerTable.Store(L, i);
    }
    CTableWriter out(state, misc);
    WriteMisc(out, facts);
}

void CPerformance::GetMiscStatistics(lua_State* L, lua_Object misc)
{
    CheckTable(L, misc, 1);
    SMisc facts;
    Gather(facts);
    CTableWriter out(StateOf(L), misc);
    WriteMisc(out, facts);
}

void CPerformance::GetHeapStatistics(lua_State* L, lua_Object heap)
{
    CheckTable(L, heap, 1);
    CMemoryProbe::SValue calls[2], bytes[2];
    CopyProbe(GetGlobalMemoryManager().GetProbe(), calls, bytes);
    CTableWriter(StateOf(L), heap).Probe(calls, bytes);
}

void CPerformance::ResetHeapStatistics()
{
    GetGlobalMemoryManager().GetProbe().Reset();
}

void CPerformance::GetPoolMgrStatistics(lua_State* L, lua_Object table, double manager)
{
    CheckTable(L, table, 1);
    // An index of 0.7 becomes 0 and finds the manager, while 1 finds none, and the script's table
    // is then left untouched without an error.
    CMemoryPoolManager* found = Manager(ScriptValues::ToWholeNumber(manager));
    if (found == nullptr)
    {
        return;
    }
    const SPoolMgrStatisticsSnapshot snapshot = TakeSnapshot(*found);
    CLuaState& state = StateOf(L);
    CTableWriter(state, table).Manager(L, state, snapshot);
}

// The manager index is checked again in each call, so a bad one simply makes every pass do
// nothing.
void CPerformance::ResetPoolMgrStatistics(double manager)
{
    for (long j = 0; j < CMemoryPoolManager::POOL_COUNT; ++j)
    {
        ResetPoolStatistics(manager, static_cast<double>(j));
    }
}

void CPerformance::GetPoolStatistics(lua_State* L, lua_Object table, double manager, double pool)
{
    CheckTable(L, table, 1);
    CMemoryPoolManager* found = Manager(ScriptValues::ToWholeNumber(manager));
    const long index = ScriptValues::ToWholeNumber(pool);
    // The tests run left to right: GetPool is reached only with a manager and an index in range,
    // and may still give null.
    CMemoryPool* chunks = found != nullptr && index >= 0 && index < CMemoryPoolManager::POOL_COUNT
                              ? found->GetPool(index)
                              : nullptr;
    if (chunks == nullptr)
    {
        return;
    }
    const SPoolStatisticsSnapshot snapshot(found->GetPoolOverhead(index), *chunks);
    CTableWriter(StateOf(L), table).Pool(snapshot);
}

void CPerformance::ResetPoolStatistics(double manager, double pool)
{
    CMemoryPoolManager* found = Manager(ScriptValues::ToWholeNumber(manager));
    const long index = ScriptValues::ToWholeNumber(pool);
    if (found != nullptr && index >= 0 && index < CMemoryPoolManager::POOL_COUNT)
    {
        if (CMemoryPool* chunks = found->GetPool(index))
        {
            // Only the probe is cleared. Chunk size, chunk count and the free figures are read
            // from the pool itself and stay as they are.
            chunks->m_Probe.Reset();
        }
    }
}

} // namespace Vuzor
