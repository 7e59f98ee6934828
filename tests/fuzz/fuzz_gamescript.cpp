// Fuzz target: scripts as the game takes them, in a machine started with
// the game's bindings (the object script class among them), with an
// instruction budget per input so that no script can hang. The input is
// used twice.
//
// As a level's object script: the text is the "script" item of a level
// object record (the body of the object's script class, which derives from
// the game's object script class), and the object manager is built from
// the records as the level loader builds it, so the object makes its script
// instance and hands it itself. The object is then activated (its
// "onInitialise" event), ticked, sent a message with arguments of every
// kind and the events the game's objects send, and the level is released.
// A second object of the level, "Other", has a script of its own, so the
// script can reach another object by name and send it messages.
//
// As a bare script: compiled by the script system into a table, an
// instance of its class "Fuzz" made when the script defines one, the
// object callbacks called on it ("onCreate", "onTick" with a number,
// "onEvent" with a name), its "run" executed on a thread that is resumed
// over a few ticks, then all released.
//
// Whatever the script does, nothing crashes and the machine closes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/DDFSystem/kDDFSystem_Record.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/MessageSystem/kMessageSystem.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "framework/ScriptSystem/kScriptSystem.h"
#include "game/TimerSystem/aTimerSystem_Archetypes.h"
#include "squirrel/src/sqvm.h"
#include "tests/framework/DDFSystem/kDDFSystem_PakOwner.h"
#include "tests/fuzz/fuzz_TimerObjects.h"
#include "tests/support/kTestSupport_NullLevel.h"

namespace
{
constexpr std::int32_t INSTRUCTION_BUDGET = 50000;

using fuzztimer::tObjectOwner;

// The other object's script: it answers "ping" with "pong" to the sender,
// so a script's message to it comes back as a call.
const char* const OTHER_SCRIPT = "function ping(sender) { if (sender) sender.pong(self); }\n"
                                 "function onInitialise(o) { }\n";

bool setUp()
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    registerFactory_aTimerArchetype();
    kScriptSystem::create(heap);
    return kScriptSystem::get() && kScriptSystem::get()->initialise() &&
           kMessageSystem::create("kMessageSystem", heap);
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

void runBare(kScriptSystem& scripts, const kString& source)
{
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
}

// A level object record of "SCRIPTED" with the given script.
bool addObject(kRecordManager& records, const char* name, std::int32_t id, const kToken& script)
{
    kString error;
    kArchetypeRecord* archetype = records.loadArchetype(kToken("SCRIPTED"), error);
    if (!archetype)
        return false;
    kTransform transform;
    auto* record = new (*kMemorySystem::get().getDefaultHeap())
        kGameObjectRecord(*archetype, transform, kToken(name), id);
    if (!record)
        return false;
    record->getInstanceValues().replace(kToken("script"), kDDFVariant(script));
    if (records.backwardsCompatibilityAdd(record))
        return true;
    delete record;
    return false;
}

template <class... T> kMessageVariantArray arguments(const T&... values)
{
    kMessageVariantArray args;
    (args.add(values), ...);
    return args;
}

// The argument itself, or the other object where the call gives null.
template <class T> const T& orOther(const T& value, kGameObject*)
{
    return value;
}
kGameObject* orOther(std::nullptr_t, kGameObject* other)
{
    return other;
}

void runAttached(tObjectOwner& owner, const kString& source)
{
    // A script longer than a token holds is not a level's.
    if (source.length() > static_cast<std::int32_t>(kTokenData::MAX_LENGTH))
        return;
    auto* records = new (*kMemorySystem::get().getDefaultHeap()) kRecordManager();
    if (!records)
        std::abort();
    records->setDDFOwner(&owner);
    if (!addObject(*records, "Fuzz", 1, kToken(source.c_str())) ||
        !addObject(*records, "Other", 2, kToken(OTHER_SCRIPT)))
        std::abort(); // the data files are the target's own
    kNullGameLevel level;
    kGameObjectManager manager;
    level.manager = &manager;
    kString error;
    manager.initialise(records, level, error); // the manager owns the records from here
    // A script may destroy either object (its own included) at any call, so
    // both are looked up by name before each, as the game finds objects.
    auto send = [&manager](const kToken& name, bool event, auto... values)
    {
        kGameObject* object = manager.getGameObject(kToken("Fuzz"));
        kGameObject* other = manager.getGameObject(kToken("Other"));
        if (!object || !other)
            return;
        const kMessageVariantArray args = arguments(orOther(values, other)...);
        if (event)
            object->broadcastEvent(name, args);
        else
            object->processMessage(name, args);
    };
    // The players stand at the objects, so both activate.
    ktArray<kVectorF3> players;
    players.add(kVectorF3());
    for (int frame = 0; frame < 3; ++frame)
        manager.update(1.0f / 60, players, nullptr);
    // A message carrying every kind of argument, then the events the game's
    // objects send to their scripts.
    send(kToken("fuzzMessage"), false, std::int32_t(3), 0.5f, true, kToken("Fire"), kVectorF3(1, 2, 3),
         nullptr);
    send(kToken("ping"), false, nullptr);
    send(kToken("onHit"), true, nullptr);
    send(kToken("onActionButton"), true, nullptr);
    send(kToken("onAnimationTag"), true, kToken("footstep"));
    send(kToken("onAnimationEnd"), true, kToken("idle"));
    send(kToken("onDestroy"), true);
    for (int frame = 0; frame < 3; ++frame)
        manager.update(1.0f / 60, players, nullptr);
    // The players leave: both objects deactivate.
    players[0] = kVectorF3(1000, 0, 0);
    manager.update(1.0f / 60, players, nullptr);
    manager.clear();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = setUp();
    static tObjectOwner owner;
    if (!ready)
        std::abort();
    if (size > (16u << 10))
        return 0;
    kScriptSystem& scripts = *kScriptSystem::get();
    scripts.startup();
    if (!scripts.isStarted())
        std::abort();
    kString source;
    source.set(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size));
    scripts.getVM()->_ss->_instructionbudget = INSTRUCTION_BUDGET;
    runBare(scripts, source);
    scripts.getVM()->_ss->_instructionbudget = INSTRUCTION_BUDGET;
    runAttached(owner, source);
    scripts.shutdown();
    return 0;
}
