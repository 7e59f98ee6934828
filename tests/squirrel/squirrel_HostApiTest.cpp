// The calls an engine host relies on: the memory manager object, suspending
// a thread from native code, parameter checks, native classes extended by
// scripts, release hooks, errors, held references and the stop hook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "squirrel_Harness.h"
#include "squirrel/include/sqstdaux.h"
#include "squirrel/include/sqstdblob.h"

namespace
{

using sqtest::Harness;

// A manager that records every live block with its size, checks that the
// sizes the machine reports on release match, and can be exhausted.
class RecordingManager final : public SQMemManager
{
public:
    void* malloc(long size) override
    {
        calls++;
        if (size <= 0 || Exhausted(size) || FailThisOne())
            return nullptr;
        void* p = std::malloc(size_t(size));
        blocks[p] = size;
        live += size;
        return p;
    }
    void* realloc(void* block, long oldSize, long newSize) override
    {
        calls++;
        if (!block)
            return malloc(newSize);
        auto it = blocks.find(block);
        if (it == blocks.end() || it->second != oldSize)
        {
            mismatches++;
            return nullptr;
        }
        if (refuseRealloc || Exhausted(newSize - oldSize) || FailThisOne())
            return nullptr;
        // like the engine's heap: a fresh block, a copy, the old block given back
        void* p = std::malloc(size_t(newSize));
        std::memcpy(p, block, size_t(oldSize < newSize ? oldSize : newSize));
        free(block, oldSize);
        blocks[p] = newSize;
        live += newSize;
        return p;
    }
    void free(void* block, long size) override
    {
        calls++;
        auto it = blocks.find(block);
        if (it == blocks.end() || it->second != size)
        {
            mismatches++;
            return;
        }
        live -= size;
        blocks.erase(it);
        std::free(block);
    }
    bool FailThisOne() { return failAt > 0 && --failAt == 0; }
    bool Exhausted(long more)
    {
        if (budget && live + more > budget)
        {
            refused++;
            return true;
        }
        return false;
    }

    std::map<void*, long> blocks;
    long live = 0;
    long budget = 0; // 0: unlimited
    bool refuseRealloc = false;
    int failAt = 0; // > 0: the request with this number (from now) is refused
    int calls = 0, refused = 0, mismatches = 0;
};

// Installs a manager for the test's duration and removes it afterwards.
class ManagedMemory : public ::testing::Test
{
protected:
    void SetUp() override { sq_setMemManager(&mgr); }
    void TearDown() override
    {
        sq_setMemManager(nullptr);
        EXPECT_EQ(mgr.mismatches, 0);
        EXPECT_TRUE(mgr.blocks.empty()) << mgr.blocks.size() << " blocks left";
        for (auto& [p, n] : mgr.blocks)
            std::free(p);
    }
    static bool Run(HSQUIRRELVM v, const char* src) { return sqtest::RunSilently(v, src); }
    static std::string LastError(HSQUIRRELVM v) { return sqtest::LastError(v); }
    RecordingManager mgr;
};

TEST_F(ManagedMemory, EveryBlockOfEveryMachineGoesThroughTheManager)
{
    HSQUIRRELVM v = sq_open(256);
    ASSERT_NE(v, nullptr);
    EXPECT_GT(mgr.calls, 0);
    HSQUIRRELVM th = sq_newthread(v, 128);
    ASSERT_NE(th, nullptr);
    sq_pop(v, 1);
    EXPECT_TRUE(Run(v, "local t = {}; for (local i = 0; i < 300; i++) t[i] <- [i, \"s\" + i];"
                       "class C { x = 1; function f() { return x; } } g <- C(); a <- array(1000, 1);"));
    EXPECT_GT(mgr.live, 0);
    sq_close(v);
    EXPECT_EQ(mgr.live, 0);
}

TEST_F(ManagedMemory, ExhaustedManagerFailsTheOperationWithAnError)
{
    HSQUIRRELVM v = sq_open(256);
    ASSERT_NE(v, nullptr);
    mgr.budget = mgr.live + (64 << 10);
    EXPECT_FALSE(Run(v, "local a = []; while (true) a.append(\"x\" + a.len());"));
    EXPECT_GT(mgr.refused, 0);
    EXPECT_EQ(LastError(v), "out of memory");
    // the machine goes on working once memory is available again
    mgr.budget = 0;
    EXPECT_TRUE(Run(v, "r <- 1 + 2;"));
    sq_close(v);
    EXPECT_EQ(mgr.live, 0);
}

TEST_F(ManagedMemory, RefusedReallocationLeavesNoReleasedBlockBehind)
{
    HSQUIRRELVM v = sq_open(256);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(Run(v, "arr <- [1, 2, 3];"));
    mgr.refuseRealloc = true;
    EXPECT_FALSE(Run(v, "for (local i = 0; i < 100; i++) arr.append(i);"));
    mgr.refuseRealloc = false;
    // the array still holds its old storage and can be read and grown
    EXPECT_TRUE(Run(v, "local s = 0; foreach (x in arr) s += x; arr.append(s);"));
    sq_close(v);
    EXPECT_EQ(mgr.mismatches, 0);
    EXPECT_EQ(mgr.live, 0);
}

TEST_F(ManagedMemory, HostBlocksComeFromTheSameAllocator)
{
    void* block = sq_malloc(24);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mgr.live, 24);
    sq_free(block, 24);
    EXPECT_EQ(mgr.live, 0);
    // A refused request answers null rather than failing a machine.
    mgr.budget = 16;
    EXPECT_EQ(sq_malloc(64), nullptr);
    EXPECT_EQ(mgr.refused, 1);
}

