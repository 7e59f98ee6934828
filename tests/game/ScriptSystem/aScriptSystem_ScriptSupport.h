#pragma once
// A test level for object scripts: a started script machine with the game's
// bindings, objects whose "script" items are written by the test, the
// level's scripted-sequence queue run once per tick before the objects, and
// level events recorded with their arguments.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/ScriptSystem/kScriptSystem.h"
#include "framework/ScriptSystem/kScriptSystem_SqBind.h"
#include "game/ScriptSystem/aScriptSystem_Archetypes.h"
#include "game/ScriptSystem/aScriptSystem_GameObjectScript.h"
#include "game/ScriptSystem/aScriptSystem_ScriptedSequence.h"
#include "game/TimerSystem/aTimerSystem_Archetypes.h"
#include "tests/framework/ScriptSystem/kScriptSystem_TestSupport.h"
#include "tests/framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"

namespace scripttest
{
using tStrings = std::vector<std::string>;

// A message argument as text: numbers as printf's %d and %g, vectors as
// (x y z), objects by name.
struct tArgumentText
{
    std::string text;
    void acceptVariant(std::int32_t v) { text = std::to_string(v); }
    void acceptVariant(float v)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
        text = buffer;
    }
    void acceptVariant(bool v) { text = v ? "true" : "false"; }
    void acceptVariant(const kToken& v) { text = v.str(); }
    void acceptVariant(const kVectorF3& v)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "(%g %g %g)", static_cast<double>(v.x), static_cast<double>(v.y),
                      static_cast<double>(v.z));
        text = buffer;
    }
    void acceptVariant(kGameObject* v) { text = v ? v->getName().str() : "null"; }
};

// The game's script machine, started, with the root array ::log that the
// scripts append to and takeScriptLog reads.
inline void startScriptMachine()
{
    kScriptSystem::create(*kMemorySystem::get().getDefaultHeap());
    kScriptSystem::get()->initialise();
    kScriptSystem::get()->startup();
    ASSERT_TRUE(kScriptSystem::get()->isStarted());
    ASSERT_TRUE(runInRoot("log <- [];"));
}

// The native half of the object's script instance (null without one).
inline aGameObjectScript* nativeScriptOf(kGameObject& object)
{
    kScriptInstance* instance = object.getScriptInstance();
    if (!instance)
        return nullptr;
    HSQUIRRELVM vm = instance->getVM();
    sq_pushobject(vm, instance->getHandle());
    void* p = SqBind::GetNativeObject(vm, -1, SqBind::typeTag<aGameObjectScript>());
    sq_pop(vm, 1);
    return static_cast<aGameObjectScript*>(p);
}

// Every script class gets eval(src): src runs as a function body on the
// instance, and ::log gets "ok <result>" or "error <message>".
constexpr const char* EVAL_FUNCTION =
    "function eval(src) { local f = ::compilestring(src); "
    "try { ::log.append(\"ok \" + ::show(f.call(this))); } catch (e) { ::log.append(\"error \" + e); } }\n";

class ScriptFixture : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startScriptMachine());
        vm = kScriptSystem::get()->getVM();
        ASSERT_TRUE(run("function show(v) { if (v == null) return \"null\";\n"
                        "  if (type(v) == \"instance\") return \"object \" + v.getName();\n"
                        "  return v.tostring(); }"));
        ObjectFixture::SetUp();
        registerFactory_aScriptedSequenceArchetype();
        registerFactory_aTimerArchetype();
        setDDFs({{"Thing", objtest::ddfText("kTestThing")},
                 {"Timer", objtest::ddfText("aTimer")},
                 {"Sequence", objtest::ddfText("aScriptedSequence")}});
        level.onLevelEvent = [this](const kToken& name, const kMessageVariantArray& args)
        {
            std::string line = name.str();
            for (std::int32_t i = 0; i < args.getCount(); ++i)
            {
                tArgumentText text;
                args[i].applyVisitor(text);
                line += " " + text.text;
            }
            events.push_back(line);
        };
    }
    void TearDown() override
    {
        ObjectFixture::TearDown();
        kScriptSystem::destroy();
    }

    bool run(const char* text) { return runInRoot(text); }
    // An object of the DDF with the script text (eval added after it, so
    // that the text's lines are the script's).
    kGameObjectRecord& addScripted(const char* ddf, const char* name, std::int32_t id,
                                   const std::string& script)
    {
        kGameObjectRecord& record = addRecord(ddf, name, id);
        setValue(record, "script", kToken((script + "\n" + EVAL_FUNCTION).c_str()));
        return record;
    }
    // What scripts appended to ::log since the last call.
    tStrings scriptLog() { return takeScriptLog(); }
    tStrings takeEvents()
    {
        tStrings out;
        out.swap(events);
        return out;
    }
    kGameObject* object(const char* name) { return manager.getGameObject(kToken(name)); }
    aScriptedSequence& sequence(const char* name) { return *static_cast<aScriptedSequence*>(object(name)); }
    // Runs src on the named object's script through its eval.
    tStrings eval(const char* name, const std::string& src)
    {
        object(name)->processMessage(kToken("eval"), messageArgs(kToken(src.c_str())));
        return scriptLog();
    }
    // The native half of the named object's script instance.
    aGameObjectScript* native(const char* name) { return nativeScriptOf(*object(name)); }
    // One level tick with a player at the origin: the sequence queue, then
    // the objects.
    void tick()
    {
        level.sequences.process(manager);
        frame({kVectorF3()});
    }

    HSQUIRRELVM vm = nullptr;
    tStrings events;
};
} // namespace scripttest
