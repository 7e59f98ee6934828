#pragma once
// The module vz_performance: the runtime's memory statistics as Lua tables
// (the heap probe, each pool manager's probe with its pools, and the fact
// sheet with the formatted report) and the resets of their counters. Each
// call takes its snapshots before it writes any table, so the tables of one
// call describe one moment.
//
// Lua 5.1 keeps no table size: a pool-manager table's pool count is stored
// in its field "n" (CLuaTable::SetN). A table argument that is missing is
// tolua++'s argument error; one that is no table fails at its first store
// with Lua's indexing error.
#include <lua.hpp>
#include <tolua++.h>

#include "ui/kernel/VZKernel_Memory.h"

namespace Vuzor
{

class CPerformance
{
public:
    struct SPoolStatisticsSnapshot
    {
        SPoolStatisticsSnapshot() = default;
        SPoolStatisticsSnapshot(long overhead, const CMemoryPool& pool);
        CMemoryProbe::SValue m_Calls[2] = {};
        CMemoryProbe::SValue m_Bytes[2] = {};
        long m_lChunkOverhead = 0;
        long m_lChunkSize = 0;
        long m_lChunkCount = 0;
        long m_lFreeHoles = 0;
        long m_lFreeTops = 0;
        long m_lFreeChunks = 0;
    };
    struct SPoolMgrStatisticsSnapshot
    {
        CMemoryProbe::SValue m_Calls[2] = {};
        CMemoryProbe::SValue m_Bytes[2] = {};
        long m_lHeapOverflow = 0;
        SPoolStatisticsSnapshot m_Pools[CMemoryPoolManager::POOL_COUNT];
    };

    static constexpr long POOL_MANAGER_COUNT = 1;

    static void ResetAllStatistics();
    static void GetAllStatistics(lua_State* L, lua_Object misc, lua_Object heap, lua_Object managers);
    static void GetMiscStatistics(lua_State* L, lua_Object misc);
    static void GetHeapStatistics(lua_State* L, lua_Object heap);
    static void ResetHeapStatistics();
    static long GetPoolMgrCount() { return POOL_MANAGER_COUNT; }
    // Indices are script numbers: the fraction is dropped, and one out of
    // range (or not a number at all) makes the call do nothing.
    static void GetPoolMgrStatistics(lua_State* L, lua_Object table, double manager);
    static void ResetPoolMgrStatistics(double manager);
    static long GetPoolCount() { return CMemoryPoolManager::POOL_COUNT; }
    static void GetPoolStatistics(lua_State* L, lua_Object table, double manager, double pool);
    static void ResetPoolStatistics(double manager, double pool);

    static CMemoryPoolManager* m_MemoryPoolMgrs[POOL_MANAGER_COUNT];
};

} // namespace Vuzor
