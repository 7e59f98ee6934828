// The C API as the engine uses it: calling script functions, natives that
// suspend the running thread, threads woken up by the host, release hooks,
// held references, classes made by native code and the memory hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "squirrel_Harness.h"

namespace
{

using sqtest::Harness;

// Calls the root function `name` with integer arguments; leaves the result.
SQRESULT CallRoot(HSQUIRRELVM v, const char* name, std::initializer_list<int> args, bool retval = true)
{
    // On success the root table and the function remain on the stack below any result, so callers
    // save the top beforehand and restore it with sq_settop. If the lookup fails, the key is
    // already gone and just the table has to be popped.
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    if (SQ_FAILED(sq_get(v, -2)))
    {
        sq_pop(v, 1);
        return SQ_ERROR;
    }
    // Script functions take a hidden first argument, this, for which the root table serves here.
    // It is included in the count given to sq_call, so add(40, 2) is called with 3.
    sq_pushroottable(v);
    for (int a : args)
        sq_pushinteger(v, a);
    return sq_call(v, SQInteger(args.size()) + 1, retval ? SQTrue : SQFalse, SQTrue);
}

class SquirrelApi : public ::testing::Test
{
protected:
    // The machine has to be closed before the bytes are counted, because its own live objects
    // would show up as a leak. Tests with extra references release them before they end.
    void TearDown() override
    {
        h.Close();
        EXPECT_EQ(h.LiveBytes(), 0u);
    }
    Harness h;
};

TEST_F(SquirrelApi, CallsScriptFunctionsAndReadsResults)
{
    ASSERT_TRUE(h.Run("function add(a, b) { return a + b; } function greet() { return \"hi\"; }"));
    HSQUIRRELVM v = h.vm();
    // Restoring this depth after each call discards the result and whatever CallRoot left under
    // it, without counting the slots.
    SQInteger top = sq_gettop(v);
    ASSERT_TRUE(SQ_SUCCEEDED(CallRoot(v, "add", {40, 2})));
    SQInteger r = 0;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, -1, &r)));
    EXPECT_EQ(r, 42);
    sq_settop(v, top);
    ASSERT_TRUE(SQ_SUCCEEDED(CallRoot(v, "greet", {})));
    const SQChar* s = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v, -1, &s)));
    EXPECT_STREQ(s, "hi");
    sq_settop(v, top);
    // wrong parameter count: an error, the stack is restored
    EXPECT_TRUE(SQ_FAILED(CallRoot(v, "add", {1})));
    sq_settop(v, top);
    EXPECT_NE(h.Output().find("wrong number of parameters"), std::string::npos);
}

TEST_F(SquirrelApi, ClosureInfoCountsThis)
{
    ASSERT_TRUE(h.Run("function two(a, b) {} function none() {}"));
    HSQUIRRELVM v = h.vm();
    // The parameter count includes the hidden this, so a function with two named parameters
    // reports 3 and one with none reports 1.
    for (auto [name, expected] : {std::pair{"two", 3u}, std::pair{"none", 1u}})
    {
        sq_pushroottable(v);
        sq_pushstring(v, name, -1);
        ASSERT_TRUE(SQ_SUCCEEDED(sq_rawget(v, -2)));
        SQUnsignedInteger nparams = 0, nfree = 0;
        ASSERT_TRUE(SQ_SUCCEEDED(sq_getclosureinfo(v, -1, &nparams, &nfree)));
        EXPECT_EQ(nparams, expected) << name;
        sq_pop(v, 2);
    }
}

TEST_F(SquirrelApi, CompileErrorsCarrySourceLineAndColumn)
{
    EXPECT_FALSE(h.Run("local a = 1;\nlocal b = a +;\n", "broken.nut"));
    EXPECT_EQ(h.Output(), "COMPILE ERROR: broken.nut:2:14: expression expected, found ';'\n");
    // The last error holds the bare message. File, line and column appear in the printed report
    // alone.
    sq_getlasterror(h.vm());
    const SQChar* s = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(h.vm(), -1, &s)));
    EXPECT_STREQ(s, "expression expected, found ';'");
    sq_pop(h.vm(), 1);
}

