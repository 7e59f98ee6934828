// The script system: its heap and memory manager, start-up and shut-down,
// scripts loaded into tables, instances, calls by arity, threads and the
// binding registry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/ScriptSystem/kScriptSystem.h"
#include "platform/Log/plLog_Sim.h"
#include "tests/framework/ScriptSystem/kScriptSystem_TestSupport.h"

namespace
{

// The count grows for the whole run of the test program, so a test takes its value beforehand and
// checks the difference, not a fixed number.
int g_bindingRuns = 0;

void bindTestGlobals()
{
    ++g_bindingRuns;
    SquirrelVM::GetRootTable()->SetValue("boundByRegistrar", SQInteger(7));
}

// Built during static initialisation, before a test can start the script system. Start-up then
// runs bindTestGlobals into each new machine, which the lifecycle test sees as one more run and a
// root value of 7.
const kScriptBindingRegistrar s_registrar(&bindTestGlobals);

// Global because nativeWait receives only the machine and has no other way to find the thread to
// suspend. A test sets it once its thread exists and clears it before that thread is released;
// while it is null, "wait" returns at once.
kScriptThread* g_waitingThread = nullptr;

// The native "wait" of scripted sequences: the calling thread suspends when
// it returns.
SQInteger nativeWait(HSQUIRRELVM)
{
    if (g_waitingThread)
        g_waitingThread->suspend();
    return 0;
}

} // namespace

TEST(ScriptMemManager, AFailedGrowthKeepsTheOldBlock)
{
    kABCHeap* heap = kMemorySystem::get().createHeap("ScriptMemTest", nullptr, true);
    ASSERT_NE(heap, nullptr);
    kSquirrelMemManager manager;
    manager.m_heap = heap;
    char* block = static_cast<char*>(manager.malloc(16));
    ASSERT_NE(block, nullptr);
    // Fifteen letters and the closing zero fill the 16 bytes exactly, so the string comparisons
    // below also prove that the last byte was carried over.
    std::memcpy(block, "fifteen letters", 16);

    // The manager is told the old size as well as the new one, as Squirrel's allocation hooks are.
    // After a growth that worked, only the returned pointer may be used, since the block may have
    // moved.
    char* grown = static_cast<char*>(manager.realloc(block, 16, 64));
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(grown, "fifteen letters");

    // Without a heap every request is refused: the old block must survive.
    manager.m_heap = nullptr;
    EXPECT_EQ(manager.realloc(grown, 64, 128), nullptr);
    EXPECT_STREQ(grown, "fifteen letters");
    // m_heap is still null here, so the block has to find its way back to its heap without that
    // member. The zero byte count that follows proves that it did.
    manager.free(grown, 64);
    EXPECT_EQ(heap->getAllocationBytes(), 0);
    kMemorySystem::get().destroyHeap(heap);
}

