#pragma once
// The field and text handlers of every bound script class. They replace the
// binding library's own __index, __newindex and __tostring in each class
// metatable, so that keys no class member answers reach the class method
// get_customproperty / set_customproperty (elements read and write their
// attributes by name), and tostring of a class gives its class name while
// tostring of an object calls its tostring method.
//
// Fields that no class takes live in a per-object table kept in the
// registry table "tolua_peers" (weak keys), which reads consult first.
//
// Scripts never hold a class metatable itself: each class is named, and
// answered by getmetatable, through a stand-in (HideClassTables), so that
// no script can put a finalizer where the collector would run it.
// Limitations:
// [ ] table arguments (class or module tables) of our own: they go to the handler the
//     binding library had installed
#include <lua.hpp>

namespace Vuzor
{

// Gives every class metatable registered so far a stand-in, which takes
// its place among the globals and is what getmetatable of an object of the
// class (or of the stand-in of a derived class) answers. Reads and writes
// through a stand-in reach the class, except its machinery (keys beginning
// with "__", "." or "tolua_"): reading it gives nil, writing it raises an
// error; reading it through an object skips the classes and asks only the
// object's own fields and get_customproperty (an element's attribute or
// child of that name). So no script reaches a metatable the
// binding puts on userdata: none can install a finalizer there, replace
// the class's collector or call it on a live object. Called once every
// class and module of a state is opened.
void HideClassTables(lua_State* L);

// Installs the three handlers in every class metatable registered so far;
// called once all classes of a state are opened.
void InstallClassEvents(lua_State* L);

} // namespace Vuzor
