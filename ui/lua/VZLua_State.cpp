#include "ui/lua/VZLua_State.h"

#include <lua.hpp>

#include <cstring>
#include <new>

#include "platform/Log/plLog_Channel.h"
#include "platform/Time/plTime_Clock.h"
#include "ui/lua/VZLua_Object.h"

namespace Vuzor
{

namespace
{

const char* const s_ErrorTexts[] = {
    "E_LUAERROR_START",
    "Insufficient/incorrect event parameters",
    "Unsupported type string",
    "EventName argument cannot be nil",
    "Reference child does not belong to this node.",
    "Reference parent is not a node",
    "Reference element is invalid",
    "Value should be a number or a string",
    "E_LUAERROR_END",
};

const char* const PRECOMPILED_REFUSED = "precompiled chunks are refused";

// Registry keys: the state object (shared by every thread of the state, as
// the registry is) and the message handler.
char s_StateKey;
char s_HandlerKey;

// os.clock(): the processor time, from the host layer, so that a run that
// must repeat (which seeds math.random with it) sees the same value.
int ProcessorClock(lua_State* L)
{
    lua_pushnumber(L, static_cast<lua_Number>(pl::getProcessorSeconds()));
    return 1;
}

bool IsPrecompiled(const char* text, std::size_t length)
{
    return length > 0 && text[0] == LUA_SIGNATURE[0];
}

// loadstring(text [, name]) that refuses precompiled chunks.
int LoadString(lua_State* L)
{
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const char* name = luaL_optstring(L, 2, text);
    if (IsPrecompiled(text, length))
    {
        lua_pushnil(L);
        lua_pushstring(L, PRECOMPILED_REFUSED);
        return 2;
    }
    if (luaL_loadbuffer(L, text, length, name) == 0)
    {
        return 1;
    }
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// load(reader [, name]): the pieces are gathered first so that the whole
// chunk can be checked before it is compiled.
int Load(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    luaL_optstring(L, 2, nullptr);
    lua_settop(L, 2);
    if (lua_isnil(L, 2))
    {
        lua_pushstring(L, "=(load)");
        lua_replace(L, 2);
    }
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (;;)
    {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1) || (lua_isstring(L, -1) && lua_objlen(L, -1) == 0))
        {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1))
        {
            return luaL_error(L, "reader function must return a string");
        }
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    lua_replace(L, 1);
    lua_pushcfunction(L, &LoadString);
    lua_insert(L, 1);
    lua_call(L, 2, 2);
    if (lua_isnil(L, 1))
    {
        return 2;
    }
    lua_settop(L, 1);
    return 1;
}

void OpenOne(lua_State* L, lua_CFunction open, const char* name)
{
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

void SetGlobalNil(lua_State* L, const char* name)
{
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
}

// table.getn: a number in the table's own field "n" is its size, the way
// scripts written for stored sizes expect (CLuaTable::SetN writes it);
// otherwise the length of its sequence.
int GetN(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushliteral(L, "n");
    lua_rawget(L, 1);
    if (lua_type(L, -1) == LUA_TNUMBER)
    {
        return 1;
    }
    lua_pushinteger(L, static_cast<lua_Integer>(lua_objlen(L, 1)));
    return 1;
}

// An error with no protected call to catch it ends the process; which
// state and what error go to the log first.
int Panic(lua_State* L)
{
    const char* message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    pl::logLine(pl::LogLevel::Fatal, "ui", "Lua state %p: unprotected error: %s\n", static_cast<void*>(L),
                message != nullptr ? message : "(not a string)");
    return 0;
}

} // namespace

const char* GetLuaErrorMsg(E_LUAERRORIDS id)
{
    if (id < E_LUAERROR_START || id > E_LUAERROR_END)
    {
        return nullptr;
    }
    return s_ErrorTexts[id];
}

// Lua's allocator: every block from the runtime's hooks. Lua relies on a
// shrinking reallocation never failing; when the pools cannot serve a
// smaller copy, the old block is kept, being large enough.
void* CLuaState::Allocate(void* /*userData*/, void* block, std::size_t oldSize, std::size_t newSize)
{
    if (newSize == 0)
    {
        vz_lua_free(block, static_cast<long>(oldSize));
        return nullptr;
    }
    const long old = block != nullptr ? static_cast<long>(oldSize) : 0;
    void* moved = vz_lua_realloc(block, old, static_cast<long>(newSize), "VZLua_State", 0, "Allocate");
    if (moved == nullptr && block != nullptr && newSize <= oldSize)
    {
        return block;
    }
    return moved;
}

int CLuaState::OpenLibraries(lua_State* L)
{
    auto* self = static_cast<CLuaState*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    const long mask = self->m_lLibraries;
    if ((mask & LIB_BASE) != 0)
    {
        OpenOne(L, luaopen_base, "");
        SetGlobalNil(L, "dofile");
        SetGlobalNil(L, "loadfile");
        // newproxy hands out userdata with a metatable the script writes:
        // a finalizer there runs wherever the collector does, outside any
        // protected call and with no instruction budget.
        SetGlobalNil(L, "newproxy");
        lua_register(L, "loadstring", &LoadString);
        lua_register(L, "load", &Load);
        // resume and wrap are replaced by versions that keep track of the
        // running thread; each keeps the library's resume as its upvalue.
        lua_getfield(L, LUA_GLOBALSINDEX, "coroutine");
        if (lua_istable(L, -1))
        {
            lua_getfield(L, -1, "resume");
            lua_pushvalue(L, -1);
            lua_pushcclosure(L, &Resume, 1);
            lua_setfield(L, -3, "resume");
            lua_pushcclosure(L, &Wrap, 1);
            lua_setfield(L, -2, "wrap");
        }
        lua_pop(L, 1);
    }
    if ((mask & LIB_TABLE) != 0)
    {
        OpenOne(L, luaopen_table, LUA_TABLIBNAME);
        lua_getfield(L, LUA_GLOBALSINDEX, LUA_TABLIBNAME);
        if (lua_istable(L, -1))
        {
            lua_pushcfunction(L, &GetN);
            lua_setfield(L, -2, "getn");
        }
        lua_pop(L, 1);
    }
    if ((mask & LIB_STRING) != 0)
    {
        OpenOne(L, luaopen_string, LUA_STRLIBNAME);
    }
    if ((mask & LIB_MATH) != 0)
    {
        OpenOne(L, luaopen_math, LUA_MATHLIBNAME);
    }
    if ((mask & LIB_OS) != 0)
    {
        OpenOne(L, luaopen_os, LUA_OSLIBNAME);
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, &ProcessorClock);
        lua_setfield(L, -2, "clock");
        lua_setfield(L, LUA_GLOBALSINDEX, LUA_OSLIBNAME);
        // luaopen_os filed its table as a loaded module too.
        lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
        if (lua_istable(L, -1))
        {
            lua_pushnil(L);
            lua_setfield(L, -2, LUA_OSLIBNAME);
        }
        lua_pop(L, 1);
    }
    lua_pushlightuserdata(L, &s_StateKey);
    lua_pushlightuserdata(L, self);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_register(L, "print", &StaticCallBack_Print);
    CLuaUtils::Prepare(L);
    // The handler is made here, where a failed allocation is caught, and
    // fetched from the registry afterwards, which allocates nothing.
    lua_pushlightuserdata(L, &s_HandlerKey);
    lua_pushcfunction(L, &StaticCallBack_HandleError);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_settop(L, 0);
    return 0;
}