TEST(ScriptSystemLifecycle, StartsOncePerLevelAndLeavesTheHeapEmpty)
{
    // This test makes and destroys the system itself instead of using the fixture, because
    // creation, start-up, shut-down and destruction are what it checks.
    kScriptSystem::create(*kMemorySystem::get().getDefaultHeap());
    kScriptSystem& system = *kScriptSystem::get();
    ASSERT_TRUE(system.initialise());
    kABCHeap* heap = system.getScriptHeap();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(kMemorySystem::get().getHeap("kScriptSystem"), heap);

    // Shut-down before any start-up does nothing.
    system.shutdown();
    EXPECT_FALSE(system.isStarted());

    const int runsBefore = g_bindingRuns;
    system.startup();
    ASSERT_TRUE(system.isStarted());
    HSQUIRRELVM first = system.getVM();
    EXPECT_GT(heap->getAllocationBytes(), 0);
    // A second start-up without a shut-down between must change nothing: the machine stays the
    // same and the bindings are not run again, so the run count rises by one and not by two.
    system.startup();
    EXPECT_EQ(system.getVM(), first);
    EXPECT_EQ(g_bindingRuns, runsBefore + 1);
    EXPECT_TRUE(SquirrelVM::GetRootTable()->Exists("kVectorF3"));
    EXPECT_EQ(SquirrelVM::GetRootTable()->GetValue("boundByRegistrar").ToInteger(), 7);

    // The script leaves an array, a class and an instance of its own in the machine. They give the
    // shut-down something to free, so that the empty heap checked afterwards means more than that
    // an unused machine went away.
    kScript* script = system.loadScript("class Keep { a = [1, 2, 3]; } x <- Keep();", nullptr, "keep");
    ASSERT_NE(script, nullptr);
    kScriptInstance* instance = system.createScriptInstance("Keep", script);
    ASSERT_NE(instance, nullptr);
    system.releaseScriptInstance(*instance);
    system.unloadScript(*script);

    system.shutdown();
    EXPECT_FALSE(system.isStarted());
    EXPECT_EQ(heap->getAllocationBytes(), 0);

    // A new level gets a fresh machine with the bindings run into it again.
    system.startup();
    EXPECT_EQ(g_bindingRuns, runsBefore + 2);
    EXPECT_EQ(SquirrelVM::GetRootTable()->GetValue("boundByRegistrar").ToInteger(), 7);
    // The system is still started at this point, so destroy has to deal with a running machine as
    // well, and the heap must no longer be found by its name afterwards.
    kScriptSystem::destroy();
    EXPECT_EQ(kMemorySystem::get().getHeap("kScriptSystem"), nullptr);
}

using ScriptSystem = ScriptSystemFixture;

TEST_F(ScriptSystem, ScriptsLoadIntoTheirOwnTableDelegatingToTheParent)
{
    kScriptSystem& system = *kScriptSystem::get();
    // The operator <- makes a slot in the script's own table, while a local lives only as long as
    // the script's body runs. So the table gains Base and shared, and the root table gains
    // neither.
    kScript* parent = system.loadScript(
        "class Base { function who() { return \"base\"; } } shared <- 1; local x = 2;", nullptr, "parent");
    ASSERT_NE(parent, nullptr);
    // "extends Base" is resolved while the child's body runs, through the delegate to the parent's
    // table. The parent must therefore be loaded first and handed in here.
    kScript* child = system.loadScript("class Child extends Base { value = 5; }", parent, "child");
    ASSERT_NE(child, nullptr);

    EXPECT_TRUE(parent->m_table.Exists("Base"));
    EXPECT_FALSE(SquirrelVM::GetRootTable()->Exists("Base"));
    EXPECT_FALSE(SquirrelVM::GetRootTable()->Exists("shared"));
    EXPECT_TRUE(child->m_table.Exists("shared")); // through the delegate
    // Len counts the table's own slots and leaves out those of the delegate: Child alone makes 1,
    // although Exists also finds shared.
    EXPECT_EQ(child->m_table.Len(), 1);

    // A class of the parent serves an instance through the child.
    kScriptInstance* fromParent = system.createScriptInstance("Base", child);
    ASSERT_NE(fromParent, nullptr);
    EXPECT_EQ(fromParent->getObject().GetType(), OT_INSTANCE);
    kScriptInstance* own = system.createScriptInstance("Child", child);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getObject().GetValue("value").ToInteger(), 5);
    EXPECT_EQ(system.createScriptInstance("Missing", child), nullptr);
    // The name is found through the parent, but it holds the integer 1 and not a class, so there
    // is nothing to make an instance of.
    EXPECT_EQ(system.createScriptInstance("shared", child), nullptr);

    // Taken down in the reverse order of making: the instances before the scripts that hold their
    // classes, and the child before the parent its table delegates to.
    system.releaseScriptInstance(*fromParent);
    system.releaseScriptInstance(*own);
    system.unloadScript(*child);
    system.unloadScript(*parent);
}

