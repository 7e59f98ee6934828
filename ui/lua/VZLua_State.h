#pragma once
// One Lua interpreter state of a presentation. Every block the interpreter
// allocates comes from the UI runtime's pools through the Lua hooks. The
// state opens a chosen set of libraries, sends `print` to a bridge instead
// of a console, keeps on the stack (at a fixed position, for its whole life)
// a message handler that appends a traceback to every run-time error, and
// compiles source text into function objects. The texts of the errors the
// host raises inside scripts are here too.
//
// Scripts come from presentation files, so what a state offers them is
// narrowed: the base library loses dofile and loadfile, load and loadstring
// refuse precompiled chunks (a leading escape byte), the `os` table holds
// only `clock`, and the io, package and debug libraries are never opened.
// Parse refuses precompiled chunks too.
//
// The interpreter is Lua 5.1 (built as C++), whose numbers are doubles.
// Limitations: an allocation failure while a host operation works on the
// stack outside a protected call (the references of VZLua_Object) ends the
// process through Lua's panic function; only the constructor, compiling,
// running and ToString are protected.
#include <cstddef>
#include <string>

#include "ui/kernel/VZKernel_Memory.h"

struct lua_State;

namespace Vuzor
{

class CLuaFunction;
class CLuaTable;
struct SLuaVariant;

enum E_LUAERRORIDS
{
    E_LUAERROR_START = 0,
    E_LUAERROR_EVENTPARAMS,
    E_LUAERROR_UNSUPPORTEDTYPE,
    E_LUAERROR_EVENTNAMENIL,
    E_LUAERROR_NOTCHILD,
    E_LUAERROR_PARENTNOTNODE,
    E_LUAERROR_INVALIDELEMENT,
    E_LUAERROR_NUMBERORSTRING,
    E_LUAERROR_END
};

// The text of an id from E_LUAERROR_START to E_LUAERROR_END; null for any
// other value.
const char* GetLuaErrorMsg(E_LUAERRORIDS id);

class CLuaState
{
public:
    enum ELibrary : long
    {
        LIB_BASE = 1,
        LIB_TABLE = 2,
        LIB_STRING = 4,
        LIB_MATH = 8,
        LIB_OS = 16, // only os.clock
        LIB_ALL = 31
    };

    class IBridge
    {
    public:
        virtual ~IBridge() = default;
        virtual void OnPrint(TString& text) = 0;
    };

    // A state whose interpreter could not be made (the pools were
    // exhausted) answers false to IsOpen; nothing else may be asked of it.
    CLuaState(IBridge* bridge, long libraries);
    ~CLuaState();
    CLuaState(const CLuaState&) = delete;
    CLuaState& operator=(const CLuaState&) = delete;

    bool IsOpen() const { return m_pState != nullptr; }
    lua_State* GetState() const { return m_pState; }

    // Null on a syntax error, a precompiled chunk or exhausted memory, with
    // the reason in GetError. A length of zero or less takes the text up to
    // its terminating zero. Free the result with DeleteTagged.
    CLuaFunction* Parse(const char* chunkName, const char* text, long length);
    const TString& GetError() const { return m_Error; }

    CLuaTable* NewTable(); // free with DeleteTagged
    void SetGlobal(const char* name, const SLuaVariant& value);
    void Pop(long count);
    long GetTop() const;
    long GetErrorHandlerIndex() const { return m_lErrorHandler; }

    void SetContextData(void* data) { m_pContextData = data; }
    void* GetContextData() const { return m_pContextData; }

    // Raises a Lua error with the message, prefixed with the position of
    // the calling script function; does not return.
    [[noreturn]] void SetError(const char* message);

    // The state a native function called from Lua belongs to.
    static CLuaState* GetLuaState(lua_State* L);
    static int StaticCallBack_Print(lua_State* L);
    static int StaticCallBack_HandleError(lua_State* L);

    // A full garbage collection.
    void Collect();

    // The interpreter's allocator (a lua_Alloc): every block through the
    // runtime's Lua hooks; a shrinking reallocation never fails.
    static void* Allocate(void* userData, void* block, std::size_t oldSize, std::size_t newSize);

private:
    void Print();
    static int OpenLibraries(lua_State* L);

    lua_State* m_pState = nullptr;
    IBridge* m_pBridge;
    TString m_Error;
    void* m_pContextData = nullptr;
    long m_lErrorHandler = 0;
    long m_lLibraries;
};

} // namespace Vuzor
