// The Lua context: one state per presentation, the Presentation global
// across focus changes and deletion, the host's element services, and the
// class Element seen from scripts.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "VZLuaContextFixture.h"
#include "ui/events/VZEvents_Facade.h"
#include "ui/lua/VZLua_Context.h"
#include "ui/lua/VZLua_ObjectElement.h"

using namespace Vuzor;
using VZTest::Hex;
using VZTest::VZLuaContext;
using VZTest::VZLuaElement;

namespace
{

TEST_F(VZLuaContext, EveryPresentationHasItsOwnGlobals)
{
    CPresentation* a = kernel->CreatePresentation("a");
    CPresentation* b = kernel->CreatePresentation("b");
    EXPECT_NE(StateOf(a).GetState(), StateOf(b).GetState());
    EXPECT_EQ(Run(a, "x = 1"), "");
    EXPECT_EQ(Run(b, "return x"), "nil");
    EXPECT_EQ(Run(a, "return x"), "1");
    EXPECT_EQ(Run(b, "print(1, nil, 'x') print()"), "");
    EXPECT_EQ(observer.prints, (std::vector<std::string>{"1\tnil\tx", ""}));
}

TEST_F(VZLuaContext, ResultsAreAppendedAsTextAndFailuresReported)
{
    CPresentation* p = kernel->CreatePresentation("p");
    const struct
    {
        const char* chunk;
        const char* out;
    } cases[] = {
        {"return 1, 'a', true, nil, 5", "1atruenil"}, // the first four
        {"x = ", "error: [string \"test\"]:1: unexpected symbol near '<eof>'"},
        {"error('stop', 0)",
         "error: stop\nstack traceback:\n\t[C]: in function `error'\n\t[string \"test\"]:1: in "
         "main chunk"},
        // A result whose conversion fails is reported; the process goes on.
        {"return 'a', setmetatable({}, {__tostring = function() error('no text', 0) end})",
         "error: ano text"},
        {"return setmetatable({}, {__tostring = function() return {} end})",
         "error: bad argument #2 to '?' (string expected, got table)"}, // above the handler,
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Run(p, c.chunk), c.out) << c.chunk;
    }
}

TEST_F(VZLuaContext, ScriptsReachNoFilesProcessesOrBytecode)
{
    CPresentation* p = kernel->CreatePresentation("p");
    const struct
    {
        const char* chunk;
        const char* out;
    } cases[] = {
        {"io.open('escape.txt', 'w')",
         "error: [string \"test\"]:1: attempt to index global 'io' (a nil value)"},
        {"os.execute('true')", "error: [string \"test\"]:1: attempt to call field 'execute' (a nil value)"},
        {"return loadstring(string.dump(function() end))", "nil"},
        {"return type(tolua), type(debug), type(package), type(dofile), type(loadfile)", "nilnilnilnil"},
        {"return Element.delete", "nil"},
    };
    for (const auto& c : cases)
    {
        const std::string out = Run(p, c.chunk);
        EXPECT_EQ(out.substr(0, std::string(c.out).size()), c.out) << c.chunk;
    }
    std::FILE* file = std::fopen("escape.txt", "r");
    EXPECT_EQ(file, nullptr);
    if (file != nullptr)
    {
        std::fclose(file);
    }
}

TEST_F(VZLuaContext, PresentationGlobalFollowsTheFocus)
{
    CPresentation* a = kernel->CreatePresentation("a");
    CPresentation* b = kernel->CreatePresentation("b");
    lua_State* La = StateOf(a).GetState();
    lua_State* Lb = StateOf(b).GetState();
    const auto presentationOf = [](CLuaState& state)
    {
        lua_getglobal(state.GetState(), VZ_LUA_OBJECT_NAME_PRESENTATION);
        void* p = CLuaUtils::GetUserData(state, CLuaContext::PRESENTATION_CLASS, -1);
        state.Pop(1);
        return p;
    };
    // Never focused: still the class table.
    lua_getglobal(La, "Presentation");
    EXPECT_EQ(lua_type(La, -1), LUA_TTABLE);
    lua_pop(La, 1);

    kernel->PushFocus(a);
    EXPECT_EQ(context->GetPresentation(), a);
    EXPECT_EQ(presentationOf(StateOf(a)), a);
    kernel->PopFocus();
    EXPECT_EQ(context->GetPresentation(), a); // kept until the next push
    EXPECT_EQ(presentationOf(StateOf(a)), a);
    kernel->PushFocus(b);
    EXPECT_EQ(presentationOf(StateOf(b)), b);
    EXPECT_EQ(presentationOf(StateOf(a)), a);
    kernel->PopFocus();

    // Deleting b while a is in focus leaves nothing in focus; the pop of a
    // that follows changes nothing.
    kernel->PushFocus(a);
    kernel->DeletePresentation(b);
    EXPECT_EQ(context->GetPresentation(), nullptr);
    EXPECT_EQ(context->GetContextData(), nullptr);
    kernel->PopFocus();
    EXPECT_EQ(context->GetPresentation(), nullptr);
    kernel->PushFocus(a);
    EXPECT_EQ(context->GetPresentation(), a);
    kernel->PopFocus();
    EXPECT_EQ(lua_gettop(La), 1);
    (void)Lb;
}

