// The Lua state: libraries, print, parse errors, tracebacks, the allocation
// hooks; and the reference and value helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VZLuaTestFixture.h"

using namespace Vuzor;
using VZTest::RunChunk;

namespace
{

// Exercises the Lua state and its helper classes on a heap whose requests and live blocks are
// tracked. Each test gets a newly opened state that prints into log. A test either runs a chunk
// and compares the text RunChunk gives, or parses a function, executes it and inspects the results
// left on the stack through L. Whatever a test pushes it must pop, and whatever it gets from Parse
// it must delete, because the teardown compares the stack with base and then closes the state.
class VZLuaState : public VZTest::CHeapFixture
{
protected:
    void SetUp() override
    {
        CHeapFixture::SetUp();
        // The tagged form of new takes the block from the tracked heap, so the state is given back
        // with DeleteTagged and not with a plain delete.
        state = new (sizeof(CLuaState), "test", "test", "test", 0) CLuaState(&log, CLuaState::LIB_ALL);
        ASSERT_TRUE(state->IsOpen());
        L = state->GetState();
        // Taken once the state is open, so it includes what construction leaves on the stack;
        // later depths are measured from here.
        base = state->GetTop();
    }
    void ReleaseAll() override
    {
        if (state != nullptr)
        {
            EXPECT_EQ(state->GetTop(), base);
            DeleteTagged(state);
        }
    }
    // Runs text and leaves its results on the stack; their count.
    long Results(const char* text, CLuaFunction*& function)
    {
        // A length of 0 takes the text up to its terminator; a positive one cuts it, as the parse
        // test below shows.
        function = state->Parse("test", text, 0);
        EXPECT_NE(function, nullptr) << state->GetError().c_str();
        // Execute gives the number of results, or -1 on an error, and a failed parse is reported
        // as -1 too. The caller pops the results and deletes the function.
        return function != nullptr ? function->Execute(none) : -1;
    }
    // A traceback line for a level starts with a newline and a tab, while the heading "stack
    // traceback:" has no tab and is not counted. The "..." line of a shortened traceback does
    // count, so callers take it off again.
    static int CountLevels(const std::string& text)
    {
        int n = 0;
        for (std::size_t at = text.find("\n\t"); at != std::string::npos; at = text.find("\n\t", at + 1))
        {
            ++n;
        }
        return n;
    }

    // The state is given the address of this log, so the log has to outlive it; ReleaseAll deletes
    // the state while the members still exist.
    VZTest::CPrintLog log;
    CLuaState* state = nullptr;
    lua_State* L = nullptr;
    long base = 0;
    TLuaVariantArray none;
};

TEST_F(VZLuaState, OpensTheNarrowedLibrarySet)
{
    EXPECT_EQ(base, 1); // the message handler, and nothing else
    const struct
    {
        const char* expression;
        const char* type;
    } cases[] = {
        {"string", "table"},   {"table", "table"},       {"math", "table"},
        {"os", "table"},       {"os.clock", "function"}, {"os.execute", "nil"},
        {"os.remove", "nil"},  {"os.getenv", "nil"},     {"io", "nil"},
        {"debug", "nil"},      {"package", "nil"},       {"require", "nil"},
        {"dofile", "nil"},     {"loadfile", "nil"},      {"loadstring", "function"},
        {"pcall", "function"}, {"print", "function"},    {"math.randomseed", "function"},
        {"newproxy", "nil"},
    };
    for (const auto& c : cases)
    {
        // Asking for the type turns a missing function into the text "nil" instead of an error, so
        // present and absent names share one table.
        const std::string chunk = std::string("return type(") + c.expression + ")";
        EXPECT_EQ(RunChunk(*state, chunk.c_str()), c.type) << c.expression;
    }
}

TEST_F(VZLuaState, PrintJoinsItsArgumentsWithTabs)
{
    EXPECT_EQ(RunChunk(*state, "print(1, nil, 'x') print() print(true, 2.5, 'a b')"), "");
    // print() without arguments still delivers a line, an empty one, so three calls give three
    // entries.
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[0], "1\tnil\tx");
    EXPECT_EQ(log.lines[1], "");
    EXPECT_EQ(log.lines[2], "true\t2.5\ta b");
    // A tostring that returns no string is an error of the print call.
    EXPECT_EQ(RunChunk(*state, "tostring = function() return {} end print(1)"),
              "error: [string \"test\"]:1: `tostring' must return a string to `print'\nstack "
              "traceback:\n\t[C]: in function `print'"
              "\n\t[string \"test\"]:1: in main chunk");
}