TEST_F(ScriptSystem, ABrokenScriptGivesAnEmptyTableAndNoInstance)
{
    kScriptSystem& system = *kScriptSystem::get();
    const char* broken[] = {
        "class Broken { function f( { } }", // does not compile
        "class Broken {} throw \"stop\";",  // fails while running, after the class
        "",
    };
    // The height of the machine's stack before the failures. It is compared at the end, because a
    // failure path that left one value behind would raise it on every failed load or constructor.
    const SQInteger top = sq_gettop(vm);
    for (const char* text : broken)
    {
        // A script that fails still yields a kScript, so a caller can't tell failure from a null
        // result and has to unload it like any other.
        kScript* script = system.loadScript(text, nullptr, "broken");
        ASSERT_NE(script, nullptr) << text;
        EXPECT_EQ(script->m_table.GetType(), OT_TABLE);
        system.unloadScript(*script);
    }
    // This text does not compile, so none of its body ran and not even the class slot was made.
    // That is why the length must be exactly 0.
    kScript* script = system.loadScript(broken[0], nullptr, "broken");
    EXPECT_EQ(script->m_table.Len(), 0);
    EXPECT_EQ(system.createScriptInstance("Broken", script), nullptr);
    system.unloadScript(*script);
    // A class whose constructor fails gives no instance either.
    script = system.loadScript("class Bad { constructor() { throw \"no\"; } }", nullptr, "bad");
    EXPECT_EQ(system.createScriptInstance("Bad", script), nullptr);
    system.unloadScript(*script);
    EXPECT_EQ(sq_gettop(vm), top);
}

// Errors of scripts outside scripted sequences (object and level scripts)
// are said with the script's name and line, not left in the print buffer.
TEST_F(ScriptSystem, ScriptErrorsAreReportedWithTheScriptAndLine)
{
    kScriptSystem& system = *kScriptSystem::get();
    struct
    {
        const char* text;
        const char* said;
    } cases[] = {
        {"class Broken {\n function f( { } }", "script error in broken, line 2, column "},
        {"local a = 1;\nthrow \"stop\";", "script error in broken, line 2: stop\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Capturing starts before the load because compile errors and errors in the script's body
        // are both written while loadScript runs.
        testing::internal::CaptureStderr();
        kScript* script = system.loadScript(c.text, nullptr, "broken");
        const std::string said = testing::internal::GetCapturedStderr();
        // rfind from position 0 asks whether the output begins with the expected text. For the
        // compile error this leaves the column number and the compiler's wording open.
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        system.unloadScript(*script);
    }
    testing::internal::CaptureStderr();
    kScript* script = system.loadScript("class Bad { constructor() {\n throw \"no\"; } }", nullptr, "bad");
    EXPECT_EQ(system.createScriptInstance("Bad", script), nullptr);
    // Capturing began before the load, so the exact match also shows that loading the class said
    // nothing and that the one error came from running the constructor.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "script error in bad, line 2: no\n");
    system.unloadScript(*script);
}

TEST_F(ScriptSystem, FunctionsAreCalledWithAtMostTheArgumentsOnOffer)
{
    kScriptSystem& system = *kScriptSystem::get();
    kScript* script = system.loadScript(R"(
        class Calls {
            got = null;
            function none() { got = "none"; }
            function one(a) { got = a; }
            function three(a, b, c) { got = a + b + c; }
            notAFunction = 3;
        })",
                                        nullptr, "calls");
    kScriptInstance* instance = system.createScriptInstance("Calls", script);
    ASSERT_NE(instance, nullptr);

    struct
    {
        const char* name;
        SQInteger maxArgs;
        SQInteger wanted;
    } cases[] = {
        {"none", 0, 0},   {"none", 2, 0},  {"one", 0, -1},     {"one", 1, 1},           {"one", 2, 1},
        {"three", 2, -1}, {"three", 3, 3}, {"missing", 3, -1}, {"notAFunction", 3, -1},
    };
    const SQInteger top = sq_gettop(vm);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.maxArgs));
        // The answer is the number of arguments the function takes, or -1 when the name is
        // missing, is no function, or needs more than maxArgs. So "one" with 2 on offer gives 1,
        // and "three" with 2 gives -1. On success the call is left begun on the stack, and the
        // caller pushes exactly that many arguments before doCall.
        const SQInteger wanted = kScriptInstance::pushFunction(vm, instance->getHandle(), c.name, c.maxArgs);
        EXPECT_EQ(wanted, c.wanted);
        if (wanted < 0)
        {
            // A refusal must take back whatever it pushed while looking the function up, since no
            // doCall follows to clear it.
            EXPECT_EQ(sq_gettop(vm), top);
            continue;
        }
        // As a message of maxArgs arguments would: the first `wanted` of them.
        for (SQInteger i = 0; i < wanted; ++i)
            sq_pushinteger(vm, 10 * (i + 1));
        // doCall clears the function, its arguments and any result, which brings the stack back to
        // its height before pushFunction.
        EXPECT_TRUE(kScriptInstance::doCall(vm, wanted));
        EXPECT_EQ(sq_gettop(vm), top);
    }
    SquirrelObject got = instance->getObject().GetValue("got");
    EXPECT_EQ(got.ToInteger(), 60); // three(10, 20, 30) ran last
    system.releaseScriptInstance(*instance);
    system.unloadScript(*script);
}

