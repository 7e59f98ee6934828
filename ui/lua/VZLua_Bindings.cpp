/*
 * Registers the script modules vz and vzscenegraph and adds members to Presentation through
 * tolua++. The functions in the unnamed namespace check the arguments on the Lua stack, raise a
 * Lua error on a bad one and pass typed objects to CLuaBindings or CLuaSceneGraph, which mostly
 * hand the work to the CLuaContext behind the lua_State. The number such a function returns tells
 * Lua how many values on top of the stack are its results, so a path that returns 1 must have left
 * its value there, nil included.
 */
#include "ui/lua/VZLua_Bindings.h"

#include <tolua++.h>

#include <cstdint>
#include <cstdio>

#include "platform/Numbers/plNumbers_Whole.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/lua/VZLua_Context.h"
#include "ui/lua/VZLua_ObjectElement.h"
#include "ui/lua/VZLua_ObjectNode.h"

namespace Vuzor
{

namespace
{

constexpr const char* ELEMENT_CLASS = CLuaObjectElement::CLASS_NAME;
constexpr const char* PRESENTATION_CLASS = CLuaContext::PRESENTATION_CLASS;
constexpr const char* HANDLE_CLASS = "CElement";

// The context data must be set on the Lua state before a script calls any of these functions,
// since it is dereferenced as it comes.
CLuaContext& ContextOf(lua_State* L)
{
    return *static_cast<CLuaContext*>(CLuaState::GetLuaState(L)->GetContextData());
}

// Raises tolua++'s error naming the function; does not return.
void ArgumentError(lua_State* L, const char* function, tolua_Error* error)
{
    char text[96];
    // The leading "#f" makes tolua_error add the argument's position and the actual and expected
    // types from the error record. Messages without it are raised as they stand, which is why
    // other callers can pass a null record.
    std::snprintf(text, sizeof text, "#ferror in function '%s'.", function);
    tolua_error(L, text, error);
}

// The element object at index (first argument at 1), checked as the
// generated glue would: nil passes the type test and is then refused.
CLuaObjectElement& ObjectArgument(lua_State* L, int index, const char* function)
{
    tolua_Error error;
    if (!tolua_isusertype(L, index, ELEMENT_CLASS, 0, &error))
    {
        ArgumentError(L, function, &error);
    }
    auto* object = static_cast<CLuaObjectElement*>(tolua_tousertype(L, index, nullptr));
    if (object == nullptr)
    {
        char text[48];
        std::snprintf(text, sizeof text, "argument #%d cannot be nil", index + 1);
        tolua_error(L, text, nullptr);
    }
    object->GetElement(); // a dead element raises
    return *object;
}

// Index is the first stack slot that must be empty, so a function of two arguments passes 3. A
// surplus nil still occupies its slot and is refused.
void NoMore(lua_State* L, int index, const char* function)
{
    tolua_Error error;
    if (!tolua_isnoobj(L, index, &error))
    {
        ArgumentError(L, function, &error);
    }
}

CPresentation* SelfPresentation(lua_State* L, const char* what)
{
    tolua_Error error;
    // A wrong type and a nil both end as a null self, so one message covers the two cases.
    auto* self = tolua_isusertype(L, 1, PRESENTATION_CLASS, 0, &error)
                     ? static_cast<CPresentation*>(tolua_tousertype(L, 1, nullptr))
                     : nullptr;
    if (self == nullptr)
    {
        char text[64];
        std::snprintf(text, sizeof text, "invalid 'self' in accessing variable '%s'", what);
        tolua_error(L, text, nullptr);
    }
    return self;
}

int Output(lua_State* L)
{
    NoMore(L, 11, "output");
    // Lua's stack indices start at 1, which leaves 0 free to mark an absent argument: three
    // arguments give 1, 2, 3 and seven zeros.
    int indices[10] = {};
    for (int i = 0; i < 10 && i < lua_gettop(L); ++i)
    {
        indices[i] = i + 1;
    }
    CLuaBindings::Output(L, indices);
    return 0;
}

int FireEvent(lua_State* L)
{
    CLuaObjectElement& event = ObjectArgument(L, 1, "fireEvent");
    NoMore(L, 2, "fireEvent");
    CLuaBindings::FireEvent(L, event);
    return 0;
}

int CreateElement(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isstring(L, 1, 0, &error) || !tolua_isnoobj(L, 2, &error))
    {
        ArgumentError(L, "createElement", &error);
    }
    // A nil name passes tolua_isstring and arrives as a null pointer, which the binding answers
    // with nil instead of an error.
    CLuaBindings::CreateElement(L, lua_tostring(L, 1));
    return 1;
}

int DeleteElement(lua_State* L)
{
    tolua_Error error;
    // ObjectArgument is not used here because it would refuse nil; a nil passes this test and the
    // delete then does nothing.
    if (!tolua_isusertype(L, 1, ELEMENT_CLASS, 0, &error) || !tolua_isnoobj(L, 2, &error))
    {
        ArgumentError(L, "deleteElement", &error);
    }
    CLuaBindings::DeleteElement(L, static_cast<CLuaObjectElement*>(tolua_tousertype(L, 1, nullptr)));
    return 0;
}

// Shared body of the three scene graph functions. Each argument is checked, and a surplus one
// refused, before the context is asked to change the tree, so a bad call alters nothing.
template <int Arguments> int SceneGraphCall(lua_State* L, const char* function)
{
    CLuaObjectElement& parent = ObjectArgument(L, 1, function);
    CLuaObjectElement& child = ObjectArgument(L, 2, function);
    if constexpr (Arguments == 3)
    {
        CLuaObjectElement* sibling = nullptr;
        tolua_Error error;
        if (!tolua_isusertype(L, 3, ELEMENT_CLASS, 0, &error))
        {
            ArgumentError(L, function, &error);
        }
        // Nil is a valid sibling but ObjectArgument refuses it, so it has to be sorted out first
        // and stays a null pointer.
        if (!lua_isnil(L, 3))
        {
            sibling = &ObjectArgument(L, 3, function);
        }
        NoMore(L, 4, function);
        CLuaSceneGraph::AttachBefore(L, parent, child, sibling);
    }
    else
    {
        NoMore(L, 3, function);
        // The first letter of the name picks the operation, "attach" or "detach". Another
        // two-argument function whose name does not start with 'a' would end up detaching.
        if (function[0] == 'a')
        {
            CLuaSceneGraph::Attach(L, parent, child);
        }
        else
        {
            CLuaSceneGraph::Detach(L, parent, child);
        }
    }
    return 0;
}

int Attach(lua_State* L)
{
    return SceneGraphCall<2>(L, "attach");
}

int Detach(lua_State* L)
{
    return SceneGraphCall<2>(L, "detach");
}

int AttachBefore(lua_State* L)
{
    return SceneGraphCall<3>(L, "attachBefore");
}

int GetRoot(lua_State* L)
{
    // Without a root this is null, which tolua_pushusertype pushes as nil.
    CElement* root = CLuaBindings::get_root(SelfPresentation(L, "root"), L);
    tolua_pushusertype(L, root, HANDLE_CLASS);
    return 1;
}

int GetRunTime(lua_State* L)
{
    lua_pushnumber(L, CLuaBindings::get_runTime(SelfPresentation(L, "runTime"), L));
    return 1;
}

int GetScene(lua_State* L)
{
    CLuaObjectElement* object = CLuaBindings::get_scene(SelfPresentation(L, "scene"), L);
    // A scene's object is made as a Node; pushed again under its own class
    // the same value becomes a Scene.
    if (dynamic_cast<CLuaObjectScene*>(object) != nullptr)
    {
        // The lookup has already left its value on the stack; taking it off first keeps the single
        // result in place. A null object fails the cast above, so its nil is returned untouched.
        lua_pop(L, 1);
        tolua_pushusertype(L, object, CLuaObjectScene::CLASS_NAME);
    }
    return 1;
}

int PresentationToString(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, PRESENTATION_CLASS, 0, &error) || !tolua_isnoobj(L, 2, &error))
    {
        ArgumentError(L, "tostring", &error);
    }
    lua_pushstring(L, "Presentation");
    return 1;
}