TEST_F(VZLuaState, PrintWithoutBridgeDeliversNothing)
{
    // A second state beside the fixture's own; ReleaseAll knows nothing of it, so the test deletes
    // it itself. The result "done" shows that the chunk goes on after the print.
    CLuaState* quiet =
        new (sizeof(CLuaState), "test", "test", "test", 0) CLuaState(nullptr, CLuaState::LIB_ALL);
    EXPECT_EQ(RunChunk(*quiet, "print('x') return 'done'"), "done");
    DeleteTagged(quiet);
}

TEST_F(VZLuaState, ParseErrorNamesTheChunkAndLine)
{
    EXPECT_EQ(state->Parse("menu", "x = ", 0), nullptr);
    EXPECT_EQ(std::string(state->GetError().c_str()), "[string \"menu\"]:1: unexpected symbol near '<eof>'");
    // The error text is kept in the state object; nothing of the failed parse remains on the Lua
    // stack.
    EXPECT_EQ(state->GetTop(), base);
    CLuaFunction* good = state->Parse("menu", "x = 1", 0);
    ASSERT_NE(good, nullptr);
    // A successful parse clears the error of the one before.
    EXPECT_TRUE(state->GetError().empty());
    DeleteTagged(good);
    // The length bounds the text: only "x = 1" of the buffer is compiled.
    CLuaFunction* part = state->Parse("menu", "return 7 +", 8);
    // The first 8 characters are "return 7". The trailing " +" would be a syntax error, so getting
    // a function at all shows that the length was obeyed.
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Execute(none), 1);
    EXPECT_EQ(lua_tonumber(L, -1), 7);
    state->Pop(1);
    DeleteTagged(part);
}

TEST_F(VZLuaState, RunTimeErrorsCarryATraceback)
{
    // f(2) calls f(1), which fails: three levels; f(1) was called through
    // f's own upvalue (no name kind that is shown), f(2) through the local.
    const char* chunk = "local function f(n)\n"
                        "  if n <= 1 then\n"
                        "    local x = missing + 1\n"
                        "  end\n"
                        "  f(n - 1)\n"
                        "end\n"
                        "f(2)\n";
    EXPECT_EQ(RunChunk(*state, chunk, "deep"),
              "error: [string \"deep\"]:3: attempt to perform arithmetic on global 'missing' (a nil value)\n"
              "stack traceback:\n"
              "\t[string \"deep\"]:3: in function <[string \"deep\"]:1>\n"
              "\t[string \"deep\"]:5: in function `f'\n"
              "\t[string \"deep\"]:7: in main chunk");
}