void SilentPrint(HSQUIRRELVM, const SQChar*, ...) {}

SQInteger SuspendingWait(HSQUIRRELVM v)
{
    sq_suspendvmthrunative(v);
    return 0;
}

// Runs a function that waits twice on a new thread and wakes it until it is
// idle; false when any step failed.
bool RunSuspendingThread(HSQUIRRELVM v)
{
    SQInteger top = sq_gettop(v);
    sq_pushroottable(v);
    sq_pushstring(v, "wait", -1);
    sq_newclosure(v, SuspendingWait, 0);
    bool ok = SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse));
    sq_settop(v, top);
    const char* src = "function seq() { local a = [1]; wait(); a.append(\"x\" + 2); wait(); return a; }";
    ok = ok && SQ_SUCCEEDED(sq_compilebuffer(v, src, SQInteger(std::strlen(src)), "t", SQFalse));
    if (ok)
    {
        sq_pushroottable(v);
        ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQFalse));
    }
    sq_settop(v, top);
    if (!ok)
        return false;
    HSQUIRRELVM th = sq_newthread(v, 32);
    if (!th)
        return false;
    HSQOBJECT hold;
    sq_getstackobj(v, -1, &hold);
    sq_addref(v, &hold);
    sq_settop(v, top);
    sq_pushroottable(th);
    sq_pushstring(th, "seq", -1);
    ok = SQ_SUCCEEDED(sq_get(th, -2));
    if (ok)
    {
        sq_pushroottable(th);
        ok = SQ_SUCCEEDED(sq_call(th, 1, SQFalse, SQFalse));
    }
    for (int i = 0; ok && i < 2; i++)
    {
        if (sq_getvmstate(th) != SQ_VMSTATE_SUSPENDED)
            ok = false;
        else
            ok = SQ_SUCCEEDED(sq_wakeupvm(th, SQFalse, SQFalse, SQFalse));
    }
    ok = ok && sq_getvmstate(th) == SQ_VMSTATE_IDLE;
    sq_release(v, &hold);
    return ok;
}

// Refuses each request in turn, from opening the machine to closing it: every
// refusal ends in a failed call or a failed open, never in a crash, a
// release of a block the manager does not hold, or a block left behind.
TEST_F(ManagedMemory, RefusingAnyOneRequestIsSurvived)
{
    const char* src =
        "local t = {}; for (local i = 0; i < 40; i++) t[\"k\" + i] <- [i, i * 2.5];"
        "class A { v = null; constructor() { v = []; } function f(x) { v.append(x); return v.len(); } }"
        "local a = A(); for (local i = 0; i < 20; i++) a.f(i);"
        "local b = blob(8); b.writen(7, 'i'); b.resize(64); local c = clone b;"
        "try { throw \"x\"; } catch (e) { t.e <- e; }";
    int failures = 0, covered = 0;
    for (int n = 1; n < 20000; n++)
    {
        mgr.failAt = n;
        bool ok = false;
        HSQUIRRELVM v = sq_open(64);
        if (v)
        {
            sq_setprintfunc(v, SilentPrint);
            sqstd_seterrorhandlers(v);
            sq_pushroottable(v);
            sqstd_register_bloblib(v);
            sq_settop(v, 0);
            ok = Run(v, src);
            ok = RunSuspendingThread(v) && ok;
            sq_close(v);
        }
        if (!ok)
            failures++;
        ASSERT_EQ(mgr.live, 0) << n;
        ASSERT_EQ(mgr.mismatches, 0) << n;
        if (mgr.failAt > 0)
        { // the whole run needed fewer than n requests
            EXPECT_TRUE(ok) << "nothing was refused, yet the run failed";
            covered = n;
            break;
        }
    }
    EXPECT_GT(covered, 0) << "the sweep did not reach the end of the run";
    // most refusals fail the run; some are absorbed (a script's own catch, a
    // lost error report)
    EXPECT_GT(failures, covered / 2);
    mgr.failAt = 0;
}

TEST_F(ManagedMemory, OpeningWithAnEmptyManagerFailsCleanly)
{
    for (long budget : {1L, 200L, 2000L, 20000L})
    {
        mgr.budget = budget;
        HSQUIRRELVM v = sq_open(64);
        EXPECT_EQ(v, nullptr) << budget;
        if (v)
            sq_close(v);
        EXPECT_EQ(mgr.live, 0) << budget;
    }
}

// --- suspending from native code -------------------------------------------