CLuaState::CLuaState(IBridge* bridge, long libraries) : m_pBridge(bridge), m_lLibraries(libraries)
{
    m_pState = lua_newstate(&Allocate, nullptr);
    if (m_pState == nullptr)
    {
        return;
    }
    lua_atpanic(m_pState, &Panic);
    if (lua_cpcall(m_pState, &OpenLibraries, this) != 0)
    {
        lua_close(m_pState);
        m_pState = nullptr;
        return;
    }
    lua_settop(m_pState, 0);
    PushErrorHandler();
    m_lErrorHandler = lua_gettop(m_pState);
}

CLuaState::~CLuaState()
{
    if (m_pState != nullptr)
    {
        Collect();
        lua_close(m_pState);
    }
}

void CLuaState::PushErrorHandler() const
{
    lua_State* L = GetState();
    lua_pushlightuserdata(L, &s_HandlerKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

int CLuaState::CallResume(lua_State* L, int first, int resumeUpvalue)
{
    lua_State* co = lua_tothread(L, first);
    luaL_argcheck(L, co != nullptr, first, "coroutine expected");
    CLuaState* state = GetLuaState(L);
    // Put back whatever ran before, also when an error unwinds this frame.
    struct SRunning
    {
        CLuaState* state;
        lua_State* previous;
        ~SRunning() { state->m_pThread = previous; }
    } running{state, state->m_pThread};
    state->m_pThread = co;
    const int base = first - 1;
    lua_pushvalue(L, lua_upvalueindex(resumeUpvalue));
    lua_insert(L, first);
    lua_call(L, lua_gettop(L) - first, LUA_MULTRET);
    return lua_gettop(L) - base;
}

int CLuaState::Resume(lua_State* L)
{
    return CallResume(L, 1, 1);
}

int CLuaState::Wrap(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_State* co = lua_newthread(L);
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushcclosure(L, &WrapCall, 2); // the thread, the library's resume
    return 1;
}

int CLuaState::WrapCall(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    CallResume(L, 1, 2);
    if (!lua_toboolean(L, 1))
    {
        lua_settop(L, 2);
        lua_error(L); // the coroutine's error, as it was raised
    }
    return lua_gettop(L) - 1;
}

void CLuaState::Collect()
{
    lua_gc(m_pState, LUA_GCCOLLECT, 0);
}

CLuaFunction* CLuaState::Parse(const char* chunkName, const char* text, long length)
{
    m_Error.clear();
    const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : std::strlen(text);
    if (IsPrecompiled(text, size))
    {
        m_Error = PRECOMPILED_REFUSED;
        return nullptr;
    }
    lua_State* L = GetState();
    if (luaL_loadbuffer(L, text, size, chunkName) != 0)
    {
        const char* message = lua_tostring(L, -1);
        m_Error = message != nullptr ? message : "";
        lua_pop(L, 1);
        return nullptr;
    }
    auto* function =
        new (sizeof(CLuaFunction), "CLuaFunction", "VZLua_State", "Parse", __LINE__) CLuaFunction(*this, -1);
    lua_pop(GetState(), 1);
    if (function == nullptr)
    {
        m_Error = "not enough memory";
    }
    return function;
}

CLuaTable* CLuaState::NewTable()
{
    lua_newtable(GetState());
    auto* table =
        new (sizeof(CLuaTable), "CLuaTable", "VZLua_State", "NewTable", __LINE__) CLuaTable(*this, -1);
    lua_pop(GetState(), 1);
    return table;
}

void CLuaState::SetGlobal(const char* name, const SLuaVariant& value)
{
    CLuaVariant::Push(*this, value);
    lua_setfield(GetState(), LUA_GLOBALSINDEX, name);
}

void CLuaState::Pop(long count)
{
    lua_pop(GetState(), static_cast<int>(count));
}

long CLuaState::GetTop() const
{
    return lua_gettop(GetState());
}

void CLuaState::SetError(const char* message)
{
    luaL_error(GetState(), "%s", message);
    __builtin_unreachable();
}

CLuaState* CLuaState::GetLuaState(lua_State* L)
{
    lua_pushlightuserdata(L, &s_StateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* state = static_cast<CLuaState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return state;
}

int CLuaState::StaticCallBack_Print(lua_State* L)
{
    CLuaState* state = GetLuaState(L);
    if (state != nullptr)
    {
        state->Print(L);
    }
    return 0;
}

void CLuaState::Print(lua_State* L)
{
    const int n = lua_gettop(L);
    TString line;
    lua_getfield(L, LUA_GLOBALSINDEX, "tostring");
    for (int i = 1; i <= n; ++i)
    {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        const char* text = lua_tostring(L, -1);
        if (text == nullptr)
        {
            luaL_error(L, "`tostring' must return a string to `print'");
        }
        if (i > 1)
        {
            line += '\t';
        }
        line += text;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (m_pBridge != nullptr)
    {
        m_pBridge->OnPrint(line);
    }
}

int CLuaState::StaticCallBack_HandleError(lua_State* L)
{
    // The last levels shown after a gap, and the level at which a deep
    // stack is cut.
    constexpr int CUT_AT = 12;
    constexpr int LAST_LEVELS = 10;
    luaL_Buffer buffer;
    if (lua_gettop(L) > 0)
    {
        if (!lua_isstring(L, 1))
        {
            lua_settop(L, 1);
            return 1;
        }
        lua_settop(L, 1);
        luaL_buffinit(L, &buffer);
        lua_pushvalue(L, 1);
        luaL_addvalue(&buffer);
        luaL_addchar(&buffer, '\n');
    }
    else
    {
        luaL_buffinit(L, &buffer);
    }
    luaL_addstring(&buffer, "stack traceback:");
    lua_Debug ar;
    bool cut = false;
    for (int level = 1; lua_getstack(L, level, &ar) != 0; ++level)
    {
        if (level == CUT_AT && !cut)
        {
            cut = true;
            if (lua_getstack(L, CUT_AT + LAST_LEVELS + 1, &ar) != 0)
            {
                luaL_addstring(&buffer, "\n\t...");
                int last = CUT_AT + LAST_LEVELS + 1;
                while (lua_getstack(L, last + 1, &ar) != 0)
                {
                    ++last;
                }
                level = last - LAST_LEVELS; // the loop's step lands on the first shown
                continue;
            }
            lua_getstack(L, level, &ar);
        }
        lua_getinfo(L, "Snl", &ar);
        luaL_addstring(&buffer, "\n\t");
        luaL_addstring(&buffer, ar.short_src);
        luaL_addchar(&buffer, ':');
        if (ar.currentline > 0)
        {
            lua_pushfstring(L, "%d:", ar.currentline);
            luaL_addvalue(&buffer);
        }
        const char* kind = ar.namewhat != nullptr ? ar.namewhat : "";
        if (std::strcmp(kind, "global") == 0 || std::strcmp(kind, "local") == 0 ||
            std::strcmp(kind, "field") == 0 || std::strcmp(kind, "method") == 0)
        {
            lua_pushfstring(L, " in function `%s'", ar.name != nullptr ? ar.name : "?");
            luaL_addvalue(&buffer);
        }
        else if (std::strcmp(ar.what, "main") == 0)
        {
            luaL_addstring(&buffer, " in main chunk");
        }
        else if (std::strcmp(ar.what, "C") == 0 || std::strcmp(ar.what, "tail") == 0)
        {
            luaL_addstring(&buffer, " ?");
        }
        else
        {
            lua_pushfstring(L, " in function <%s:%d>", ar.short_src, ar.linedefined);
            luaL_addvalue(&buffer);
        }
    }
    luaL_pushresult(&buffer);
    return 1;
}

} // namespace Vuzor
