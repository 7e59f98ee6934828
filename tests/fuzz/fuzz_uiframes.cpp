// Fuzz target: presentation scripts from arbitrary bytes that live on for a
// few frames. A kernel with the contexts the game makes (in its order), one
// presentation whose scene holds groups, a model, a text, a behaviour and a
// contract, each exposed to the scripts under its name; the input runs as a
// chunk there, and then the presentation goes through update and apply
// frames, with the game's menu inputs fired into it between them, so that
// whatever handlers the chunk registered run while the kernel walks the
// elements they may destroy. Some elements move and turn by velocities.
// An input that starts with the line "--@behaviour" is not run as a chunk
// but becomes, from its next line on, the script buffer of the behaviour
// (a "scriptbuffer" element of script type "Lua" that the behaviour's
// "scriptbufref" names, as a presentation file gives it): it then runs in
// the traversal of the first apply, its handlers in the frames after.
// Scripts may call closeMenu(), with which the host closes (deletes) the
// presentation, as the game does when a menu's script tells it to; the
// host then stops using it. An instruction budget and a cap on the
// interpreter's memory end runaway scripts as script errors; nothing may
// crash, and once the kernel is gone every block has been given back.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_LuaBudget.h"
#include "tests/fuzz/fuzz_UiContexts.h"
#include "ui/events/VZEvents_AnimationTrack.h"
#include "ui/events/VZEvents_ContractContext.h"
#include "ui/events/VZEvents_LogicContext.h"
#include "ui/events/VZEvents_NodeFacade.h"
#include "ui/events/VZEvents_SceneGraphContext.h"
#include "ui/events/VZEvents_Time.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/lua/VZLua_Context.h"