TEST_F(VZLuaContext, ReparentingChecksTheParent)
{
    CPresentation* p = kernel->CreatePresentation("p");
    void* root = Add(p, "group", nullptr, "root");
    void* other = Add(p, "group", root, "other");
    void* child = Add(p, "model", other, "child");
    void* loose = Add(p, "model", nullptr, "loose");
    kernel->PushFocus(p);
    EXPECT_FALSE(context->DetachChild(root, child)); // hangs under other
    EXPECT_EQ(p->GetParent(child), other);
    EXPECT_TRUE(context->DetachChild(other, child));
    EXPECT_EQ(p->GetParent(child), ID_NONE);
    context->AttachChild(root, child);
    context->AttachChildBefore(root, loose, ID_NONE); // last
    std::vector<void*> order;
    for (CElementChildrenIterator it(kernel->GetElement(root)); !it.IsDone(); ++it)
    {
        order.push_back(it.Get()->GetID());
    }
    EXPECT_EQ(order, (std::vector<void*>{other, child, loose}));

    // A sibling under another parent is a script error; nothing moves.
    struct SArgs
    {
        CLuaContext* context;
        void* parent;
        void* child;
        void* sibling;
    } args{context, root, loose, Add(p, "text", other, nullptr)};
    lua_State* L = StateOf(p).GetState();
    const auto call = [](lua_State* state) -> int
    {
        auto* a = static_cast<SArgs*>(lua_touserdata(state, 1));
        a->context->AttachChildBefore(a->parent, a->child, a->sibling);
        return 0;
    };
    ASSERT_NE(lua_cpcall(L, call, &args), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "Reference child does not belong to this node.");
    lua_pop(L, 1);
    EXPECT_EQ(p->GetParent(loose), root);
    EXPECT_EQ(lua_gettop(L), 1);
    kernel->PopFocus();
}

TEST_F(VZLuaContext, EventsNeedANameAndATarget)
{
    CPresentation* p = kernel->CreatePresentation("p");
    void* target = Add(p, "group", nullptr, "target");
    void* bare = p->CreateElement("event", static_cast<CAttributeMap*>(nullptr));
    CElement* named = CEventFacade::Create(*kernel->GetElementHub(), target, "onGo", nullptr, p->GetID());
    struct SArgs
    {
        CLuaContext* context;
        void* event;
        bool process;
    } args{context, bare, false};
    const auto call = [](lua_State* state) -> int
    {
        auto* a = static_cast<SArgs*>(lua_touserdata(state, 1));
        if (a->process)
        {
            a->context->ProcessEvent(a->event, false);
        }
        else
        {
            a->context->FireEvent(a->event, false);
        }
        return 0;
    };
    kernel->PushFocus(p);
    lua_State* L = StateOf(p).GetState();
    const std::size_t before = kernel->GetElementHub()->GetElementStore().GetLiveIDs().size();
    for (bool process : {false, true})
    {
        args.event = bare;
        args.process = process;
        ASSERT_NE(lua_cpcall(L, call, &args), 0);
        EXPECT_STREQ(lua_tostring(L, -1), "Insufficient/incorrect event parameters");
        lua_pop(L, 1);
    }
    EXPECT_EQ(kernel->GetElementHub()->GetElementStore().GetLiveIDs().size(), before);
    // A complete event fires a copy; the event itself stays as it was.
    args.event = named->GetID();
    args.process = false;
    ASSERT_EQ(lua_cpcall(L, call, &args), 0);
    EXPECT_EQ(kernel->GetElementHub()->GetElementStore().GetLiveIDs().size(), before + 1);
    EXPECT_STREQ(CEventFacade::GetEventName(*named).c_str(), "onGo");
    EXPECT_EQ(lua_gettop(L), 1);
    kernel->PopFocus();
}