int GetByID(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, PRESENTATION_CLASS, 0, &error) || !tolua_isnumber(L, 2, 0, &error) ||
        !tolua_isnoobj(L, 3, &error))
    {
        ArgumentError(L, "getByID", &error);
    }
    // The presentation only has to pass the type test; the lookup itself goes by the id and the
    // context's kernel.
    CLuaBindings::GetByID(static_cast<CPresentation*>(tolua_tousertype(L, 1, nullptr)), L,
                          lua_tonumber(L, 2));
    return 1;
}

} // namespace

void CLuaBindings::Output(lua_State* L, const int (&indices)[10])
{
    CLuaState& state = *CLuaState::GetLuaState(L);
    for (int index : indices)
    {
        if (index == 0)
        {
            continue;
        }
        // A failed conversion leaves its message in place of the text.
        const char* text = CLuaUtils::ToString(state, index);
        ContextOf(L).Output(text != nullptr ? text : lua_tostring(L, -1));
        // Success and failure both leave one string on the stack, and text points into it, so it
        // may be popped only after the context has used it.
        lua_pop(L, 1);
    }
}

void CLuaBindings::FireEvent(lua_State* L, CLuaObjectElement& event)
{
    ContextOf(L).FireEvent(event.GetID(), true);
}

// The calling glue returns one value, so a null name needs its own nil; otherwise the context's
// call is relied on to leave the result on the stack.
CLuaObjectElement* CLuaBindings::CreateElement(lua_State* L, const char* typeName)
{
    if (typeName == nullptr)
    {
        lua_pushnil(L);
        return nullptr;
    }
    return ContextOf(L).CreateElement(typeName);
}