SQInteger WaitThruNative(HSQUIRRELVM v)
{
    EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_RUNNING);
    sq_suspendvmthrunative(v);
    sq_pushinteger(v, 11);
    return 1;
}

// Asks for suspension and then fails: the error wins, nothing suspends.
SQInteger WaitThenFail(HSQUIRRELVM v)
{
    sq_suspendvmthrunative(v);
    return sq_throwerror(v, "failed after asking");
}

SQInteger Plain(HSQUIRRELVM v)
{
    sq_pushinteger(v, 1);
    return 1;
}

class Suspension : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HSQUIRRELVM v = h.vm();
        sq_pushroottable(v);
        const std::pair<const char*, SQFUNCTION> natives[] = {
            {"wait", WaitThruNative}, {"fail", WaitThenFail}, {"plain", Plain}};
        for (auto [name, fn] : natives)
        {
            sq_pushstring(v, name, -1);
            sq_newclosure(v, fn, 0);
            sq_newslot(v, -3, SQFalse);
        }
        sq_pop(v, 1);
        th = sq_newthread(v, 128);
        sq_getstackobj(v, -1, &thread);
        sq_addref(v, &thread);
        sq_pop(v, 1);
    }
    void TearDown() override
    {
        sq_release(h.vm(), &thread);
        h.Close();
        EXPECT_EQ(h.LiveBytes(), 0u);
    }
    SQRESULT CallOnThread(const char* name)
    {
        sq_pushroottable(th);
        sq_pushstring(th, name, -1);
        if (SQ_FAILED(sq_get(th, -2)))
            return SQ_ERROR;
        sq_pushroottable(th);
        return sq_call(th, 1, SQFalse, SQTrue);
    }
    Harness h;
    HSQUIRRELVM th = nullptr;
    HSQOBJECT thread;
};

TEST_F(Suspension, NativeSuspendingTwiceNeedsTwoWakeUps)
{
    ASSERT_TRUE(h.Run("function seq() { print(\"a\" + wait()); print(\"b\" + wait()); print(\"c\"); }"));
    EXPECT_EQ(sq_getvmstate(th), SQ_VMSTATE_IDLE);
    ASSERT_TRUE(SQ_SUCCEEDED(CallOnThread("seq")));
    EXPECT_EQ(sq_getvmstate(th), SQ_VMSTATE_SUSPENDED);
    EXPECT_EQ(h.Output(), "");
    ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(th, SQFalse, SQFalse, SQTrue)));
    EXPECT_EQ(sq_getvmstate(th), SQ_VMSTATE_SUSPENDED);
    EXPECT_EQ(h.Output(), "a11");
    ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(th, SQFalse, SQFalse, SQTrue)));
    EXPECT_EQ(sq_getvmstate(th), SQ_VMSTATE_IDLE);
    EXPECT_EQ(h.Output(), "a11b11c");
    EXPECT_TRUE(SQ_FAILED(sq_wakeupvm(th, SQFalse, SQFalse, SQFalse)));
}

TEST_F(Suspension, RequestIsForgottenByTheNextNativeCallAndByErrors)
{
    ASSERT_TRUE(
        h.Run("function failing() { try { fail(); } catch (e) { print(e); } plain(); print(\"|done\"); }"));
    ASSERT_TRUE(SQ_SUCCEEDED(CallOnThread("failing")));
    EXPECT_EQ(sq_getvmstate(th), SQ_VMSTATE_IDLE);
    EXPECT_EQ(h.Output(), "failed after asking|done");
}

// --- parameter checks -------------------------------------------------------

SQInteger Echo(HSQUIRRELVM v)
{
    sq_pushinteger(v, sq_gettop(v));
    return 1;
}

struct CheckCase
{
    const char* mask;
    SQInteger nparams;
    const char* call;     // script expression calling `f`
    const char* expected; // printed text: the result or the error
};

TEST(SquirrelParamsCheck, RefusesWrongTypesWithTheStandardMessages)
{
    const CheckCase cases[] = {
        {"t|y|x", SQ_MATCHTYPEMASKSTRING, "f()", "1"},
        {"t|y|x", SQ_MATCHTYPEMASKSTRING, "C.f()", "1"},
        {"t|y|x", SQ_MATCHTYPEMASKSTRING, "C().f()", "1"},
        {"t|y|x", SQ_MATCHTYPEMASKSTRING, "f.call(3)",
         "parameter 0 has an invalid type 'integer' ; expected: 'table|class|instance'"},
        {"t|y|xn", SQ_MATCHTYPEMASKSTRING, "f(1.5)", "2"},
        {"t|y|xn", SQ_MATCHTYPEMASKSTRING, "f(\"s\")",
         "parameter 1 has an invalid type 'string' ; expected: 'integer|float'"},
        {"t|y|xn", SQ_MATCHTYPEMASKSTRING, "f()", "wrong number of parameters"},
        {"t|y|xsb|o", -2, "f(\"a\", true, 3)", "4"},
        {"t|y|xsb|o", -2, "f(\"a\", 3)", "parameter 2 has an invalid type 'integer' ; expected: 'null|bool'"},
        {"t|y|x.c", SQ_MATCHTYPEMASKSTRING, "f([], f)", "3"},
        {"t|y|x.c", SQ_MATCHTYPEMASKSTRING, "f(null, 1)",
         "parameter 2 has an invalid type 'integer' ; expected: 'function'"},
        {"*", SQ_MATCHTYPEMASKSTRING, "f.call(3, \"x\", 4)", "3"},
        {"*", 0, "f.call(null)", "1"},
    };
    for (const CheckCase& c : cases)
    {
        Harness h;
        HSQUIRRELVM v = h.vm();
        sq_pushroottable(v);
        sq_pushstring(v, "f", -1);
        sq_newclosure(v, Echo, 0);
        ASSERT_TRUE(SQ_SUCCEEDED(sq_setparamscheck(v, c.nparams, c.mask))) << c.mask;
        sq_newslot(v, -3, SQFalse);
        sq_pop(v, 1);
        std::string src =
            std::string("class C { f = ::f; } try { print(") + c.call + "); } catch (e) { print(e); }";
        ASSERT_TRUE(h.Run(src)) << c.call;
        EXPECT_EQ(h.Output(), c.expected) << c.mask << " " << c.call;
    }
}