TEST_F(VZLuaElement, Variables)
{
    const std::string id = std::to_string(reinterpret_cast<std::uintptr_t>(root));
    EXPECT_EQ(Run("return root.type, root.parent, root.active, root.globalactive"), "groupniltruetrue");
    EXPECT_EQ(Run("return string.format('%.0f', root.id)"), id);
    EXPECT_EQ(Run("local s = root:getChildByIndex(1) return s.parent == root, s.opacity, s.timeindependent"),
              "true0false"); // an absent opacity reads 0
    // (The panel's globalactive is read before anything cached it.)
    EXPECT_EQ(Run("local g = root:getChildByIndex(4) g.active = false return g.globalactive, g.active"),
              "falsefalse");
    EXPECT_EQ(Run("root.active = false return root.active"), "false");
    EXPECT_FALSE(kernel->GetElement(root)->Boolean(ATTRIB_ELEMENT_ACTIVE_ID, true, GRAPH_NONE));
    EXPECT_EQ(Run("root:getChildByIndex(1).opacity = 50"), "");
    EXPECT_EQ(kernel->GetElement(ship)->Float(ATTRIB_TRANSPARENT_OPACITY_ID, 0.0f, GRAPH_NONE), 50.0f);
    // A logic element is no transparent: its index 8 is not an opacity.
    EXPECT_EQ(Run("local b = root:getChildByIndex(3) b.opacity = 50 return b.opacity, b.type"), "0logic");
    EXPECT_EQ(kernel->GetElement(brain)->GetType(ATTRIB_TRANSPARENT_OPACITY_ID, GRAPH_NONE), 0u);
    EXPECT_EQ(Run("root.active = 1").rfind("error: ", 0), 0u); // not a boolean
    EXPECT_EQ(Run("return root.delete"), "nil");               // objects die only by collection
    Expose(p, "scene", Add(p, "scene", nullptr, nullptr));
    EXPECT_EQ(Run("return scene.timeindependent, root.timeindependent"), "truefalse");
}

TEST_F(VZLuaElement, ToStringAndEquality)
{
    void* event = p->CreateElement("event", static_cast<CAttributeMap*>(nullptr));
    Expose(p, "event", event);
    EXPECT_EQ(Run("return root:tostring()"), "group: HUD(" + Hex(root) + ")");
    EXPECT_EQ(Run("return event:tostring()"), "event: (" + Hex(event) + ")");
    EXPECT_EQ(Run("local s = root:getChildByIndex(1) return s == root:getChildWithValue('name', 'Ship'), s "
                  "== root, "
                  "s.parent == root"),
              "truefalsetrue");
}

TEST_F(VZLuaElement, OneObjectPerElementKeepingItsFields)
{
    EXPECT_EQ(Run("root.note = 'kept' local s = root:getChildByIndex(1) "
                  "return rawequal(s.parent, root), s.parent.note"),
              "truekept");
    EXPECT_EQ(Run("collectgarbage() return root:getChildByIndex(1).parent.note"), "kept");
}

TEST_F(VZLuaElement, ChildrenQueries)
{
    const struct
    {
        const char* chunk;
        const char* out;
    } cases[] = {
        {"return root:getNumChildren()", "5"},
        {"return root:getChildByIndex(0), root:getChildByIndex(6)", "nilnil"},
        {"return root:getChildByIndex(1.9):tostring() == root:getChildByIndex(1):tostring()", "true"},
        {"return root:getChildByIndex(4).type", "group"},
        {"return root:getChildWithValue('name', 'Ship').type", "model"}, // the first of two
        {"return root:getChildWithValue('name', 'ship')", "nil"},        // case counts
        {"return root:getChildWithValue('type', 'group').type", "group"},
        {"return root:getChildWithValue('type', 'node')", "nil"}, // exact types only
        {"return root:getChildWithValue('speed', 2.5).type", "text"},
        {"return root:getChildWithValue('count', 3)", "nil"}, // an integer is not a float
        {"return root:getChildWithValue('name', true)", "nil"},
        {"return root:getChildWithValue('name')", "nil"},
        {"local t = root:getChildrenWithValue('type', 'text', {}) return #t, t.n, t[1].type, t[2].type",
         "22texttext"},
        {"local t = root:getChildrenWithValue('type', 'camera', {9}) return t.n, t[1]", "09"},
        {"local t = root:getChildrenWithValue('name', 'Ship', {}) return t.n, t[1].type, t[2].type",
         "2modeltext"},
        {"return root:getChildrenWithValue('type', 'text', 5)", "5"},
        {"local t = root:getChildValuesFor('type', {}) return table.concat(t, ','), t.n",
         "model,text,logic,group,text5"},
        {"local t = root:getChildValuesFor('speed', {}) return t[1], t[2], t[3], t.n", "nil2.5nil5"},
        {"local t = root:getChildValuesFor('count', {}) return t[4], t.n", "35"},
        {"return root:getChildValuesFor('type', 'x')", "x"},
    };
    for (const auto& c : cases)
    {
        const std::string out = Run(c.chunk);
        // Results past the fourth are not reported.
        EXPECT_EQ(out, c.out) << c.chunk;
    }
}

