/*
 * Keeps Lua values reachable from C++ and moves plain values between the host and the stack. A
 * reference stores its value in the registry through Stash, brings it back with Push, and notes
 * the slot in m_lPushed so that Pop can take out exactly that slot. Table access and function
 * calls are built on this pair, with CLuaVariant turning records into stack values and back.
 * Records of tables, functions and full userdata hold only a stack index, so they are usable only
 * while that slot is intact. Text conversion goes through one registry slot shared by the
 * protected call and its caller.
 */
#include "ui/lua/VZLua_Object.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstdint>
#include <optional>

#include "ui/kernel/VZKernel_ElementHub.h"

namespace Vuzor
{

namespace
{

// Makes a relative index absolute so that later pushes don't shift its meaning: with five values
// on the stack, -1 becomes 5 and -2 becomes 4. Pseudo-indices such as LUA_REGISTRYINDEX are
// negative too and must not be passed in.
long Absolute(lua_State* L, long index)
{
    return index < 0 ? lua_gettop(L) + index + 1 : index;
}

// Pushes the registry entry key of a reference: its own address.
void PushKey(lua_State* L, const void* owner)
{
    lua_pushlightuserdata(L, const_cast<void*>(owner));
}

} // namespace

// CLuaObject

CLuaObject::CLuaObject(CLuaState& state) : m_pState(&state)
{
    // Stashing nil sets the type to LUA_TNIL rather than the initial -1, and a later Push then
    // yields nil.
    lua_pushnil(state.GetState());
    Stash();
    lua_pop(state.GetState(), 1);
}

CLuaObject::CLuaObject(CLuaState& state, long index) : m_pState(&state)
{
    SetFromStack(index);
}

// The copy files the same Lua value under its own address, so either reference can be destroyed
// first without affecting the other.
CLuaObject::CLuaObject(const CLuaObject& other) : m_pState(other.m_pState)
{
    other.Push();
    Stash();
    other.Pop();
}

// Setting the entry to nil lets Lua collect the value once nothing else refers to it. The Lua
// state must still be open here, so references have to go before their state.
CLuaObject::~CLuaObject()
{
    lua_State* L = m_pState->GetState();
    PushKey(L, this);
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Both references must belong to the same state, because other pushes onto its own stack while
// Stash reads the top of this one's. Overwriting the registry entry releases the value held
// before.
CLuaObject& CLuaObject::operator=(const CLuaObject& other)
{
    if (this != &other)
    {
        other.Push();
        Stash();
        other.Pop();
    }
    return *this;
}

// Compares the Lua values, not the references, and lua_equal may run an __eq metamethod. One
// lua_pop removes both values, so both push records are cleared by hand.
bool CLuaObject::operator==(const CLuaObject& other) const
{
    lua_State* L = m_pState->GetState();
    Push();
    other.Push();
    const bool equal = lua_equal(L, -1, -2) != 0;
    lua_pop(L, 2);
    m_lPushed = 0;
    other.m_lPushed = 0;
    return equal;
}

void CLuaObject::SetFromStack(long index)
{
    lua_State* L = m_pState->GetState();
    lua_pushvalue(L, static_cast<int>(index));
    Stash();
    lua_pop(L, 1);
}

// Only one push is remembered: a second Push before Pop overwrites the record, and the first copy
// then has to be removed by other means.
void CLuaObject::Push() const
{
    lua_State* L = m_pState->GetState();
    PushKey(L, this);
    lua_rawget(L, LUA_REGISTRYINDEX);
    m_lPushed = lua_gettop(L);
}

void CLuaObject::Pop() const
{
    if (m_lPushed > 0)
    {
        // Removes the recorded slot rather than the top, so values pushed later survive and slide
        // down by one. Nothing below that slot may have been removed since Push, or the index
        // would name another value.
        lua_remove(m_pState->GetState(), static_cast<int>(m_lPushed));
    }
    m_lPushed = 0;
}

void CLuaObject::Stash()
{
    lua_State* L = m_pState->GetState();
    m_lType = lua_type(L, -1);
    PushKey(L, this);
    // With the key on top, the value has moved from -1 to -2. Its copy goes into the registry with
    // the key, leaving the original on top.
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// CLuaFunction

CLuaFunction::CLuaFunction(CLuaState& state, long index)
    : CLuaObject(state, index), m_Results(RECORDED_RESULTS)
{
}

// Only the function reference is copied; the status, error text and recorded results start blank.
CLuaFunction::CLuaFunction(const CLuaFunction& other) : CLuaObject(other), m_Results(RECORDED_RESULTS) {}

CLuaFunction& CLuaFunction::operator=(const CLuaFunction& other)
{
    CLuaObject::operator=(other);
    return *this;
}

long CLuaFunction::Execute(const TLuaVariantArray& arguments)
{
    CLuaState& state = *GetLuaState();
    // The C++ up the stack (a binding that writes an element twice, the
    // host that called) may hold what the script destroys.
    std::optional<CElementHub::CWalk> walk;
    if (CElementHub* hub = state.GetElementHub())
    {
        walk.emplace(*hub);
    }
    lua_State* L = state.GetState();
    m_lStatus = 0;
    m_Error.clear();
    m_lResultCount = 0;
    const int base = lua_gettop(L);
    // The two extra slots are for the error handler and the function itself.
    if (lua_checkstack(L, static_cast<int>(arguments.size()) + 2) == 0)
    {
        m_lStatus = LUA_ERRRUN;
        m_Error = "stack overflow";
        return -1;
    }
    state.PushErrorHandler();
    const int handler = lua_gettop(L);
    Push();
    CLuaVariant::Push(state, arguments);
    // lua_pcall is told arguments.size(), so each variant must have pushed exactly one value.
    m_lStatus = lua_pcall(L, static_cast<int>(arguments.size()), LUA_MULTRET, handler);
    // The call has already taken the function off the stack; a leftover record would make a later
    // Pop remove an unrelated slot.
    Consumed();
    if (m_lStatus != 0)
    {
        const char* message = lua_tostring(L, -1);
        m_Error = message != nullptr ? message : "";
        lua_pop(L, 1);
        lua_remove(L, handler);
        return -1;
    }
    // Removing the handler moves the results down to base + 1. With base 3, the handler is at 4
    // and two results at 5 and 6; afterwards they are at 4 and 5, and the count is 5 - 3 = 2.
    lua_remove(L, handler);
    m_lResultCount = lua_gettop(L) - base;
    for (int i = 0; i < RECORDED_RESULTS; ++i)
    {
        // Slots beyond the actual result count are reset to nil, so nothing remains from an
        // earlier run. Recorded strings and stack indices hold only until the caller pops the
        // results.
        m_Results[static_cast<std::size_t>(i)] = SLuaVariant();
        if (i < m_lResultCount)
        {
            CLuaVariant::Pull(state, base + 1 + i, m_Results[static_cast<std::size_t>(i)]);
        }
    }
    return m_lResultCount;
}

// CLuaTable

void CLuaTable::SetN(long n)
{
    lua_State* L = GetLuaState()->GetState();
    Push();
    lua_pushnumber(L, static_cast<lua_Number>(n));
    lua_setfield(L, -2, "n");
    Pop();
}

namespace
{

// The key must not be nil, since lua_settable raises a Lua error for it and there is no protected
// call here. A __newindex metamethod on the table is honoured.
void SetInTable(const CLuaObject& table, const SLuaVariant& key, const SLuaVariant& value)
{
    CLuaState& state = *table.GetLuaState();
    table.Push();
    CLuaVariant::Push(state, key);
    CLuaVariant::Push(state, value);
    lua_settable(state.GetState(), -3);
    table.Pop();
}

} // namespace

void CLuaTable::SetValue(const SLuaVariant& key, const SLuaVariant& value)
{
    SetInTable(*this, key, value);
}

// CLuaWeakTable

CLuaWeakTable::CLuaWeakTable(CLuaState& state) : CLuaObject(state)
{
    // The base constructor has stashed nil; the Stash below replaces it with the new table. Mode
    // "v" lets an entry vanish once its value is otherwise unreferenced, so a key set earlier may
    // later be missing.
    lua_State* L = state.GetState();
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, "__mode");
    lua_pushstring(L, "v");
    lua_rawset(L, -3);
    lua_setmetatable(L, -2);
    Stash();
    lua_pop(L, 1);
}

void CLuaWeakTable::SetValue(const SLuaVariant& key, const SLuaVariant& value)
{
    SetInTable(*this, key, value);
}

bool CLuaWeakTable::GetValue(const SLuaVariant& key, SLuaVariant& out) const
{
    CLuaState& state = *GetLuaState();
    lua_State* L = state.GetState();
    out = SLuaVariant();
    Push();
    CLuaVariant::Push(state, key);
    lua_gettable(L, -2);
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        Pop();
        return false;
    }
    // The table is removed from beneath the value before Pull records the index. If the table is
    // at 3 and the value at 4, the value ends up at 3; pulling first would record 4.
    Pop();
    CLuaVariant::Pull(state, -1, out);
    return true;
}

// CLuaVariant

void CLuaVariant::Push(CLuaState& state, const SLuaVariant& value)
{
    lua_State* L = state.GetState();
    switch (value.m_lType)
    {
    case LUA_TNIL:
        lua_pushnil(L);
        break;
    case LUA_TBOOLEAN:
        lua_pushboolean(L, value.m_bValue ? 1 : 0);
        break;
    case LUA_TLIGHTUSERDATA:
        lua_pushlightuserdata(L, value.m_pValue);
        break;
    case LUA_TNUMBER:
        lua_pushnumber(L, static_cast<lua_Number>(value.m_fValue));
        break;
    case LUA_TSTRING:
        // Copies up to the first zero byte, so text with embedded zeros is cut short on this path.
        lua_pushstring(L, value.m_szValue);
        break;
    case LUA_TTABLE:
    case LUA_TFUNCTION:
    case LUA_TUSERDATA:
        // These types are pushed as a copy of their original slot, which must still hold the
        // value.
        lua_pushvalue(L, static_cast<int>(value.m_lStackIndex));
        break;
    default: // none and thread push nothing
        break;
    }
}

void CLuaVariant::Push(CLuaState& state, const TLuaVariantArray& values)
{
    for (const SLuaVariant& value : values)
    {
        Push(state, value);
    }
}

void CLuaVariant::Pop(CLuaState& state, long n)
{
    lua_pop(state.GetState(), static_cast<int>(n));
}

// Stores an absolute index, so the record stays right when more is pushed. A string is recorded as
// a pointer into Lua's memory, valid only while Lua keeps that string alive.
void CLuaVariant::Pull(CLuaState& state, long index, SLuaVariant& out)
{
    lua_State* L = state.GetState();
    out = SLuaVariant();
    out.m_lStackIndex = Absolute(L, index);
    const int at = static_cast<int>(out.m_lStackIndex);
    out.m_lType = lua_type(L, at);
    switch (out.m_lType)
    {
    case LUA_TBOOLEAN:
        out.m_bValue = lua_toboolean(L, at) != 0;
        break;
    case LUA_TLIGHTUSERDATA:
    case LUA_TUSERDATA:
        out.m_pValue = lua_touserdata(L, at);
        break;
    case LUA_TNUMBER:
        out.m_fValue = static_cast<float>(lua_tonumber(L, at));
        break;
    case LUA_TSTRING:
        out.m_szValue = lua_tostring(L, at);
        break;
    default:
        break;
    }
}

void CLuaVariant::Set(SLuaVariant& v, bool value)
{
    v.m_lType = LUA_TBOOLEAN;
    v.m_pValue = nullptr;
    v.m_bValue = value;
}

void CLuaVariant::Set(SLuaVariant& v, void* value)
{
    v.m_lType = LUA_TLIGHTUSERDATA;
    v.m_pValue = value;
}

void CLuaVariant::Set(SLuaVariant& v, long value)
{
    // Goes through float, so whole numbers above 16777216 may be rounded: 16777217 becomes
    // 16777216.
    Set(v, static_cast<float>(value));
}

void CLuaVariant::Set(SLuaVariant& v, float value)
{
    v.m_lType = LUA_TNUMBER;
    // Clears the whole union first, as the number may fill only part of it; the order matters
    // because both share the same storage.
    v.m_pValue = nullptr;
    v.m_fValue = value;
}

void CLuaVariant::Set(SLuaVariant& v, const char* value)
{
    v.m_lType = LUA_TSTRING;
    // Keeps the pointer without copying, so the text must outlive the use of the variant.
    v.m_szValue = value;
}

void CLuaVariant::SetNil(SLuaVariant& v)
{
    v.m_lType = LUA_TNIL;
    v.m_pValue = nullptr;
}

// CLuaPush

void CLuaPush::Pushed(long type)
{
    m_lType = type;
    m_lIndex = lua_gettop(m_pState->GetState());
}

void CLuaPush::PushNumber(double value)
{
    lua_pushnumber(m_pState->GetState(), value);
}

CLuaPush::CLuaPush(bool autoPop, CLuaState& state) : m_pState(&state), m_bAutoPop(autoPop)
{
    lua_pushnil(state.GetState());
    Pushed(LUA_TNIL);
}

CLuaPush::CLuaPush(CLuaState& state, bool value, bool autoPop) : m_pState(&state), m_bAutoPop(autoPop)
{
    lua_pushboolean(state.GetState(), value ? 1 : 0);
    Pushed(LUA_TBOOLEAN);
}

// The small integer forms are recorded with the boolean's code, the larger
// ones with the number's; nothing reads the record.
#define VZ_LUA_PUSH_NUMBER(T, CODE)                                                                          \
    CLuaPush::CLuaPush(CLuaState& state, T value, bool autoPop) : m_pState(&state), m_bAutoPop(autoPop)      \
    {                                                                                                        \
        PushNumber(static_cast<double>(value));                                                              \
        Pushed(CODE);                                                                                        \
    }
VZ_LUA_PUSH_NUMBER(char, LUA_TBOOLEAN)
VZ_LUA_PUSH_NUMBER(short, LUA_TBOOLEAN)
VZ_LUA_PUSH_NUMBER(long, LUA_TNUMBER)
VZ_LUA_PUSH_NUMBER(unsigned char, LUA_TBOOLEAN)
VZ_LUA_PUSH_NUMBER(unsigned short, LUA_TBOOLEAN)
VZ_LUA_PUSH_NUMBER(unsigned long, LUA_TNUMBER)
VZ_LUA_PUSH_NUMBER(float, LUA_TNUMBER)
#undef VZ_LUA_PUSH_NUMBER

CLuaPush::CLuaPush(CLuaState& state, const char* value, bool autoPop) : m_pState(&state), m_bAutoPop(autoPop)
{
    lua_pushstring(state.GetState(), value);
    Pushed(LUA_TSTRING);
}

CLuaPush::CLuaPush(CLuaState& state, const TString& value, bool autoPop)
    : m_pState(&state), m_bAutoPop(autoPop)
{
    // Passes the length, so embedded zeros are preserved.
    lua_pushlstring(state.GetState(), value.data(), value.size());
    Pushed(LUA_TSTRING);
}

CLuaPush::CLuaPush(CLuaState& state, const CLuaObject& value, bool autoPop)
    : m_pState(&state), m_bAutoPop(autoPop)
{
    // The pushed slot is removed through m_lIndex, so the caller must not also call value.Pop()
    // for it.
    value.Push();
    Pushed(value.GetType());
}

CLuaPush::~CLuaPush()
{
    if (m_bAutoPop)
    {
        // Scoped pushes must end in reverse order, as nested scopes do. With pushes at 5 and 6,
        // removing 5 first would move the other to 5, and its own removal at 6 would miss it.
        lua_remove(m_pState->GetState(), static_cast<int>(m_lIndex));
    }
}

// CLuaUtils

namespace
{

// The registry slot through which ToString hands a value into its protected
// call and the text out of it. The slot exists from the state's start, so
// storing into it never allocates.
char s_ConversionSlot;

// The protected part of ToString; its one argument carries the stack
// index being converted, which an error names.
int CallToString(lua_State* L)
{
    const auto index = static_cast<int>(reinterpret_cast<std::intptr_t>(lua_touserdata(L, 1)));
    // This key is pushed first so that it lies beneath the result of tostring, which is the order
    // the final lua_rawset needs.
    lua_pushlightuserdata(L, &s_ConversionSlot);
    lua_getfield(L, LUA_GLOBALSINDEX, "tostring");
    lua_pushlightuserdata(L, &s_ConversionSlot);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_call(L, 1, 1);
    // Tests the exact type, because lua_isstring would also accept a number.
    if (lua_type(L, -1) != LUA_TSTRING)
    {
        lua_pushfstring(L, "bad argument #%d to '?' (string expected, got %s)", index, luaL_typename(L, -1));
        lua_error(L);
    }
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

void SetConversionSlot(lua_State* L, int index)
{
    lua_pushlightuserdata(L, &s_ConversionSlot);
    // The key just pushed shifts relative indices by one, so -1 must be read as -2; absolute ones
    // are unaffected.
    lua_pushvalue(L, index < 0 ? index - 1 : index);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace

void CLuaUtils::Prepare(lua_State* L)
{
    // The placeholder is true rather than nil, since a nil entry would not keep its place in the
    // registry.
    lua_pushboolean(L, 1);
    SetConversionSlot(L, -1);
    lua_pop(L, 1);
}

const char* CLuaUtils::ToString(CLuaState& state, long index)
{
    // Everything that may allocate runs inside lua_cpcall, so even an
    // exhausted pool ends in an error text rather than in Lua's panic.
    lua_State* L = state.GetState();
    const long at = Absolute(L, index);
    SetConversionSlot(L, static_cast<int>(at));
    // lua_cpcall discards whatever its function returns, hence the slot for the text and the index
    // packed into the pointer argument. On failure it leaves the error message on top.
    if (lua_cpcall(L, &CallToString, reinterpret_cast<void*>(static_cast<std::intptr_t>(at))) != 0)
    {
        lua_pushboolean(L, 1);
        SetConversionSlot(L, -1);
        lua_pop(L, 1);
        return nullptr;
    }
    // The text is put on the stack before the slot is reset, which keeps it alive for the returned
    // pointer. Restoring true stops the registry from holding on to it.
    lua_pushlightuserdata(L, &s_ConversionSlot);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushboolean(L, 1);
    SetConversionSlot(L, -1);
    lua_pop(L, 1);
    return lua_tostring(L, -1);
}

void* CLuaUtils::GetUserData(CLuaState& state, const char* typeName, long index)
{
    lua_State* L = state.GetState();
    tolua_Error error;
    // The type check must come first, because tolua_tousertype unwraps the userdata without
    // checking its class.
    if (tolua_isusertype(L, static_cast<int>(index), typeName, 0, &error) == 0)
    {
        return nullptr;
    }
    return tolua_tousertype(L, static_cast<int>(index), nullptr);
}

void CLuaUtils::PushUserData(CLuaState& state, const char* typeName, void* object)
{
    tolua_pushusertype(state.GetState(), object, typeName);
}

} // namespace Vuzor
