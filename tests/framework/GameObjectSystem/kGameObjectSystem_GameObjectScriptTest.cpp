// Scripts of game objects: the per-object class from the "script" item,
// messages and events reaching its functions by arity, and scripts seeing
// objects through "kGameObject", whose missing members become messages.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/ScriptSystem/kScriptSystem.h"
#include "framework/ScriptSystem/kScriptSystem_SqBind.h"
#include "tests/framework/ScriptSystem/kScriptSystem_TestSupport.h"
#include "kGameObjectSystem_TestSupport.h"

using namespace objtest;

namespace
{

class GameObjectScriptTest : public ObjectFixture
{
protected:
    void SetUp() override
    {
        kScriptSystem::create(*kMemorySystem::get().getDefaultHeap());
        kScriptSystem::get()->initialise();
        kScriptSystem::get()->startup();
        vm = kScriptSystem::get()->getVM();
        // The game's native base of object scripts, as a script class.
        ASSERT_TRUE(run("class aGameObjectScript { owner = null; function setSelf(p) { owner = p; } }"
                        "log <- [];"));
        ObjectFixture::SetUp();
    }
    void TearDown() override
    {
        ObjectFixture::TearDown();
        kScriptSystem::destroy();
    }

    bool run(const char* text) { return runInRoot(text); }
    // What scripts appended to ::log since the last call.
    std::vector<std::string> scriptLog() { return takeScriptLog(); }

