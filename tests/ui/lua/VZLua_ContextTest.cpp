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

// A presentation the context never made a state for (it was created before
// the context) can still be pushed, and stays in focus after its pop; once
// it is deleted the context no longer names it.
TEST_F(VZLuaContext, AFocusWithoutAStateIsForgottenWithItsPresentation)
{
    CKernel own;
    CPresentation* bare = own.CreatePresentation("bare");
    {
        CLuaContext late(own);
        own.PushFocus(bare);
        own.PopFocus();
        EXPECT_EQ(late.GetPresentation(), bare);
        own.DeletePresentation(bare);
        EXPECT_EQ(late.GetPresentation(), nullptr);
    }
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
    // The last child holds an 8-bit count: read by name it is a number, in
    // the list of the children's values it is nil.
    kernel->GetElement(label)->Set(CHash::Hash("count"), std::uint8_t{7});
    const struct
    {
        const char* chunk;
        const char* out;
    } cases[] = {
        {"return root:getNumChildren()", "5"},
        {"return root:getChildByIndex(0), root:getChildByIndex(6)", "nilnil"},
        {"return root:getChildByIndex(1.9):tostring() == root:getChildByIndex(1):tostring()", "true"},
        {"return root:getChildByIndex(4).type", "group"},
        // Indices beyond the integers name no child.
        {"return root:getChildByIndex(2^32 + 1), root:getChildByIndex(0/0), root:getChildByIndex(-2^40)",
         "nilnilnil"},
        {"return root:getChildByIndex(1/0), root:getChildByIndex(-1/0)", "nilnil"},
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
        {"local t = root:getChildValuesFor('count', {}) return t[5], root:getChildByIndex(5).count", "nil7"},
        {"return root:getChildValuesFor('type', 'x')", "x"},
        {"return root:getChildWithValue(nil, 'Ship')", "nil"},
        {"local t = root:getChildrenWithValue(nil, 'Ship', {}) return t.n, t[1]", "0nil"},
        {"local t = root:getChildValuesFor(nil, {}) return t[1], t.n", "nil5"},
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

// Properties: set and setAsType choose the stored value type; expected
// values follow the conversion rules (floor(x + 0.5) for "long", "%g" for
// "string", exact "true" for "boolean", strtod of the whole text).
TEST_F(VZLuaElement, PropertiesStoreByConversionType)
{
    Expose(p, "g", panel);
    const struct
    {
        const char* chunk;
        std::uint32_t type;
        double number;
        const char* text;
    } cases[] = {
        {"g:set('k', 2)", VT_FLOAT, 2.0, nullptr},
        {"g:set('k', 'x')", VT_STRING, 0, "x"},
        {"g:set('k', true)", VT_BOOL, 1, nullptr},
        {"g:setAsType('k', 3, 'long')", VT_INT32, 3, nullptr},
        {"g:setAsType('k', '2.5', 'long')", VT_INT32, 3, nullptr},
        {"g:setAsType('k', -1.5, 'long')", VT_INT32, -1, nullptr},
        {"g:setAsType('k', true, 'long')", VT_INT32, 1, nullptr},
        // A long is 32 bits: the rounding keeps every digit of a whole
        // number it can hold, and beyond its range gives the nearest end.
        {"g:setAsType('k', 16777217, 'long')", VT_INT32, 16777217, nullptr},
        {"g:setAsType('k', 2147483647.4, 'long')", VT_INT32, 2147483647, nullptr},
        {"g:setAsType('k', 1e20, 'long')", VT_INT32, 2147483647, nullptr},
        {"g:setAsType('k', '1e20', 'long')", VT_INT32, 2147483647, nullptr},
        {"g:setAsType('k', -1e20, 'long')", VT_INT32, -2147483648.0, nullptr},
        {"g:setAsType('k', -2147483648.5, 'long')", VT_INT32, -2147483648.0, nullptr},
        {"g:setAsType('k', 'abc', 'float')", VT_FLOAT, 0, nullptr},
        {"g:setAsType('k', '1.5x', 'float')", VT_FLOAT, 0, nullptr},
        {"g:setAsType('k', '0.25', 'float')", VT_FLOAT, 0.25, nullptr},
        {"g:setAsType('k', false, 'float')", VT_FLOAT, 0, nullptr},
        {"g:setAsType('k', true, 'string')", VT_STRING, 0, "true"},
        {"g:setAsType('k', 2.5, 'string')", VT_STRING, 0, "2.5"},
        {"g:setAsType('k', 0, 'boolean')", VT_BOOL, 0, nullptr},
        {"g:setAsType('k', 0.5, 'boolean')", VT_BOOL, 1, nullptr},
        {"g:setAsType('k', 'true', 'boolean')", VT_BOOL, 1, nullptr},
        {"g:setAsType('k', 'TRUE', 'boolean')", VT_BOOL, 0, nullptr},
        {"g.k = 4.5", VT_FLOAT, 4.5, nullptr},
        {"g.k = 'y'", VT_STRING, 0, "y"},
        {"g:set_customproperty('k', false)", VT_BOOL, 0, nullptr},
    };
    CElement& element = *kernel->GetElement(panel);
    const std::uint32_t k = CHash::Hash("k");
    static const TString noText;
    for (const auto& c : cases)
    {
        element.Remove(k, GRAPH_NONE);
        ASSERT_EQ(Run(c.chunk), "") << c.chunk;
        ASSERT_EQ(element.GetType(k, GRAPH_NONE), c.type) << c.chunk;
        switch (c.type)
        {
        case VT_FLOAT:
            EXPECT_EQ(element.Float(k, -9.0f, GRAPH_NONE), static_cast<float>(c.number)) << c.chunk;
            break;
        case VT_INT32:
            EXPECT_EQ(element.Int32(k, -9, GRAPH_NONE), static_cast<std::int32_t>(c.number)) << c.chunk;
            break;
        case VT_BOOL:
            EXPECT_EQ(element.Boolean(k, c.number == 0, GRAPH_NONE), c.number != 0) << c.chunk;
            break;
        default:
            EXPECT_STREQ(element.String(k, noText, GRAPH_NONE).c_str(), c.text) << c.chunk;
            break;
        }
    }
    // Nothing is stored, with or without an error.
    const struct
    {
        const char* chunk;
        const char* error;
    } refused[] = {
        {"g:setAsType('k', 1, 'integer')", "Unsupported type string"},
        {"g:setAsType('k', {}, 'long')", "Unsupported type string"},
        {"g:setAsType('k', 0/0, 'long')", "Unsupported type string"}, // no long is not-a-number
        {"g:set({}, 1)", "Unsupported type string"},
        {"g:set('k', root)", "Value should be a number or a string"},
        {"return g:get({})", "Unsupported type string"},
        {"g:set('k', {})", nullptr},
        {"g:set(5, 1)", nullptr},
        {"g:setAsType(5, 1, 'long')", nullptr},
        {"return g:set_customproperty(5, 1)", nullptr},
        {"return g:set_customproperty('k', {})", nullptr},
    };
    for (const auto& c : refused)
    {
        element.Remove(k, GRAPH_NONE);
        const std::string out = Run(c.chunk);
        if (c.error != nullptr)
        {
            EXPECT_NE(out.find(c.error), std::string::npos) << c.chunk << ": " << out;
        }
        else
        {
            EXPECT_TRUE(out == "" || out == "false") << c.chunk << ": " << out;
        }
        EXPECT_EQ(element.GetType(k, GRAPH_NONE), 0u) << c.chunk;
    }
    EXPECT_EQ(Run("return g:get(5), g:set_customproperty('k', 1), g:set_customproperty('k', nil)"),
              "niltruefalse");
}

TEST_F(VZLuaElement, PropertiesReadAttributesBuffersAndChildren)
{
    Expose(p, "ship", ship);
    Expose(p, "title", title);
    Expose(p, "panel", panel);
    EXPECT_EQ(Run("return root.name, title.speed, panel.count, root.nothing"), "HUD2.53nil");
    EXPECT_EQ(Run("return root:get('name')"), "HUD");
    EXPECT_EQ(Run("return rawequal(root.Title, title), rawequal(root:get_customproperty('Panel'), panel)"),
              "truetrue");
    // A custom attribute hides a child of the same name until removed; the
    // first child of two with the name is found.
    EXPECT_EQ(Run("root.Ship = 'text' return root.Ship"), "text");
    EXPECT_EQ(Run("root.Ship = nil return rawequal(root.Ship, ship)"), "true");
    EXPECT_EQ(kernel->GetElement(root)->GetType(CHash::Hash("Ship"), GRAPH_NONE), 0u);
    // A model reads what its own attributes lack from its buffer element;
    // writing stores on the model, which then hides the buffer's value.
    void* buffer = Add(p, "group", nullptr, "ShipBuffer");
    kernel->GetElement(buffer)->Set(CHash::Hash("gloss"), 0.5f);
    kernel->GetElement(buffer)->Set(CHash::Hash("label"), TString("hull"));
    kernel->GetElement(ship)->Set(ATTRIB_MODEL_MODELBUFREF_ID, buffer);
    EXPECT_EQ(Run("return ship.gloss, ship.label, ship.name"), "0.5hullShip");
    EXPECT_EQ(Run("ship.gloss = 2 return ship.gloss"), "2");
    EXPECT_EQ(kernel->GetElement(buffer)->Float(CHash::Hash("gloss"), 0.0f, GRAPH_NONE), 0.5f);
    // A reference to an element that is gone is skipped.
    kernel->GetElementHub()->DestroyElement(buffer);
    EXPECT_EQ(Run("return ship.label, ship.gloss"), "nil2");
}

// The class handlers: fields no class takes live on the Lua side; numeric
// keys never reach the element; getters win over attributes.
TEST_F(VZLuaElement, FieldsNoClassTakesStayInLua)
{
    CElement& element = *kernel->GetElement(root);
    EXPECT_EQ(Run("root.twice = function(self, x) return 2 * x end return root:twice(4)"), "8");
    EXPECT_EQ(Run("root.list = {7} return root.list[1]"), "7");
    EXPECT_EQ(element.GetType(CHash::Hash("twice"), GRAPH_NONE), 0u);
    EXPECT_EQ(element.GetType(CHash::Hash("list"), GRAPH_NONE), 0u);
    // A peer field keeps hiding an attribute the element gains later.
    element.Set(CHash::Hash("list"), 1.0f);
    EXPECT_EQ(Run("return type(root.list)"), "table");
    EXPECT_EQ(Run("root[1] = 'x' root['7'] = 1 return root[1], root['7'], root[2]"), "x1nil");
    EXPECT_EQ(element.GetType(CHash::Hash("7"), GRAPH_NONE), 0u);
    // An attribute taken by the element leaves nothing in Lua.
    EXPECT_EQ(Run("root.speed = 3 return root.speed"), "3");
    element.Set(CHash::Hash("speed"), 5.0f);
    EXPECT_EQ(Run("return root.speed"), "5");
    // A read-only variable: the assignment raises nothing and the getter
    // still answers.
    EXPECT_EQ(Run("root.type = 'x' return root.type"), "group");
    // Assigning nil clears a peer field.
    EXPECT_EQ(Run("root.twice = nil return root.twice"), "nil");
}

TEST_F(VZLuaElement, ToStringOfClassesAndObjects)
{
    kernel->PushFocus(p); // the Presentation global becomes the object
    kernel->PopFocus();
    const struct
    {
        const char* chunk;
        std::string expected;
    } cases[] = {
        {"return tostring(Element)", "CLuaObjectElement"},
        {"return tostring(root)", "group: HUD(" + Hex(root) + ")"},
        {"return tostring(root) == root:tostring()", "true"},
        {"return tostring(Presentation)", "CPresentation"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
    }
}

// Event handlers bound as properties or registered through the context.
class VZLuaHandlers : public VZLuaElement
{
protected:
    void Fire(void* target, const char* name)
    {
        CLuaState& state = StateOf(p);
        const long top = state.GetTop();
        kernel->ProcessEvent(target, name, p);
        EXPECT_EQ(state.GetTop(), top) << name;
    }
    // The global function called name as a handler.
    CLuaFunction Global(const char* name)
    {
        lua_State* L = StateOf(p).GetState();
        lua_getglobal(L, name);
        CLuaFunction function(StateOf(p), lua_gettop(L));
        lua_pop(L, 1);
        return function;
    }
    std::size_t Listeners(void* target, const char* name)
    {
        return p->GetEventRegistrar()->Find(target, CEventRegistrar::NameKey(TString(name))).size();
    }
};

TEST_F(VZLuaHandlers, BoundPropertiesRunWithOwnerAndEvent)
{
    ASSERT_EQ(Run("n = 0 root.onGo = function(self, e) n = n + 1 seen = rawequal(self, root) and e.type end"),
              "");
    Fire(root, "onGo");
    EXPECT_EQ(Run("return n, seen, type(root.onGo)"), "1eventfunction");
    // Another function replaces the first; false withdraws it and is stored.
    ASSERT_EQ(Run("root.onGo = function() n = n + 10 end"), "");
    Fire(root, "onGo");
    EXPECT_EQ(Run("return n"), "11");
    ASSERT_EQ(Run("root.onGo = false"), "");
    Fire(root, "onGo");
    // The attribute is stored; the earlier function stays in the peer field,
    // which reads consult first.
    EXPECT_EQ(Run("return n, root:get('onGo'), type(root.onGo)"), "11falsefunction");
    EXPECT_EQ(Listeners(root, "onGo"), 0u);
    // Events aimed elsewhere do not reach it; a failing handler is reported.
    ASSERT_EQ(Run("root.onBad = function() error('broken') end root.onGo = function() n = n + 1 end"), "");
    Fire(panel, "onGo");
    Fire(root, "onBad");
    EXPECT_EQ(Run("return n"), "11");
    ASSERT_EQ(observer.errors.size(), 1u);
    EXPECT_NE(observer.errors[0].find("broken"), std::string::npos);
}

TEST_F(VZLuaHandlers, DuplicatesAndSelfUnregistration)
{
    ASSERT_EQ(Run("n = 0 function h() n = n + 1 end "
                  "function once(self) n = n + 100 self.onStop = nil end root.onStop = once"),
              "");
    const CLuaFunction h = Global("h");
    context->Register(*p, root, "onGo", root, h);
    context->Register(*p, root, "onGo", root, h);
    EXPECT_EQ(Listeners(root, "onGo"), 1u);
    Fire(root, "onGo");
    EXPECT_EQ(Run("return n"), "1");
    context->Unregister(*p, root, "onGo", root, h);
    Fire(root, "onGo");
    EXPECT_EQ(Run("return n"), "1");
    EXPECT_EQ(Listeners(root, "onGo"), 0u);
    // A handler withdrawing itself finishes its run, hears nothing more and
    // has left the registrar after the dispatch.
    Fire(root, "onStop");
    Fire(root, "onStop");
    EXPECT_EQ(Run("return n"), "101");
    EXPECT_EQ(Listeners(root, "onStop"), 0u);
}

TEST_F(VZLuaHandlers, OwnersGateDelivery)
{
    ASSERT_EQ(Run("log = '' function h(self, e) log = log .. self.name .. ';' end"), "");
    const CLuaFunction h = Global("h");
    // The per-frame event reaches a handler whatever target it named.
    context->Register(*p, panel, "onUpdate", root, h);
    EXPECT_EQ(Listeners(ID_NONE, "onUpdate"), 1u);
    EXPECT_EQ(Listeners(panel, "onUpdate"), 0u);
    // An inactive owner hears nothing.
    context->Register(*p, ID_NONE, "onGo", panel, h);
    kernel->GetElement(panel)->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
    Fire(root, "onGo");
    EXPECT_EQ(Run("return log"), "");
    // A behaviour hears nothing before its first "onInitialize", which
    // reaches it even while inactive.
    void* behaviour = Add(p, "behavior", root, "Brains");
    context->Register(*p, ID_NONE, "onGo", behaviour, h);
    context->Register(*p, ID_NONE, "onInitialize", behaviour, h);
    Fire(root, "onGo");
    EXPECT_EQ(Run("return log"), "");
    kernel->GetElement(behaviour)->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
    Fire(root, "onInitialize");
    EXPECT_EQ(Run("return log"), "Brains;");
    // Once initialised, an inactive behaviour hears nothing either.
    Fire(root, "onGo");
    EXPECT_EQ(Run("return log"), "Brains;");
    // (Its cached activity goes, as the scene-graph context's trigger
    // removes it in a presentation.)
    kernel->GetElement(behaviour)->Set(ATTRIB_ELEMENT_ACTIVE_ID, true);
    kernel->GetElement(behaviour)->Remove(ATTRIB_ELEMENT_GLOBALACTIVE_ID, GRAPH_NONE);
    Fire(root, "onGo");
    EXPECT_EQ(Run("return log"), "Brains;Brains;");
    // An owner that is gone hears nothing and its registration goes.
    void* gone = Add(p, "group", root, "Gone");
    context->Register(*p, ID_NONE, "onLast", gone, h);
    kernel->GetElementHub()->DestroyElement(gone);
    Fire(root, "onLast");
    EXPECT_EQ(Run("return log"), "Brains;Brains;");
    EXPECT_EQ(Listeners(ID_NONE, "onLast"), 0u);
}

TEST_F(VZLuaHandlers, ScriptRegistrationsForEvents)
{
    Expose(p, "panel", panel);
    ASSERT_EQ(Run("log = '' function h(self, e) log = log .. self.name .. ';' end "
                  "root:registerForEvent(0, 'onPing', h) panel:registerForEvent(root, 'onPong', h)"),
              "");
    Fire(title, "onPing"); // any target
    Fire(root, "onPong");
    Fire(panel, "onPong"); // another target
    EXPECT_EQ(Run("return log"), "HUD;Panel;");
    ASSERT_EQ(Run("root:unregisterForEvent(0, 'onPing', h) panel:unregisterForEvent(root, 'onPong', h)"), "");
    Fire(title, "onPing");
    Fire(root, "onPong");
    EXPECT_EQ(Run("return log"), "HUD;Panel;");
    EXPECT_EQ(Listeners(ID_NONE, "onPing") + Listeners(root, "onPong"), 0u);
    // A nil target is refused; handlers registered this way outlive the
    // object's collection.
    EXPECT_EQ(Run("root:registerForEvent(nil, 'onPing', h)").rfind("error: ", 0), 0u);
    EXPECT_EQ(Listeners(ID_NONE, "onPing"), 0u);
}

TEST_F(VZLuaHandlers, ChangeHandlersHearEveryWrite)
{
    Expose(p, "title", title);
    Expose(p, "label", label);
    Expose(p, "ship", ship);
    ASSERT_EQ(Run("log = '' function h(o, e, name, v) "
                  "log = log .. o.name .. '>' .. e.name .. ':' .. name .. '=' .. tostring(v) .. ';' end "
                  "root:registerForChange(title, 'speed', h) root:registerForChange(title, 'speed', h) "
                  "title:registerForChange(ship, 'opacity', h)"),
              "");
    // Every write, also of an equal value; the opacity of a node is its
    // declared attribute.
    EXPECT_EQ(Run("title.speed = 4 title.speed = 4 label.speed = 1 ship.opacity = 50 return log"),
              "HUD>Title:speed=4;HUD>Title:speed=4;Title>Ship:opacity=50;");
    ASSERT_EQ(Run("log = '' root:unregisterForChange(title, 'speed', h) title.speed = 5 return log"), "");
    // A handler withdrawing a later one of the same change, then itself.
    ASSERT_EQ(Run("function a(o, e) log = log .. 'a' root:unregisterForChange(e, 'speed', b) "
                  "root:unregisterForChange(e, 'speed', a) end "
                  "function b() log = log .. 'b' end "
                  "root:registerForChange(label, 'speed', a) root:registerForChange(label, 'speed', b)"),
              "");
    EXPECT_EQ(Run("label.speed = 2 label.speed = 3 return log"), "a");
    // Dead and nil targets give script errors.
    void* gone = Add(p, "text", root, "Gone");
    Expose(p, "gone", gone);
    kernel->GetElementHub()->DestroyElement(gone);
    EXPECT_NE(Run("root:registerForChange(gone, 'speed', h)").find(CLuaObjectElement::DEAD_ELEMENT),
              std::string::npos);
    EXPECT_EQ(Run("root:registerForChange(nil, 'speed', h)").rfind("error: ", 0), 0u);
}

// Two presentations watching one attribute of one element type share the
// hub trigger: one withdrawing leaves the other hearing.
TEST_F(VZLuaHandlers, PresentationsShareAttributeTriggers)
{
    CPresentation* other = kernel->CreatePresentation("other");
    void* otherText = Add(other, "text", nullptr, "Other");
    Expose(other, "t", otherText);
    Expose(p, "title", title);
    const char* watch = "n = 0 function h() n = n + 1 end t = t or title t:registerForChange(t, 'speed', h)";
    ASSERT_EQ(VZLuaContext::Run(other, watch), "");
    ASSERT_EQ(Run(watch), "");
    ASSERT_EQ(VZLuaContext::Run(other, "t:unregisterForChange(t, 'speed', h)"), "");
    EXPECT_EQ(Run("title.speed = 1 return n"), "1");
    EXPECT_EQ(VZLuaContext::Run(other, "t.speed = 1 return n"), "0");
    // Deleting the presentation releases its registrations.
    ASSERT_EQ(VZLuaContext::Run(other, "t:registerForChange(t, 'speed', h)"), "");
    kernel->DeletePresentation(other);
    EXPECT_EQ(Run("title.speed = 2 return n"), "2");
}

// Behaviours naming script buffers, and scriptlets.
class VZLuaBehaviours : public VZLuaHandlers
{
protected:
    void* Buffer(const char* type, const char* source)
    {
        void* id = p->CreateElement("scriptbuffer", static_cast<CAttributeMap*>(nullptr));
        CElement& buffer = *kernel->GetElement(id);
        buffer.Set(ATTRIB_SCRIPTBUFFER_SCRIPTTYPE_ID, TString(type));
        buffer.Set(ATTRIB_SCRIPTBUFFER_SCRIPTDATA_ID, TString(source));
        buffer.Set(ATTRIB_SCRIPTBUFFER_SCRIPTNAME_ID, TString("brain.lua"));
        buffer.Set(ATTRIB_SCRIPTBUFFER_SCRIPTVERSION_ID, std::int32_t{7});
        return id;
    }
    void* Behaviour(const char* name, void* buffer)
    {
        void* id = Add(p, "behavior", root, name);
        kernel->GetElement(id)->Set(ATTRIB_BEHAVIOR_SCRIPTBUFREF_ID, buffer);
        behaviours.push_back(id);
        return id;
    }
    // The traverser's pass over the behaviours made so far (the scene
    // graph that lists active elements is not part of these tests).
    void Traverse()
    {
        TElementIDVector ids(behaviours.begin(), behaviours.end());
        ids.push_back(ID_NONE);
        kernel->PushFocus(p);
        kernel->GetElementTraverser()->Traverse(ids, *kernel->GetElementHub());
        kernel->PopFocus();
    }
    // One traversal, then the queued events.
    void Frame()
    {
        CLuaState& state = StateOf(p);
        const long top = state.GetTop();
        Traverse();
        const long times[] = {0, -1};
        kernel->Update(times, nullptr);
        EXPECT_EQ(state.GetTop(), top);
    }
    bool Marked(void* id, const char* mark)
    {
        void* owner = nullptr;
        return kernel->GetElement(id)->Has(CHash::Hash(mark), GRAPH_NONE, owner);
    }
    // As the scene graph would on a change of the flag, the cached answer
    // of the active test is dropped.
    void SetActive(void* id, bool active)
    {
        kernel->GetElement(id)->Set(ATTRIB_ELEMENT_ACTIVE_ID, active);
        kernel->GetElement(id)->Remove(ATTRIB_ELEMENT_GLOBALACTIVE_ID, GRAPH_NONE);
    }
    std::vector<void*> behaviours;
    static constexpr const char* SOURCE =
        "runs = (runs or 0) + 1 seen = self "
        "function self.onInitialize(me) log = log .. 'init:' .. me.name .. ';' end "
        "function self.onGo(me) log = log .. 'go:' .. me.name .. ';' end";
};

TEST_F(VZLuaBehaviours, ABufferRunsOnceAndEachBehaviourIsInitialisedOnce)
{
    ASSERT_EQ(Run("log = ''"), "");
    void* buffer = Buffer("Lua", SOURCE);
    void* one = Behaviour("One", buffer);
    void* two = Behaviour("Two", buffer);
    Expose(p, "buffer", buffer);
    Fire(one, "onGo"); // before any traversal: no handler yet
    Frame();
    EXPECT_EQ(Run("return runs, rawequal(seen, buffer), self, log"), "1truenilinit:One;init:Two;");
    EXPECT_EQ(kernel->GetElement(buffer)->Int32(CHash::Hash("__luacontext"), 0, GRAPH_NONE), 7);
    EXPECT_TRUE(kernel->GetElement(one)->Boolean(CHash::Hash("__luainitialized"), false, GRAPH_NONE));
    EXPECT_FALSE(Marked(one, "__luafunctionsinitialized"));
    Frame();
    Fire(two, "onGo");
    EXPECT_EQ(Run("return runs, log"), "1init:One;init:Two;go:Two;");
    // The buffer's own handlers are only models: they hear nothing.
    Fire(buffer, "onGo");
    EXPECT_EQ(Run("return log"), "init:One;init:Two;go:Two;");
}

TEST_F(VZLuaBehaviours, GatesOfBuffersAndBehaviours)
{
    ASSERT_EQ(Run("log = ''"), "");
    // A script type other than exactly "Lua" is never run nor marked.
    void* lower = Buffer("lua", SOURCE);
    void* plain = Behaviour("Plain", lower);
    // A behaviour inactive at first is initialised once it is active.
    void* buffer = Buffer("Lua", SOURCE);
    void* late = Behaviour("Late", buffer);
    SetActive(late, false);
    // A reference to an element that is gone is skipped.
    void* gone = Buffer("Lua", SOURCE);
    void* orphan = Behaviour("Orphan", gone);
    kernel->GetElementHub()->DestroyElement(gone);
    Frame();
    EXPECT_FALSE(Marked(lower, "__luacontext"));
    EXPECT_FALSE(Marked(plain, "__luainitialized"));
    EXPECT_FALSE(Marked(orphan, "__luainitialized"));
    EXPECT_TRUE(Marked(buffer, "__luacontext"));
    EXPECT_FALSE(Marked(late, "__luainitialized"));
    EXPECT_EQ(Run("return runs, log"), "1");
    SetActive(late, true);
    Traverse(); // functions copied, "onInitialize" queued
    EXPECT_FALSE(kernel->GetElement(late)->Boolean(CHash::Hash("__luainitialized"), true, GRAPH_NONE));
    EXPECT_TRUE(Marked(late, "__luainitialized"));
    const long times[] = {0, -1};
    kernel->Update(times, nullptr);
    Fire(late, "onGo");
    EXPECT_EQ(Run("return runs, log"), "1init:Late;go:Late;");
}

TEST_F(VZLuaBehaviours, AFailingBufferIsReportedAndMarkedAllTheSame)
{
    ASSERT_EQ(Run("log = ''"), "");
    void* buffer = Buffer("Lua", "function self.onInitialize(me) log = log .. 'init;' end error('half')");
    Behaviour("One", buffer);
    Frame();
    Frame();
    ASSERT_EQ(observer.errors.size(), 1u);
    EXPECT_NE(observer.errors[0].find("half"), std::string::npos);
    EXPECT_NE(observer.errors[0].find("brain.lua"), std::string::npos);
    EXPECT_EQ(Run("return log, self"), "init;nil");
}

TEST_F(VZLuaBehaviours, ScriptletsRunAtActiveTargets)
{
    Expose(p, "panel", panel);
    void* quiet = Add(p, "group", root, "Quiet");
    kernel->GetElement(quiet)->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
    const struct
    {
        void* target;
        const char* source;
        const char* expected;
        std::size_t errors;
    } cases[] = {
        {panel, "grabbed = self", "Panel", 0},
        {quiet, "grabbed = self", "nil", 0},
        {ID_NONE, "grabbed = self", "nil", 0},
        {panel, "grabbed = nil error('bad')", "nil", 1},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(Run("grabbed = nil"), "");
        observer.errors.clear();
        void* event = kernel->CreateEvent(c.target, "scriptlet", nullptr, CKernel::KERNEL_PRESENTATION_ID);
        ASSERT_NE(event, nullptr);
        kernel->GetElement(event)->Set(ATTRIB_EVENT_PARAM1_ID, TString(c.source));
        CLuaState& state = StateOf(p);
        const long top = state.GetTop();
        kernel->PushFocus(p);
        p->Process(nullptr, event, false);
        kernel->PopFocus();
        EXPECT_EQ(state.GetTop(), top);
        EXPECT_EQ(Run("return grabbed and grabbed.name, self"), std::string(c.expected) + "nil") << c.source;
        EXPECT_EQ(observer.errors.size(), c.errors) << c.source;
    }
}

// A cloned behaviour has its functions at once and is initialised by the
// next traversal.
TEST_F(VZLuaBehaviours, ClonedBehavioursGetTheFunctions)
{
    ASSERT_EQ(Run("log = ''"), "");
    void* one = Behaviour("One", Buffer("Lua", SOURCE));
    Frame();
    Expose(p, "one", one);
    ASSERT_EQ(Run("copy = one:clone(true, root) return type(copy.onGo)"), "function");
    void* copy = nullptr;
    for (CElementChildrenIterator it(kernel->GetElement(root)); !it.IsDone(); ++it)
    {
        copy = it.Get()->GetID();
    }
    ASSERT_NE(copy, one);
    behaviours.push_back(copy);
    Frame();
    ASSERT_EQ(Run("return log"), "init:One;init:One;");
}

TEST_F(VZLuaElement, ModuleVzOutputsCreatesDeletesAndFires)
{
    EXPECT_EQ(Run("vz.output() vz.output(1, nil, 'a')"), "");
    EXPECT_EQ(observer.outputs, (std::vector<std::string>{"1", "nil", "a"}));
    EXPECT_NE(Run("vz.output(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)").find("function 'output'"),
              std::string::npos);
    EXPECT_EQ(observer.outputs.size(), 3u);
    const std::size_t before = Elements();
    EXPECT_EQ(
        Run("made = vz.createElement('group') return made.type, made.parent, vz.createElement('nosuch')"),
        "groupnilnil");
    EXPECT_EQ(Elements(), before + 1);
    EXPECT_EQ(
        Run("vz.deleteElement(made) vz.deleteElement(nil) return pcall(function() return made.type end)"),
        std::string("false") + CLuaObjectElement::DEAD_ELEMENT);
    EXPECT_EQ(Elements(), before);
    // An event needs a name and a target; the object stays usable.
    void* bare = p->CreateElement("event", static_cast<CAttributeMap*>(nullptr));
    Expose(p, "bare", bare);
    EXPECT_NE(Run("vz.fireEvent(bare)").find("Insufficient/incorrect event parameters"), std::string::npos);
    EXPECT_NE(Run("vz.fireEvent(nil)").find("argument #2 cannot be nil"), std::string::npos);
    EXPECT_EQ(Elements(), before + 1);
}

TEST_F(VZLuaElement, ModuleVzSceneGraphMovesChildren)
{
    Expose(p, "panel", panel);
    Expose(p, "title", title);
    const auto children = [&]
    {
        return Run("local t = {} for i = 1, root:getNumChildren() do t[i] = root:getChildByIndex(i).name end "
                   "return table.concat(t, ',')");
    };
    EXPECT_EQ(Run("vzscenegraph.attach(panel, title) return title.parent.name"), "Panel");
    EXPECT_EQ(Run("vzscenegraph.detach(root, title) return title.parent.name"), "Panel"); // not its parent
    EXPECT_EQ(Run("vzscenegraph.attachBefore(root, title, nil)"), "");
    EXPECT_EQ(children(), "Ship,Brain,Panel,Ship,Title");
    EXPECT_EQ(Run("vzscenegraph.attachBefore(root, title, root.Ship)"), "");
    EXPECT_EQ(children(), "Title,Ship,Brain,Panel,Ship");
    EXPECT_EQ(Run("vzscenegraph.attach(panel, root.Brain)"), "");
    EXPECT_NE(Run("vzscenegraph.attachBefore(root, title, panel.Brain)")
                  .find("Reference child does not belong to this node."),
              std::string::npos);
    EXPECT_EQ(children(), "Title,Ship,Panel,Ship");
    EXPECT_EQ(Run("vzscenegraph.detach(root, title) return title.parent"), "nil");
    EXPECT_NE(Run("vzscenegraph.attach(nil, title)").find("argument #2 cannot be nil"), std::string::npos);
    EXPECT_NE(Run("vzscenegraph.attach(root, nil)").find("argument #3 cannot be nil"), std::string::npos);
}

TEST_F(VZLuaElement, PresentationClassMembers)
{
    p->SetRoot(root);
    const long times[] = {1500, -1};
    kernel->Update(times, nullptr);
    const struct
    {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"return tostring(Presentation), Presentation:tostring()", "CPresentationPresentation"},
        {"return tostring(Presentation.root)", "CElement"},
        {"return Presentation.runTime", "1.5"},
        {"return rawequal(Presentation.scene, root)", "true"},
        {"return rawequal(Presentation:getByID(root.id), root), rawequal(Presentation:getById(root.id), "
         "root)",
         "truetrue"},
        {"return Presentation:getByID(12345), Presentation:getByID(-1)", "nilnil"},
        // Numbers no address can be.
        {"return Presentation:getByID(1e20), Presentation:getByID(-1e20), Presentation:getByID(0/0), "
         "Presentation:getByID(1/0)",
         "nilnilnilnil"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
    }
    EXPECT_EQ(Run("return Presentation.root.x"), "nil"); // an opaque handle
}

// An id number a script kept past its element's deletion names nothing,
// also once the heap has given the element's block to a new element; the
// new one is found by its own id and left alone.
TEST_F(VZLuaElement, AnIdKeptPastItsElementNamesNoLaterElementAtItsAddress)
{
    heap.reuseFreed = true;
    void* const old = Add(p, "group", root, "Old");
    const void* const address = kernel->GetElement(old);
    Expose(p, "old", old);
    ASSERT_EQ(Run("kept = old.id vz.deleteElement(old)"), "");
    ASSERT_FALSE(kernel->HasElement(old));
    void* const fresh = Add(p, "group", root, "New");
    ASSERT_EQ(static_cast<const void*>(kernel->GetElement(fresh)), address)
        << "the heap did not give the block again";

    EXPECT_EQ(Run("return type(Presentation:getByID(kept)), type(Presentation:getById(kept))"), "nilnil");
    EXPECT_EQ(Run("return pcall(function() return old.name end)"),
              std::string("false") + CLuaObjectElement::DEAD_ELEMENT);
    EXPECT_EQ(Run("local new = root:getChildWithValue('name', 'New') "
                  "return new.id ~= kept, rawequal(Presentation:getByID(new.id), new), new.name"),
              "truetrueNew");
    EXPECT_EQ(kernel->GetElement(fresh)->GetParent(), kernel->GetElement(root));
}

// A script may keep an id as text: the text gives back every digit, so the
// number read from it names the same live element. A deleted element's id
// is given to no later element, and an element's address names nothing.
TEST_F(VZLuaElement, AnIdReadBackFromItsTextNamesTheSameElement)
{
    void* const gone = Add(p, "group", root, "Gone");
    Expose(p, "gone", gone);
    ASSERT_EQ(Run("goneText = tostring(gone.id) vz.deleteElement(gone)"), "");
    for (const char* name : {"Later1", "Later2"})
    {
        Add(p, "text", root, name);
    }
    EXPECT_EQ(Run("local same = 0 "
                  "for i = 1, root:getNumChildren() do "
                  "  local c = root:getChildByIndex(i) "
                  "  if rawequal(Presentation:getByID(tonumber(tostring(c.id))), c) then same = same + 1 end "
                  "end "
                  "return root:getNumChildren(), same, "
                  "rawequal(Presentation:getByID(tonumber(tostring(root.id))), root)"),
              "77true");
    EXPECT_EQ(Run("for i = 1, 100 do "
                  "  local e = vz.createElement('group') "
                  "  if tostring(e.id) == goneText then return 'reused' end "
                  "end "
                  "return Presentation:getByID(tonumber(goneText))"),
              "nil");
    for (void* const id : {root, ship, title, label})
    {
        const std::string address =
            std::to_string(reinterpret_cast<std::uintptr_t>(static_cast<const void*>(kernel->GetElement(id))));
        EXPECT_EQ(Run(("return Presentation:getByID(" + address + ")").c_str()), "nil") << address;
    }
}

// Registrations whose owner or target is destroyed hear nothing more, also
// when a later element gets the same id.
TEST_F(VZLuaHandlers, RegistrationsEndWithTheirElements)
{
    Expose(p, "title", title);
    Expose(p, "label", label);
    void* watcher = Add(p, "group", root, "Watcher");
    Expose(p, "watcher", watcher);
    ASSERT_EQ(Run("n = 0 function h() n = n + 1 end watcher:registerForChange(title, 'speed', h) "
                  "root:registerForChange(label, 'speed', h) label:registerForEvent(label, 'onGo', h) "
                  "title.speed = 1 label.speed = 1 return n"),
              "2");
    kernel->GetElementHub()->DestroyElement(watcher);
    kernel->GetElementHub()->DestroyElement(label);
    EXPECT_EQ(Run("title.speed = 2 return n"), "2");
    // A new text element may take the address of the destroyed one.
    void* fresh = Add(p, "text", root, "Fresh");
    Expose(p, "fresh", fresh);
    Fire(fresh, "onGo");
    EXPECT_EQ(Run("fresh.speed = 3 return n"), "2");
}