TEST_F(VZLuaState, DeepTracebacksKeepTheFirstElevenAndTheLastTenLevels)
{
    // g(n) nests n calls of g below the main chunk, and error adds one
    // more level: n + 2 levels in all.
    const char* chunk = "function g(n)\n"
                        "  if n <= 1 then error('bottom', 0) end\n"
                        "  g(n - 1)\n"
                        "end\n"
                        "g(...)\n";
    // With n + 2 levels, 20 calls make 22, which are still listed in full. With 21 calls there are
    // 23, which are cut to 11 + 10 = 21 lines and a gap, and 40 calls give the same 21 lines.
    const struct
    {
        float levels; // calls of g
        int listed;
        bool gap;
    } cases[] = {{2, 4, false}, {20, 22, false}, {21, 21, true}, {40, 21, true}};
    for (const auto& c : cases)
    {
        CLuaFunction* function = state->Parse("deep", chunk, 0);
        ASSERT_NE(function, nullptr);
        TLuaVariantArray arguments(1);
        // The argument reaches the main chunk as its "...", which passes it on to g.
        CLuaVariant::Set(arguments[0], c.levels);
        // On an error Execute gives -1 and takes the stack back to where it was; the text is then
        // read from the function, not from the state.
        EXPECT_EQ(function->Execute(arguments), -1);
        EXPECT_EQ(state->GetTop(), base);
        const std::string text = function->GetError().c_str();
        // error is called with level 0, which adds no position, so the text starts with the bare
        // message.
        ASSERT_EQ(text.rfind("bottom\nstack traceback:\n\t[C]: in function `error'", 0), 0u) << text;
        const bool gap = text.find("\n\t...") != std::string::npos;
        EXPECT_EQ(gap, c.gap) << c.levels;
        // The gap line also starts with a newline and a tab, so it is taken off the count.
        EXPECT_EQ(CountLevels(text) - (gap ? 1 : 0), c.listed) << text;
        // The last level is always the main chunk.
        EXPECT_EQ(text.substr(text.size() - 13), "in main chunk");
        if (gap)
        {
            // Eleven levels, then the gap.
            std::size_t at = 0;
            // The first eleven rounds stop at the eleven levels, and the twelfth at the line after
            // them, which has to be the gap.
            for (int n = 0; n < 12; ++n)
            {
                at = text.find("\n\t", at + 1);
            }
            EXPECT_EQ(text.compare(at, 5, "\n\t..."), 0) << text;
        }
        DeleteTagged(function);
    }
}

TEST_F(VZLuaState, MultipleResultsStayOnTheStackAndTheFirstFourAreRecorded)
{
    CLuaFunction* function = nullptr;
    // The count covers the whole set of results, while the record below stops at four; the fifth
    // can be read only from the stack.
    ASSERT_EQ(Results("return 1, 'a', true, nil, 5", function), 5);
    EXPECT_EQ(state->GetTop(), base + 5);
    const TLuaVariantArray& r = function->GetReturn();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].m_lType, LUA_TNUMBER);
    EXPECT_EQ(r[0].m_fValue, 1.0f);
    EXPECT_EQ(r[1].m_lType, LUA_TSTRING);
    EXPECT_STREQ(r[1].m_szValue, "a");
    EXPECT_EQ(r[2].m_lType, LUA_TBOOLEAN);
    EXPECT_TRUE(r[2].m_bValue);
    EXPECT_EQ(r[3].m_lType, LUA_TNIL);
    // The recorded index is absolute: the second result lies at base + 2. It means something only
    // until the results are popped, so the records are checked first.
    EXPECT_EQ(r[1].m_lStackIndex, base + 2);
    state->Pop(5);
    DeleteTagged(function);
}

TEST_F(VZLuaState, VariantsPullAndPush)
{
    for (int n = 0; n < 5; ++n)
    {
        lua_pushnumber(L, n);
    }
    lua_newtable(L); // at index 7, above the message handler and five numbers
    lua_pushnumber(L, 42);
    lua_setfield(L, -2, "k");
    SLuaVariant pulled;
    // Pull turns the relative -1 into the absolute index 7, so the variant still finds the table
    // after more values are pushed above it.
    CLuaVariant::Pull(*state, -1, pulled);
    EXPECT_EQ(pulled.m_lStackIndex, 7);
    EXPECT_TRUE(CLuaVariant::IsTable(*state, pulled));
    // The same table, not a copy of its contents.
    CLuaVariant::Push(*state, pulled);
    EXPECT_TRUE(lua_rawequal(L, -1, 7));
    state->Pop(1);

    SLuaVariant big;
    // A variant holds its number in single precision. 16777217 is 2^24 + 1, one more than a float
    // can hold exactly, and it rounds to 16777216.
    CLuaVariant::Set(big, 16777217L);
    CLuaVariant::Push(*state, big);
    EXPECT_EQ(lua_tonumber(L, -1), 16777216.0);
    SLuaVariant text;
    CLuaVariant::Set(text, "abc");
    EXPECT_TRUE(CLuaVariant::IsString(*state, text));
    CLuaVariant::Push(*state, text);
    EXPECT_STREQ(lua_tostring(L, -1), "abc");
    SLuaVariant number;
    CLuaVariant::Pull(*state, -2, number);
    // Lua's own lua_isstring accepts numbers as well; this check looks for real strings only.
    EXPECT_FALSE(CLuaVariant::IsString(*state, number));
    // Five numbers, the table, the rounded number and the text make the eight values.
    state->Pop(8);
}

