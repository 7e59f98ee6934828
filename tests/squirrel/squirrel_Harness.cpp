/*
 * Opens a Squirrel machine whose memory goes through counting hooks and whose print output,
 * compile errors and runtime errors all end up as text in one Harness. The constructor installs
 * the hooks before it opens the machine, then sets the callbacks and native helpers and only then
 * applies the memory budget. Callbacks find their Harness through the machine's foreign pointer,
 * or through a thread-local pointer when they have no machine. Teardown runs in reverse: the
 * machine closes while the hooks are still installed, so its last blocks are counted too.
 */
#include "squirrel_Harness.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace sqtest
{

namespace
{

// Fallback target for callbacks: release hooks receive no machine, so this is their only way to
// reach the output.
thread_local Harness* t_current = nullptr;
thread_local CountingAllocator* t_alloc = nullptr;

void* CountMalloc(void* user, size_t size)
{
    auto* a = static_cast<CountingAllocator*>(user);
    // A request may use the budget up exactly: with a budget of 100 and 90 live, 10 bytes are
    // granted and 11 refused. A budget of 0 switches the check off.
    if (a->budget && a->live + size > a->budget)
    {
        a->refused++;
        return nullptr;
    }
    void* p = std::malloc(size);
    if (!p)
        return nullptr;
    a->live += size;
    if (a->live > a->peak)
        a->peak = a->live;
    return p;
}

void* CountRealloc(void* user, void* block, size_t oldSize, size_t newSize)
{
    auto* a = static_cast<CountingAllocator*>(user);
    // Only the growth is charged, and shrinking is never refused. On either failure the old block
    // and the count stay as they were, so the caller still owns the block.
    if (a->budget && newSize > oldSize && a->live + (newSize - oldSize) > a->budget)
    {
        a->refused++;
        return nullptr;
    }
    void* p = std::realloc(block, newSize);
    if (!p)
        return nullptr;
    a->live = a->live - oldSize + newSize;
    if (a->live > a->peak)
        a->peak = a->live;
    return p;
}

void CountFree(void* user, void* block, size_t size)
{
    auto* a = static_cast<CountingAllocator*>(user);
    // The count relies on the size the caller reports; a size that differs from the one allocated
    // would make LiveBytes() wrong after closing.
    a->live -= size;
    std::free(block);
}

void PrintFunc(HSQUIRRELVM v, const SQChar* fmt, ...)
{
    char buf[4096];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (Harness* h = Harness::Of(v))
        h->Append(buf);
}

void CompileError(HSQUIRRELVM v, const SQChar* desc, const SQChar* source, SQInteger line, SQInteger column)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "COMPILE ERROR: %s:%d:%d: %s\n", source, line, column, desc);
    if (Harness* h = Harness::Of(v))
        h->Append(buf);
}

SQInteger ErrorHandler(HSQUIRRELVM v)
{
    Harness* h = Harness::Of(v);
    if (!h)
        return 0;
    const SQChar* msg = "(not a string)";
    if (sq_gettop(v) >= 2)
    {
        // The converted string is pushed on top, hence index -1; if conversion fails, the
        // placeholder text is reported.
        if (SQ_SUCCEEDED(sq_tostring(v, 2)))
            sq_getstring(v, -1, &msg);
    }
    h->Append(std::string("ERROR: ") + msg + "\n");
    SQStackInfos si;
    // Level 0 is this handler itself, so the trace starts at its caller and ends at the first
    // level that does not exist.
    for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); level++)
    {
        char buf[512];
        std::snprintf(buf, sizeof buf, "  at %s (%s:%d)\n", si.funcname, si.source, si.line);
        h->Append(buf);
    }
    return 0;
}

// callnative(f, args...): calls f from native code with the root table as this.
SQInteger CallNative(HSQUIRRELVM v)
{
    SQInteger top = sq_gettop(v);
    sq_push(v, 2);
    sq_pushroottable(v);
    for (SQInteger i = 3; i <= top; i++)
        sq_push(v, i);
    // The count covers the root table and the arguments but not f: callnative(f, a, b) has top 4,
    // so 3 values are passed.
    if (SQ_FAILED(sq_call(v, top - 1, SQTrue, SQTrue)))
        return SQ_ERROR;
    return 1;
}

