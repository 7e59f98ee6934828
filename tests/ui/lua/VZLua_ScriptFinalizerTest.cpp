// No script may install a finalizer: the collector runs finalizers wherever
// an allocation happens, host code included, outside any protected call and
// with the instruction budget switched off, so an error there would end the
// game and an endless loop would hang it. Each chunk tries one way in, in a
// presentation that is then collected from the host and deleted; the
// script meets an error (or harmless nil) where it tried, and the process
// goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VZLuaContextFixture.h"

namespace
{

using namespace VZTest;

TEST_F(VZLuaContext, NoScriptInstallsAFinalizer)
{
    const struct
    {
        const char* chunk;
        const char* result; // a prefix of what Run gives
    } cases[] = {
        // A proxy with a writable metatable.
        {"local p = newproxy(true) getmetatable(p).__gc = function() error('x') end keep = p",
         "error: [string \"test\"]:1: attempt to call global 'newproxy'"},
        {"keep = newproxy(true) getmetatable(keep).__gc = function() while true do end end",
         "error: [string \"test\"]:1: attempt to call global 'newproxy'"},
        // The metatable of an element's object, of a value's, and the class
        // tables themselves.
        {"getmetatable(root).__gc = function() error('x') end",
         "error: [string \"test\"]:1: the class field '__gc' cannot be set"},
        {"keep = Color:new(1, 2, 3, 4) getmetatable(keep).__gc = function() while true do end end",
         "error: [string \"test\"]:1: the class field '__gc' cannot be set"},
        {"Node.__gc = function() error('x') end",
         "error: [string \"test\"]:1: the class field '__gc' cannot be set"},
        {"Color['.collector'] = function() error('x') end keep = Color:new(1, 2, 3, 4)",
         "error: [string \"test\"]:1: the class field '.collector' cannot be set"},
        {"Node.tolua_ubox = {}", "error: [string \"test\"]:1: the class field 'tolua_ubox' cannot be set"},
        {"setmetatable(Node, {})", "error: [string \"test\"]:1: cannot change a protected metatable"},
        // Raw writes land in the stand-in, which no object has as its
        // metatable.
        {"rawset(getmetatable(root), '__gc', function() error('x') end) "
         "rawset(Color, '__gc', function() error('x') end) keep = Color:new(1, 2, 3, 4) "
         "return rawequal(getmetatable(root), Scene) or rawequal(getmetatable(root), Node)",
         "true"},
        // The same from coroutines.
        {"coroutine.wrap(function() getmetatable(root).__gc = function() error('x') end end)()",
         "error: [string \"test\"]:1: the class field '__gc' cannot be set"},
        {"local co = coroutine.create(function() getmetatable(root).__gc = function() while true do end end "
         "end) "
         "return coroutine.resume(co)",
         "false[string \"test\"]:1: the class field '__gc' cannot be set"},
        {"return coroutine.resume(coroutine.create(function() return newproxy(true) end))",
         "false[string \"test\"]:1: attempt to call global 'newproxy'"},
    };
    for (const auto& c : cases)
    {
        CPresentation* p = kernel->CreatePresentation("finalizer");
        void* root = Add(p, "scene", nullptr, "root");
        p->SetRoot(root);
        Add(p, "group", root, "child");
        Expose(p, "root", root);
        const std::string result = Run(p, c.chunk);
        EXPECT_EQ(result.substr(0, std::string(c.result).size()), c.result) << c.chunk << "\n" << result;
        // Objects of classes a script could have reached become garbage and
        // are collected from the host, then the state closes.
        EXPECT_EQ(Run(p, "keep = nil root = nil for i = 1, 20 do Color:new(i, i, i, i) end "
                         "return Presentation.root ~= nil"),
                  "true");
        StateOf(p).Collect();
        kernel->DeletePresentation(p);
    }
}

// The collector of a class is not handed out either: called on a live
// object, it would free what the object still points to.
TEST_F(VZLuaContext, NoScriptReachesTheCollector)
{
    CPresentation* p = kernel->CreatePresentation("collector");
    void* root = Add(p, "scene", nullptr, "root");
    p->SetRoot(root);
    Expose(p, "root", root);
    ASSERT_EQ(Run(p, "c = Color:new(1, 2, 3, 4)"), "");
    const char* const reads[] = {
        "c.__gc",
        "c['.collector']",
        "getmetatable(c).__gc",
        "Color.__gc",
        "Color['.collector']",
        "root.__gc",
        "Node.__gc",
        "c.tolua_ubox",
        "Color.__index",
        "getmetatable(root).__newindex",
        "root['.get']",
        "Color.tolua_ubox",
    };
    for (const char* read : reads)
    {
        const std::string chunk = std::string("return ") + read;
        EXPECT_EQ(Run(p, chunk.c_str()), "nil") << read;
    }
    // What the classes offer is still there, and a field set on an object
    // reads back.
    EXPECT_EQ(
        Run(p, "c.r = 5 c.__mine = 1 return c.r, c.__mine, type(Color.new), type(root.registerForEvent)"),
        "51functionfunction");
    kernel->DeletePresentation(p);
}

// A key shaped like the binding's machinery hides only the machinery: read
// through an element's object it is still the element's own property or
// child of that name, and what the script wrote there reads back; the
// classes' own fields stay out of reach beside it.
TEST_F(VZLuaContext, MachineryShapedKeysStillReachTheElement)
{
    CPresentation* p = kernel->CreatePresentation("machinery");
    void* root = Add(p, "scene", nullptr, "root");
    p->SetRoot(root);
    Add(p, "group", root, "__sub");
    Add(p, "group", root, ".dot");
    Add(p, "group", root, "tolua_kid");
    Expose(p, "root", root);
    const struct
    {
        const char* chunk;
        const char* expected;
    } cases[] = {
        // Written, then read back through the object and through get.
        {"root.__note = 'x' return root.__note, root:get('__note')", "xx"},
        {"root['.note'] = 2 return root['.note'], root:get('.note')", "22"},
        {"root.tolua_note = true return root.tolua_note, root:get('tolua_note')", "truetrue"},
        // Children of those names.
        {"return root.__sub.name, root['.dot'].name, root.tolua_kid.name", "__sub.dottolua_kid"},
        {"return rawequal(root.__sub, root:getChildWithValue('name', '__sub'))", "true"},
        // The element's own attribute of a metamethod's name is its value,
        // not the class's handler; without one the key reads nil.
        {"root.__index = 7 return root.__index, type(getmetatable(root).__index)", "7nil"},
        {"return root.__gc, root['.get'], root.tolua_ubox, root.__newindex", "nilnilnilnil"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Run(p, c.chunk), c.expected) << c.chunk;
    }
    kernel->DeletePresentation(p);
}

// Whatever a script reaches from the globals, an element object, a value
// and the string metatable, through fields, getmetatable and the
// metamethods it finds there (called on what it has), no table it gets is
// a metatable the binding puts on userdata.
TEST_F(VZLuaContext, NoScriptReachesAClassMetatable)
{
    CPresentation* p = kernel->CreatePresentation("reach");
    void* root = Add(p, "scene", nullptr, "root");
    p->SetRoot(root);
    Expose(p, "root", root);
    const char* walk = R"(
        local seen, tables, handlers = {}, {}, {}
        local function visit(v)
            local t = type(v)
            if (t == 'table' or t == 'userdata' or t == 'function') and not seen[v] then
                seen[v] = true
                if t == 'table' then
                    tables[#tables + 1] = v
                    for k, x in next, v do visit(k) visit(x) end
                end
                local m = getmetatable(v)
                visit(m)
                if type(m) == 'table' then
                    for _, event in ipairs({'__index', '__newindex', '__call', '__tostring', '__eq'}) do
                        local ok, h = pcall(function() return m[event] end)
                        if ok and type(h) == 'function' then handlers[#handlers + 1] = h end
                    end
                end
            end
        end
        visit(_G) visit(root) visit(Color:new(1, 2, 3, 4)) visit(Presentation) visit(getmetatable(''))
        local keys = {'__index', '__newindex', '__metatable', '__gc', '.get', '.set', '.collector', 'tolua_ubox', 'new'}
        local targets = {}
        for _, v in ipairs(tables) do targets[#targets + 1] = v end
        targets[#targets + 1] = root
        for _, h in ipairs(handlers) do
            for _, target in ipairs(targets) do
                for _, k in ipairs(keys) do
                    local ok, v = pcall(h, target, k)
                    if ok then visit(v) end
                end
            end
        end
        reached = tables
        return #tables > 20)";
    ASSERT_EQ(Run(p, walk), "true");
    lua_State* L = StateOf(p).GetState();
    lua_getglobal(L, "reached");
    std::vector<std::string> classes;
    for (int i = 1;; ++i)
    {
        lua_rawgeti(L, -1, i);
        if (lua_isnil(L, -1))
        {
            lua_pop(L, 1);
            break;
        }
        lua_pushvalue(L, -1);
        lua_rawget(L, LUA_REGISTRYINDEX); // its registry name, if any
        if (lua_type(L, -1) == LUA_TSTRING)
        {
            lua_pushvalue(L, -1);
            lua_rawget(L, LUA_REGISTRYINDEX);
            if (lua_rawequal(L, -1, -3))
            {
                classes.emplace_back(lua_tostring(L, -2));
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 2);
    }
    lua_pop(L, 1);
    EXPECT_EQ(classes, std::vector<std::string>());
    EXPECT_EQ(Run(p, "reached = nil"), "");
    kernel->DeletePresentation(p);
}

} // namespace
