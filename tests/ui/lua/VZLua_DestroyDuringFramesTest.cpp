// Scripts that destroy elements from their handlers while the kernel is in
// the middle of a frame: the per-frame event, the scene walk, the traversal,
// attribute triggers and the animation of velocities all hold elements
// across the handlers they run. Whatever a handler destroys, the frame goes
// on with the elements that are left and the destroyed ones are gone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "VZLuaTestFixture.h"
#include "ui/kernel/VZTestTraverse.h"
#include "ui/events/VZEvents_AnimationTrack.h"
#include "ui/events/VZEvents_ContractContext.h"
#include "ui/events/VZEvents_LogicContext.h"
#include "ui/events/VZEvents_NodeFacade.h"
#include "ui/events/VZEvents_SceneGraphContext.h"
#include "ui/events/VZEvents_Time.h"
#include "ui/lua/VZLua_Context.h"

namespace
{

using namespace Vuzor;

// The host's contexts in the host's order, one presentation whose root is a
// scene holding groups A (with A1 and A2 below it) and B, a model M and a
// text T, each exposed to the scripts under its name.
class VZLuaDestroyDuringFrames : public VZTest::CHeapFixture
{
protected:
    void SetUp() override
    {
        CHeapFixture::SetUp();
        Build();
    }
    void ReleaseAll() override { Release(); }

    void Build()
    {
        named.clear();
        kernel = new CKernel();
        sceneGraph = new CSceneGraphContext(*kernel);
        lua = new CLuaContext(*kernel);
        logic = new CLogicContext(*kernel);
        animation = new CAnimationTrackContext(*kernel);
        contracts = new CContractContext(*kernel);
        components = new CComponentContext(*kernel);
        p = kernel->CreatePresentation("frames");
        root = p->CreateElement("scene", static_cast<CAttributeMap*>(nullptr));
        p->SetRoot(root);
        CNodeFacade::SetActiveToDefault(*kernel->GetElement(root));
        CTimeFacade::SetActiveToDefault(*kernel->GetElement(root));
        Expose("root", root);
        void* a = Add("group", "A", root);
        Add("group", "A1", a);
        Add("group", "A2", a);
        Add("group", "B", root);
        Add("model", "M", root);
        Add("text", "T", root);
        kernel->ActivatePresentation(p, true);
    }
    void Release()
    {
        delete components;
        delete contracts;
        delete animation;
        delete logic;
        delete lua;
        delete sceneGraph;
        delete kernel;
    }

