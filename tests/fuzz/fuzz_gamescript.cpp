// Fuzz target: an object's script as the game takes it: compiled by the
// script system into a table in a machine started with the game's bindings
// (the object script class among them), an instance of its class "Fuzz"
// made when the script defines one, the object callbacks called on it
// ("onCreate", "onTick" with a number, "onEvent" with a name), its "run"
// executed on a thread that is resumed over a few ticks, then all released.
// The machine has an instruction budget per input, so no script can hang.
// Whatever the script does, nothing crashes and the machine closes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "framework/ScriptSystem/kScriptSystem.h"
#include "squirrel/src/sqvm.h"

namespace
{
bool setUp()
{
    kScriptSystem::create(*kMemorySystem::get().getDefaultHeap());
    return kScriptSystem::get() && kScriptSystem::get()->initialise();
}

void call(kScriptInstance& instance, const char* name, int kind)
{
    HSQUIRRELVM vm = instance.getVM();
    const SQInteger top = sq_gettop(vm);
    const SQInteger wants = kScriptInstance::pushFunction(vm, instance.getHandle(), name, 2);
    if (wants < 0)
        return;
    SQInteger args = 0;
    // `wants` counts the arguments after `this`, as the game's objects
    // count them.
    if (wants >= 1 && kind == 1)
    {
        sq_pushfloat(vm, 1.0f / 60);
        args = 1;
    }
    else if (wants >= 1 && kind == 2)
    {
        sq_pushstring(vm, "fuzzEvent", -1);
        args = 1;
    }
    kScriptInstance::doCall(vm, args);
    sq_settop(vm, top);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = setUp();
    if (!ready)
        std::abort();
    if (size > (16u << 10))
        return 0;
    kScriptSystem& scripts = *kScriptSystem::get();
    scripts.startup();
    if (!scripts.isStarted())
        std::abort();
    scripts.getVM()->_ss->_instructionbudget = 50000;
    kString source;
    source.set(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size));
    if (kScript* script = scripts.loadScript(source, nullptr, kString("FUZZ.NUT")))
    {
        if (kScriptInstance* instance = scripts.createScriptInstance(kToken("Fuzz"), script))
        {
            call(*instance, "onCreate", 0);
            call(*instance, "onTick", 1);
            call(*instance, "onEvent", 2);
            if (kScriptThread* thread = instance->createThread())
            {
                if (instance->executeOnThread(*thread, "run"))
                    for (int tick = 0; tick < 4; ++tick)
                    {
                        thread->resume();
                        scripts.tick(1.0f / 60);
                    }
                kScriptInstance::releaseThread(*thread);
            }
            scripts.releaseScriptInstance(*instance);
        }
        scripts.unloadScript(*script);
    }
    scripts.shutdown();
    return 0;
}
