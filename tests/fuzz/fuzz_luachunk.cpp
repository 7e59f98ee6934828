// Fuzz target: presentation scripts from arbitrary bytes, run as a chunk in
// a presentation's Lua state with a small element tree exposed as the
// global `root`. An instruction budget ends endless loops and a cap on the
// interpreter's memory ends runaway growth, both as script errors; nothing
// may crash, and once the kernel is gone every block has been given back.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzz_LuaBudget.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/lua/VZLua_Context.h"

using namespace Vuzor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzlua::CCappedHeap heap;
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
            fuzzlua::StartBudget(L, 200);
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