TEST(SquirrelParamsCheck, InvalidMaskIsRefusedAndNativesReportNoParameterCount)
{
    Harness h;
    HSQUIRRELVM v = h.vm();
    sq_newclosure(v, Echo, 0);
    EXPECT_TRUE(SQ_FAILED(sq_setparamscheck(v, SQ_MATCHTYPEMASKSTRING, "tq")));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_setparamscheck(v, SQ_MATCHTYPEMASKSTRING, "t|y|xnn")));
    SQUnsignedInteger nparams = 99, nfree = 99;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getclosureinfo(v, -1, &nparams, &nfree)));
    EXPECT_EQ(nparams, 0u);
    EXPECT_EQ(nfree, 0u);
    sq_pushinteger(v, 1);
    EXPECT_TRUE(SQ_FAILED(sq_getclosureinfo(v, -1, &nparams, &nfree)));
    EXPECT_TRUE(SQ_FAILED(sq_setparamscheck(v, 1, "t"))); // not a native closure
    sq_pop(v, 2);
}

// --- native classes extended by scripts -------------------------------------

struct Counter
{
    int value = 0;
};
int g_counterTag; // its address is the type tag of the native class
int g_counterReleases = 0;

SQInteger ReleaseCounter(SQUserPointer p, SQInteger)
{
    g_counterReleases++;
    delete static_cast<Counter*>(p);
    return 1;
}

SQInteger CounterConstructor(HSQUIRRELVM v)
{
    auto* c = new Counter;
    sq_setinstanceup(v, 1, c);
    sq_setreleasehook(v, 1, ReleaseCounter);
    return 0;
}

SQInteger CounterBump(HSQUIRRELVM v)
{
    SQUserPointer p = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 1, &p, &g_counterTag)))
        return sq_throwerror(v, "not a counter");
    SQInteger by = 0;
    sq_getinteger(v, 2, &by);
    auto* c = static_cast<Counter*>(p);
    c->value += by;
    sq_pushinteger(v, c->value);
    return 1;
}

TEST(SquirrelNativeClass, ScriptSubclassInstanceReachesNativeCode)
{
    g_counterReleases = 0;
    Harness h;
    HSQUIRRELVM v = h.vm();
    sq_pushroottable(v);
    sq_pushstring(v, "Counter", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newclass(v, SQFalse)));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_settypetag(v, -1, &g_counterTag)));
    SQUserPointer tag = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_gettypetag(v, -1, &tag)));
    EXPECT_EQ(tag, &g_counterTag);
    sq_pushstring(v, "constructor", -1);
    sq_newclosure(v, CounterConstructor, 0);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "bump", -1);
    sq_newclosure(v, CounterBump, 0);
    sq_setparamscheck(v, 2, "xi");
    sq_newslot(v, -3, SQFalse);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    ASSERT_TRUE(h.Run("class Fancy extends Counter { "
                      "  function twice(n) { bump(n); return bump(n); } }\n"
                      "f <- Fancy(); print(f.twice(5));\n"
                      "class Plain { bump = Counter.bump; }\n"
                      "try { Plain().bump(1); } catch (e) { print(\" \" + e); }"));
    EXPECT_EQ(h.Output(), "10 not a counter");
    // the native object is the same one the script has been counting in
    sq_pushroottable(v);
    sq_pushstring(v, "f", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    SQUserPointer p = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getinstanceup(v, -1, &p, &g_counterTag)));
    EXPECT_EQ(static_cast<Counter*>(p)->value, 10);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getclass(v, -1)));
    EXPECT_EQ(sq_gettype(v, -1), OT_CLASS);
    sq_pop(v, 3);
    EXPECT_EQ(g_counterReleases, 0);
    // each instance releases its native object exactly once: when dropped,
    // or when the machine is closed
    ASSERT_TRUE(h.Run("for (local i = 0; i < 3; i++) Fancy(); keep <- Fancy();"));
    EXPECT_EQ(g_counterReleases, 3);
    h.Close();
    EXPECT_EQ(g_counterReleases, 5);
    EXPECT_EQ(h.LiveBytes(), 0u);
}