    HSQUIRRELVM vm = nullptr;
};

using Log = std::vector<std::string>;

// An object that tells its script of every object leaving it.
class kAnnouncer : public kTestThing
{
public:
    void onDetach(kGameObject& rider, kAttachmentPoint& point) override
    {
        broadcastEvent(kToken("onExit"), &rider);
        kTestThing::onDetach(rider, point);
    }
    void onDetachedFromAttachee() override { g_log.push_back(entry("alone", getName())); }
};
OBJTEST_THING_ARCHETYPE(kAnnouncerArchetype, kAnnouncer)

TEST_F(GameObjectScriptTest, MessagesAndEventsReachFunctionsThatNeedNoMoreArguments)
{
    setValue(addRecord("Thing", "Door", 1), "script",
             kToken("function open(a) { ::log.append(\"open \" + a); }\n"
                    "function slam(a, b, c) { ::log.append(\"slam\"); }\n"
                    "function onBump(sender, n) { ::log.append(sender.getName() + \" bumped \" + n); }\n"
                    "function initialised() { ::log.append(owner == self ? \"self set\" : \"no self\"); }"));
    initialise();
    kTestThing& door = *thing("Door");
    EXPECT_TRUE(door.shouldBroadcast());
    const SQInteger top = sq_gettop(vm);

    door.processMessage(kToken("open"), args(std::int32_t(1), kToken("two")));
    door.processMessage(kToken("slam"), args(std::int32_t(1), kToken("two")));
    door.processMessage(kToken("initialised"), args());
    door.broadcastEvent(kToken("onBump"), std::int32_t(7));
    EXPECT_EQ(scriptLog(), (Log{"open 1", "self set", "Door bumped 7"}));
    EXPECT_EQ(sq_gettop(vm), top);
}

TEST_F(GameObjectScriptTest, CarriageReturnsEndLines)
{
    // A comment ended by a carriage return alone must not swallow the code
    // after it.
    setValue(addRecord("Thing", "Old", 1), "script",
             kToken("function ping() { // reply\r::log.append(\"pong\");\r}"));
    initialise();
    thing("Old")->processMessage(kToken("ping"), args());
    EXPECT_EQ(scriptLog(), (Log{"pong"}));
}

TEST_F(GameObjectScriptTest, UnnamedObjectsEachKeepTheirOwnInstance)
{
    const char* script = "tag = null; function setTag(t) { tag = t; } function show() { ::log.append(tag); }";
    setValue(addRecord("Thing", "", 1), "script", kToken(script));
    setValue(addRecord("Thing", "", 2), "script", kToken(script));
    initialise();
    kGameObject* first = manager.getGameObject(std::int32_t(1));
    kGameObject* second = manager.getGameObject(std::int32_t(2));
    ASSERT_TRUE(first && second);
    first->processMessage(kToken("setTag"), args(kToken("first")));
    second->processMessage(kToken("setTag"), args(kToken("second")));
    first->processMessage(kToken("show"), args());
    second->processMessage(kToken("show"), args());
    EXPECT_EQ(scriptLog(), (Log{"first", "second"}));
    EXPECT_FALSE(SquirrelVM::GetRootTable()->Exists("GameObjectScript"));
}

TEST_F(GameObjectScriptTest, MissingMembersOfObjectsBecomeMessages)
{
    setValue(addRecord("Thing", "Caller", 1), "script",
             kToken("function poke(other) {\n"
                    "  other.hello(5, \"x\", {});\n" // the table is dropped
                    "  other.wants3(1, 2, [3]);\n"   // arrives with two: not called
                    "  local f = other.first; local g = other.second;\n"
                    "  f.call(other, 1);\n" // the member fetched first
                    "  ::log.append(typeof other);\n"
                    "}\n"
                    "function move() { local p = self.getPosition(); p.x = p.x + 2; self.setPosition(p); }\n"
                    "function badMove() { self.setPosition(3); }"));
    setValue(addRecord("Thing", "Callee", 2), "script",
             kToken("function hello(a, b) { ::log.append(\"hello \" + a + b); }\n"
                    "function wants3(a, b, c) { ::log.append(\"wants3\"); }\n"
                    "function first(a) { ::log.append(\"first \" + a); }\n"
                    "function second(a) { ::log.append(\"second \" + a); }"));
    initialise();
    kTestThing& caller = *thing("Caller");
    kTestThing& callee = *thing("Callee");

    caller.processMessage(kToken("poke"), args(static_cast<kGameObject*>(&callee)));
    EXPECT_EQ(scriptLog(), (Log{"hello 5x", "first 1", tessan_typename(&callee)}));

    caller.processMessage(kToken("move"), args());
    EXPECT_FLOAT_EQ(caller.getPosition().x, 2.0f);
    caller.processMessage(kToken("badMove"), args());
    EXPECT_FLOAT_EQ(caller.getPosition().x, 2.0f);
}

TEST_F(GameObjectScriptTest, AScriptThatDoesNotCompileLeavesTheObjectWithoutOne)
{
    setValue(addRecord("Thing", "Broken", 1), "script", kToken("function ( {"));
    setValue(addRecord("Thing", "bad-name", 2), "script", kToken("function ok() {}"));
    initialise();
    EXPECT_FALSE(thing("Broken")->shouldBroadcast());
    EXPECT_FALSE(thing("bad-name")->shouldBroadcast());
    // The object still answers its own messages.
    thing("Broken")->processMessage(kToken("setPosition"), args(kVectorF3(1.0f, 2.0f, 3.0f)));
    EXPECT_FLOAT_EQ(thing("Broken")->getPosition().y, 2.0f);
}

TEST_F(GameObjectScriptTest, AVectorWithoutItsScriptClassIsLeftOut)
{
    setValue(addRecord("Thing", "Mover", 1), "script",
             kToken("function onMoved(sender, v, n) { ::log.append(\"moved \" + v.x + \" \" + n); }"));
    initialise();
    kTestThing& mover = *thing("Mover");
    mover.broadcastEvent(kToken("onMoved"), kVectorF3(4.0f, 0.0f, 0.0f), std::int32_t(2));
    EXPECT_EQ(scriptLog(), (Log{"moved 4 2"}));

    ASSERT_TRUE(run("delete ::kVectorF3;"));
    const SQInteger top = sq_gettop(vm);
    mover.broadcastEvent(kToken("onMoved"), kVectorF3(4.0f, 0.0f, 0.0f), std::int32_t(2));
    EXPECT_EQ(sq_gettop(vm), top);
    EXPECT_EQ(scriptLog(), Log{});
}

TEST_F(GameObjectScriptTest, ObjectMembersRefuseWrongInstancesAndArguments)
{
    setValue(addRecord("Thing", "Target", 1), "script", kToken("function noop() {}"));
    initialise();
    kTestThing& target = *thing("Target");
    ASSERT_TRUE(SqBind::CreateNativeClassInstance(vm, "kGameObject", &target, nullptr));
    SquirrelObject wrapper;
    wrapper.AttachToStackObject(-1);
    sq_pop(vm, 1);
    SquirrelVM::GetRootTable()->SetValue("target", wrapper);
    wrapper = SquirrelObject();

    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"return target.getName.call(kVectorF3());", "Invalid Instance Type"},
        {"return target._typeof.call({});", "Invalid Instance Type"},
        {"return target.setPosition(3);", "Incorrect function argument"},
        {"return target._get(3);", "Incorrect function argument"},
        {"return target.anything.call(kVectorF3(), 1);", "Invalid Instance Type"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runScript(vm, c.text), c.error) << c.text;
    // A script may make a bare object of its own; it goes with the value.
    EXPECT_TRUE(run("local bare = kGameObject(); ::log.append(bare.getName() + \"|\" + typeof bare);"));
    EXPECT_EQ(scriptLog(), (Log{"|kGameObject"}));
    EXPECT_TRUE(run("target <- null;"));
}