void CLuaBindings::DeleteElement(lua_State* L, CLuaObjectElement* element)
{
    if (element != nullptr)
    {
        ContextOf(L).DeleteElement(*element);
    }
}

CElement* CLuaBindings::get_root(CPresentation* presentation, lua_State* /*L*/)
{
    void* const root = presentation->GetRoot();
    // ID_NONE means there is no root and is sorted out before any lookup.
    return root != ID_NONE ? presentation->GetElement(root) : nullptr;
}

float CLuaBindings::get_runTime(CPresentation* /*presentation*/, lua_State* L)
{
    // The division is done in floating point, so a kernel time of 2500 gives 2.5.
    return static_cast<float>(ContextOf(L).GetKernel().GetTime()) / 1000.0f;
}

CLuaObjectElement* CLuaBindings::get_scene(const CPresentation* presentation, lua_State* L)
{
    // The root's id takes the same route as an id from a script, so it meets the same checks. A
    // double holds whole numbers exactly up to 2 to the power of 53, so an address below that
    // survives the trip.
    return GetByID(presentation, L,
                   static_cast<double>(reinterpret_cast<std::uintptr_t>(presentation->GetRoot())));
}

CLuaObjectElement* CLuaBindings::GetByID(const CPresentation* /*presentation*/, lua_State* L, double id)
{
    CLuaContext& context = ContextOf(L);
    // A number no id can be (negative, beyond the range, not a number)
    // names no element.
    std::uintptr_t address = 0;
    void* const element = pl::wholeNumber(id, address) ? reinterpret_cast<void*>(address) : nullptr;
    // The number may come from a script, so the address is only compared and looked up here.
    // HasElement has to confirm it before an object is asked for.
    if (element == nullptr || element == ID_NONE || !context.GetKernel().HasElement(element))
    {
        lua_pushnil(L);
        return nullptr;
    }
    CLuaObjectElement* object = context.GetLuaObjectElement(element);
    // Without a Lua state in the context nothing is counted on to have been pushed, so nil is
    // supplied here. With one, a second push would put an extra value on the stack.
    if (object == nullptr && context.GetLuaState() == nullptr)
    {
        lua_pushnil(L);
    }
    return object;
}

void CLuaSceneGraph::Attach(lua_State* L, CLuaObjectElement& parent, CLuaObjectElement& child)
{
    ContextOf(L).AttachChild(parent.GetID(), child.GetID());
}

void CLuaSceneGraph::Detach(lua_State* L, CLuaObjectElement& parent, CLuaObjectElement& child)
{
    ContextOf(L).DetachChild(parent.GetID(), child.GetID());
}

void CLuaSceneGraph::AttachBefore(lua_State* L, CLuaObjectElement& parent, CLuaObjectElement& child,
                                  CLuaObjectElement* sibling)
{
    // A null sibling travels on as ID_NONE, the id that names no element.
    ContextOf(L).AttachChildBefore(parent.GetID(), child.GetID(),
                                   sibling != nullptr ? sibling->GetID() : ID_NONE);
}

int OpenScriptModules(lua_State* L)
{
    // The handle class needs its metatable before the root getter can push a value under that
    // name.
    tolua_usertype(L, HANDLE_CLASS);
    tolua_module(L, nullptr, 0);
    // A null name stands for the global table. Every beginmodule pushes a table that the
    // registrations after it fill, so each needs its endmodule or later names land in the wrong
    // table.
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "vz", 0);
    tolua_beginmodule(L, "vz");
    tolua_function(L, "output", &Output);
    tolua_function(L, "fireEvent", &FireEvent);
    tolua_function(L, "createElement", &CreateElement);
    tolua_function(L, "deleteElement", &DeleteElement);
    tolua_endmodule(L);
    tolua_module(L, "vzscenegraph", 0);
    tolua_beginmodule(L, "vzscenegraph");
    tolua_function(L, "attach", &Attach);
    tolua_function(L, "detach", &Detach);
    tolua_function(L, "attachBefore", &AttachBefore);
    tolua_endmodule(L);
    // No tolua_module call comes before this one: beginmodule only looks the table up, so the
    // Presentation class must be registered before this function runs.
    tolua_beginmodule(L, "Presentation");
    tolua_variable(L, "root", &GetRoot, nullptr);
    tolua_variable(L, "scene", &GetScene, nullptr);
    tolua_variable(L, "runTime", &GetRunTime, nullptr);
    tolua_function(L, "tostring", &PresentationToString);
    tolua_function(L, "getByID", &GetByID);
    // Both spellings reach the same function.
    tolua_function(L, "getById", &GetByID);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

} // namespace Vuzor