    void* Add(const char* type, const char* name, void* parent)
    {
        void* id = p->CreateElement(type, static_cast<CAttributeMap*>(nullptr));
        kernel->GetElement(id)->Set(CHash::Hash("name"), TString(name));
        p->Attach(id, parent);
        Expose(name, id);
        named[name] = id;
        return id;
    }
    void* Named(const std::string& name) { return named.at(name); }
    CElement& Element(const std::string& name) { return *kernel->GetElement(Named(name)); }
    // A behaviour under parent whose script buffer holds source, as a
    // presentation file gives it.
    void* Behaviour(const char* name, void* parent, const char* source)
    {
        void* buffer = p->CreateElement("scriptbuffer", static_cast<CAttributeMap*>(nullptr));
        CElement& b = *kernel->GetElement(buffer);
        b.Set(ATTRIB_SCRIPTBUFFER_SCRIPTTYPE_ID, TString("Lua"));
        b.Set(ATTRIB_SCRIPTBUFFER_SCRIPTDATA_ID, TString(source));
        b.Set(ATTRIB_SCRIPTBUFFER_SCRIPTNAME_ID, TString(name));
        void* id = Add("behavior", name, parent);
        kernel->GetElement(id)->Set(ATTRIB_BEHAVIOR_SCRIPTBUFREF_ID, buffer);
        return id;
    }
    // What the host does when a script of p closes its menu: it deletes p.
    struct SMenuCloser
    {
        CKernel* kernel;
        CPresentation* presentation;
        int calls = 0;
    };
    // Gives p's scripts closeMenu(), which has the host close p.
    void OfferCloseMenu(SMenuCloser& closer)
    {
        lua_State* L = CLuaContext::FindContextData(p)->m_pLuaState->GetState();
        lua_pushlightuserdata(L, &closer);
        lua_pushcclosure(
            L,
            [](lua_State* state)
            {
                auto* k = static_cast<SMenuCloser*>(lua_touserdata(state, lua_upvalueindex(1)));
                ++k->calls;
                k->kernel->DeletePresentation(k->presentation);
                return 0;
            },
            1);
        lua_setglobal(L, "closeMenu");
    }
    void Expose(const char* global, void* id)
    {
        kernel->PushFocus(p);
        lua->GetLuaObjectElement(id);
        lua_setglobal(CLuaContext::FindContextData(p)->m_pLuaState->GetState(), global);
        kernel->PopFocus();
    }
    std::string Run(const char* text)
    {
        kernel->PushFocus(p);
        TString out;
        TLuaVariantArray none;
        const bool ok = lua->Execute("test", text, none, out);
        kernel->PopFocus();
        return (ok ? "" : "error: ") + std::string(out.c_str());
    }
    // What the host does each frame: the update at the frame's time, then
    // the traversal of the active elements.
    void Frames(int count)
    {
        CPresentation* active[] = {p, nullptr};
        for (int n = 0; n < count; ++n)
        {
            const long times[] = {16L * (n + 1), -1};
            kernel->Update(times, active);
            kernel->Apply(active);
        }
    }
    // The tree below the root, in order: each name followed by its
    // children in brackets.
    std::string Tree()
    {
        return Run("local function tree(e) local t = {} for i = 1, e:getNumChildren() do "
                   "local c = e:getChildByIndex(i) local below = tree(c) "
                   "t[i] = c.name .. (below ~= '' and '(' .. below .. ')' or '') end "
                   "return table.concat(t, ',') end return tree(root)");
    }