int g_udReleases = 0;
SQInteger CountUserDataRelease(SQUserPointer p, SQInteger size)
{
    EXPECT_EQ(size, 12);
    EXPECT_EQ(*static_cast<int*>(p), 0x5151);
    g_udReleases++;
    return 1;
}

// User data handed to a script: the hook runs once, whether the last
// reference goes with the script, with a collection, or with the machine.
TEST(SquirrelReleaseHook, UserDataHookRunsOnceHoweverItDies)
{
    const char* drops[] = {"ud = null;", "local t = { u = ud }; t.self <- t; ud = null;", ""};
    for (const char* drop : drops)
    {
        g_udReleases = 0;
        Harness h;
        HSQUIRRELVM v = h.vm();
        sq_pushroottable(v);
        sq_pushstring(v, "ud", -1);
        auto* p = static_cast<int*>(sq_newuserdata(v, 12));
        ASSERT_NE(p, nullptr);
        *p = 0x5151;
        sq_setreleasehook(v, -1, CountUserDataRelease);
        sq_newslot(v, -3, SQFalse);
        sq_pop(v, 1);
        ASSERT_TRUE(h.Run(drop));
        sq_collectgarbage(v);
        int afterDrop = g_udReleases;
        h.Close();
        EXPECT_EQ(g_udReleases, 1) << drop;
        EXPECT_EQ(afterDrop, *drop ? 1 : 0) << drop;
        EXPECT_EQ(h.LiveBytes(), 0u);
    }
}

// --- the stack and containers ---------------------------------------------

TEST(SquirrelStack, PushGetAndReshapeTheStack)
{
    Harness h;
    HSQUIRRELVM v = h.vm();
    int marker = 0;
    sq_pushnull(v);
    sq_pushinteger(v, -5);
    sq_pushfloat(v, 2.5f);
    sq_pushbool(v, SQTrue);
    sq_pushstring(v, "abcdef", 3);
    sq_pushuserpointer(v, &marker);
    ASSERT_EQ(sq_gettop(v), 6);
    const SQObjectType types[] = {OT_NULL, OT_INTEGER, OT_FLOAT, OT_BOOL, OT_STRING, OT_USERPOINTER};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(sq_gettype(v, i + 1), types[i]) << i;
    SQInteger n = 0;
    SQFloat f = 0;
    SQBool b = 0;
    const SQChar* str = nullptr;
    SQUserPointer up = nullptr;
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, 2, &n)) && n == -5);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, 3, &n)) && n == 2); // numbers convert
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getfloat(v, -4, &f)) && f == 2.5f);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getbool(v, 4, &b)) && b == SQTrue);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getstring(v, 5, &str)) && std::string(str) == "abc");
    EXPECT_EQ(sq_getsize(v, 5), 3);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getuserpointer(v, -1, &up)) && up == &marker);
    // the wrong kind of value is refused
    EXPECT_TRUE(SQ_FAILED(sq_getinteger(v, 5, &n)));
    EXPECT_TRUE(SQ_FAILED(sq_getfloat(v, 1, &f)));
    EXPECT_TRUE(SQ_FAILED(sq_getbool(v, 2, &b)));
    EXPECT_TRUE(SQ_FAILED(sq_getstring(v, 2, &str)));
    EXPECT_TRUE(SQ_FAILED(sq_getuserpointer(v, 5, &up)));
    EXPECT_TRUE(SQ_FAILED(sq_getsize(v, 2)));
    // reshaping: push copies, remove closes the gap, settop grows with nulls
    sq_push(v, 2);
    EXPECT_EQ(sq_gettype(v, -1), OT_INTEGER);
    sq_remove(v, 1);
    EXPECT_EQ(sq_gettype(v, 1), OT_INTEGER);
    EXPECT_EQ(sq_gettop(v), 6);
    sq_pop(v, 2);
    EXPECT_EQ(sq_gettop(v), 4);
    sq_settop(v, 6);
    EXPECT_EQ(sq_gettype(v, 6), OT_NULL);
    HSQOBJECT o;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstackobj(v, 4, &o)));
    sq_addref(v, &o); // held: it outlives its stack slot
    sq_settop(v, 0);
    sq_pushobject(v, o);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getstring(v, -1, &str)) && std::string(str) == "abc");
    sq_pop(v, 1);
    EXPECT_TRUE(sq_release(v, &o));
}