TEST_F(ScriptSystem, ThreadsSuspendFromNativeCodeAndResume)
{
    kScriptSystem& system = *kScriptSystem::get();
    SquirrelVM::CreateFunction(*SquirrelVM::GetRootTable(), &nativeWait, "wait", "*");
    kScript* script = system.loadScript(R"(
        class Sequence {
            step = 0;
            function scriptSequence() { step = 1; wait(); step = 2; wait(); step = 3; }
            function withArgument(a) { step = a; }
        })",
                                        nullptr, "sequence");
    kScriptInstance* instance = system.createScriptInstance("Sequence", script);
    ASSERT_NE(instance, nullptr);
    kScriptThread* thread = instance->createThread();
    ASSERT_NE(thread, nullptr);
    g_waitingThread = thread;
    const SquirrelObject& object = instance->getObject();

    // A thread starts a function without arguments, so one that needs an argument is refused like
    // one that does not exist. The step of 0 shows that neither ran.
    EXPECT_FALSE(instance->executeOnThread(*thread, "withArgument"));
    EXPECT_FALSE(instance->executeOnThread(*thread, "missing"));
    EXPECT_EQ(object.GetValue("step").ToInteger(), 0);

    // Neither suspend nor resume does anything to an idle thread.
    thread->suspend();
    thread->resume();
    EXPECT_EQ(thread->getState(), SQ_VMSTATE_IDLE);

    // True means that the sequence was started, not that it ended: it has already come back
    // suspended from its first wait, with step at 1.
    ASSERT_TRUE(instance->executeOnThread(*thread, "scriptSequence"));
    EXPECT_EQ(thread->getState(), SQ_VMSTATE_SUSPENDED);
    EXPECT_EQ(object.GetValue("step").ToInteger(), 1);
    // Goes on after the first wait, sets step to 2 and stops again in the second wait. The next
    // resume sets 3 and runs off the end, which makes the thread idle.
    thread->resume();
    EXPECT_EQ(thread->getState(), SQ_VMSTATE_SUSPENDED);
    EXPECT_EQ(object.GetValue("step").ToInteger(), 2);
    thread->resume();
    EXPECT_EQ(thread->getState(), SQ_VMSTATE_IDLE);
    EXPECT_EQ(object.GetValue("step").ToInteger(), 3);
    // The ended sequence must leave nothing on the thread's own stack, because the same thread is
    // used for another run below.
    EXPECT_EQ(sq_gettop(thread->getThreadVM()), 0);

    // The thread runs the sequence again once it has ended.
    ASSERT_TRUE(instance->executeOnThread(*thread, "scriptSequence"));
    EXPECT_EQ(object.GetValue("step").ToInteger(), 1);
    // Cleared first, so that a later "wait" can't reach a thread that has been released. The
    // thread goes before the instance that created it.
    g_waitingThread = nullptr;
    kScriptInstance::releaseThread(*thread);
    system.releaseScriptInstance(*instance);
    system.unloadScript(*script);
}

