#pragma once
// A started script system for a test, and running script snippets with
// their error message at hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ScriptSystem/kScriptSystem.h"

// Runs text (a function body) in vm's root table. Answers the error
// message, or "" when it ran; the returned value lands in result.
inline std::string runScript(HSQUIRRELVM vm, const char* text, SquirrelObject* result = nullptr)
{
    const SQInteger top = sq_gettop(vm);
    std::string error;
    if (SQ_FAILED(
            sq_compilebuffer(vm, text, SQInteger(std::char_traits<char>::length(text)), "test", SQFalse)))
        error = "compile error";
    else
    {
        sq_pushroottable(vm);
        if (SQ_FAILED(sq_call(vm, 1, SQTrue, SQFalse)))
        {
            sq_getlasterror(vm);
            const char* message = "?";
            sq_getstring(vm, -1, &message);
            error = message;
        }
        else if (result)
            result->AttachToStackObject(-1);
    }
    sq_settop(vm, top);
    return error;
}

// Compiles and runs text in the root table of the current machine; false
// when it does not compile or fails.
inline bool runInRoot(const char* text)
{
    SquirrelObject closure = SquirrelVM::CompileBuffer(text, "test");
    SquirrelVM::RunScript(closure);
    return SquirrelVM::GetLastSucceeded();
}

// What scripts appended to the root array "log" since the last call (other
// values than strings as "?"); the array is emptied.
inline std::vector<std::string> takeScriptLog()
{
    std::vector<std::string> out;
    SquirrelObject log = SquirrelVM::GetRootTable()->GetValue("log");
    for (SQInteger i = 0; i < log.Len(); ++i)
    {
        SquirrelObject entry = log.GetValue(i);
        out.push_back(entry.GetType() == OT_STRING ? entry.ToString() : "?");
    }
    runInRoot("log.clear();");
    return out;
}

class ScriptSystemFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kScriptSystem::create(*kMemorySystem::get().getDefaultHeap());
        ASSERT_NE(kScriptSystem::get(), nullptr);
        kScriptSystem::get()->initialise();
        kScriptSystem::get()->startup();
        ASSERT_TRUE(kScriptSystem::get()->isStarted());
        vm = kScriptSystem::get()->getVM();
    }
    void TearDown() override { kScriptSystem::destroy(); }

    std::string run(const char* text, SquirrelObject* result = nullptr)
    {
        return runScript(vm, text, result);
    }

    HSQUIRRELVM vm = nullptr;
};
