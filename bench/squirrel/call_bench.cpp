// The cost of one call of a script function from the host with two
// arguments and one result: sq_call against lua_call.
#include <benchmark/benchmark.h>

#include <cstring>

#include "squirrel/include/squirrel.h"

// Two benchmarks each build a machine, load a one-line add function and keep a handle to it, so
// that compiling and looking up the name stay outside the timed loop. Each pass pushes the
// function and its arguments, calls it, adds the result to a sum and restores the stack. The
// handle is dropped before its machine is closed.
extern "C"
{
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace
{

void BM_Squirrel_CallFromHost(benchmark::State& state)
{
    HSQUIRRELVM v = sq_open(1024);
    const char* src = "function add(a, b) { return a + b; }";
    if (SQ_FAILED(sq_compilebuffer(v, src, SQInteger(std::strlen(src)), "call", SQTrue)))
    {
        state.SkipWithError("compile failed");
        sq_close(v);
        return;
    }
    sq_pushroottable(v);
    sq_call(v, 1, SQFalse, SQTrue);
    sq_pop(v, 1);
    // the function is looked up once and held, as a host does with a handle
    sq_pushroottable(v);
    sq_pushstring(v, "add", -1);
    sq_get(v, -2);
    HSQOBJECT fn;
    sq_getstackobj(v, -1, &fn);
    // The reference keeps the closure alive once it leaves the stack, since fn is a plain value
    // that holds no count.
    sq_addref(v, &fn);
    sq_pop(v, 2);
    SQInteger i = 0, sum = 0;
    for (auto _ : state)
    {
        sq_pushobject(v, fn);
        sq_pushroottable(v);
        sq_pushinteger(v, i++);
        sq_pushinteger(v, 2);
        // The count includes the implicit this, here the root table. The call removes those three
        // values but leaves the closure under the result, hence two pops below.
        if (SQ_FAILED(sq_call(v, 3, SQTrue, SQTrue)))
        {
            state.SkipWithError("call failed");
            break;
        }
        SQInteger r = 0;
        sq_getinteger(v, -1, &r);
        sum += r;
        sq_pop(v, 2);
    }
    benchmark::DoNotOptimize(sum);
    sq_release(v, &fn);
    sq_close(v);
}
BENCHMARK(BM_Squirrel_CallFromHost);

void BM_Lua_CallFromHost(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, "function add(a, b) return a + b end") != 0)
    {
        state.SkipWithError("load failed");
        lua_close(L);
        return;
    }
    lua_getglobal(L, "add");
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_Integer i = 0, sum = 0;
    for (auto _ : state)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushinteger(L, i++);
        lua_pushinteger(L, 2);
        // Function and arguments are consumed here, so a single pop suffices.
        lua_call(L, 2, 1);
        sum += lua_tointeger(L, -1);
        lua_pop(L, 1);
    }
    benchmark::DoNotOptimize(sum);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    lua_close(L);
}
BENCHMARK(BM_Lua_CallFromHost);

} // namespace
