// The same small programs in this Squirrel and in Lua 5.1, in one run, so
// their times can be compared directly (BM_Squirrel_X against BM_Lua_X).
// Both sides must compute the same result, which each benchmark checks
// before it times anything: Squirrel's integers have 32 bits and its floats
// single precision, so the programs keep their sums in range (modulo a
// prime) and their floats exact.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "squirrel/include/squirrel.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// Each record pairs two sources of one program, and both sides expose it as a global run() that
// takes no arguments and returns a number. A loader compiles the source and runs its top level to
// define run(), then a caller looks it up by name and calls it. One untimed call per side is
// compared first, then a new machine is opened for the timed loop. Registration happens during
// static initialization, so the table must outlive every benchmark that points into it.
struct Program {
  // Ends the benchmark's name and also serves as the source name given to the Squirrel compiler.
  const char* name;
  const char* squirrel;  // defines the global function run()
  const char* lua;       // defines the global function run()
};

// Lua 5.1 numbers are doubles, so Loops writes Squirrel's i / 7 as (i - i % 7) / 7: for i = 10
// both give 1. Its float sum moves in steps of 0.5 and ends at 1574744, and even with s added it
// stays below 2^23, where single precision still holds halves. TableArray takes no modulo: 499500
// * 1275 + 50 * 5854 = 637155200 fits in 32 bits. Changing a loop count means checking these
// limits again.
const Program kPrograms[] = {
    {"Fib",
     "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
     "function run() { return fib(24); }\n",
     "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "function run() return fib(24) end\n"},
    {"Loops",
     "function run() {\n"
     "  local s = 0;\n"
     "  for (local i = 0; i < 200000; i++) { s = (s + i * 3 - (i / 7) + (i % 5)) % 1000003; }\n"
     "  local f = 0.0;\n"
     "  for (local j = 0; j < 100000; j++) { f = f + (j % 64) * 0.5; }\n"
     "  return s + f;\n"
     "}\n",
     "function run()\n"
     "  local s = 0\n"
     "  for i = 0, 199999 do s = (s + i * 3 - (i - i % 7) / 7 + (i % 5)) % 1000003 end\n"
     "  local f = 0.0\n"
     "  for j = 0, 99999 do f = f + (j % 64) * 0.5 end\n"
     "  return s + f\n"
     "end\n"},
    {"TableArray",
     "function run() {\n"
     "  local t = {};\n"
     "  for (local i = 0; i < 2000; i++) t[\"k\" + (i % 100)] <- i;\n"
     "  local a = array(1000, 0);\n"
     "  local sum = 0;\n"
     "  for (local r = 0; r < 50; r++) {\n"
     "    for (local i = 0; i < 1000; i++) { a[i] = a[i] + i; sum += a[i]; }\n"
     "    sum += t.k5 + t.k50 + t[\"k99\"];\n"
     "  }\n"
     "  return sum;\n"
     "}\n",
     "function run()\n"
     "  local t = {}\n"
     "  for i = 0, 1999 do t[\"k\" .. (i % 100)] = i end\n"
     "  local a = {}\n"
     "  for i = 0, 999 do a[i] = 0 end\n"
     "  local sum = 0\n"
     "  for r = 0, 49 do\n"
     "    for i = 0, 999 do a[i] = a[i] + i; sum = sum + a[i] end\n"
     "    sum = sum + t.k5 + t.k50 + t[\"k99\"]\n"
     "  end\n"
     "  return sum\n"
     "end\n"},
    {"MethodCalls",
     "class Counter {\n"
     "  n = 0;\n"
     "  function add(k) { n = (n + k) % 1000003; return this; }\n"
     "  function get() { return n; }\n"
     "}\n"
     "function run() {\n"
     "  local c = Counter();\n"
     "  for (local i = 0; i < 100000; i++) c.add(i).add(1);\n"
     "  return c.get();\n"
     "}\n",
     "local Counter = {}\n"
     "Counter.__index = Counter\n"
     "function Counter.new() return setmetatable({ n = 0 }, Counter) end\n"
     "function Counter:add(k) self.n = (self.n + k) % 1000003 return self end\n"
     "function Counter:get() return self.n end\n"
     "function run()\n"
     "  local c = Counter.new()\n"
     "  for i = 0, 99999 do c:add(i):add(1) end\n"
     "  return c:get()\n"
     "end\n"},
    {"StringBuild",
     "function run() {\n"
     "  local parts = [];\n"
     "  for (local i = 0; i < 5000; i++) parts.append(\"item\" + i);\n"
     "  local s = \"\";\n"
     "  for (local i = 0; i < 500; i++) s += parts[i];\n"
     "  return s.len();\n"
     "}\n",
     "function run()\n"
     "  local parts = {}\n"
     "  for i = 0, 4999 do parts[#parts + 1] = \"item\" .. i end\n"
     "  local s = \"\"\n"
     "  for i = 1, 500 do s = s .. parts[i] end\n"
     "  return #s\n"
     "end\n"},
    {"Arrays",
     "function run() {\n"
     "  local a = [];\n"
     "  for (local i = 0; i < 20000; i++) a.append(i);\n"
     "  local n = a.len(), sum = 0;\n"
     "  for (local r = 0; r < 10; r++)\n"
     "    for (local i = 0; i < n; i++) { a[i] = a[i] + r; sum = (sum + a[i]) % 1000003; }\n"
     "  while (a.len() > 0) sum = (sum + a.pop()) % 1000003;\n"
     "  return sum;\n"
     "}\n",
     "function run()\n"
     "  local a = {}\n"
     "  for i = 0, 19999 do a[#a + 1] = i end\n"
     "  local n, sum = #a, 0\n"
     "  for r = 0, 9 do\n"
     "    for i = 1, n do a[i] = a[i] + r; sum = (sum + a[i]) % 1000003 end\n"
     "  end\n"
     "  while #a > 0 do local last = a[#a]; a[#a] = nil; sum = (sum + last) % 1000003 end\n"
     "  return sum\n"
     "end\n"},
    {"Closures",
     "function makeAdder(k) { return function(x) : (k) { return x + k; }; }\n"
     "function run() {\n"
     "  local sum = 0;\n"
     "  for (local i = 0; i < 20000; i++) {\n"
     "    local add = makeAdder(i % 10);\n"
     "    sum = (sum + add(i) + add(1)) % 1000003;\n"
     "  }\n"
     "  return sum;\n"
     "}\n",
     "function makeAdder(k) return function(x) return x + k end end\n"
     "function run()\n"
     "  local sum = 0\n"
     "  for i = 0, 19999 do\n"
     "    local add = makeAdder(i % 10)\n"
     "    sum = (sum + add(i) + add(1)) % 1000003\n"
     "  end\n"
     "  return sum\n"
     "end\n"},
};

// Drops script output, so printing cannot disturb the report or the timing.
void SqPrint(HSQUIRRELVM, const SQChar* fmt, ...) { (void)fmt; }

// A machine with the program loaded, run() on top of the stack when asked.
HSQUIRRELVM OpenSquirrel(const Program* p) {
  HSQUIRRELVM v = sq_open(1024);
  sq_setprintfunc(v, SqPrint);
  // Success leaves the compiled top level on the stack as a closure; on failure the machine is
  // closed here and the caller gets null, with nothing to release.
  if (SQ_FAILED(sq_compilebuffer(v, p->squirrel, SQInteger(std::string(p->squirrel).size()),
                                 p->name, SQTrue))) {
    sq_close(v);
    return nullptr;
  }
  sq_pushroottable(v);
  // Running the top level is what defines run() in the root table. The closure stays on the stack
  // after the call, so it is popped separately.
  sq_call(v, 1, SQFalse, SQTrue);
  sq_pop(v, 1);
  return v;
}

// Calls run(), leaving its result on top of the root table.
bool CallSquirrel(HSQUIRRELVM v) {
  // The root table is pushed twice: here as the container to search for "run", and again below as
  // the this of the call, which is the one parameter counted.
  sq_pushroottable(v);
  sq_pushstring(v, "run", -1);
  sq_get(v, -2);
  sq_pushroottable(v);
  return SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue));
}