    CKernel* kernel = nullptr;
    CSceneGraphContext* sceneGraph = nullptr;
    CLuaContext* lua = nullptr;
    CLogicContext* logic = nullptr;
    CAnimationTrackContext* animation = nullptr;
    CContractContext* contracts = nullptr;
    CComponentContext* components = nullptr;
    CPresentation* p = nullptr;
    void* root = nullptr;
    std::map<std::string, void*> named;
};

TEST_F(VZLuaDestroyDuringFrames, HandlersDestroyWhatTheFrameHolds)
{
    const struct
    {
        const char* what;
        const char* chunk;
        const char* tree;    // after three frames
        bool moving = false; // B and M moving and turning
    } cases[] = {
        // The per-frame event runs after the scene walk listed B as active;
        // the traversal then meets B's id.
        {"onUpdate deletes an active element",
         "root:registerForEvent(0, 'onUpdate', function() if B then vz.deleteElement(B) B = nil end end)",
         "A(A1,A2),M,T"},
        {"onUpdate deletes the root's children and their subtrees",
         "root:registerForEvent(0, 'onUpdate', function() "
         "  for _, n in ipairs({'A', 'B', 'M'}) do if _G[n] then vz.deleteElement(_G[n]) _G[n] = nil end end "
         "end)",
         "T"},
        // The scene walk caches "globalactive" on A1 after its children,
        // with A still on its stack and A2 as A's next child.
        {"a change handler deletes the ancestor the walk holds",
         "root:registerForChange(A1, 'globalactive', function() if A then vz.deleteElement(A) A = nil end "
         "end)",
         "B,M,T"},
        // Reading A1's activity caches it on the way up from A1 to the
        // root, which holds it already: the handler of A1's write cuts the
        // way up.
        {"a change handler deletes the parent whose activity is cached next",
         "local _ = root.globalactive "
         "root:registerForChange(A1, 'globalactive', function() if A then vz.deleteElement(A) A = nil end "
         "end) "
         "_ = A1.globalactive",
         "B,M,T"},
        {"a change handler deletes the next sibling the walk holds",
         "root:registerForChange(A1, 'globalactive', function() if A2 then vz.deleteElement(A2) A2 = nil end "
         "end)",
         "A(A1),B,M,T"},
        {"a change handler deletes the element whose change it hears",
         "root:registerForChange(A1, 'globalactive', function(o, e) vz.deleteElement(e) end)", "A(A2),B,M,T"},
        // Velocities move and turn B and M every update; the handler of a
        // move destroys the element the animation is visiting, which it
        // still has to turn.
        {"a move made by a velocity deletes the moving element",
         "root:registerForChange(B, 'position', function(o, e) vz.deleteElement(e) end) "
         "root:registerForChange(M, 'position', function(o, e) vz.deleteElement(e) end)",
         "A(A1,A2),T", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Release();
        Build();
        if (c.moving)
        {
            for (const char* name : {"B", "M"})
            {
                CElement& e = *kernel->GetElement(Named(name));
                e.Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{0, 0, 0, 0});
                e.Set(ATTRIB_NODE_ROTATION_ID, _VECTOR4{0, 0, 0, 0});
                e.Set(ATTRIB_NODE_POSITIONVELOCITY_ID, _VECTOR4{1, 0, 0, 0});
                e.Set(ATTRIB_NODE_ROTATIONVELOCITY_ID, _VECTOR4{0, 90, 0, 0});
            }
        }
        ASSERT_EQ(Run(c.chunk), "");
        Frames(3);
        EXPECT_EQ(Tree(), c.tree);
        // The frame goes on afterwards with what is left.
        Frames(2);
        EXPECT_EQ(Tree(), c.tree);
    }
}

// Watches of one attribute on elements of three types a text element is
// of: the first handler destroys the text element, whose watch then goes
// from the hub's list, and the change is not delivered for it again. No
// frame is needed.
TEST_F(VZLuaDestroyDuringFrames, AChangeHandlerDestroysTheElementBeforeTheNextTrigger)
{
    ASSERT_EQ(Run("n = 0 node = vz.createElement('node') asset = vz.createElement('asset') "
                  "root:registerForChange(T, 'speed', function(o, e) n = n + 1 vz.deleteElement(e) end) "
                  "root:registerForChange(node, 'speed', function() n = n + 10 end) "
                  "root:registerForChange(asset, 'speed', function() n = n + 100 end) "
                  "T.speed = 1 return n, pcall(function() return T.name end)"),
              "1false" + std::string(CLuaObjectElement::DEAD_ELEMENT));
    EXPECT_EQ(Tree(), "A(A1,A2),B,M");
}

// A handler that has its own presentation deleted (the host closes a
// menu when a script sets "close" on it): the deletion waits until the
// script and the frame are done with the presentation, which takes part in
// no further frame; the kernel then goes on without it.
TEST_F(VZLuaDestroyDuringFrames, AHandlerDeletesItsOwnPresentation)
{
    struct SCloser
    {
        CKernel* kernel;
        CPresentation* presentation;
        void* root;
        int deleted = 0;
    };
    const struct
    {
        const char* what;
        const char* chunk;
    } cases[] = {
        {"from onUpdate",
         "root:registerForEvent(0, 'onUpdate', function() root.close = 1 n = (n or 0) + 1 end)"},
        {"from a change handler of the scene walk",
         "root:registerForChange(A1, 'globalactive', function() root.close = 1 n = (n or 0) + 1 end)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Release();
        Build();
        SCloser closer{kernel, p, root};
        CElementCreationTriggers onDeleted;
        onDeleted.m_pfnDestroy = [](CElement& e, void* self)
        {
            if (e.GetID() == static_cast<SCloser*>(self)->root)
            {
                ++static_cast<SCloser*>(self)->deleted;
            }
        };
        onDeleted.m_pUserData = &closer;
        kernel->GetElementHub()->RegisterTrigger(ID_EMPTY_KEY, &onDeleted);
        CElementAttributeTrigger close(
            [](CElement&, const std::uint32_t&, void* self)
            {
                auto* k = static_cast<SCloser*>(self);
                k->kernel->DeletePresentation(k->presentation);
                return true;
            },
            &closer);
        ASSERT_TRUE(kernel->GetElementHub()->RegisterTrigger(TYPE_ELEMENT, CHash::Hash("close"), &close));
        ASSERT_EQ(Run(c.chunk), "");
        EXPECT_EQ(closer.deleted, 0);
        CPresentation* other = kernel->CreatePresentation("other");
        for (int n = 0; n < 3; ++n)
        {
            const long times[] = {16L * (n + 1), -1};
            kernel->Update(times, nullptr);
            kernel->Apply(nullptr);
        }
        kernel->DeletePresentation(other);
        EXPECT_EQ(closer.deleted, 1);
        EXPECT_EQ(kernel->GetPresentations().Count(), 0u);
        EXPECT_EQ(kernel->GetElementHub()->GetDestroyedCount(), 0u);
        kernel->GetElementHub()->UnregisterTrigger(TYPE_ELEMENT, CHash::Hash("close"), &close);
        kernel->GetElementHub()->UnregisterTrigger(ID_EMPTY_KEY, &onDeleted);
        p = nullptr;
    }
}

// The host runs a script of a presentation it pushed above another one, and
// the script has the host close that presentation: it is deleted as the
// run ends, while the host's push still stands. The focus stack keeps the
// place of the push but no longer names the presentation; the contexts
// follow the focus as it is pushed and popped around and past that place,
// and the frames after go on with the presentation that is left.
TEST_F(VZLuaDestroyDuringFrames, AScriptDeletesItsPresentationWhileItIsFocused)
{
    SMenuCloser closer{kernel, p};
    OfferCloseMenu(closer);
    CPresentation* other = kernel->CreatePresentation("other");
    const auto focusOfContexts = [&](CPresentation* expected)
    {
        EXPECT_EQ(kernel->GetFocus(), expected);
        EXPECT_EQ(sceneGraph->GetFocusedPresentation(), expected);
        EXPECT_EQ(logic->GetFocusedPresentation(), expected);
        EXPECT_EQ(animation->GetFocusedPresentation(), expected);
        EXPECT_EQ(contracts->GetFocusedPresentation(), expected);
        EXPECT_EQ(components->GetFocusedPresentation(), expected);
    };
    kernel->PushFocus(other);
    kernel->PushFocus(p);
    TString out;
    TLuaVariantArray none;
    EXPECT_TRUE(lua->Execute("test", "closeMenu() return 1", none, out)) << out.c_str();
    EXPECT_EQ(kernel->GetPresentations().Count(), 1u);
    p = nullptr;
    focusOfContexts(nullptr);
    EXPECT_EQ(lua->GetPresentation(), nullptr);
    kernel->PushFocus(other);
    focusOfContexts(other);
    kernel->PopFocus();
    focusOfContexts(nullptr);
    kernel->PopFocus(); // the host's push of the deleted presentation
    focusOfContexts(other);
    kernel->PopFocus();
    focusOfContexts(nullptr);
    // The frames after: a script of the presentation that is left runs in
    // them.
    kernel->PushFocus(other);
    void* group = other->CreateElement("scene", static_cast<CAttributeMap*>(nullptr));
    other->SetRoot(group);
    CNodeFacade::SetActiveToDefault(*kernel->GetElement(group));
    lua->GetLuaObjectElement(group);
    lua_setglobal(CLuaContext::FindContextData(other)->m_pLuaState->GetState(), "root");
    out.clear();
    EXPECT_TRUE(lua->Execute("test", "n = 0 root:registerForEvent(0, 'onUpdate', function() n = n + 1 end)",
                             none, out))
        << out.c_str();
    kernel->PopFocus();
    for (int n = 0; n < 3; ++n)
    {
        const long times[] = {16L * (n + 1), -1};
        kernel->Update(times, nullptr);
        kernel->Apply(nullptr);
    }
    kernel->PushFocus(other);
    out.clear();
    EXPECT_TRUE(lua->Execute("test", "return n", none, out));
    EXPECT_EQ(std::string(out.c_str()), "3");
    kernel->PopFocus();
    EXPECT_EQ(kernel->GetFocus(), nullptr);
}

// The host deletes p outside any frame, and a finalizer left in p's state
// has the host close p: it runs as p's state closes, in the middle of
// the deletion, and asks for p's deletion once more. p is deleted once; the
// frames go on with the presentation that is left.
TEST_F(VZLuaDestroyDuringFrames, AFinalizerAsksToDeleteThePresentationBeingDeleted)
{
    SMenuCloser closer{kernel, p};
    OfferCloseMenu(closer);
    // Scripts cannot make finalizers; the host's own can call script code.
    lua_State* L = CLuaContext::FindContextData(p)->m_pLuaState->GetState();
    lua_newuserdata(L, 1);
    lua_newtable(L);
    lua_pushcfunction(L,
                      [](lua_State* S)
                      {
                          lua_getglobal(S, "closeMenu");
                          lua_call(S, 0, 0);
                          return 0;
                      });
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "keep");
    CPresentation* other = kernel->CreatePresentation("other");
    kernel->DeletePresentation(p);
    p = nullptr;
    EXPECT_EQ(closer.calls, 1);
    ASSERT_EQ(kernel->GetPresentations().Count(), 1u);
    EXPECT_EQ(kernel->GetPresentations()[0], other);
    EXPECT_EQ(kernel->GetFocus(), nullptr);
    Frames(2);
    EXPECT_EQ(kernel->GetElementHub()->GetDestroyedCount(), 0u);
}

// A script deletes the kernel's per-frame event from its handler: the
// presentation is still updated every frame after, its scene clock goes on.
TEST_F(VZLuaDestroyDuringFrames, AnOnUpdateHandlerDeletesTheEventItHears)
{
    ASSERT_EQ(
        Run("n = 0 root:registerForEvent(0, 'onUpdate', function(o, ev) n = n + 1 vz.deleteElement(ev) end)"),
        "");
    Frames(3);
    EXPECT_EQ(Run("return n"), "3");
    EXPECT_EQ(p->GetSceneGraph()->GetSceneMessenger().GetGlobalTime(), 48);
    EXPECT_EQ(Tree(), "A(A1,A2),B,M,T");
}

// A behaviour's script runs in the traversal of the active elements and
// has the scene listed again (an "onUpdate" sent to the root) after adding
// more elements than the active list has room for: the list the traversal
// walks grows meanwhile. The traversal goes on over the elements it was
// given; the behaviour after the first still runs in the same frame, and
// the new elements, listed meanwhile, are traversed from the next frame on
// (a traversal observer of groups counts the copies of A1 it meets).
TEST_F(VZLuaDestroyDuringFrames, ABehaviourHasTheSceneListedAgainDuringTheTraversal)
{
    struct SCopies
    {
        int met = 0; // groups named A1 met in the traversal's last pass
        static void Visit(ETraverseType, CElement& e, void* self)
        {
            auto* c = static_cast<SCopies*>(self);
            c->met += e.String(CHash::Hash("name"), TString(), GRAPH_NONE) == "A1" ? 1 : 0;
        }
    } copies;
    VZTest::CTraverseWatch groups(*kernel->GetElementTraverser(), TRAVERSE_2, "group", &SCopies::Visit,
                                  &copies);
    Behaviour("First", Named("A"),
              "for i = 1, 1100 do A1:clone(true, root) end "
              "root:processEvent(Event:new('onUpdate')) first = (first or 0) + 1");
    Behaviour("Second", Named("B"), "second = (second or 0) + 1");
    Frames(1);
    EXPECT_EQ(Run("return first, second, root:getNumChildren()"), "111104");
    EXPECT_GT(p->GetSceneGraph()->GetSceneMessenger().GetActiveCount(), 1100u);
    EXPECT_EQ(copies.met, 1) << "the frame's own list: A1 alone";
    copies.met = 0;
    Frames(1);
    EXPECT_EQ(copies.met, 1101) << "the next frame: A1 and its copies";
    Frames(1);
    EXPECT_EQ(Run("return first, second"), "11");
}

// The subtree walks that drop or mark what an element's descendants cache
// (activity, transforms, opacity) meet a change handler on A1 that destroys
// A, its parent: A1 and A2 are roots of their own then, and the walk goes
// on with B, which must not keep the value of before the change.
TEST_F(VZLuaDestroyDuringFrames, ASubtreeWalkGoesOnPastAnAncestorAHandlerDestroys)
{
    const auto globalX = [&](const char* name)
    { return CNodeFacade::GetGlobalTransform(Element(name))[3][0]; };
    const struct
    {
        const char* what;
        const char* watched; // on A1
        std::function<void()> cache;
        std::function<void()> change;
        std::function<std::string()> readB;
        std::string before;
        std::string after;
    } cases[] = {
        {"the activity that switching the root off drops", "globalactive",
         [&] { EXPECT_EQ(Run("return A1.globalactive, B.globalactive"), "truetrue"); },
         [&] { EXPECT_EQ(Run("root.active = false"), ""); }, [&] { return Run("return B.globalactive"); },
         "true", "false"},
        {"the transforms that moving the root marks", "globaltransformdirty",
         [&]
         {
             kernel->GetElement(root)->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{1, 0, 0, 0});
             EXPECT_EQ(globalX("A1"), 1.0f);
         },
         [&] {
             kernel->GetElement(root)->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{5, 0, 0, 0});
         },
         [&] { return std::to_string(static_cast<int>(globalX("B"))); }, "1", "5"},
        {"the opacity that a new opacity of the root drops", "globalopacity",
         [&]
         {
             kernel->GetElement(root)->Set(ATTRIB_TRANSPARENT_OPACITY_ID, 50.0f);
             EXPECT_EQ(CNodeFacade::GetOpacity(Element("A1")), 0.5f);
         },
         [&] { kernel->GetElement(root)->Set(ATTRIB_TRANSPARENT_OPACITY_ID, 10.0f); },
         [&] { return std::to_string(std::lround(100 * CNodeFacade::GetOpacity(Element("B")))); }, "50",
         "10"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Release();
        Build();
        c.cache();
        EXPECT_EQ(c.readB(), c.before);
        ASSERT_EQ(Run((std::string("root:registerForChange(A1, '") + c.watched +
                       "', function() if A then vz.deleteElement(A) A = nil end end)")
                          .c_str()),
                  "");
        c.change();
        EXPECT_EQ(Run("return A == nil"), "true");
        EXPECT_EQ(c.readB(), c.after);
        Frames(6);
        EXPECT_EQ(c.readB(), c.after);
        EXPECT_EQ(Tree(), "B,M,T");
    }
}