// nativesuspend(value): suspends the running thread from native code; the
// value is handed to whoever resumed the thread.
SQInteger NativeSuspend(HSQUIRRELVM v)
{
    // Without an argument only `this` is on the stack, so a null is pushed to be the value handed
    // over.
    if (sq_gettop(v) < 2)
        sq_pushnull(v);
    return sq_suspendvm(v);
}

// throwfromnative(msg)
SQInteger ThrowFromNative(HSQUIRRELVM v)
{
    const SQChar* s = "native error";
    sq_getstring(v, 2, &s);
    return sq_throwerror(v, s);
}

SQInteger UserDataReleased(SQUserPointer p, SQInteger)
{
    int id;
    std::memcpy(&id, p, sizeof id);
    if (t_current)
        t_current->Append("userdata " + std::to_string(id) + " released\n");
    return 0;
}

// makeud(id): a user data whose release is reported.
SQInteger MakeUserData(HSQUIRRELVM v)
{
    SQInteger id = 0;
    sq_getinteger(v, 2, &id);
    SQUserPointer p = sq_newuserdata(v, sizeof(int));
    if (!p)
        return SQ_ERROR;
    int i = id;
    std::memcpy(p, &i, sizeof i);
    sq_setreleasehook(v, -1, UserDataReleased);
    return 1;
}

// Only the address matters: it is the type tag by which the getters recognise instances of this
// class.
int g_nativeBaseTag;

SQInteger NativeBaseReleased(SQUserPointer p, SQInteger)
{
    int* value = static_cast<int*>(p);
    if (t_current)
        t_current->Append("NativeBase " + std::to_string(*value) + " released\n");
    delete value;
    return 0;
}

SQInteger NativeBaseConstructor(HSQUIRRELVM v)
{
    SQInteger init = 0;
    if (sq_gettop(v) >= 2)
        sq_getinteger(v, 2, &init);
    // The instance owns this int through its release hook. It comes from new, not from the
    // counting hooks, so LiveBytes() does not include it.
    int* value = new int(init);
    sq_setinstanceup(v, 1, value);
    sq_setreleasehook(v, 1, NativeBaseReleased);
    return 0;
}

SQInteger NativeBaseGet(HSQUIRRELVM v)
{
    SQUserPointer p = nullptr;
    // The pointer is null when a script subclass never ran the native constructor.
    if (SQ_FAILED(sq_getinstanceup(v, 1, &p, &g_nativeBaseTag)) || !p)
        return sq_throwerror(v, "not a NativeBase");
    sq_pushinteger(v, *static_cast<int*>(p));
    return 1;
}

SQInteger NativeBaseSet(HSQUIRRELVM v)
{
    SQUserPointer p = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 1, &p, &g_nativeBaseTag)) || !p)
        return sq_throwerror(v, "not a NativeBase");
    SQInteger x = 0;
    sq_getinteger(v, 2, &x);
    *static_cast<int*>(p) = x;
    return 0;
}

// Expects the receiving table or class on top of the stack and leaves it there. nparams counts
// `this`; a negative value is a minimum, so -2 means at least two, and 0 skips the check.
void RegisterNative(HSQUIRRELVM v, const char* name, SQFUNCTION f, SQInteger nparams, const char* mask)
{
    sq_pushstring(v, name, -1);
    sq_newclosure(v, f, 0);
    sq_setnativeclosurename(v, -1, name);
    if (nparams)
        sq_setparamscheck(v, nparams, mask);
    sq_newslot(v, -3, SQFalse);
}

