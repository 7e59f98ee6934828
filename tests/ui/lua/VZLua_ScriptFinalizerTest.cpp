// No script may install a finalizer: the collector runs finalizers wherever
// an allocation happens, host code included, outside any protected call and
// with the instruction budget switched off, so an error there would end the
// game and an endless loop would hang it. Each chunk tries one way in, in a
// presentation that is then collected from the host and deleted; the
// script meets an error (or harmless nil) where it tried, and the process
// goes on.
#include <gtest/gtest.h>

#include <string>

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

} // namespace
