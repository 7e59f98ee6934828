#pragma once
// A started script system for a test, and running script snippets with
// their error message at hand.
#include <gtest/gtest.h>

#include <string>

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
