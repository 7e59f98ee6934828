#pragma once
// The host's vocabulary for a Lua state: references that keep a Lua value
// alive outside the stack (CLuaObject; CLuaFunction with its results and
// error text; CLuaTable; CLuaWeakTable with weak values), a plain value
// record that travels between the host and the stack (SLuaVariant with
// CLuaVariant), a scoped push (CLuaPush) and conversions (CLuaUtils).
//
// Every operation leaves the stack as high as it found it unless it says it
// leaves a value on top. A reference lives in the registry under the light
// userdata of its own address, so it must not move while it holds a value.
//
// Lua 5.1 numbers are doubles; a variant still carries a number as a 32-bit
// float, so a value that crosses the host through a variant keeps 24 bits
// of precision. Lua 5.1 has no stored table size: SetN stores the count in
// the table's field "n".
#include <vector>

#include "ui/lua/VZLua_State.h"

namespace Vuzor
{

struct SLuaVariant
{
    long m_lType = 0; // a lua_type code: -1 none, 0 nil ... 8 thread
    long m_lStackIndex = 0;
    union
    {
        bool m_bValue;
        void* m_pValue;
        float m_fValue;
        const char* m_szValue;
    };
    SLuaVariant() : m_pValue(nullptr) {}
};

using TLuaVariantArray = std::vector<SLuaVariant, CAllocator<SLuaVariant>>;

class CLuaObject
{
public:
    explicit CLuaObject(CLuaState& state);
    CLuaObject(CLuaState& state, long index);
    CLuaObject(const CLuaObject& other);
    ~CLuaObject();
    CLuaObject& operator=(const CLuaObject& other);
    bool operator==(const CLuaObject& other) const;

    void SetFromStack(long index);
    void Push() const;
    void Pop() const;
    // Stores the value on top of the stack, which stays there.
    void Stash();
    long GetType() const { return m_lType; }
    CLuaState* GetLuaState() const { return m_pState; }
    long GetPushedIndex() const { return m_lPushed; }

protected:
    // The pushed value was consumed (by a call): only the record is cleared.
    void Consumed() const { m_lPushed = 0; }

private:
    CLuaState* m_pState;
    long m_lType = -1;
    mutable long m_lPushed = 0;
};

class CLuaFunction : public CLuaObject
{
public:
    static constexpr int RECORDED_RESULTS = 4;

    CLuaFunction(CLuaState& state, long index);
    CLuaFunction(const CLuaFunction& other);
    CLuaFunction& operator=(const CLuaFunction& other);

    // Runs the function in a protected call. The number of results, which
    // stay on the stack for the caller to pop, or -1 on failure with the
    // message and traceback in GetError and the stack as it was. Elements
    // the run destroys are freed as it ends (unless an outer walk holds
    // them longer), and so is a presentation it has deleted, with this
    // function's state: a caller that keeps the function or the state past
    // such a run holds its own CElementHub::CWalk around both.
    long Execute(const TLuaVariantArray& arguments);
    const TString& GetError() const { return m_Error; }
    void SetError(const char* text) { m_Error = text != nullptr ? text : ""; }
    const TLuaVariantArray& GetReturn() const { return m_Results; }
    long GetStatus() const { return m_lStatus; }

private:
    long m_lResultCount = 0;
    TLuaVariantArray m_Results;
    long m_lStatus = 0;
    TString m_Error;
};

class CLuaTable : public CLuaObject
{
public:
    CLuaTable(CLuaState& state, long index) : CLuaObject(state, index) {}
    void SetN(long n);
    void SetValue(const SLuaVariant& key, const SLuaVariant& value);
    long GetTableIndex() const { return GetPushedIndex(); }
};

class CLuaWeakTable : public CLuaObject
{
public:
    explicit CLuaWeakTable(CLuaState& state);
    void SetValue(const SLuaVariant& key, const SLuaVariant& value);
    // True with the value left on top of the stack (out names its index);
    // false with the stack unchanged.
    bool GetValue(const SLuaVariant& key, SLuaVariant& out) const;
};

class CLuaVariant
{
public:
    static void Push(CLuaState& state, const SLuaVariant& value);
    static void Push(CLuaState& state, const TLuaVariantArray& values);
    static void Pop(CLuaState& state, long n);
    static void Pull(CLuaState& state, long index, SLuaVariant& out);
    static void Set(SLuaVariant& v, bool value);
    static void Set(SLuaVariant& v, void* value);
    static void Set(SLuaVariant& v, long value);
    static void Set(SLuaVariant& v, float value);
    static void Set(SLuaVariant& v, const char* value);
    static void Set(SLuaVariant& v, const TString& value) { Set(v, value.c_str()); }
    static void SetNil(SLuaVariant& v);
    static bool IsTable(CLuaState&, const SLuaVariant& v) { return v.m_lType == 5; }
    static bool IsString(CLuaState&, const SLuaVariant& v) { return v.m_lType == 4; }
};

class CLuaPush
{
public:
    CLuaPush(bool autoPop, CLuaState& state);
    CLuaPush(CLuaState& state, bool value, bool autoPop);
    CLuaPush(CLuaState& state, char value, bool autoPop);
    CLuaPush(CLuaState& state, short value, bool autoPop);
    CLuaPush(CLuaState& state, long value, bool autoPop);
    CLuaPush(CLuaState& state, unsigned char value, bool autoPop);
    CLuaPush(CLuaState& state, unsigned short value, bool autoPop);
    CLuaPush(CLuaState& state, unsigned long value, bool autoPop);
    CLuaPush(CLuaState& state, float value, bool autoPop);
    CLuaPush(CLuaState& state, const char* value, bool autoPop);
    CLuaPush(CLuaState& state, const TString& value, bool autoPop);
    CLuaPush(CLuaState& state, const CLuaObject& value, bool autoPop);
    ~CLuaPush();
    CLuaPush(const CLuaPush&) = delete;
    CLuaPush& operator=(const CLuaPush&) = delete;
    long GetIndex() const { return m_lIndex; }

private:
    void Pushed(long type);
    void PushNumber(double value);

    CLuaState* m_pState;
    long m_lType = 0;
    long m_lIndex = 0;
    bool m_bAutoPop;
};

class CLuaUtils
{
public:
    // The text the global `tostring` makes of the value at index, left on
    // top of the stack for the caller to pop. The conversion runs in a
    // protected call: when it fails (or yields no string) the answer is
    // null, the error text is left on top instead, and the process goes on.
    static const char* ToString(CLuaState& state, long index);
    // Makes the registry slot ToString works through; every state does
    // this once, at its start.
    static void Prepare(lua_State* L);
    // The native pointer of a tolua++ object of that class (or a derived
    // one) at index; null for anything else.
    static void* GetUserData(CLuaState& state, const char* typeName, long index);
    static void PushUserData(CLuaState& state, const char* typeName, void* object);
};

} // namespace Vuzor
