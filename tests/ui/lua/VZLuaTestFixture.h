#pragma once
// Lua host tests: a test heap, and helpers that run a chunk and read the
// stack. Every helper checks that the stack is back at the error handler.
#include <lua.hpp>

#include <string>
#include <vector>

#include "ui/kernel/VZTestHeap.h"
#include "ui/lua/VZLua_Context.h"
#include "ui/lua/VZLua_Object.h"

namespace VZTest
{

// Collects printed lines.
class CPrintLog : public Vuzor::CLuaState::IBridge
{
public:
    void OnPrint(Vuzor::TString& text) override { lines.emplace_back(text.c_str()); }
    std::vector<std::string> lines;
};

// Runs text in state; the first result as text (through tostring), or the
// error text prefixed with "error: ". The stack ends where it began.
inline std::string RunChunk(Vuzor::CLuaState& state, const char* text, const char* name = "test")
{
    const long top = state.GetTop();
    Vuzor::CLuaFunction* function = state.Parse(name, text, 0);
    if (function == nullptr)
    {
        EXPECT_EQ(state.GetTop(), top);
        return "parse: " + std::string(state.GetError().c_str());
    }
    Vuzor::TLuaVariantArray none;
    const long count = function->Execute(none);
    std::string result;
    if (count < 0)
    {
        result = "error: " + std::string(function->GetError().c_str());
    }
    else if (count > 0)
    {
        const char* s = Vuzor::CLuaUtils::ToString(state, top + 1);
        result = s != nullptr ? s : "?";
        state.Pop(1);
    }
    if (count > 0)
    {
        state.Pop(count);
    }
    Vuzor::DeleteTagged(function);
    EXPECT_EQ(state.GetTop(), top) << text;
    return result;
}

// A chunk and the text of its first four results, or "error: " and the
// message.
struct SChunkCase
{
    const char* chunk;
    const char* result;
};

// A kernel with the Lua context and one presentation whose state runs
// the chunks.
class CPresentationFixture : public CHeapFixture
{
protected:
    void SetUp() override
    {
        CHeapFixture::SetUp();
        kernel = new Vuzor::CKernel();
        context = new Vuzor::CLuaContext(*kernel);
        presentation = kernel->CreatePresentation("p");
    }
    void ReleaseAll() override
    {
        delete context;
        delete kernel;
    }
    Vuzor::CLuaState& State() { return *Vuzor::CLuaContext::FindContextData(presentation)->m_pLuaState; }

    // Runs text with the presentation in focus; the stack must end where
    // it began.
    std::string Run(const char* text)
    {
        kernel->PushFocus(presentation);
        const long top = State().GetTop();
        Vuzor::TString out;
        const bool ok = context->Execute("test", text, none, out);
        EXPECT_EQ(State().GetTop(), top) << text;
        kernel->PopFocus();
        return (ok ? "" : "error: ") + std::string(out.c_str());
    }
    template <std::size_t N> void RunTable(const SChunkCase (&cases)[N])
    {
        for (const SChunkCase& c : cases)
        {
            EXPECT_EQ(Run(c.chunk), c.result) << c.chunk;
        }
    }

    Vuzor::CKernel* kernel = nullptr;
    Vuzor::CLuaContext* context = nullptr;
    Vuzor::CPresentation* presentation = nullptr;
    Vuzor::TLuaVariantArray none;
};

} // namespace VZTest