// The same walks when the handler moves A, the ancestor the walk is in,
// to the end of the root's children (below T): the elements after A must
// still be reached, and A's subtree not walked twice. Without the move (the
// control) the walk reaches them as well.
TEST_F(VZLuaDestroyDuringFrames, ASubtreeWalkGoesOnPastAnAncestorAHandlerMoves)
{
    const auto globalX = [&](const char* name)
    { return std::to_string(static_cast<int>(CNodeFacade::GetGlobalTransform(Element(name))[3][0])); };
    const auto opacity = [&](const char* name)
    { return std::to_string(std::lround(100 * CNodeFacade::GetOpacity(Element(name)))); };
    const struct
    {
        const char* what;
        const char* watched; // on A1
        std::function<void()> cache;
        std::function<void()> change;
        std::function<std::string()> read; // B, M and T
        std::string before;
        std::string after;
    } cases[] = {
        {"the activity that switching the root off drops", "globalactive",
         [&] { EXPECT_EQ(Run("return A1.globalactive, B.globalactive, M.globalactive"), "truetruetrue"); },
         [&] { EXPECT_EQ(Run("root.active = false"), ""); },
         [&] { return Run("return B.globalactive, M.globalactive, T.globalactive"); }, "truetruetrue",
         "falsefalsefalse"},
        {"the transforms that moving the root marks", "globaltransformdirty",
         [&]
         {
             kernel->GetElement(root)->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{1, 0, 0, 0});
             EXPECT_EQ(globalX("A1"), "1");
         },
         [&] {
             kernel->GetElement(root)->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{5, 0, 0, 0});
         },
         [&] { return globalX("B") + globalX("M") + globalX("T"); }, "111", "555"},
        {"the opacity that a new opacity of the root drops", "globalopacity",
         [&]
         {
             kernel->GetElement(root)->Set(ATTRIB_TRANSPARENT_OPACITY_ID, 50.0f);
             EXPECT_EQ(opacity("A1"), "50");
         },
         [&] { kernel->GetElement(root)->Set(ATTRIB_TRANSPARENT_OPACITY_ID, 10.0f); },
         [&] { return opacity("B") + opacity("M") + opacity("T"); }, "505050", "101010"},
    };
    for (const auto& c : cases)
    {
        for (const bool move : {true, false})
        {
            SCOPED_TRACE(std::string(c.what) + (move ? "" : " (control)"));
            Release();
            Build();
            c.cache();
            EXPECT_EQ(c.read(), c.before);
            // Counts how often A1's value is dropped or marked: once.
            ASSERT_EQ(Run((std::string("heard = 0 moved = ") + (move ? "false" : "true") +
                           " root:registerForChange(A1, '" + c.watched +
                           "', function() heard = heard + 1 "
                           "if not moved then moved = true vzscenegraph.attach(T, A) end end)")
                              .c_str()),
                      "");
            c.change();
            EXPECT_EQ(Run("return heard"), "1");
            EXPECT_EQ(c.read(), c.after);
            Frames(6);
            EXPECT_EQ(c.read(), c.after);
            EXPECT_EQ(Tree(), move ? "B,M,T(A(A1,A2))" : "A(A1,A2),B,M,T");
        }
    }
}