// A native that asks the running thread to suspend when it returns.
SQInteger WaitNative(HSQUIRRELVM v)
{
    // The pushed 7 is the result of the call if the host wakes the thread without a value of its
    // own. The result of sq_suspendvm has to be returned directly, since that return value is what
    // tells the machine to suspend.
    sq_pushinteger(v, 7);
    return sq_suspendvm(v);
}

TEST_F(SquirrelApi, NativeSuspendsThreadAndHostWakesItUp)
{
    HSQUIRRELVM v = h.vm();
    // Registering a native follows a fixed stack pattern: table, key, closure, then sq_newslot
    // with the table at -3, which consumes key and closure. The final pop removes the table.
    sq_pushroottable(v);
    sq_pushstring(v, "wait", -1);
    sq_newclosure(v, WaitNative, 0);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    ASSERT_TRUE(h.Run("log <- [];\n"
                      "function sequence() { log.append(\"a\"); local r = wait(); log.append(r); wait(); "
                      "log.append(\"c\"); return 5; }\n"));
    // The new thread is an object on the stack of v. It needs a counted reference before that slot
    // is popped, or it could be freed while th is still in use.
    HSQUIRRELVM th = sq_newthread(v, 128);
    ASSERT_NE(th, nullptr);
    HSQOBJECT thread;
    sq_getstackobj(v, -1, &thread);
    sq_addref(v, &thread);
    sq_pop(v, 1);
    EXPECT_EQ(sq_getvmstate(th), SQ_VMSTATE_IDLE);

    // From here the work happens on the thread's own stack. It shares the root table with v, which
    // is why it finds the function that was defined there.
    sq_pushroottable(th);
    sq_pushstring(th, "sequence", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(th, -2)));
    sq_pushroottable(th);
    // A call that ends in a suspension still counts as a success, so the state has to be queried
    // to tell it from one that finished.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(th, 1, SQFalse, SQTrue)));
    EXPECT_EQ(sq_getvmstate(th), SQ_VMSTATE_SUSPENDED);
    // the first wake-up hands a value to the suspended call
    sq_pushstring(th, "b", -1);
    // The second argument tells the machine to take the value on top of the thread's stack as the
    // result of wait(). The script therefore logs "b" and not the 7 pushed by the native.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(th, SQTrue, SQFalse, SQTrue)));
    EXPECT_EQ(sq_getvmstate(th), SQ_VMSTATE_SUSPENDED);
    // No value is handed over this time, as the script ignores the result of its second wait().
    // The third argument asks for the function's return value, which is then on the thread's stack
    // as 5.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(th, SQFalse, SQTrue, SQTrue)));
    EXPECT_EQ(sq_getvmstate(th), SQ_VMSTATE_IDLE);
    SQInteger r = 0;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getinteger(th, -1, &r)));
    EXPECT_EQ(r, 5);
    // waking a thread that is not suspended is refused
    EXPECT_TRUE(SQ_FAILED(sq_wakeupvm(th, SQFalse, SQFalse, SQFalse)));

    ASSERT_TRUE(h.Run("foreach (x in log) print(x + \" \");"));
    EXPECT_EQ(h.Output(), "a b c ");
    // Gives back the reference taken above, so that closing the machine can free the thread.
    sq_release(v, &thread);
}

