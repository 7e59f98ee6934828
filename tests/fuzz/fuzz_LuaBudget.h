#pragma once
// What the presentation targets put around the scripts they run: a GUI heap
// of the C allocator that refuses the interpreter's blocks beyond a total
// (each block carrying its size and tag in a 16-byte header) and counts the
// blocks still out, and an instruction budget that ends a script with an
// error once spent.
#include <lua.hpp>

#include <cstdlib>
#include <cstring>

#include "ui/kernel/VZKernel_Memory.h"

namespace fuzzlua
{

class CCappedHeap : public Vuzor::IMemoryHeap
{
public:
    static constexpr long LUA_LIMIT = 32L << 20;

    void* Allocate(long size, const char* type, const char*, const char*, long) override
    {
        const bool lua = type != nullptr && std::strcmp(type, "Lua") == 0;
        if (lua && luaBytes + size > LUA_LIMIT)
        {
            return nullptr;
        }
        auto* block =
            static_cast<long*>(std::aligned_alloc(16, static_cast<std::size_t>((size + 15) / 16 * 16 + 16)));
        block[0] = size;
        block[1] = lua ? 1 : 0;
        luaBytes += lua ? size : 0;
        ++live;
        return block + 2;
    }
    void Free(void* p) override
    {
        long* block = static_cast<long*>(p) - 2;
        luaBytes -= block[1] != 0 ? block[0] : 0;
        --live;
        std::free(block);
    }
    long luaBytes = 0;
    long live = 0;
};

constexpr int HOOK_EVERY = 1000;
inline int s_Budget = 0;

inline void Budget(lua_State* L, lua_Debug*)
{
    if (--s_Budget < 0)
    {
        luaL_error(L, "instruction budget exhausted");
    }
}

// Gives the state a budget of `hooks` times HOOK_EVERY instructions.
inline void StartBudget(lua_State* L, int hooks)
{
    s_Budget = hooks;
    lua_sethook(L, &Budget, LUA_MASKCOUNT, HOOK_EVERY);
}

} // namespace fuzzlua