TEST_F(ScriptSystem, PrintIsCutToTheBufferAndFunctionMasksCheckArguments)
{
    ASSERT_EQ(run("print(\"hello \" + 42);"), "");
    EXPECT_STREQ(SquirrelVM::GetPrintBuffer(), "hello 42");
    // 300 rounds of ten digits make 3000 characters, more than the buffer takes. What is kept is
    // the beginning, one character short of the buffer's size to leave room for the closing zero.
    ASSERT_EQ(run("local s = \"\"; for (local i = 0; i < 300; ++i) s += \"0123456789\"; print(s);"), "");
    const std::string printed = SquirrelVM::GetPrintBuffer();
    EXPECT_EQ(printed.size(), std::size_t(SquirrelVM::PRINT_BUFFER_SIZE - 1));
    EXPECT_EQ(printed.substr(0, 12), "012345678901");

    SquirrelObject* root = SquirrelVM::GetRootTable();
    auto answer = [](HSQUIRRELVM v) -> SQInteger
    {
        // Inside a native the stack holds "this" and then the arguments. Three arguments therefore
        // answer 4 and one answers 2, which shows what reached the function.
        sq_pushinteger(v, sq_gettop(v));
        return 1;
    };
    SquirrelVM::CreateFunction(*root, answer, "anything", "*");
    SquirrelVM::CreateFunction(*root, answer, "oneString", "s");
    SquirrelVM::CreateFunction(*root, answer, "thisOnly", nullptr);

    SquirrelObject result;
    EXPECT_EQ(run("return anything(1, null, [2]);", &result), "");
    EXPECT_EQ(result.ToInteger(), 4);
    EXPECT_EQ(run("return oneString(\"text\");", &result), "");
    EXPECT_EQ(result.ToInteger(), 2);
    EXPECT_NE(run("return oneString(3);"), "");
    EXPECT_NE(run("return oneString();"), "");
    EXPECT_EQ(run("return thisOnly();", &result), "");
    // call(3) passes the integer 3 as "this" in place of a table. The function made without a mask
    // refuses it, although the number of arguments is right.
    EXPECT_NE(run("return thisOnly.call(3);"), "");
}

// What a script prints is a line of the game's log, named after the script
// that printed it, so that a level's scripts can be followed as they run.
TEST_F(ScriptSystem, PrintWritesOneLogLineNamingTheScript)
{
    kScriptSystem& system = *kScriptSystem::get();
    // The log is shared by the whole program, so records of earlier tests are dropped before this
    // script prints.
    pl::clearLogRecords();
    kScript* script = system.loadScript("local n = 3;\nprint(\"n is \" + n + \"\\n\"); print(\"two\");",
                                        nullptr, "printer");
    ASSERT_NE(script, nullptr);
    system.unloadScript(*script);
    std::vector<pl::LogRecord> printed;
    for (const pl::LogRecord& r : pl::getLogRecords())
        if (r.system == "ScriptSystem")
            printed.push_back(r);
    ASSERT_EQ(printed.size(), 2u);
    // The script ended this print with a line break and the other without one. Both records read
    // alike, so the break is taken off before the line is logged.
    EXPECT_EQ(printed[0].text, "printer: print: n is 3");
    EXPECT_EQ(printed[1].text, "printer: print: two");
    EXPECT_EQ(printed[0].level, pl::LogLevel::Info);
    // The buffer still holds the last print.
    EXPECT_STREQ(SquirrelVM::GetPrintBuffer(), "two");
}