TEST_F(VZLuaElement, CloneCopiesTheSubtreeButLogic)
{
    // Panel gets a logic, a model and a text child.
    Add(p, "logic", panel, "plan");
    void* bolt = Add(p, "model", panel, "bolt");
    Add(p, "text", panel, "caption");
    Expose(p, "panel", panel);
    Expose(p, "bolt", bolt);
    Expose(p, "ship", ship);
    const struct
    {
        const char* chunk;
        const char* out;
        std::size_t made;
    } cases[] = {
        {"local c = panel:clone() return c.parent == root, c:getNumChildren(), c:getChildByIndex(1).type, "
         "root:getNumChildren()",
         "true2model6", 3},
        {"local c = panel:clone(true) return c.parent == root, c:getNumChildren()", "true0", 1},
        {"local c = panel:clone(false, nil) return c.parent, c:getNumChildren()", "nil2", 3},
        {"local c = panel:clone(false, ship) return c.parent == ship", "true", 3},
        {"local c = panel:clone(false, nil, bolt) return c:getNumChildren(), c:getChildByIndex(1).type",
         "1text", 2},
        {"panel:clone(false, 5)", "Reference parent is not a node", 0},
        {"panel:clone(false, nil, 'x')", "Reference element is invalid", 0},
        {"panel:clone(false, {})", "Reference parent is not a node", 0},
    };
    for (const auto& c : cases)
    {
        const std::size_t before = Elements();
        const std::string out = Run(c.chunk);
        if (c.made == 0)
        {
            EXPECT_EQ(out.rfind(std::string("error: [string \"test\"]:1: ") + c.out, 0), 0u) << out;
        }
        else
        {
            EXPECT_EQ(out, c.out) << c.chunk;
        }
        EXPECT_EQ(Elements(), before + c.made) << c.chunk;
    }
    // A node's copy resolves its global transform anew.
    int copies = 0;
    for (void* id : p->GetElementIDs())
    {
        CElement* e = kernel->GetElement(id);
        if (e->GetParent() == kernel->GetElement(root) && e->GetID() != panel &&
            e->String(ATTRIB_ASSET_NAME_ID, TString(), GRAPH_NONE) == "Panel")
        {
            EXPECT_TRUE(e->Boolean(ATTRIB_NODE_GLOBALTRANSFORMDIRTY_ID, false, GRAPH_NONE));
            ++copies;
        }
    }
    EXPECT_EQ(copies, 2); // clone() and clone(true) ended under root
}

TEST_F(VZLuaElement, DestroyedElementsGiveScriptErrors)
{
    EXPECT_EQ(Run("held = root:getChildByIndex(1) return held.type"), "model");
    kernel->GetElementHub()->DestroyElement(ship);
    for (const char* chunk :
         {"return held.type", "return held:tostring()", "return held:getNumChildren()", "held.active = false",
          "return held:clone()", "return root:getChildByIndex(1):clone(false, held)"})
    {
        const std::string out = Run(chunk);
        EXPECT_NE(out.find(CLuaObjectElement::DEAD_ELEMENT), std::string::npos) << chunk << ": " << out;
    }
    EXPECT_EQ(Run("return root:getNumChildren()"), "4");
}