namespace
{

using namespace Vuzor;

const long FRAME_TIMES[] = {16, 33, 50, 500, 516, 2000, 2016, 60000};
const char* const INPUTS[] = {"onUp", "onDown", "onSelect", "onBack", "onStart"};
// The first line of an input that is a behaviour's script buffer.
constexpr std::string_view BEHAVIOUR_MARK = "--@behaviour\n";
constexpr std::size_t BEHAVIOUR = 7; // the behaviour's place in ELEMENTS

struct SElement
{
    const char* type;
    const char* name;
    int parent; // index into the list; -1: the root
};

// The scene below the root.
const SElement ELEMENTS[] = {
    {"group", "A", -1},   {"group", "A1", 0},     {"group", "A2", 0}, {"text", "T", 1},
    {"group", "B", -1},   {"model", "M", 4},      {"text", "L", -1},  {"behavior", "Brain", 0},
    {"contract", "C", 4}, {"component", "K", -1}, {"group", "K1", 9},
};

void Expose(CLuaContext& context, lua_State* L, const char* global, void* id)
{
    context.GetLuaObjectElement(id);
    lua_setglobal(L, global);
}

// The host's side of closeMenu(): the presentation it deletes, and whether
// it is still there to work on.
struct SHost
{
    CKernel& kernel;
    CPresentation* presentation;
    bool Holds() const
    {
        for (CPresentation* listed : kernel.GetPresentations())
        {
            if (listed == presentation)
            {
                return true;
            }
        }
        return false;
    }
};

int CloseMenu(lua_State* L)
{
    auto* host = static_cast<SHost*>(lua_touserdata(L, lua_upvalueindex(1)));
    host->kernel.DeletePresentation(host->presentation);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzlua::CCappedHeap heap;
    CMemoryPoolManager::SetHeap(&heap);
    {
        CKernel kernel;
        fuzzlua::tGameContexts contexts(kernel);
        CPresentation* p = kernel.CreatePresentation("fuzz");
        CLuaContextData* state = CLuaContext::FindContextData(p);
        if (p == nullptr || state == nullptr)
        {
            std::abort(); // the Lua context made no state for the presentation
        }
        lua_State* L = state->m_pLuaState->GetState();
        SHost host{kernel, p};
        lua_pushlightuserdata(L, &host);
        lua_pushcclosure(L, &CloseMenu, 1);
        lua_setglobal(L, "closeMenu");
        kernel.PushFocus(p);
        void* root = p->CreateElement("scene", static_cast<CAttributeMap*>(nullptr));
        p->SetRoot(root);
        CNodeFacade::SetActiveToDefault(*kernel.GetElement(root));
        CTimeFacade::SetActiveToDefault(*kernel.GetElement(root));
        Expose(contexts.lua, L, "root", root);
        void* ids[std::size(ELEMENTS)] = {};
        for (std::size_t n = 0; n < std::size(ELEMENTS); ++n)
        {
            const SElement& e = ELEMENTS[n];
            ids[n] = p->CreateElement(e.type, static_cast<CAttributeMap*>(nullptr));
            CElement& element = *kernel.GetElement(ids[n]);
            element.Set(ATTRIB_ASSET_NAME_ID, TString(e.name));
            p->Attach(ids[n], e.parent < 0 ? root : ids[e.parent]);
            if (element.GetTypeInfo()->IsKindOf(TYPEID_NODE) && n % 2 == 0)
            {
                element.Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{0, 0, 0, 0});
                element.Set(ATTRIB_NODE_ROTATION_ID, _VECTOR4{0, 0, 0, 0});
                element.Set(ATTRIB_NODE_POSITIONVELOCITY_ID, _VECTOR4{1, 0, 0, 0});
                element.Set(ATTRIB_NODE_ROTATIONVELOCITY_ID, _VECTOR4{0, 45, 0, 0});
            }
            Expose(contexts.lua, L, e.name, ids[n]);
        }
        kernel.ActivatePresentation(p, true);
        // One budget for the chunk and every handler it leaves behind.
        fuzzlua::StartBudget(L, 400);
        const std::string text(reinterpret_cast<const char*>(data), size);
        if (text.starts_with(BEHAVIOUR_MARK))
        {
            void* buffer = p->CreateElement("scriptbuffer", static_cast<CAttributeMap*>(nullptr));
            CElement& script = *kernel.GetElement(buffer);
            script.Set(ATTRIB_SCRIPTBUFFER_SCRIPTTYPE_ID, TString("Lua"));
            script.Set(ATTRIB_SCRIPTBUFFER_SCRIPTNAME_ID, TString("fuzz"));
            script.Set(ATTRIB_SCRIPTBUFFER_SCRIPTDATA_ID,
                       TString(text.substr(BEHAVIOUR_MARK.size()).c_str()));
            kernel.GetElement(ids[BEHAVIOUR])->Set(ATTRIB_BEHAVIOR_SCRIPTBUFREF_ID, buffer);
        }
        else
        {
            const long top = lua_gettop(L);
            TString out;
            TLuaVariantArray none;
            contexts.lua.Execute("fuzz", text.c_str(), none, out);
            if (host.Holds() && lua_gettop(L) != top)
            {
                std::abort(); // a run left the stack unbalanced
            }
        }
        kernel.PopFocus();
        if (kernel.GetFocus() != nullptr)
        {
            std::abort(); // the focus stack lost its pairing
        }
        CPresentation* active[] = {p, nullptr};
        std::size_t input = 0;
        for (long time : FRAME_TIMES)
        {
            if (!host.Holds())
            {
                break;
            }
            const long times[] = {time, -1};
            kernel.Update(times, active);
            kernel.Apply(host.Holds() ? active : nullptr);
            void* event =
                kernel.CreateEventTest(ID_NONE, INPUTS[input++ % std::size(INPUTS)], "UIContract", ~0ul);
            if (event != nullptr && host.Holds())
            {
                p->FireEvent(event);
            }
            else if (event != nullptr)
            {
                kernel.DestroyEvent(event);
            }
            if (kernel.GetElementHub()->GetDestroyedCount() != 0)
            {
                std::abort(); // an element destroyed in the frame was kept after it
            }
        }
        if (host.Holds())
        {
            lua_sethook(L, nullptr, 0, 0);
            kernel.ActivatePresentation(p, false);
            kernel.DeletePresentation(p);
        }
    }
    if (heap.live != 0)
    {
        std::abort(); // a block outlived the kernel
    }
    CMemoryPoolManager::SetHeap(nullptr);
    return 0;
}