TEST_F(GameObjectScriptTest, AMessageLoopThroughTheScriptIsCutOff)
{
    setValue(addRecord("Thing", "Echo", 1), "script",
             kToken("function ping() { self.ping(); ::log.append(\"back\"); }"));
    initialise();
    kTestThing& echo = *thing("Echo");
    const SQInteger top = sq_gettop(vm);
    echo.processMessage(kToken("ping"), args());
    EXPECT_EQ(sq_gettop(vm), top);
    // The innermost call fails on the machine's nesting limit; each outer
    // one then carries on, as a failed message does not stop its sender.
    const std::size_t unwound = scriptLog().size();
    EXPECT_GT(unwound, 0u);
    EXPECT_LT(unwound, 1000u);
    // The object and its script still work afterwards.
    echo.processMessage(kToken("setPosition"), args(kVectorF3(0.0f, 5.0f, 0.0f)));
    EXPECT_FLOAT_EQ(echo.getPosition().y, 5.0f);
}

// A script keeps a value of an object that is then destroyed: every use of
// the value afterwards answers as a null value does, never the freed object.
TEST_F(GameObjectScriptTest, AValueKeptPastItsObjectsDeathAnswersAsNull)
{
    setValue(addRecord("Thing", "Keeper", 1), "script",
             kToken("function keep(other) { ::kept <- other; }\n"
                    "function pass() { ::relay.take(::kept, 5); }"));
    setValue(addRecord("Thing", "Relay", 2), "script",
             kToken("function take(a) { ::log.append(\"took \" + a); }"));
    addRecord("Thing", "Victim", 3);
    initialise();
    frame({});
    kTestThing& keeper = *thing("Keeper");
    ASSERT_TRUE(run("relay <- null;"));
    keeper.processMessage(kToken("keep"), args(static_cast<kGameObject*>(thing("Relay"))));
    ASSERT_TRUE(run("relay <- ::kept;"));
    keeper.processMessage(kToken("keep"), args(static_cast<kGameObject*>(thing("Victim"))));
    ASSERT_TRUE(run("::log.append(::kept.getName());"));
    EXPECT_EQ(scriptLog(), (Log{"Victim"}));

    manager.destroyGameObject(*thing("Victim"));
    // Dying objects are still there until the kill list runs.
    ASSERT_TRUE(run("::log.append(::kept.getName());"));
    EXPECT_EQ(scriptLog(), (Log{"Victim"}));
    frame({});
    ASSERT_EQ(thing("Victim"), nullptr);
    // Another object made now may take the freed memory.
    ASSERT_NE(manager.createGameObject(kToken("Thing"), kTransform()), nullptr);

    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"return ::kept.getName();", "Invalid Instance Type"},
        {"return ::kept.getPosition();", "Invalid Instance Type"},
        {"return ::kept.setPosition(kVectorF3());", "Invalid Instance Type"},
        {"return typeof ::kept;", "Invalid Instance Type"},
        {"return ::kept.hello(1);", "Invalid Instance Type"},
        {"local f = ::kept.getName; return f.call(::kept);", "Invalid Instance Type"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runScript(vm, c.text), c.error) << c.text;
    // Passed in a message it is no argument, as null is not.
    keeper.processMessage(kToken("pass"), args());
    EXPECT_EQ(scriptLog(), (Log{"took 5"}));
    ASSERT_TRUE(run("kept <- null; relay <- null;"));
}

