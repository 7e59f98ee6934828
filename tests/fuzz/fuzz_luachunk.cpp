// Fuzz target: presentation scripts from arbitrary bytes, run as a chunk in
// a presentation's Lua state with a small element tree exposed as the
// global `root`. An instruction budget ends endless loops and a cap on the
// interpreter's memory ends runaway growth, both as script errors; nothing
// may crash, and once the kernel is gone every block has been given back.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/lua/VZLua_Context.h"

namespace
{

using namespace Vuzor;

// A C-allocator GUI heap that refuses the interpreter's blocks beyond a
// total, each block carrying its size and tag in a 16-byte header.
class CCappedHeap : public IMemoryHeap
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
int s_Budget = 0;

void Budget(lua_State* L, lua_Debug*)
{
    if (--s_Budget < 0)
    {
        luaL_error(L, "instruction budget exhausted");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CCappedHeap heap;
    CMemoryPoolManager::SetHeap(&heap);
    {
        CKernel kernel;
        CLuaContext context(kernel);
        CPresentation* p = kernel.CreatePresentation("fuzz");
        CLuaContextData* lua = CLuaContext::FindContextData(p);
        if (p != nullptr && lua != nullptr)
        {
            void* root = p->CreateElement("group", static_cast<CAttributeMap*>(nullptr));
            for (const char* type : {"model", "text", "logic", "group"})
            {
                p->Attach(p->CreateElement(type, static_cast<CAttributeMap*>(nullptr)), root);
            }
            kernel.PushFocus(p);
            lua_State* L = lua->m_pLuaState->GetState();
            context.GetLuaObjectElement(root);
            lua_setglobal(L, "root");
            s_Budget = 200;
            lua_sethook(L, &Budget, LUA_MASKCOUNT, HOOK_EVERY);
            const std::string text(reinterpret_cast<const char*>(data), size);
            const long top = lua_gettop(L);
            TString out;
            TLuaVariantArray none;
            context.Execute("fuzz", text.c_str(), none, out);
            if (lua_gettop(L) != top)
            {
                std::abort(); // a run left the stack unbalanced
            }
            lua_sethook(L, nullptr, 0, 0);
            kernel.PopFocus();
        }
    }
    if (heap.live != 0)
    {
        std::abort(); // a block outlived the kernel
    }
    CMemoryPoolManager::SetHeap(nullptr);
    return 0;
}