TEST_F(VZLuaState, ReferencesCompareByLuaEquality)
{
    ASSERT_EQ(RunChunk(*state, "function same() end function make() return function() end end"), "");
    lua_getglobal(L, "same");
    // Each object takes its own reference, so the stack value can be popped straight after. These
    // locals are destroyed when the test body ends, before the teardown closes the state they
    // refer to.
    CLuaFunction a(*state, -1);
    CLuaFunction b(*state, -1);
    state->Pop(1);
    EXPECT_TRUE(a == b);
    CLuaFunction copy(a);
    EXPECT_TRUE(copy == a);
    // Every call of make builds a new closure, so c1 and c2 run the same code but are different
    // values to Lua.
    ASSERT_EQ(RunChunk(*state, "c1 = make() c2 = make()"), "");
    lua_getglobal(L, "c1");
    CLuaFunction c1(*state, -1);
    lua_getglobal(L, "c2");
    CLuaFunction c2(*state, -1);
    state->Pop(2);
    EXPECT_FALSE(c1 == c2);
    EXPECT_EQ(c1.GetType(), LUA_TFUNCTION);
    // A reference keeps its value after the script lets go of it.
    ASSERT_EQ(RunChunk(*state, "c1 = nil collectgarbage()"), "");
    c1.Push();
    EXPECT_EQ(lua_type(L, -1), LUA_TFUNCTION);
    c1.Pop();
}

TEST_F(VZLuaState, WeakEntriesGoWhenNothingElseHoldsTheValue)
{
    CLuaWeakTable table(*state);
    SLuaVariant key;
    CLuaVariant::Set(key, "held");
    SLuaVariant other;
    CLuaVariant::Set(other, "loose");
    ASSERT_EQ(RunChunk(*state, "kept = {} "), "");
    lua_getglobal(L, "kept");
    // This table is held only by its stack slot, while the one above it in the script is also held
    // by the global kept.
    lua_newtable(L);
    SLuaVariant value;
    CLuaVariant::Pull(*state, -2, value);
    table.SetValue(key, value);
    CLuaVariant::Pull(*state, -1, value);
    table.SetValue(other, value);
    // Takes away the last strong hold on the loose table; an entry in the weak table does not
    // count as one.
    state->Pop(2);
    state->Collect();
    SLuaVariant out;
    // A lookup that finds nothing also pushes nothing, as the stack check after it shows.
    EXPECT_FALSE(table.GetValue(other, out));
    EXPECT_EQ(state->GetTop(), base);
    // A successful lookup leaves the value on the stack at the index it records, so the caller has
    // to pop it.
    ASSERT_TRUE(table.GetValue(key, out));
    EXPECT_EQ(out.m_lType, LUA_TTABLE);
    EXPECT_EQ(out.m_lStackIndex, base + 1);
    lua_getglobal(L, "kept");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    // Removes the looked-up value and the global pushed for the comparison.
    state->Pop(2);
}

