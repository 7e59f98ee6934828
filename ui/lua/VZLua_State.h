#pragma once
// One Lua interpreter state of a presentation. Every block the interpreter
// allocates comes from the UI runtime's pools through the Lua hooks. The
// state opens a chosen set of libraries, sends `print` to a bridge instead
// of a console, keeps on the main stack (at a fixed position, for its whole
// life) a message handler that appends a traceback to every run-time error, and
// compiles source text into function objects. The texts of the errors the
// host raises inside scripts are here too.
//
// Scripts come from presentation files, so what a state offers them is
// narrowed: the base library loses dofile, loadfile and newproxy (whose
// writable metatables would let a script install a finalizer), load and loadstring
// refuse precompiled chunks (a leading escape byte), the `os` table holds
// only `clock`, and the io, package and debug libraries are never opened.
// table.getn answers a table's stored size (a number in its field "n",
// which Lua 5.1 no longer keeps itself) before the length of its sequence.
// Parse refuses precompiled chunks too.
//
// Coroutines have stacks of their own: coroutine.resume and coroutine.wrap
// are replaced by versions that record the running thread, and the host
// works on that thread's stack (GetState). The state object and the message
// handler are found through the registry, which all threads share.
//
// The interpreter is Lua 5.1 (built as C++), whose numbers are doubles.
// Limitations:
// [ ] allocation failures in host stack work outside a protected call (the references of
//     VZLua_Object): they end the process through Lua's panic function; only the
//     constructor, compiling, running and ToString are protected; the panic function
//     logs the state and the error first
#include <cstddef>
#include <string>

#include "ui/kernel/VZKernel_Memory.h"

struct lua_State;

namespace Vuzor
{

class CElementHub;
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
    // The thread running now: a coroutine while one runs (coroutine.resume
    // and coroutine.wrap keep track), else the main thread. Every stack
    // operation of the host works on it, so that a bound function called
    // inside a coroutine reads its arguments and raises its errors there.
    lua_State* GetState() const { return m_pThread != nullptr ? m_pThread : m_pState; }
    lua_State* GetMainState() const { return m_pState; }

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
    // The hub whose elements the state's scripts work on: every run of a
    // function holds back the freeing of what it destroys until the run
    // ends, whoever started it (a frame, a host call).
    void SetElementHub(CElementHub* hub) { m_pElementHub = hub; }
    CElementHub* GetElementHub() const { return m_pElementHub; }

    // Pushes the message handler onto the running thread's stack.
    void PushErrorHandler() const;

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
    void Print(lua_State* L);
    static int OpenLibraries(lua_State* L);
    static int Resume(lua_State* L);
    static int Wrap(lua_State* L);
    static int WrapCall(lua_State* L);
    // Calls the library's resume (an upvalue) on the arguments from index
    // first on, with the coroutine at first as the running thread; the
    // number of results, which replace the arguments.
    static int CallResume(lua_State* L, int first, int resumeUpvalue);

    lua_State* m_pState = nullptr;
    lua_State* m_pThread = nullptr;
    IBridge* m_pBridge;
    TString m_Error;
    void* m_pContextData = nullptr;
    CElementHub* m_pElementHub = nullptr;
    long m_lErrorHandler = 0;
    long m_lLibraries;
};

} // namespace Vuzor