namespace
{
// Global for the same reason as the waiting thread: callNested is given only the machine. It is
// set once the instance exists and cleared before its release.
kScriptInstance* g_nested = nullptr;
// A native that calls back into a script function from the game's side,
// as a message to another object's script does.
SQInteger callNested(HSQUIRRELVM vm)
{
    // No arguments are on offer, so a function that takes none gives 0 and is called. A negative
    // answer means nothing was pushed, and a doCall would then work on values belonging to the
    // caller.
    if (g_nested && kScriptInstance::pushFunction(vm, g_nested->getHandle(), "step", 0) >= 0)
        kScriptInstance::doCall(vm, 0);
    return 0;
}
} // namespace

// A script that never returns is stopped by the machine's hook, whatever
// it catches, with its script and line said; a loop whose turns call back
// into scripts through natives shares the count of the call that started
// it. The machine serves the next call as before, and a long loop that
// does end is not stopped.
TEST_F(ScriptSystem, ARunawayScriptIsStoppedAndTheMachineGoesOn)
{
    kScriptSystem& system = *kScriptSystem::get();
    SquirrelVM::CreateFunction(*SquirrelVM::GetRootTable(), callNested, "nested", "*");
    kScript* script = system.loadScript(R"(class Runner {
        turns = 0;
        function spin() {
            while (true) {}
        }
        function caught() {
            try { while (true) {} } catch (e) { turns = -1; }
            turns = -2;
        }
        function viaNatives() {
            while (true) ::nested();
        }
        function step() { turns += 1; }
        function long() {
            for (local i = 0; i < 200000; ++i) turns += 1;
        }
    })",
                                        nullptr, "runner");
    ASSERT_NE(script, nullptr);
    kScriptInstance* instance = system.createScriptInstance("Runner", script);
    ASSERT_NE(instance, nullptr);
    g_nested = instance;
    SquirrelObject object = instance->getObject();
    const SQInteger top = sq_gettop(vm);
    const struct
    {
        const char* function;
        const char* said;
    } runaways[] = {
        {"spin",
         "script error in runner, line 4: the script ran too long without returning, and was stopped\n"},
        {"caught",
         "script error in runner, line 7: the script ran too long without returning, and was stopped\n"},
        {"viaNatives",
         "script error in runner, line 11: the script ran too long without returning, and was stopped\n"},
    };
    for (const auto& r : runaways)
    {
        SCOPED_TRACE(r.function);
        // Starts each case from 0, because only the catch in "caught" (-1) and the statement after
        // it (-2) make turns negative. A value of 0 or more afterwards proves that neither ran and
        // the stop went past the script's own catch.
        object.SetValue("turns", SQInteger(0));
        ASSERT_EQ(kScriptInstance::pushFunction(vm, instance->getHandle(), r.function, 0), 0);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(kScriptInstance::doCall(vm, 0));
        const std::string said = testing::internal::GetCapturedStderr();
        // Searched for anywhere in the output, not only at its start, so other lines may stand
        // around the expected one.
        EXPECT_NE(said.find(r.said), std::string::npos) << said;
        EXPECT_GE(object.GetValue("turns").ToInteger(), 0) << "the catch held the stop up";
        EXPECT_EQ(sq_gettop(vm), top);
    }
    // Each of the nested calls' steps counted with the loop's.
    EXPECT_LE(object.GetValue("turns").ToInteger(), kScriptSystem::RUNAWAY_STEPS);

    object.SetValue("turns", SQInteger(0));
    ASSERT_EQ(kScriptInstance::pushFunction(vm, instance->getHandle(), "long", 0), 0);
    EXPECT_TRUE(kScriptInstance::doCall(vm, 0));
    // All 200000 turns must have run. This guards the other side of the limit: set too low, it
    // would cut off long work that does end.
    EXPECT_EQ(object.GetValue("turns").ToInteger(), 200000);
    g_nested = nullptr;
    system.releaseScriptInstance(*instance);
    system.unloadScript(*script);
}