TEST(SquirrelStack, TablesArraysAndDelegatesAndTheirErrors)
{
    Harness h;
    HSQUIRRELVM v = h.vm();
    sq_newtable(v); // 1: the delegate
    sq_pushstring(v, "inherited", -1);
    sq_pushinteger(v, 1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newslot(v, 1, SQFalse)));
    sq_newtable(v); // 2: the table
    sq_pushstring(v, "own", -1);
    sq_pushinteger(v, 2);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newslot(v, 2, SQFalse)));
    sq_push(v, 1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_setdelegate(v, 2)));
    sq_pushstring(v, "inherited", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, 2))); // found through the delegate
    sq_pop(v, 1);
    sq_pushstring(v, "inherited", -1);
    EXPECT_TRUE(SQ_FAILED(sq_rawget(v, 2))); // not in the table itself
    EXPECT_EQ(sq_gettop(v), 2);
    sq_pushstring(v, "own", -1);
    sq_pushinteger(v, 3);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_rawset(v, 2)));
    sq_pushstring(v, "missing", -1);
    sq_pushinteger(v, 3);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_rawset(v, 2))); // on a table it creates the slot
    sq_pushnull(v);
    sq_pushinteger(v, 3);
    EXPECT_TRUE(SQ_FAILED(sq_rawset(v, 2))); // null key
    sq_settop(v, 2);
    EXPECT_EQ(sq_getsize(v, 2), 2);

    sq_newarray(v, 2); // 3
    sq_pushstring(v, "x", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_arrayappend(v, 3)));
    EXPECT_EQ(sq_getsize(v, 3), 3);
    sq_pushinteger(v, 1);
    EXPECT_TRUE(SQ_FAILED(sq_arrayappend(v, 2))); // not an array
    sq_settop(v, 3);
    sq_pushinteger(v, 1);
    sq_pushinteger(v, 1);
    EXPECT_TRUE(SQ_FAILED(sq_newslot(v, 3, SQFalse))); // arrays have no slots
    sq_settop(v, 3);
    sq_pushinteger(v, 4);
    EXPECT_TRUE(SQ_FAILED(sq_setdelegate(v, 2))); // a delegate must be a table or null
    sq_settop(v, 3);
    SQUserPointer p = nullptr, tag = nullptr;
    EXPECT_TRUE(SQ_FAILED(sq_getuserdata(v, 2, &p, &tag)));
    EXPECT_TRUE(SQ_FAILED(sq_createinstance(v, 2)));
    EXPECT_TRUE(SQ_FAILED(sq_getclass(v, 2)));
    EXPECT_TRUE(SQ_FAILED(sq_settypetag(v, 3, &tag)));
    EXPECT_TRUE(SQ_FAILED(sq_newclass(v, SQTrue))); // the base is not a class
    sq_settop(v, 3);
    sq_pushinteger(v, 1);
    EXPECT_TRUE(SQ_FAILED(sq_setroottable(v)));
    sq_settop(v, 0);

    // a new root table is what scripts see as their globals
    sq_newtable(v);
    sq_pushstring(v, "print", -1);
    sq_pushroottable(v);
    sq_pushstring(v, "print", -1);
    sq_rawget(v, -2);
    sq_remove(v, -2);
    sq_newslot(v, -3, SQFalse);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_setroottable(v)));
    EXPECT_TRUE(h.Run("g <- 1; print(typeof this.g + \" \" + (\"array\" in this));"));
    EXPECT_EQ(h.Output(), "integer false");
}

SQInteger JoinFreeVariables(HSQUIRRELVM v)
{
    // arguments first (this, x), then the free variables
    const SQChar* a = "";
    const SQChar* b = "";
    SQInteger x = 0;
    sq_getinteger(v, 2, &x);
    sq_getstring(v, 3, &a);
    sq_getstring(v, 4, &b);
    sq_pushstring(v, (std::to_string(x) + a + b).c_str(), -1);
    return 1;
}

TEST(SquirrelStack, ComparisonInstanceTestsAndFreeVariablesReadTheirStackPositions)
{
    Harness h;
    HSQUIRRELVM v = h.vm();
    // sq_cmp: the top value against the one below it
    sq_pushinteger(v, 1);
    sq_pushinteger(v, 2);
    EXPECT_GT(sq_cmp(v), 0);
    sq_pushinteger(v, 0);
    EXPECT_LT(sq_cmp(v), 0);
    EXPECT_EQ(sq_gettop(v), 3); // nothing popped
    sq_settop(v, 0);
    // sq_instanceof: the instance below, the class on top
    ASSERT_TRUE(h.Run("class A {} class B extends A {} b <- B(); a <- A();"));
    auto push = [&](const char* name)
    {
        sq_pushroottable(v);
        sq_pushstring(v, name, -1);
        sq_get(v, -2);
        sq_remove(v, -2);
    };
    push("b");
    push("A");
    EXPECT_EQ(sq_instanceof(v), SQTrue);
    sq_settop(v, 0);
    push("a");
    push("B");
    EXPECT_EQ(sq_instanceof(v), SQFalse);
    sq_settop(v, 0);
    // free variables keep the order they were pushed in
    sq_pushroottable(v);
    sq_pushstring(v, "join", -1);
    sq_pushstring(v, "first", -1);
    sq_pushstring(v, "second", -1);
    sq_newclosure(v, JoinFreeVariables, 2);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    ASSERT_TRUE(h.Run("print(join(7));"));
    EXPECT_EQ(h.Output(), "7firstsecond");
}

// --- errors and references --------------------------------------------------

SQInteger Thrower(HSQUIRRELVM v)
{
    return sq_throwerror(v, "native trouble");
}

