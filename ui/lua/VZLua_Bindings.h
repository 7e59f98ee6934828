#pragma once
// The script modules `vz` (output, firing events, creating and deleting
// elements) and `vzscenegraph` (attaching and detaching elements), and the
// members of the class Presentation (root, scene, runTime, tostring,
// getByID, getById). Every operation finds the presentation's Lua context
// through its state and lets the context act on the presentation in focus.
//
// getByID takes the whole number that an element object's `id` reads; a
// number naming no live element gives nil.
// `vz.createElement` of an unknown type or a nil name gives nil, and
// `vz.deleteElement(nil)` does nothing.
// `Presentation.scene` hands out the root's object, as a Scene when the root
// is a scene.
// The text, copy and arithmetic helpers of the value classes live with
// those classes (VZLua_Values.h).
#include <lua.hpp>

namespace Vuzor
{

class CLuaObjectElement;
class CPresentation;
class CElement;

class CLuaBindings
{
public:
    // Outputs the text form of every present value (index 0: absent).
    static void Output(lua_State* L, const int (&indices)[10]);
    static void FireEvent(lua_State* L, CLuaObjectElement& event);
    // The new element's object on top of the stack, or nil.
    static CLuaObjectElement* CreateElement(lua_State* L, const char* typeName);
    static void DeleteElement(lua_State* L, CLuaObjectElement* element);
    static CElement* get_root(CPresentation* presentation, lua_State* L);
    static float get_runTime(CPresentation* presentation, lua_State* L);
    // Objects are left on top of the stack (nil when there is none).
    static CLuaObjectElement* get_scene(const CPresentation* presentation, lua_State* L);
    static CLuaObjectElement* GetByID(const CPresentation* presentation, lua_State* L, double id);
};

class CLuaSceneGraph
{
public:
    static void Attach(lua_State* L, CLuaObjectElement& parent, CLuaObjectElement& child);
    static void Detach(lua_State* L, CLuaObjectElement& parent, CLuaObjectElement& child);
    static void AttachBefore(lua_State* L, CLuaObjectElement& parent, CLuaObjectElement& child,
                             CLuaObjectElement* sibling);
};

// Registers vz, vzscenegraph and the Presentation members in a state whose
// Presentation and Element classes are open.
int OpenScriptModules(lua_State* L);

} // namespace Vuzor