TEST_F(VZLuaState, ReleasingTheLastReferenceLetsTheCollectorRun)
{
    // A userdata whose finalizer sets the global `collected`.
    lua_newuserdata(L, 1);
    lua_newtable(L);
    lua_pushcfunction(L,
                      [](lua_State* S)
                      {
                          lua_pushboolean(S, 1);
                          lua_setglobal(S, "collected");
                          return 0;
                      });
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    auto* held = new (sizeof(CLuaObject), "test", "test", "test", 0) CLuaObject(*state, -1);
    // From here on the reference in held is all that keeps the userdata alive.
    state->Pop(1);
    EXPECT_EQ(held->GetType(), LUA_TUSERDATA);
    state->Collect();
    // The global is still nil, so the finalizer did not run in the collection above.
    EXPECT_EQ(RunChunk(*state, "return collected"), "nil");
    // Deleting the object releases its reference, and the next full collection can finalize the
    // userdata.
    DeleteTagged(held);
    state->Collect();
    EXPECT_EQ(RunChunk(*state, "return collected"), "true");
}

TEST_F(VZLuaState, TablesTakeValuesAndACount)
{
    CLuaTable* table = state->NewTable();
    ASSERT_NE(table, nullptr);
    SLuaVariant key;
    SLuaVariant value;
    CLuaVariant::Set(key, 1L);
    CLuaVariant::Set(value, "one");
    table->SetValue(key, value);
    // The count is stored in the table under the key n, which the chunk below reads as t.n.
    table->SetN(1);
    SLuaVariant tableValue;
    // A table variant refers to a stack slot, not to contents of its own, so the table has to stay
    // pushed until SetGlobal has used the variant.
    table->Push();
    CLuaVariant::Pull(*state, -1, tableValue);
    state->SetGlobal("t", tableValue);
    table->Pop();
    EXPECT_EQ(RunChunk(*state, "return t[1] .. t.n"), "one1");
    // Gives up only the host's reference; the table itself is still held by the global t.
    DeleteTagged(table);
}

TEST_F(VZLuaState, ScopedPushesRemoveTheirOwnValue)
{
    {
        // The last argument says whether the value is removed at the end of the scope. Destruction
        // runs c, b, a, so when a goes, b still lies above it: a has to remove its own slot and
        // not the top, and b slides from base + 2 down to base + 1.
        CLuaPush a(*state, 3L, true);
        CLuaPush b(*state, "x", false);
        // The largest 32-bit unsigned value arrives exactly, neither negative nor rounded to
        // single precision.
        CLuaPush c(*state, static_cast<unsigned long>(0xFFFFFFFFu), true);
        EXPECT_EQ(a.GetIndex(), base + 1);
        EXPECT_EQ(lua_tonumber(L, c.GetIndex()), 4294967295.0);
    }
    // a and c are gone; b stays.
    EXPECT_EQ(state->GetTop(), base + 1);
    EXPECT_STREQ(lua_tostring(L, -1), "x");
    state->Pop(1);
}

TEST_F(VZLuaState, ToStringFailingInsideItsOwnProtectedCall)
{
    ASSERT_EQ(
        RunChunk(*state, "tostring = function(v) if v == 'bad' then error('no text') end return 'ok' end"),
        "");
    lua_pushstring(L, "bad");
    // On failure the result is null and the error text is left on top of the stack, so the Pop
    // below removes that text together with the argument.
    EXPECT_EQ(CLuaUtils::ToString(*state, -1), nullptr);
    EXPECT_STREQ(lua_tostring(L, -1), "[string \"test\"]:1: no text");
    state->Pop(2);
    lua_pushnumber(L, 1);
    // On success the converted string is pushed as well, so again there are two values to pop.
    EXPECT_STREQ(CLuaUtils::ToString(*state, -1), "ok");
    state->Pop(2);
}

TEST_F(VZLuaState, HostErrorTexts)
{
    const char* texts[] = {"E_LUAERROR_START",
                           "Insufficient/incorrect event parameters",
                           "Unsupported type string",
                           "EventName argument cannot be nil",
                           "Reference child does not belong to this node.",
                           "Reference parent is not a node",
                           "Reference element is invalid",
                           "Value should be a number or a string",
                           "E_LUAERROR_END"};
    // The array is in the order of the enumeration, with the start and end markers as entries 0
    // and 8, so a new id needs its text at the same place here.
    for (int id = 0; id <= 8; ++id)
    {
        EXPECT_STREQ(GetLuaErrorMsg(static_cast<E_LUAERRORIDS>(id)), texts[id]);
    }
}