TEST_F(SquirrelApi, WakeupWithoutValueKeepsTheNativeResult)
{
    HSQUIRRELVM v = h.vm();
    sq_pushroottable(v);
    sq_pushstring(v, "wait", -1);
    sq_newclosure(v, WaitNative, 0);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    ASSERT_TRUE(h.Run("function f() { print(\"got \" + wait()); }"));
    HSQUIRRELVM th = sq_newthread(v, 128);
    HSQOBJECT thread;
    sq_getstackobj(v, -1, &thread);
    sq_addref(v, &thread);
    sq_pop(v, 1);
    sq_pushroottable(th);
    sq_pushstring(th, "f", -1);
    sq_get(th, -2);
    sq_pushroottable(th);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(th, 1, SQFalse, SQTrue)));
    ASSERT_EQ(sq_getvmstate(th), SQ_VMSTATE_SUSPENDED);
    // With the second argument false nothing replaces the value the native pushed, so wait()
    // yields 7 in the script.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(th, SQFalse, SQFalse, SQTrue)));
    EXPECT_EQ(h.Output(), "got 7");
    sq_release(v, &thread);
}

// A release hook is a plain function with no captured state, so it counts in a global that the
// test has to reset first.
int g_released = 0;
SQInteger CountRelease(SQUserPointer, SQInteger)
{
    g_released++;
    return 0;
}

TEST_F(SquirrelApi, ReleaseHookRunsWhenLastReferenceGoes)
{
    HSQUIRRELVM v = h.vm();
    g_released = 0;
    ASSERT_TRUE(h.Run("class Thing {} holder <- {};"));
    sq_pushroottable(v);
    sq_pushstring(v, "Thing", -1);
    sq_rawget(v, -2);
    // Creates the instance without running a constructor, which is enough to attach a hook to it.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_createinstance(v, -1)));
    sq_setreleasehook(v, -1, CountRelease);
    HSQOBJECT inst;
    sq_getstackobj(v, -1, &inst);
    sq_addref(v, &inst);
    // Drops the instance, its class and the root table. From here the reference taken with
    // sq_addref is what keeps the instance alive.
    sq_pop(v, 3);
    EXPECT_EQ(g_released, 0);
    // the script takes a reference, then drops it; the held one keeps it alive
    sq_pushroottable(v);
    sq_pushstring(v, "holder", -1);
    sq_rawget(v, -2);
    sq_pushstring(v, "it", -1);
    sq_pushobject(v, inst);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 2);
    ASSERT_TRUE(h.Run("delete holder.it;"));
    EXPECT_EQ(g_released, 0);
    // The answer is true when this was the last reference. The hook has run by the time the call
    // returns, with no collector pass needed.
    EXPECT_TRUE(sq_release(v, &inst));
    EXPECT_EQ(g_released, 1);
}

TEST_F(SquirrelApi, CollectorFreesCyclesAndReportsThem)
{
    // The two tables refer to each other, so clearing the locals never brings their reference
    // counts to zero and only the collector can free them. At least two objects are reported at
    // first, and none on the second pass.
    ASSERT_TRUE(h.Run("local a = {}, b = {}; a.b <- b; b.a <- a; a = null; b = null;"));
    EXPECT_GE(sq_collectgarbage(h.vm()), 2);
    EXPECT_EQ(sq_collectgarbage(h.vm()), 0);
}

// Its address serves both as the type tag and as the instance pointer. The value is not used.
int g_tag;
SQInteger TaggedConstructor(HSQUIRRELVM v)
{
    // Stack index 1 is this, the instance under construction.
    sq_setinstanceup(v, 1, &g_tag);
    return 0;
}

