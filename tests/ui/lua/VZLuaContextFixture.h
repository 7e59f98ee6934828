#pragma once
// Lua context tests: a kernel with a Lua context and an observer of its
// output; helpers that run a chunk with a presentation in focus (checking
// that its state's stack ends where it began), add elements and expose
// their script objects as globals; and a small element tree.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "VZLuaTestFixture.h"
#include "ui/lua/VZLua_Context.h"
#include "ui/lua/VZLua_ObjectElement.h"

namespace VZTest
{

using namespace Vuzor;

class CObserver : public CLuaContext::IEvents
{
public:
    void OnPrint(const TString& text) override { prints.emplace_back(text.c_str()); }
    void OnOutput(const TString& text) override { outputs.emplace_back(text.c_str()); }
    void OnError(const TString& text) override { errors.emplace_back(text.c_str()); }
    std::vector<std::string> prints, outputs, errors;
};

// A colour attribute the element holds itself as "r g b a"; "-" when it
// does not hold it.
inline std::string HeldColor(const CElement& element, std::uint32_t key)
{
    _COLOR4 c{};
    void* owner = nullptr;
    if (!element.Get(key, c, GRAPH_NONE, owner))
    {
        return "-";
    }
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " +
           std::to_string(c.a);
}

inline std::string Hex(void* id)
{
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIxPTR, reinterpret_cast<std::uintptr_t>(id));
    return text;
}

class VZLuaContext : public VZTest::CHeapFixture
{
protected:
    void SetUp() override
    {
        CHeapFixture::SetUp();
        kernel = new CKernel();
        context = new CLuaContext(*kernel);
        context->AddObserver(&observer);
    }
    void ReleaseAll() override
    {
        delete context;
        delete kernel;
    }

    static CLuaState& StateOf(CPresentation* p) { return *CLuaContext::FindContextData(p)->m_pLuaState; }

    // Runs text with p in focus: its results as text, or "error: " and the
    // message. The stack of p's state must end where it began.
    std::string Run(CPresentation* p, const char* text)
    {
        kernel->PushFocus(p);
        CLuaState& state = StateOf(p);
        const long top = state.GetTop();
        TString out;
        const bool ok = context->Execute("test", text, none, out);
        EXPECT_EQ(state.GetTop(), top) << text;
        EXPECT_EQ(top, state.GetErrorHandlerIndex());
        kernel->PopFocus();
        return (ok ? "" : "error: ") + std::string(out.c_str());
    }
    void* Add(CPresentation* p, const char* type, void* parent, const char* name)
    {
        void* id = p->CreateElement(type, static_cast<CAttributeMap*>(nullptr));
        if (name != nullptr)
        {
            kernel->GetElement(id)->Set(CHash::Hash("name"), TString(name));
        }
        if (parent != nullptr)
        {
            p->Attach(id, parent);
        }
        return id;
    }
    // Sets a global of p's state to the script object of an element.
    CLuaObjectElement* Expose(CPresentation* p, const char* global, void* id)
    {
        kernel->PushFocus(p);
        CLuaObjectElement* object = context->GetLuaObjectElement(id);
        lua_setglobal(StateOf(p).GetState(), global);
        kernel->PopFocus();
        return object;
    }

    CKernel* kernel = nullptr;
    CLuaContext* context = nullptr;
    CObserver observer;
    TLuaVariantArray none;
};

// root "HUD": model Ship, text Title (speed 2.5), logic Brain, group Panel
// (count 3 as an integer), text Ship.
class VZLuaElement : public VZLuaContext
{
protected:
    void SetUp() override
    {
        VZLuaContext::SetUp();
        p = kernel->CreatePresentation("hud");
        root = Add(p, "group", nullptr, "HUD");
        ship = Add(p, "model", root, "Ship");
        title = Add(p, "text", root, "Title");
        kernel->GetElement(title)->Set(CHash::Hash("speed"), 2.5f);
        brain = Add(p, "logic", root, "Brain");
        panel = Add(p, "group", root, "Panel");
        kernel->GetElement(panel)->Set(CHash::Hash("count"), std::int32_t{3});
        label = Add(p, "text", root, "Ship");
        Expose(p, "root", root);
    }
    std::string Run(const char* text) { return VZLuaContext::Run(p, text); }
    std::size_t Elements() const { return p->GetElementIDs().size(); }

    CPresentation* p = nullptr;
    void *root = nullptr, *ship = nullptr, *title = nullptr, *brain = nullptr, *panel = nullptr,
         *label = nullptr;
};

} // namespace VZTest