TEST_F(VZLuaElement, MembersWorkInsideCoroutines)
{
    const struct
    {
        const char* chunk;
        const char* out;
    } cases[] = {
        // Arguments and results on the coroutine's own stack.
        {"local f = coroutine.wrap(function() coroutine.yield(root:getChildByIndex(1).type) "
         "return root:getChildWithValue('name', 'Title'):tostring() == root:getChildByIndex(2):tostring() "
         "end) "
         "return f(), f()",
         "modeltrue"},
        {"local co = coroutine.create(function(n) local t = root:getChildrenWithValue('type', 'text', {}) "
         "coroutine.yield(t.n + n) return root:getChildByIndex(99) end) "
         "local _, a = coroutine.resume(co, 10) local ok, b = coroutine.resume(co) return a, ok, b",
         "12truenil"},
        // A host error inside a coroutine ends the coroutine, not the caller.
        {"local co = coroutine.create(function() return root:clone(false, 5) end) "
         "local ok, message = coroutine.resume(co) return ok, message",
         "false[string \"test\"]:1: Reference parent is not a node"},
        {"local f = coroutine.wrap(function() root:clone(false, nil, 'x') end) return pcall(f)",
         "false[string \"test\"]:1: Reference element is invalid"},
        // Nested coroutines hand the running thread back in turn.
        {"local outer = coroutine.wrap(function() "
         "local inner = coroutine.wrap(function() coroutine.yield(root:getNumChildren()) end) "
         "local n = inner() return n + root:getChildByIndex(5):getNumChildren() end) "
         "return outer(), root:getChildByIndex(1).type",
         "5model"},
        {"local f = coroutine.wrap(function() print('in', root.type) end) f() return 'done'", "done"},
        {"local f = coroutine.wrap(function() end) f() return pcall(f)", "falsecannot resume dead coroutine"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Run(c.chunk), c.out) << c.chunk;
    }
    EXPECT_EQ(observer.prints, std::vector<std::string>{"in\tgroup"});
}

TEST_F(VZLuaElement, AnElementDestroyedUnderAnotherFocusLeavesItsOwnFactory)
{
    CPresentation* other = kernel->CreatePresentation("other");
    CLuaObjectElement* held = Expose(p, "held", ship);
    ASSERT_NE(held, nullptr);
    kernel->PushFocus(other);
    kernel->GetElementHub()->DestroyElement(ship);
    kernel->PopFocus();
    EXPECT_TRUE(held->IsDead());
    EXPECT_NE(Run("return held.type").find(CLuaObjectElement::DEAD_ELEMENT), std::string::npos);
    // An element made afterwards (whatever its address) has a live object.
    Expose(p, "fresh", Add(p, "model", root, "New"));
    EXPECT_EQ(Run("return fresh.type, rawequal(fresh, held)"), "modelfalse");
}

TEST_F(VZLuaElement, TheFactoryKeepsElementObjectsAndLetsEventObjectsGo)
{
    // An object's block is the heap block it was made in, so the heap tells
    // whether it still lives.
    void* event = p->CreateElement("eventref", static_cast<CAttributeMap*>(nullptr));
    kernel->PushFocus(p);
    CLuaState& state = StateOf(p);
    CLuaObjectFactory& factory = *CLuaContext::FindContextData(p)->m_pFactory;
    CLuaObjectElement* object = factory.Get(ship);
    CLuaObjectElement* eventObject = factory.Get(event);
    state.Pop(2);
    state.Collect();
    EXPECT_EQ(heap.live.count(object), 1u);      // held by the factory
    EXPECT_EQ(heap.live.count(eventObject), 0u); // held by nothing
    EXPECT_EQ(factory.Get(ship), object);
    state.Pop(1);
    factory.Clear();
    EXPECT_EQ(heap.live.count(object), 0u);
    EXPECT_EQ(state.GetTop(), state.GetErrorHandlerIndex());
    kernel->PopFocus();
    // Requests after the clear make working objects again.
    Expose(p, "again", ship);
    EXPECT_EQ(Run("return again.type, again.parent == root"), "modeltrue");
}

TEST_F(VZLuaElement, HostCreatesAndDeletesThroughTheFocusedPresentation)
{
    kernel->PushFocus(p);
    CLuaState& state = StateOf(p);
    const long top = state.GetTop();
    CLuaObjectElement* made = context->CreateElement("text");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(state.GetTop(), top + 1); // the object stays on top
    EXPECT_EQ(kernel->GetElement(made->GetID())->GetTypeInfo()->typeHash, TYPE_TEXT);
    EXPECT_EQ(p->GetParent(made->GetID()), ID_NONE);
    EXPECT_EQ(context->CreateElement("no such type"), nullptr);
    EXPECT_EQ(lua_type(state.GetState(), -1), LUA_TNIL);
    state.Pop(1);
    void* id = made->GetID();
    context->DeleteElement(*made);
    EXPECT_FALSE(kernel->HasElement(id));
    EXPECT_TRUE(made->IsDead());
    state.Pop(1);
    EXPECT_EQ(state.GetTop(), top);
    kernel->PopFocus();
}

} // namespace