TEST_F(SquirrelApi, NativeClassTypeTagIsCheckedThroughTheClassChain)
{
    HSQUIRRELVM v = h.vm();
    sq_pushroottable(v);
    sq_pushstring(v, "Native", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newclass(v, SQFalse)));
    // The tag goes on the class while it is still on top of the stack. The first sq_newslot below
    // then adds the constructor to the class, and the second stores the finished class in the root
    // table under "Native".
    sq_settypetag(v, -1, &g_tag);
    sq_pushstring(v, "constructor", -1);
    sq_newclosure(v, TaggedConstructor, 0);
    sq_newslot(v, -3, SQFalse);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    ASSERT_TRUE(h.Run("class Derived extends Native {} d <- Derived(); other <- {};"));
    sq_pushroottable(v);
    sq_pushstring(v, "d", -1);
    sq_rawget(v, -2);
    SQUserPointer p = nullptr;
    // Derived neither sets a tag nor defines a constructor. The inherited native constructor
    // stored the pointer, and the check succeeds because it also looks at the base class. A tag
    // with another address is refused.
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getinstanceup(v, -1, &p, &g_tag)));
    EXPECT_EQ(p, &g_tag);
    int other_tag;
    EXPECT_TRUE(SQ_FAILED(sq_getinstanceup(v, -1, &p, &other_tag)));
    sq_pop(v, 2);
}

TEST_F(SquirrelApi, StackIterationVisitsEverySlot)
{
    ASSERT_TRUE(h.Run("t <- { a = 1, b = 2, c = 3 };"));
    HSQUIRRELVM v = h.vm();
    sq_pushroottable(v);
    sq_pushstring(v, "t", -1);
    sq_rawget(v, -2);
    // A null iterator starts the walk. Each sq_next replaces it and pushes a key and a value, and
    // these two must be popped before the next step so that the iterator is on top again.
    sq_pushnull(v);
    int sum = 0, count = 0;
    while (SQ_SUCCEEDED(sq_next(v, -2)))
    {
        SQInteger val = 0;
        sq_getinteger(v, -1, &val);
        sum += val;
        count++;
        sq_pop(v, 2);
    }
    // The failed sq_next pushed nothing, so what remains is the iterator, the table and the root
    // table.
    sq_pop(v, 3);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(sum, 6);
}

TEST_F(SquirrelApi, HostResumesGenerators)
{
    ASSERT_TRUE(h.Run("function gen() { yield 1; yield 2; return 3; } g <- gen();"));
    HSQUIRRELVM v = h.vm();
    sq_pushroottable(v);
    sq_pushstring(v, "g", -1);
    sq_rawget(v, -2);
    // The final return value arrives in the same way as the yielded ones. Popping each result puts
    // the generator back on top, where sq_resume expects it.
    for (int expected : {1, 2, 3})
    {
        ASSERT_TRUE(SQ_SUCCEEDED(sq_resume(v, SQTrue, SQTrue)));
        SQInteger r = 0;
        sq_getinteger(v, -1, &r);
        EXPECT_EQ(r, expected);
        sq_pop(v, 1);
    }
    // The generator has finished, so another resume fails. The last argument keeps that failure
    // from being reported as an error.
    EXPECT_TRUE(SQ_FAILED(sq_resume(v, SQTrue, SQFalse)));
    sq_pop(v, 2);
}

TEST_F(SquirrelApi, UserDataAndUserPointersReachScripts)
{
    HSQUIRRELVM v = h.vm();
    int marker = 0;
    sq_pushroottable(v);
    sq_pushstring(v, "ptr", -1);
    sq_pushuserpointer(v, &marker);
    sq_newslot(v, -3, SQFalse);
    // user data whose delegate gives it a method and a type name
    sq_pushstring(v, "ud", -1);
    // Pushes the user data and returns the address of its 16 bytes. The same address must come
    // back from sq_getuserdata at the end.
    SQUserPointer data = sq_newuserdata(v, 16);
    ASSERT_NE(data, nullptr);
    std::memset(data, 0xAB, 16);
    sq_settypetag(v, -1, &marker);
    ASSERT_TRUE(
        h.Run("udmeta <- { _typeof = function() { return \"Blob\"; }, size = function() { return 16; } };"));
    sq_pushstring(v, "udmeta", -1);
    // The stack holds the root table, "ud", the user data and "udmeta", which puts the root table
    // at -4. This relies on the script run just before leaving the stack as it found it.
    sq_rawget(v, -4);
    // Takes the delegate off the stack, which leaves key and user data in place for sq_newslot.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_setdelegate(v, -2)));
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    ASSERT_TRUE(h.Run("print(typeof ptr + \" \" + typeof ud + \" \" + ud.size() + \" \" + (ptr == ptr));"));
    EXPECT_EQ(h.Output(), "userpointer Blob 16 true");
    sq_pushroottable(v);
    sq_pushstring(v, "ud", -1);
    sq_rawget(v, -2);
    SQUserPointer p = nullptr, tag = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getuserdata(v, -1, &p, &tag)));
    EXPECT_EQ(p, data);
    EXPECT_EQ(tag, &marker);
    sq_pop(v, 2);
}