// Makes f the root table's function name.
void SetRootNative(HSQUIRRELVM v, const char* name, SQFUNCTION f)
{
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    sq_newclosure(v, f, 0);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
}

TEST(SquirrelErrors, ThrownErrorsReachScriptsAndHostAndCanBeReset)
{
    Harness h;
    HSQUIRRELVM v = h.vm();
    SetRootNative(v, "thrower", Thrower);
    ASSERT_TRUE(h.Run("try { thrower(); } catch (e) { print(e); }"));
    EXPECT_EQ(h.Output(), "native trouble");
    sq_pushroottable(v);
    sq_pushstring(v, "thrower", -1);
    sq_get(v, -2);
    sq_pushroottable(v);
    EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse)));
    sq_getlasterror(v);
    const SQChar* s = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v, -1, &s)));
    EXPECT_STREQ(s, "native trouble");
    sq_pop(v, 1);
    sq_reseterror(v);
    sq_getlasterror(v);
    EXPECT_EQ(sq_gettype(v, -1), OT_NULL);
    sq_pop(v, 3);
    EXPECT_EQ(sq_gettop(v), 0);
}

// sq_call of a script function f(args) with the root table as `this`: the
// arguments go, the function stays, the result follows it when asked for;
// a failed call leaves the function alone with the error set.
TEST(SquirrelCall, HostCallsLeaveTheFunctionAndTheResultOrTheError)
{
    struct Case
    {
        const char* script;
        std::vector<SQInteger> args;
        bool retval;
        bool ok;
        SQObjectType resultType; // when ok and retval
        SQInteger result;        // an integer result
        const char* error;       // when failed: the last error, if a string
    };
    const Case cases[] = {
        {"function f(a, b) { return a + b; }", {3, 4}, true, true, OT_INTEGER, 7, nullptr},
        {"function f(a, b) { return a + b; }", {3, 4}, false, true, OT_NULL, 0, nullptr},
        {"function f(a, b = 10) { return a + b; }", {5}, true, true, OT_INTEGER, 15, nullptr},
        {"function f(a, ...) { return a + vargc * 10 + vargv[1]; }",
         {1, 2, 3},
         true,
         true,
         OT_INTEGER,
         24,
         nullptr},
        {"function f(a) { local t = [a]; return t[0] * 3; }", {5}, true, true, OT_INTEGER, 15, nullptr},
        {"function f(a) { try { throw a; } catch (e) { return e * 2; } }",
         {21},
         true,
         true,
         OT_INTEGER,
         42,
         nullptr},
        {"function g(a) { return a * 2; } function f(a) { return g(a); }",
         {8},
         true,
         true,
         OT_INTEGER,
         16,
         nullptr},
        {"function f(a) { throw \"bad \" + a; }", {1}, true, false, OT_NULL, 0, "bad 1"},
        {"function f(a) { throw \"bad \" + a; }", {2}, false, false, OT_NULL, 0, "bad 2"},
        {"function f(a) { return a; }", {1, 2}, true, false, OT_NULL, 0, nullptr},
        {"function f(a, b) { return a; }", {}, true, false, OT_NULL, 0, nullptr},
        {"function f() { yield 1; }", {}, true, true, OT_GENERATOR, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        Harness h;
        HSQUIRRELVM v = h.vm();
        ASSERT_TRUE(h.Run(c.script));
        sq_pushroottable(v);
        sq_pushstring(v, "f", -1);
        ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
        sq_pushroottable(v);
        for (SQInteger a : c.args)
            sq_pushinteger(v, a);
        const SQInteger params = 1 + SQInteger(c.args.size());
        EXPECT_EQ(SQ_SUCCEEDED(sq_call(v, params, c.retval ? SQTrue : SQFalse, SQFalse)), c.ok);
        EXPECT_EQ(sq_gettop(v), c.ok && c.retval ? 3 : 2);
        EXPECT_EQ(sq_gettype(v, 2), OT_CLOSURE);
        if (c.ok && c.retval)
        {
            EXPECT_EQ(sq_gettype(v, -1), c.resultType);
            SQInteger r = 0;
            if (c.resultType == OT_INTEGER)
            {
                EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, -1, &r)));
                EXPECT_EQ(r, c.result);
            }
        }
        if (!c.ok)
        {
            sq_getlasterror(v);
            const SQChar* s = nullptr;
            if (c.error)
            {
                ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v, -1, &s)));
                EXPECT_STREQ(s, c.error);
            }
            else
            {
                EXPECT_NE(sq_gettype(v, -1), OT_NULL);
            }
            sq_pop(v, 1);
        }
        // the function is callable again
        sq_settop(v, 2);
        sq_pushroottable(v);
        for (SQInteger a : c.args)
            sq_pushinteger(v, a);
        EXPECT_EQ(SQ_SUCCEEDED(sq_call(v, params, SQFalse, SQFalse)), c.ok);
        EXPECT_EQ(sq_gettop(v), 2);
        sq_pop(v, 2);
        EXPECT_EQ(sq_gettop(v), 0);
    }
}