lua_State* OpenLua(const Program* p) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  // The chunk runs only if it compiled, and running it defines the global run(). Either failure
  // closes the state and returns null; otherwise the caller owns the state.
  if (luaL_loadstring(L, p->lua) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
    lua_close(L);
    return nullptr;
  }
  return L;
}

// The protected call replaces the function with one value: the result on success, or the error
// message when this returns false.
bool CallLua(lua_State* L) {
  lua_getglobal(L, "run");
  return lua_pcall(L, 0, 1, 0) == 0;
}

// Runs the program once on each side; "" when both give the same number.
std::string Mismatch(const Program* p) {
  HSQUIRRELVM v = OpenSquirrel(p);
  lua_State* L = OpenLua(p);
  std::string why;
  // The order matters: both null checks come before the calls, and the chain stops at the first
  // failure, so neither caller is handed a null machine.
  if (!v || !L || !CallSquirrel(v) || !CallLua(L)) {
    why = "program failed";
  } else {
    double sq = 0;
    SQInteger i = 0;
    SQFloat f = 0;
    // The type is tested first so that a float result, such as the one from Loops, is not read as
    // an integer. Integers avoid the float path because single precision cannot hold all of them
    // above 2^24.
    if (sq_gettype(v, -1) == OT_INTEGER && SQ_SUCCEEDED(sq_getinteger(v, -1, &i)))
      sq = double(i);
    else if (SQ_SUCCEEDED(sq_getfloat(v, -1, &f)))
      sq = double(f);
    else
      why = "Squirrel's run() gave no number";
    const double lua = lua_tonumber(L, -1);
    // Exact comparison is intended: both values are widened to double, and the programs are built
    // to give the same number without rounding.
    if (why.empty() && sq != lua) {
      char text[128];
      // Seventeen significant digits are enough to tell any two different doubles apart.
      std::snprintf(text, sizeof text, "results differ: Squirrel %.17g, Lua %.17g", sq, lua);
      why = text;
    }
  }
  // One side may have opened while the other failed, so each is closed on its own condition.
  if (v) sq_close(v);
  if (L) lua_close(L);
  return why;
}