// A script-made bare object goes with its value; a manager never takes it
// for one of its own.
TEST_F(GameObjectScriptTest, ABareObjectIsNoLevelObjectToDestroy)
{
    addRecord("Thing", "A", 1);
    initialise();
    ASSERT_TRUE(run("bare <- kGameObject();"));
    SquirrelObject bare = SquirrelVM::GetRootTable()->GetValue("bare");
    sq_pushobject(vm, bare.GetObjectHandle());
    auto* object = static_cast<kGameObject*>(SqBind::GetNativeObject(vm, -1, SqBind::typeTag<kGameObject>()));
    sq_pop(vm, 1);
    bare = SquirrelObject();
    ASSERT_NE(object, nullptr);
    manager.destroyGameObject(*object);
    EXPECT_FALSE(object->isDying());
    frame({});
    EXPECT_TRUE(run("::log.append(typeof ::bare); bare <- null;"));
    EXPECT_EQ(scriptLog(), (Log{"kGameObject"}));
}
// A record's script moves its object, whose archetype then refuses it: the
// deleted object must not stay on the manager's dirty list.
TEST_F(GameObjectScriptTest, AnObjectRefusedAfterItsScriptMovedItLeavesNothingBehind)
{
    ASSERT_TRUE(run("class aGameObjectScript { function setSelf(p) {\n"
                    "  local v = p.getPosition(); v.x = 1; p.setPosition(v); ::log.append(\"moved\"); } }"));
    kGameObjectRecord& refused = addRecord("Thing", "Refused", 1);
    setValue(refused, "script", kToken("function noop() {}"));
    setValue(refused, "activationRadius", kToken("far")); // read after the script ran
    addRecord("Thing", "Kept", 2);
    EXPECT_EQ(initialise(), K_RESULT_SUCCEEDED_WITH_PROBLEMS);
    EXPECT_EQ(scriptLog(), (Log{"moved"}));
    EXPECT_EQ(thing("Refused"), nullptr);
    EXPECT_EQ(manager.getDirtyList().getHead(), nullptr);
    frame({});
    EXPECT_NE(thing("Kept"), nullptr);
}
} // namespace
namespace
{
// Native code given a kept "kGameObject" value gets the object itself while
// it lives (dying included), and null once it is gone.
TEST_F(GameObjectScriptTest, AKeptValueGivesNativeCodeItsObjectUntilTheObjectGoes)
{
    setValue(addRecord("Thing", "Keeper", 1), "script", kToken("function keep(other) { ::kept <- other; }"));
    addRecord("Thing", "Victim", 2);
    initialise();
    frame({});
    kTestThing* victim = thing("Victim");
    thing("Keeper")->processMessage(kToken("keep"), args(static_cast<kGameObject*>(victim)));
    auto native = [&](void* tag, const char* name = "kept")
    {
        SquirrelObject kept = SquirrelVM::GetRootTable()->GetValue(name);
        return kept.GetInstanceUP(tag);
    };
    EXPECT_EQ(native(SqBind::typeTag<kGameObject>()), static_cast<kGameObject*>(victim));
    EXPECT_EQ(native(SqBind::typeTag<kVectorF3>()), nullptr);
    // An instance of a class that does not descend from "kGameObject" is
    // none, whatever it holds: here the table in which a script-made
    // object's instance names its object.
    ASSERT_TRUE(run("class Impostor { __ot = null; }\n"
                    "::bare <- kGameObject(); ::impostor <- Impostor(); ::impostor.__ot = ::bare.__ot;"));
    EXPECT_NE(native(SqBind::typeTag<kGameObject>(), "bare"), nullptr);
    EXPECT_EQ(native(SqBind::typeTag<kGameObject>(), "impostor"), nullptr);
    ASSERT_TRUE(run("impostor <- null; bare <- null;"));
    manager.destroyGameObject(*victim);
    EXPECT_EQ(native(SqBind::typeTag<kGameObject>()), static_cast<kGameObject*>(victim));
    frame({});
    EXPECT_EQ(native(SqBind::typeTag<kGameObject>()), nullptr);
    ASSERT_TRUE(run("kept <- null;"));
}

// The script of an object that a rider leaves hears of it with both named,
// whether the rider steps off or is destroyed; a value of the destroyed
// rider kept past the call answers as null does. An object being destroyed
// hears nothing itself: a destroyed platform's script is not told of its
// riders, a destroyed rider is not told it rides alone, while the side that
// lives on is.
TEST_F(GameObjectScriptTest, ARiderLeavingByDestructionIsStillNamedToTheScript)
{
    enum eHow
    {
        STEPS_OFF,
        RIDER_DESTROYED,
        PLATFORM_DESTROYED
    };
    const struct
    {
        const char* what;
        eHow how;
        Log heard;             // the platform's script
        bool riderTold;        // the rider's own notice that it rides alone
        const char* keptRider; // the kept rider value's name, its error, or "none"
    } cases[] = {
        {"the rider steps off", STEPS_OFF, {"Platform lost Rider"}, true, "Rider"},
        {"the rider is destroyed", RIDER_DESTROYED, {"Platform lost Rider"}, false, "Invalid Instance Type"},
        {"the platform is destroyed", PLATFORM_DESTROYED, {}, true, "none"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        registerFactory_kAnnouncerArchetype();
        setDDFs({{"Rider", ddfText("kAnnouncer")}, {"Platform", ddfText("kAnnouncer")}});
        ASSERT_TRUE(run("kept <- null;"));
        setValue(addRecord("Platform", "Platform", 1), "script",
                 kToken("function onExit(platform, rider) {\n"
                        "  ::kept <- rider;\n"
                        "  ::log.append(platform.getName() + \" lost \" + rider.getName()); }"));
        addRecord("Rider", "Rider", 2);
        initialise();
        frame({});
        kTestThing* platform = thing("Platform");
        kTestThing* rider = thing("Rider");
        ASSERT_TRUE(platform && rider);
        rider->attachToObjectSpace(*platform, kToken("DEFAULT"));
        ASSERT_EQ(rider->getAttachee(), platform);
        takeLog();
        switch (c.how)
        {
        case STEPS_OFF:
            rider->detach();
            break;
        case RIDER_DESTROYED:
            manager.destroyGameObject(*rider);
            break;
        case PLATFORM_DESTROYED:
            manager.destroyGameObject(*platform);
            break;
        }
        frame({});
        EXPECT_EQ(scriptLog(), c.heard);
        const std::vector<std::string> log = takeLog();
        EXPECT_EQ(std::find(log.begin(), log.end(), "alone Rider") != log.end(), c.riderTold);
        EXPECT_EQ(std::find(log.begin(), log.end(), "alone Platform"), log.end());
        SquirrelObject answer;
        const std::string raised =
            runScript(vm, "return ::kept == null ? \"none\" : ::kept.getName();", &answer);
        EXPECT_EQ(raised.empty() && answer.GetType() == OT_STRING ? std::string(answer.ToString()) : raised,
                  c.keptRider);
        answer = SquirrelObject();
        ASSERT_TRUE(run("kept <- null;"));
    }
}

// A rider deleted without its factory (one its archetype made and then
// refused, after its set-up had put it on the platform) leaves while it can
// still be named, as one the factory deletes does: the platform's script is
// handed it, not null; its handlers, bound to its parts already torn down,
// answer nothing. The placed rider beside it rides on.
TEST_F(GameObjectScriptTest, ARiderDeletedWithoutItsFactoryIsNamedAsItLeaves)
{
    registerFactory_kAnnouncerArchetype();
    setDDFs({{"Rider", ddfText("kAnnouncer")}, {"Platform", ddfText("kAnnouncer")}});
    setValue(addRecord("Platform", "Platform", 1), "script",
             kToken("function onExit(platform, rider) {\n"
                    "  ::log.append(platform.getName() + \" lost \" + (rider == null ? \"null\" : "
                    "rider.getName()));\n"
                    "  if (rider != null) rider.heard(platform); }"));
    addRecord("Rider", "Placed", 2);
    initialise();
    frame({});
    kTestThing* platform = thing("Platform");
    kTestThing* placed = thing("Placed");
    ASSERT_TRUE(platform && placed);
    placed->attachToObjectSpace(*platform, kToken("DEFAULT"));
    kGameObjectArchetype* type = manager.loadArchetype(kToken("Rider"));
    ASSERT_NE(type, nullptr);
    kString err;
    kGameObject* rider = type->instantiateGameObject(addRecord("Rider", "Refused", 9), err);
    ASSERT_NE(rider, nullptr) << err.c_str();
    auto* refused = static_cast<kTestThing*>(rider);
    rider->registerMessage(kToken("heard"), ktMessageFunc(refused, &kTestThing::onSender, rider->getHeap()));
    rider->attachToObjectSpace(*platform, kToken("DEFAULT"));
    scriptLog();
    g_log.clear();
    delete rider;
    EXPECT_EQ(scriptLog(), Log{"Platform lost Refused"});
    for (const std::string& line : g_log)
        EXPECT_EQ(line.find("heard"), std::string::npos) << line;
    ASSERT_EQ(platform->getAttachments().getCount(), 1);
    EXPECT_EQ(platform->getAttachments()[0].object.get(), placed);
    EXPECT_EQ(placed->getAttachee(), platform);
}
} // namespace