TEST(SquirrelReferences, HeldObjectsLiveUntilTheirLastRelease)
{
    Harness h;
    HSQUIRRELVM v = h.vm();
    HSQOBJECT o;
    sq_resetobject(&o);
    EXPECT_EQ(sq_type(o), OT_NULL);
    sq_newarray(v, 0);
    sq_pushstring(v, "kept", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_arrayappend(v, -2)));
    sq_getstackobj(v, -1, &o);
    sq_addref(v, &o);
    sq_addref(v, &o);
    sq_pop(v, 1);
    EXPECT_FALSE(sq_release(v, &o)); // one reference is still held
    sq_pushobject(v, o);
    EXPECT_EQ(sq_getsize(v, -1), 1);
    sq_pop(v, 1);
    EXPECT_TRUE(sq_release(v, &o));
    EXPECT_EQ(sq_type(o), OT_NULL); // the handle lets go with the last release
    h.Close();
    EXPECT_EQ(h.LiveBytes(), 0u);
}

// A host's _get (a native class binding) reports its own error to the
// script, where a script's _get error becomes the plain missing-index one.
SQInteger HostGet(HSQUIRRELVM v)
{
    const SQChar* key = "";
    sq_getstring(v, 2, &key);
    if (std::strcmp(key, "known") == 0)
    {
        sq_pushinteger(v, 7);
        return 1;
    }
    return sq_throwerror(v, "host get failed");
}

TEST(HostMetaMethods, ANativeGetKeepsItsOwnError)
{
    Harness h;
    SetRootNative(h.vm(), "hostget", HostGet);
    ASSERT_TRUE(h.Run("obj <- delegate { _get = hostget } : {};"));
    EXPECT_TRUE(h.Run("print(obj.known + \"|\"); try { obj.other; } catch (e) { print(e + \"|\"); }\n"
                      "local s = delegate { function _get(k) { throw \"script get failed\"; } } : {};\n"
                      "try { s.other; } catch (e) { print(e); }"));
    EXPECT_EQ(h.Output(), "7|host get failed|the index 'other' does not exist");
    h.Close();
    EXPECT_EQ(h.LiveBytes(), 0u);
}

// The host's stop hook: it stops the 1000th time it is asked, and no script
// shape gets past it: one-line loops that never start a new line, loops that
// try to catch every error (no catch block runs), loops in code without line information, recursion
// without loops, natives (pcall) and threads that swallow the error.
int g_stopChecks = 0;
SQRESULT StopAtTheThousandthCheck(HSQUIRRELVM v)
{
    if (++g_stopChecks == 1000)
        return sq_throwerror(v, "stopped by host");
    return SQ_OK;
}

TEST(StopHook, StopsEveryRunawayScriptAndIsForgottenWhenTheHostRegainsControl)
{
    const char* const runaways[] = {
        "local x = 0; while (true) { x++; }",
        "local x = 0; while (true) { try { x++; } catch (e) { ::caught <- 1; } }",
        "local x = 0; do { try { x++; } catch (e) { ::caught <- 1; } } while (true);",
        "for (;;) { try { foreach (v in [1, 2]) {} } catch (e) { ::caught <- 1; } }",
        "enabledebuginfo(null); local f = compilestring(\"while (true) { try {} catch (e) { ::caught <- 1; } "
        "}\");"
        " enabledebuginfo(true); f();",
        "function spin() { try { spin(); } catch (e) { ::caught <- 1; } spin(); } spin();",
        "function body() { while (true) {} } while (true) { try { body.pcall(this); } catch (e) { ::caught "
        "<- 1; } }",
        "local th = newthread(function() { while (true) { try {} catch (e) { ::caught <- 1; } } });"
        " while (true) { try { th.call(); } catch (e) { ::caught <- 1; } }",
    };
    for (const char* src : runaways)
    {
        Harness h;
        HSQUIRRELVM v = h.vm();
        sq_setstophook(v, StopAtTheThousandthCheck);
        g_stopChecks = 0;
        EXPECT_FALSE(h.Run(src, "runaway")) << src;
        // once stopped, the script fails at each check without asking again
        EXPECT_EQ(g_stopChecks, 1000) << src;
        EXPECT_NE(h.Output().find("stopped by host"), std::string::npos) << src << "\n" << h.Output();
        // the stop ended with the host's call: the hook lets the next one run
        g_stopChecks = 0;
        EXPECT_TRUE(h.Run("local n = 0; for (local i = 0; i < 10; i++) { try { n++; } catch (e) {} }"
                          " print(\"ran \" + n + \" caught \" + (\"caught\" in getroottable()));",
                          "after"))
            << src << "\n"
            << h.Output();
        EXPECT_NE(h.Output().find("ran 10 caught false"), std::string::npos) << src << "\n" << h.Output();
        sq_setstophook(v, nullptr);
        EXPECT_TRUE(h.Run("local n = 0; while (n < 5000) n++;", "unhooked")) << src;
        h.Close();
        EXPECT_EQ(h.LiveBytes(), 0u) << src;
    }
}

} // namespace