// A native function raising a host error: the message carries the calling
// script line.
int RaiseEventNameError(lua_State* L)
{
    // SetError raises a Lua error, so control does not come back to the return below.
    CLuaState::GetLuaState(L)->SetError(GetLuaErrorMsg(E_LUAERROR_EVENTNAMENIL));
    return 0;
}

TEST_F(VZLuaState, HostErrorsNameTheCallingScriptLine)
{
    lua_register(L, "raise", &RaiseEventNameError);
    EXPECT_EQ(
        RunChunk(*state, "\n\n\n\n\n\nraise()", "scriptlet")
            .rfind("error: [string \"scriptlet\"]:7: EventName argument cannot be nil\nstack traceback:", 0),
        0u);
    // A script may catch them.
    EXPECT_EQ(RunChunk(*state, "return select(2, pcall(function() raise() end))"),
              "[string \"test\"]:1: EventName argument cannot be nil");
}

int FindState(lua_State* L)
{
    // Compares the state object found from L with the pointer bound to the closure as its first
    // upvalue.
    lua_pushboolean(L, CLuaState::GetLuaState(L) == lua_touserdata(L, lua_upvalueindex(1)));
    return 1;
}

TEST_F(VZLuaState, NativeFunctionsFindTheirState)
{
    lua_pushlightuserdata(L, state);
    lua_pushcclosure(L, &FindState, 1);
    lua_setglobal(L, "mine");
    // The state has to be found both from inside a script function and directly from the main
    // chunk; the "and" gives true only if both calls do.
    EXPECT_EQ(RunChunk(*state, "local function deeper() return mine() end return deeper() and mine()"),
              "true");
}