void BM_Squirrel(benchmark::State& state, const Program* p) {
  const std::string why = Mismatch(p);
  if (!why.empty()) {
    // Marking the benchmark as skipped does not leave the function, so the return is needed to
    // keep the loop from starting.
    state.SkipWithError(why.c_str());
    return;
  }
  // The comparison used machines of its own that are already closed, so timing starts on a fresh
  // one. Loading stays outside the loop, and its globals persist from one pass to the next.
  HSQUIRRELVM v = OpenSquirrel(p);
  for (auto _ : state) {
    if (!CallSquirrel(v)) {
      state.SkipWithError("run failed");
      break;
    }
    sq_pop(v, 2);
  }
  sq_close(v);
}

// Repeats the comparison rather than relying on the Squirrel benchmark, so it also holds when a
// filter selects this one alone.
void BM_Lua(benchmark::State& state, const Program* p) {
  const std::string why = Mismatch(p);
  if (!why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  lua_State* L = OpenLua(p);
  for (auto _ : state) {
    if (!CallLua(L)) {
      state.SkipWithError("run failed");
      break;
    }
    // Only the result is left after a successful call, so this empties the stack for the next
    // pass.
    lua_pop(L, 1);
  }
  lua_close(L);
}

int RegisterAll() {
  for (const Program& p : kPrograms) {
    // Registers the two sides next to each other, for example BM_Squirrel_Fib and then BM_Lua_Fib.
    // The pointer to p stays valid because the loop variable is a reference into the static table,
    // not a copy.
    benchmark::RegisterBenchmark((std::string("BM_Squirrel_") + p.name).c_str(), BM_Squirrel, &p)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_Lua_") + p.name).c_str(), BM_Lua, &p)
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}

// The initializer exists for its side effect: it registers the benchmarks before main starts. It
// must stay below kPrograms, as objects in one source file are initialized in order of definition.
const int kRegistered = RegisterAll();

}  // namespace

BENCHMARK_MAIN();