TEST(SquirrelMemory, RefusedAllocationsBecomeScriptErrors)
{
    // The limit is 2 MiB. The array keeps every new string reachable, so nothing can be freed and
    // the script is bound to reach it.
    Harness h(size_t(2) << 20);
    EXPECT_FALSE(h.Run("local a = []; while (true) a.append(\"x\" + a.len());"));
    EXPECT_NE(h.Output().find("out of memory"), std::string::npos) << h.Output();
    EXPECT_GT(h.Allocator().refused, 0u);
    // the machine is still usable afterwards
    EXPECT_TRUE(h.Run("print(\"ok\");"));
    EXPECT_NE(h.Output().find("ok"), std::string::npos);
    h.Close();
    EXPECT_EQ(h.LiveBytes(), 0u);
}

TEST(SquirrelMemory, OpeningFailsCleanlyWithoutMemory)
{
    sqtest::CountingAllocator a;
    // 512 bytes are too few for a machine. sq_open has to give back whatever it obtained before
    // the refusal, then answer null.
    a.budget = 512;
    a.Install();
    EXPECT_EQ(sq_open(64), nullptr);
    EXPECT_EQ(a.live, 0u);
    sqtest::CountingAllocator::Uninstall();
}

TEST(SquirrelMemory, EveryBlockComesFromTheHooks)
{
    sqtest::CountingAllocator a;
    // The hooks go in before the machine opens and stay until it is closed, so that each block is
    // freed by the allocator that made it.
    a.Install();
    HSQUIRRELVM v = sq_open(256);
    const char* src = "local t = {}; for (local i = 0; i < 100; i++) t[i] <- [i, \"s\" + i];";
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src, SQInteger(std::strlen(src)), "m", SQTrue)));
    sq_pushroottable(v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
    // Shows that the hooks were really used. Without this, a live count of 0 would also hold if no
    // request had ever reached them.
    EXPECT_GT(a.peak, 0u);
    sq_close(v);
    EXPECT_EQ(a.live, 0u);
    sqtest::CountingAllocator::Uninstall();
}

// The built-in allocator (no hooks installed) under a total budget.
class BuiltInBudget : public ::testing::Test
{
protected:
    // Removes hooks left from other tests, then notes how many bytes are already in use. The tests
    // compare with this base because the count is shared by the whole process.
    void SetUp() override
    {
        sqtest::CountingAllocator::Uninstall();
        base = sq_getmemoryinuse();
    }
    void TearDown() override
    {
        EXPECT_EQ(sq_getmemoryinuse(), base) << "bytes left counted after closing";
        // The budget outlives the test, so it is set back to 256 MiB here.
        sq_setmemorybudget(SQInteger(256) << 20);
    }
    static bool Run(HSQUIRRELVM v, const char* src) { return sqtest::RunSilently(v, src); }
    static std::string LastError(HSQUIRRELVM v) { return sqtest::LastError(v); }
    SQInteger base = 0;
};

