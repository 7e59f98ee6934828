#include "ui/lua/VZLua_ClassEvents.h"

#include <cstring>

namespace Vuzor
{

namespace
{

constexpr const char* PEERS = "tolua_peers";
constexpr const char* GET_PROPERTY = "get_customproperty";
constexpr const char* SET_PROPERTY = "set_customproperty";

// Pushes the peer table of the userdata at index, or nil; with create, a
// missing one is made first.
void PushPeer(lua_State* L, int index, bool create)
{
    lua_getfield(L, LUA_REGISTRYINDEX, PEERS);
    lua_pushvalue(L, index);
    lua_rawget(L, -2);
    if (lua_isnil(L, -1) && create)
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, index);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_remove(L, -2);
}

// Pushes the raw field name of the table at index.
void RawField(lua_State* L, int index, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, index < 0 && index > LUA_REGISTRYINDEX ? index - 1 : index);
}

// Calls the function on top with the first count handler arguments for one
// result, which replaces the function.
void CallWithArguments(lua_State* L, int count)
{
    for (int i = 1; i <= count; ++i)
    {
        lua_pushvalue(L, i);
    }
    lua_call(L, count, 1);
}

// Whether a key names the binding's own machinery: metamethods (the
// finalizer above all, which the collector runs wherever an allocation
// happens, with no protection and no instruction budget; called by a script
// on a live object it frees what the object still points to), the
// binding's hidden tables and its collector. Scripts neither read nor write
// these through objects or class tables.
bool IsMachineryKey(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TSTRING)
    {
        return false;
    }
    const char* key = lua_tostring(L, index);
    return std::strncmp(key, "__", 2) == 0 || key[0] == '.' || std::strncmp(key, "tolua_", 6) == 0;
}