// The Lua context delivers an event to a handler, a scriptlet to its
// target, or its first turn to a behaviour only after it has written the
// owner's marks or worked out its activity, which runs change handlers: one
// that destroys the owner (or the target) leaves nothing to deliver to,
// while the other elements hear theirs.
TEST_F(VZLuaDestroyDuringFrames, AChangeHandlerDestroysTheOwnerOfWhatIsBeingDelivered)
{
    static constexpr const char* INIT =
        "function self.onInitialize(me) log = log .. 'init:' .. me.name .. ';' end";
    const auto scriptlet = [&](void* target)
    {
        void* event = kernel->CreateEvent(target, "scriptlet", nullptr, CKernel::KERNEL_PRESENTATION_ID);
        ASSERT_NE(event, nullptr);
        kernel->GetElement(event)->Set(ATTRIB_EVENT_PARAM1_ID,
                                       TString("log = log .. 'scriptlet:' .. self.name .. ';'"));
        kernel->PushFocus(p);
        p->Process(nullptr, event, false);
        kernel->PopFocus();
    };
    // Destroys a behaviour as it is marked initialised.
    CElementAttributeTrigger onInitialized(
        [](CElement& e, const std::uint32_t& key, void*)
        {
            if (e.Boolean(key, false, GRAPH_NONE) &&
                e.String(CHash::Hash("name"), TString(), GRAPH_NONE) == "Brain")
            {
                e.GetElementHub().DestroyElement(e.GetID());
            }
            return true;
        },
        nullptr);
    const struct
    {
        const char* what;
        const char* chunk;
        std::function<void()> deliver;
        const char* log;
        const char* tree;
        bool markDestroys = false;
    } cases[] = {
        {"a bound handler's owner, by the handlers of its activity check",
         "function A.onPing() log = log .. 'A;' end function B.onPing() log = log .. 'B;' end "
         "root:registerForChange(A, 'globalactive', function(o, e) vz.deleteElement(e) end) "
         "A:processEvent(Event:new('onPing')) B:processEvent(Event:new('onPing'))",
         [] {}, "B;", "B(Second),M,T"},
        {"a behaviour, by the handlers of its mark as it hears its onInitialize", "", [&] { Frames(3); },
         "init:Second;", "A(A1,A2),B(Second),M,T", true},
        {"a behaviour, by the handlers of its activity check in the traversal",
         "root:registerForChange(Brain, 'globalactive', function(o, e) vz.deleteElement(e) end)",
         [&] { Frames(3); }, "init:Second;", "A(A1,A2),B(Second),M,T"},
        {"a scriptlet's target, by the handlers of its activity check",
         "root:registerForChange(T, 'globalactive', function(o, e) vz.deleteElement(e) end)",
         [&]
         {
             scriptlet(Named("T"));
             scriptlet(Named("M"));
         },
         "scriptlet:M;", "A(A1,A2,Brain),B(Second),M"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Release();
        Build();
        Behaviour("Brain", Named("A"), INIT);
        Behaviour("Second", Named("B"), INIT);
        if (c.markDestroys)
        {
            ASSERT_TRUE(kernel->GetElementHub()->RegisterTrigger(
                CHash::Hash("behavior"), CHash::Hash("__luainitialized"), &onInitialized));
        }
        ASSERT_EQ(Run((std::string("log = '' ") + c.chunk).c_str()), "");
        c.deliver();
        EXPECT_EQ(Run("return log"), c.log);
        EXPECT_EQ(Tree(), c.tree);
        if (c.markDestroys)
        {
            kernel->GetElementHub()->UnregisterTrigger(CHash::Hash("behavior"),
                                                       CHash::Hash("__luainitialized"), &onInitialized);
        }
        EXPECT_EQ(kernel->GetElementHub()->GetDestroyedCount(), 0u);
    }
}

// Making each copy of a clone runs the triggers of its creation, its dirty
// transform and its attachment, and the Lua code they call: here a trigger
// that hands every group's dirtied copy to the script, whose handler
// deletes the source's later child as the first child's copy is made. The
// deleted child is not copied; the children beside it still are, in order.
TEST_F(VZLuaDestroyDuringFrames, AHandlerDeletesACloneSourceStillToBeCopied)
{
    Add("group", "A3", Named("A"));
    struct SHook
    {
        CLuaContext* lua;
        CPresentation* presentation;
    } hook{lua, p};
    CElementAttributeTrigger onDirtied(
        [](CElement& e, const std::uint32_t&, void* user)
        {
            auto* h = static_cast<SHook*>(user);
            lua_State* L = CLuaContext::FindContextData(h->presentation)->m_pLuaState->GetState();
            lua_getglobal(L, "onCopyDirtied");
            if (lua_isfunction(L, -1))
            {
                lua_pushstring(L, e.String(CHash::Hash("name"), TString(), GRAPH_NONE).c_str());
                EXPECT_EQ(lua_pcall(L, 1, 0, 0), 0) << lua_tostring(L, -1);
            }
            else
            {
                lua_pop(L, 1);
            }
            return true;
        },
        &hook);
    ASSERT_TRUE(kernel->GetElementHub()->RegisterTrigger(TYPE_GROUP, ATTRIB_NODE_GLOBALTRANSFORMDIRTY_ID,
                                                         &onDirtied));
    const std::size_t before = kernel->GetElementHub()->GetElementStore().GetLiveIDs().size();
    EXPECT_EQ(
        Run("heard = '' function onCopyDirtied(name) heard = heard .. name .. ';' "
            "if name == 'A1' and A2 then vz.deleteElement(A2) A2 = nil end end "
            "local c = A:clone() onCopyDirtied = nil "
            "local names = {} for i = 1, c:getNumChildren() do names[i] = c:getChildByIndex(i).name end "
            "return heard, c.parent == root, table.concat(names, ',')"),
        "A;A1;A3;trueA1,A3");
    kernel->GetElementHub()->UnregisterTrigger(TYPE_GROUP, ATTRIB_NODE_GLOBALTRANSFORMDIRTY_ID, &onDirtied);
    // A2 gone; the copies of A, A1 and A3 made.
    EXPECT_EQ(kernel->GetElementHub()->GetElementStore().GetLiveIDs().size(), before - 1 + 3);
    EXPECT_EQ(Tree(), "A(A1,A3),B,M,T,A(A1,A3)");
    Frames(2);
    EXPECT_EQ(Tree(), "A(A1,A3),B,M,T,A(A1,A3)");
    EXPECT_EQ(kernel->GetElementHub()->GetDestroyedCount(), 0u);
}

} // namespace