void RegisterHelpers(HSQUIRRELVM v)
{
    sq_pushroottable(v);
    RegisterNative(v, "callnative", CallNative, -2, ".c");
    RegisterNative(v, "nativesuspend", NativeSuspend, -1, nullptr);
    RegisterNative(v, "throwfromnative", ThrowFromNative, 2, ".s");
    RegisterNative(v, "makeud", MakeUserData, 2, ".n");
    // class NativeBase, made by native code
    sq_pushstring(v, "NativeBase", -1);
    sq_newclass(v, SQFalse);
    sq_settypetag(v, -1, &g_nativeBaseTag);
    // The class is now on top, so these three become its members rather than globals.
    RegisterNative(v, "constructor", NativeBaseConstructor, -1, nullptr);
    RegisterNative(v, "nativeget", NativeBaseGet, 1, nullptr);
    RegisterNative(v, "nativeset", NativeBaseSet, 2, ".n");
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
}

} // namespace

void CountingAllocator::Install()
{
    t_alloc = this;
    sq_setallocatorhooks(CountMalloc, CountRealloc, CountFree, this);
}

void CountingAllocator::Uninstall()
{
    t_alloc = nullptr;
    sq_setallocatorhooks(nullptr, nullptr, nullptr, nullptr);
}

Harness::Harness(size_t memoryBudget)
{
    // Setup runs without a limit, so even a budget of 1 byte yields a working machine; the limit
    // set at the end counts from what setup already uses.
    _alloc.budget = 0;
    _alloc.Install();
    t_current = this;
    _vm = sq_open(1024);
    sq_setforeignptr(_vm, this);
    sq_setprintfunc(_vm, PrintFunc);
    sq_setcompilererrorhandler(_vm, CompileError);
    sq_newclosure(_vm, ErrorHandler, 0);
    sq_seterrorhandler(_vm);
    RegisterHelpers(_vm);
    // scripts are untrusted: a machine gets a bounded amount of memory
    _alloc.budget = _alloc.live + (memoryBudget ? memoryBudget : size_t(256) << 20);
}

Harness::~Harness()
{
    Close();
    CountingAllocator::Uninstall();
    if (t_current == this)
        t_current = nullptr;
}

void Harness::Close()
{
    if (_vm)
    {
        // Closing must not be refused memory, so the limit is lifted first. A second call finds no
        // machine and does nothing.
        _alloc.budget = 0;
        sq_close(_vm);
        _vm = nullptr;
    }
}

Harness* Harness::Of(HSQUIRRELVM v)
{
    Harness* h = static_cast<Harness*>(sq_getforeignptr(v));
    return h ? h : t_current;
}

bool Harness::Run(const std::string& src, const std::string& sourcename)
{
    SQInteger top = sq_gettop(_vm);
    if (SQ_FAILED(sq_compilebuffer(_vm, src.data(), SQInteger(src.size()), sourcename.c_str(), SQTrue)))
    {
        sq_settop(_vm, top);
        return false;
    }
    sq_pushroottable(_vm);
    bool ok = SQ_SUCCEEDED(sq_call(_vm, 1, SQFalse, SQTrue));
    // A suspended machine still needs its stack to be resumed, so it is trimmed only otherwise.
    if (sq_getvmstate(_vm) != SQ_VMSTATE_SUSPENDED)
        sq_settop(_vm, top);
    return ok;
}

// A file that cannot be opened yields an empty string, just like an empty file.
std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool RunSilently(HSQUIRRELVM v, const char* src)
{
    if (SQ_FAILED(sq_compilebuffer(v, src, SQInteger(std::strlen(src)), "m", SQFalse)))
        return false;
    sq_pushroottable(v);
    bool ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQFalse));
    // The call leaves the function on the stack whether it succeeds or fails, so one pop restores
    // it.
    sq_pop(v, 1);
    return ok;
}

std::string LastError(HSQUIRRELVM v)
{
    sq_getlasterror(v);
    const SQChar* s = "";
    sq_getstring(v, -1, &s);
    // Copied before the pop, because the characters belong to the machine's string, which may be
    // freed once it leaves the stack.
    std::string r = s;
    sq_pop(v, 1);
    return r;
}

} // namespace sqtest