TEST_F(VZLuaState, PrecompiledChunksAreRefusedEverywhere)
{
    // RunChunk gives the first result, so select(2, ...) is used to see the message that follows
    // the nil. load takes its text in pieces until its reader gives nil: the refused dump arrives
    // as one piece, and "return ", "1 + " and "2" join into a chunk giving 3, so text read this
    // way still compiles.
    const struct
    {
        const char* chunk;
        const char* result;
    } cases[] = {
        {"return loadstring(string.dump(function() end))", "nil"},
        {"return select(2, loadstring(string.dump(function() end)))", "precompiled chunks are refused"},
        {"local s = string.dump(function() end) "
         "return select(2, load(function() local r = s s = nil return r end))",
         "precompiled chunks are refused"},
        {"local parts = {'return ', '1 + ', '2'} "
         "return load(function() return table.remove(parts, 1) end)()",
         "3"},
        {"return loadstring('return 6 * 7')()", "42"},
        {"return select(2, loadstring('x = '))", "[string \"x = \"]:1: unexpected symbol near '<eof>'"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(RunChunk(*state, c.chunk), c.result) << c.chunk;
    }
    const char bytecode[] = "\x1bLuaQ";
    // The host's own Parse refuses such a chunk as well. The length 5 covers the escape character
    // and the four letters, without the terminator.
    EXPECT_EQ(state->Parse("bin", bytecode, 5), nullptr);
    EXPECT_EQ(std::string(state->GetError().c_str()), "precompiled chunks are refused");
}

// An error no protected call catches ends the process, but not silently:
// the state and the error are logged first.
using VZLuaStateDeathTest = VZLuaState;
TEST_F(VZLuaStateDeathTest, AnUnprotectedErrorIsLoggedBeforeTheProcessEnds)
{
    // The block runs in a child process, so the string it pushes does not upset the stack check of
    // this state. The address differs from run to run and is matched only as hexadecimal digits.
    EXPECT_DEATH(
        {
            lua_pushstring(L, "left unprotected");
            lua_error(L);
        },
        "Lua state 0x[0-9a-f]+: unprotected error: left unprotected");
}

TEST_F(VZLuaState, EveryBlockComesFromTheHooks)
{
    long luaRequests = 0;
    // These requests date from the opening of the fixture's own state; only the ones tagged "Lua"
    // are counted, since other host blocks come from the same heap.
    for (const auto& request : heap.requests)
    {
        luaRequests += request.type == "Lua" ? 1 : 0;
    }
    EXPECT_GT(luaRequests, 10);
    // Marks where the list of requests stands, so that the second count covers only what the chunk
    // causes.
    const std::size_t before = heap.requests.size();
    EXPECT_EQ(RunChunk(*state, "local t = {} for i = 1, 1000 do t[i] = tostring(i) end return #t"), "1000");
    long after = 0;
    for (std::size_t n = before; n < heap.requests.size(); ++n)
    {
        after += heap.requests[n].type == "Lua" ? 1 : 0;
    }
    EXPECT_GT(after, 100);
    // The fixture checks that closing the state gives every block back.
}

TEST_F(VZLuaState, ShrinkingNeverFailsWhenThePoolsAreExhausted)
{
    void* block = CLuaState::Allocate(nullptr, nullptr, 0, 64);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, 64);
    // 0 makes the very next request fail, and -1 below switches the failures off.
    heap.failAfter = 0;
    // A failed growth leaves the old block valid and owned by the caller, which is why it can be
    // passed in again on the next line.
    EXPECT_EQ(CLuaState::Allocate(nullptr, block, 64, 128), nullptr); // growing fails
    void* smaller = CLuaState::Allocate(nullptr, block, 64, 16);
    // Lua relies on its allocator never failing to shrink a block, so when no smaller one can be
    // had, the old block has to serve.
    ASSERT_EQ(smaller, block); // shrinking keeps the block, contents and all
    EXPECT_EQ(static_cast<unsigned char*>(smaller)[15], 0x5A);
    heap.failAfter = -1;
    // With memory available again the block may move, so only the returned pointer may be used
    // from here on; the first 8 bytes have to come along.
    void* moved = CLuaState::Allocate(nullptr, smaller, 16, 8);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(moved)[7], 0x5A);
    // A new size of 0 frees the block and gives null.
    EXPECT_EQ(CLuaState::Allocate(nullptr, moved, 8, 0), nullptr);
    // The last request was for 8 bytes: the shrink did ask for a smaller block, and freeing asked
    // for nothing.
    EXPECT_EQ(heap.LastSize("Lua"), 8);
}

TEST_F(VZLuaState, ExhaustedPoolsAtEveryStepOfConstruction)
{
    // Fails the n-th request of a state's construction for every n up to
    // the count a construction takes; none may crash or keep a block.
    heap.requests.clear();
    CLuaState* probe =
        new (sizeof(CLuaState), "test", "test", "test", 0) CLuaState(nullptr, CLuaState::LIB_ALL);
    // Read before the probe is deleted, so it counts the requests of a single construction.
    const long steps = static_cast<long>(heap.requests.size());
    DeleteTagged(probe);
    // The fixture's own state is still open, so the comparison is with this number and not with
    // zero.
    const std::size_t liveBefore = heap.live.size();
    for (long n = 0; n < steps; ++n)
    {
        heap.failAfter = n;
        auto* attempt =
            new (sizeof(CLuaState), "test", "test", "test", 0) CLuaState(nullptr, CLuaState::LIB_ALL);
        // Failures are switched off before the attempt is used, so that running the chunk and
        // deleting the state have memory again.
        heap.failAfter = -1;
        // If the request for the object itself fails, there is no state to delete.
        if (attempt != nullptr)
        {
            // A state that could not be completed may stay closed, but one that reports itself
            // open has to run a chunk.
            if (attempt->IsOpen())
            {
                EXPECT_EQ(RunChunk(*attempt, "return 1"), "1");
            }
            DeleteTagged(attempt);
        }
        // Checked after each step, so a leaked block is reported with the number of the request
        // that failed.
        EXPECT_EQ(heap.live.size(), liveBefore) << n;
    }
}

} // namespace