// Every block of a growing chain is small: only a count of the total stops it.
TEST_F(BuiltInBudget, ManySmallBlocksAreRefusedPastTheTotal)
{
    HSQUIRRELVM v = sq_open(64);
    ASSERT_NE(v, nullptr);
    EXPECT_GT(sq_getmemoryinuse(), base);
    // The budget is set from the current use, leaving 1 MiB for the script whatever the open
    // machine itself takes.
    const SQInteger budget = sq_getmemoryinuse() + (SQInteger(1) << 20);
    sq_setmemorybudget(budget);
    EXPECT_FALSE(Run(v, "head <- null; while (true) head = { next = head, s = \"n\" + head };"));
    EXPECT_EQ(LastError(v), "out of memory");
    // A request is refused before it is granted, so the count never passes the budget.
    EXPECT_LE(sq_getmemoryinuse(), budget);
    // dropping the chain gives its bytes back to the budget
    sq_pushroottable(v);
    // The host clears the variable through the API, without compiling a script while the budget is
    // used up.
    sq_pushstring(v, "head", -1);
    sq_pushnull(v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_set(v, -3)));
    sq_pop(v, 1);
    // At least half a MiB must be free again. The chain has no cycle, so dropping its head
    // releases it by reference counting alone.
    EXPECT_LT(sq_getmemoryinuse(), budget - (SQInteger(1) << 19));
    EXPECT_TRUE(Run(v, "local t = []; for (local i = 0; i < 1000; i++) t.append(\"s\" + i);"));
    sq_close(v);
}

TEST_F(BuiltInBudget, MachinesShareOneBudget)
{
    HSQUIRRELVM a = sq_open(64);
    HSQUIRRELVM b = sq_open(64);
    ASSERT_TRUE(a && b);
    // Set after both machines are open, so the 1 MiB is left for their scripts to share.
    sq_setmemorybudget(sq_getmemoryinuse() + (SQInteger(1) << 20));
    const char* grab = "big <- array(40000, 0);"; // well over half the budget
    EXPECT_TRUE(Run(a, grab));
    EXPECT_FALSE(Run(b, grab));
    EXPECT_EQ(LastError(b), "out of memory");
    // Bytes freed by one machine become available to the other, and the same script then succeeds
    // in b.
    EXPECT_TRUE(Run(a, "big = null;"));
    EXPECT_TRUE(Run(b, grab));
    sq_close(a);
    sq_close(b);
}

TEST_F(BuiltInBudget, LimitsOpeningAndCanBeLifted)
{
    // 256 bytes do not suffice to open a machine, and the count must return to the base after the
    // failed attempt.
    sq_setmemorybudget(sq_getmemoryinuse() + 256);
    EXPECT_EQ(sq_open(64), nullptr);
    EXPECT_EQ(sq_getmemoryinuse(), base);
    // without a limit a 64 MiB array is served; a 32 MiB budget refuses it
    sq_setmemorybudget(0);
    // A budget of 0 means no limit. Setting one later also binds a machine that is already open.
    HSQUIRRELVM v = sq_open(64);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(Run(v, "a <- array(4000000, 1); a = null;"));
    sq_setmemorybudget(SQInteger(32) << 20);
    EXPECT_FALSE(Run(v, "a <- array(4000000, 1);"));
    EXPECT_EQ(LastError(v), "out of memory");
    sq_close(v);
}

// Hooks keep their own accounts: the budget does not reach them.
TEST_F(BuiltInBudget, HooksAreNotBoundByTheBudget)
{
    // One byte would stop the built-in allocator at once, so the script can run only because its
    // memory comes from the hooks.
    sq_setmemorybudget(1);
    {
        // The inner scope ends the harness before the hooks are removed below.
        Harness h;
        EXPECT_TRUE(
            h.Run("local t = []; for (local i = 0; i < 1000; i++) t.append(\"s\" + i); print(t.len());"));
        EXPECT_EQ(h.Output(), "1000");
        h.Close();
        EXPECT_EQ(h.LiveBytes(), 0u);
    }
    sqtest::CountingAllocator::Uninstall();
}

} // namespace