int IndexEvent(lua_State* L)
{
    lua_settop(L, 2);
    if (lua_type(L, 1) != LUA_TUSERDATA)
    {
        if (!lua_istable(L, 1))
        {
            lua_pushnil(L);
            return 1;
        }
        lua_pushvalue(L, lua_upvalueindex(1));
        if (!lua_isfunction(L, -1))
        {
            lua_pushnil(L);
            return 1;
        }
        CallWithArguments(L, 2);
        return 1;
    }
    PushPeer(L, 1, false); // 3
    if (lua_istable(L, 3))
    {
        lua_pushvalue(L, 2);
        lua_rawget(L, 3);
        if (!lua_isnil(L, -1))
        {
            return 1;
        }
        lua_pop(L, 1);
    }
    // A machinery key is not looked up in the classes, whose own fields it
    // would reach; the element's properties and children may still have it.
    const bool machinery = IsMachineryKey(L, 2);
    const bool numeric = lua_isnumber(L, 2) != 0;
    if (!lua_getmetatable(L, 1)) // 4: the current class metatable
    {
        lua_pushnil(L);
        return 1;
    }
    for (;;)
    {
        if (numeric)
        {
            RawField(L, 4, ".geti");
            if (lua_isfunction(L, -1))
            {
                CallWithArguments(L, 2);
                return 1;
            }
            lua_pop(L, 1);
        }
        else if (!machinery)
        {
            lua_pushvalue(L, 2);
            lua_rawget(L, 4);
            if (!lua_isnil(L, -1))
            {
                return 1;
            }
            lua_pop(L, 1);
            RawField(L, 4, ".get");
            if (lua_istable(L, -1))
            {
                lua_pushvalue(L, 2);
                lua_rawget(L, -2);
                if (lua_istable(L, -1))
                {
                    // An array field: a proxy holding the object, kept in
                    // the object's peer table under the key.
                    lua_newtable(L);
                    lua_pushvalue(L, 1);
                    lua_setfield(L, -2, ".self");
                    lua_pushvalue(L, -2);
                    lua_setmetatable(L, -2);
                    PushPeer(L, 1, true);
                    lua_pushvalue(L, 2);
                    lua_pushvalue(L, -3);
                    lua_rawset(L, -3);
                    lua_pop(L, 1);
                    return 1;
                }
                if (lua_iscfunction(L, -1))
                {
                    CallWithArguments(L, 2);
                    return 1;
                }
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
        RawField(L, 4, GET_PROPERTY);
        if (lua_iscfunction(L, -1))
        {
            CallWithArguments(L, 2);
            if (!lua_isnil(L, -1))
            {
                return 1;
            }
        }
        lua_pop(L, 1);
        if (!lua_getmetatable(L, 4))
        {
            lua_pushnil(L);
            return 1;
        }
        lua_replace(L, 4);
    }
}

int NewIndexEvent(lua_State* L)
{
    lua_settop(L, 3);
    if (lua_type(L, 1) != LUA_TUSERDATA)
    {
        if (lua_istable(L, 1) && lua_isfunction(L, lua_upvalueindex(1)))
        {
            lua_pushvalue(L, lua_upvalueindex(1));
            lua_insert(L, 1);
            lua_call(L, 3, 0);
        }
        return 0;
    }
    const bool numeric = lua_isnumber(L, 2) != 0;
    lua_getmetatable(L, 1); // 4 (nil when none)
    while (lua_istable(L, 4))
    {
        if (numeric)
        {
            RawField(L, 4, ".seti");
            if (lua_isfunction(L, -1))
            {
                CallWithArguments(L, 3);
                return 0;
            }
            lua_pop(L, 1);
            break;
        }
        RawField(L, 4, ".set");
        if (lua_istable(L, -1))
        {
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (lua_iscfunction(L, -1))
            {
                lua_pushvalue(L, 1);
                lua_pushvalue(L, 3);
                lua_call(L, 2, 0);
                return 0;
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        RawField(L, 4, SET_PROPERTY);
        if (lua_iscfunction(L, -1))
        {
            CallWithArguments(L, 3);
            const bool taken = lua_isboolean(L, -1) && lua_toboolean(L, -1);
            if (taken)
            {
                return 0;
            }
        }
        lua_pop(L, 1);
        if (!lua_getmetatable(L, 4))
        {
            break;
        }
        lua_replace(L, 4);
    }
    lua_settop(L, 3);
    PushPeer(L, 1, true);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, -3);
    return 0;
}

// Pushes the registry name of the value at index, answering whether it is a
// string; nothing stays pushed when not.
bool PushRegistryName(lua_State* L, int index)
{
    lua_pushvalue(L, index);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_type(L, -1) == LUA_TSTRING)
    {
        return true;
    }
    lua_pop(L, 1);
    return false;
}

int ToStringEvent(lua_State* L)
{
    lua_settop(L, 1);
    if (lua_getmetatable(L, 1)) // 2
    {
        if (PushRegistryName(L, 2)) // 3
        {
            const char* name = lua_tostring(L, 3);
            if (std::strcmp(name, "CPresentation") == 0)
            {
                return 1;
            }
            if ((std::strcmp(name, "tolua_commonclass") == 0 || std::strncmp(name, "CLuaObject", 10) == 0) &&
                PushRegistryName(L, 1))
            {
                return 1;
            }
        }
        lua_settop(L, 1);
    }
    lua_getfield(L, 1, "tostring");
    if (lua_isfunction(L, -1))
    {
        CallWithArguments(L, 1);
        return 1;
    }
    lua_settop(L, 1);
    if (lua_getmetatable(L, 1) && PushRegistryName(L, 2))
    {
        return 1;
    }
    return 0;
}

// Replaces the handler under event in the metatable at index (absolute)
// with handler, keeping the one it replaces as its upvalue.
void Replace(lua_State* L, int index, const char* event, lua_CFunction handler)
{
    lua_pushstring(L, event);
    lua_pushvalue(L, -1);
    lua_rawget(L, index);
    lua_pushcclosure(L, handler, 1);
    lua_rawset(L, index);
}

// __index of a class table's stand-in (upvalue 1: the class metatable):
// what the class table gives, except its machinery.
int StandInIndex(lua_State* L)
{
    lua_settop(L, 2);
    if (IsMachineryKey(L, 2))
    {
        lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 2);
    lua_gettable(L, 2);
    return 1;
}

// __newindex of a class table's stand-in (upvalue 1: the class metatable):
// what the class's own handlers would take, except its machinery.
int StandInNewIndex(lua_State* L)
{
    lua_settop(L, 3);
    if (IsMachineryKey(L, 2))
    {
        return luaL_error(L, "the class field '%s' cannot be set", lua_tostring(L, 2));
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 2);
    lua_settable(L, 2);
    return 0;
}

// __tostring of a stand-in (upvalue 1: the class name): the class's name,
// as the class table itself gave.
int StandInToString(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

// Whether the value at index is a class metatable: a table the registry
// holds under its name and maps back to that name.
bool IsClass(lua_State* L, int index)
{
    if (!lua_istable(L, index) || !PushRegistryName(L, index))
    {
        return false;
    }
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool isClass = lua_rawequal(L, -1, index < 0 ? index - 1 : index) != 0;
    lua_pop(L, 1);
    return isClass;
}

// Pushes the stand-in of the class metatable at index (absolute), made on
// first asking and kept in the table at standIns (absolute), keyed by the
// metatable.
void PushStandIn(lua_State* L, int index, int standIns)
{
    lua_pushvalue(L, index);
    lua_rawget(L, standIns);
    if (!lua_isnil(L, -1))
    {
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L); // the stand-in
    const int standIn = lua_gettop(L);
    lua_pushvalue(L, index);
    lua_pushvalue(L, standIn);
    lua_rawset(L, standIns);
    lua_newtable(L); // its metatable
    lua_pushvalue(L, index);
    lua_pushcclosure(L, &StandInIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, index);
    lua_pushcclosure(L, &StandInNewIndex, 1);
    lua_setfield(L, -2, "__newindex");
    PushRegistryName(L, index);
    lua_pushcclosure(L, &StandInToString, 1);
    lua_setfield(L, -2, "__tostring");
    // getmetatable of the stand-in: the stand-in of the class it builds on.
    if (lua_getmetatable(L, index) && IsClass(L, -1))
    {
        PushStandIn(L, lua_gettop(L), standIns);
        lua_remove(L, -2);
    }
    else
    {
        lua_settop(L, standIn + 1);
        lua_pushboolean(L, 0);
    }
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, standIn);
    // The binding takes the stand-in where it asks for the class table (a
    // static call such as Color:new).
    lua_pushvalue(L, standIn);
    PushRegistryName(L, index);
    lua_rawset(L, LUA_REGISTRYINDEX);
    // getmetatable of an object hands out the stand-in.
    lua_pushstring(L, "__metatable");
    lua_pushvalue(L, standIn);
    lua_rawset(L, index);
}

} // namespace

void HideClassTables(lua_State* L)
{
    const int top = lua_gettop(L);
    lua_newtable(L);
    const int standIns = top + 1;
    // The classes are gathered first: making stand-ins adds to the
    // registry, which a traversal of it must not see.
    lua_newtable(L);
    const int classes = top + 2;
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0)
    {
        if (lua_type(L, -2) == LUA_TSTRING && IsClass(L, -1))
        {
            lua_rawseti(L, classes, ++count);
        }
        else
        {
            lua_pop(L, 1);
        }
    }
    for (int i = 1; i <= count; ++i)
    {
        lua_rawgeti(L, classes, i);
        PushStandIn(L, lua_gettop(L), standIns);
        lua_pop(L, 2);
    }
    // Class tables the scripts name: their stand-ins instead. Keys are
    // replaced in place, which lua_next allows.
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0)
    {
        lua_rawget(L, standIns);
        if (lua_istable(L, -1))
        {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, LUA_GLOBALSINDEX);
        }
        else
        {
            lua_pop(L, 1);
        }
    }
    lua_settop(L, top);
}

void InstallClassEvents(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, PEERS);
    if (!lua_istable(L, -1))
    {
        lua_newtable(L);
        lua_newtable(L);
        lua_pushstring(L, "k");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_setfield(L, LUA_REGISTRYINDEX, PEERS);
    }
    lua_pop(L, 1);
    // A class metatable is a table that the registry holds under its name
    // and maps back to that name.
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0)
    {
        const int top = lua_gettop(L);
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1))
        {
            lua_pushvalue(L, -1);
            lua_rawget(L, LUA_REGISTRYINDEX);
            const bool isClass = lua_rawequal(L, -1, -3) != 0;
            lua_pop(L, 1);
            if (isClass)
            {
                Replace(L, top, "__index", &IndexEvent);
                Replace(L, top, "__newindex", &NewIndexEvent);
                lua_pushstring(L, "__tostring");
                lua_pushcfunction(L, &ToStringEvent);
                lua_rawset(L, top);
            }
        }
        lua_settop(L, top - 1);
    }
}

} // namespace Vuzor
