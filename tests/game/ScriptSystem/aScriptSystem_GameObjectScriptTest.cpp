// The functions every object script gets: arguments checked by kind before
// anything runs, lookups through self, the HUD as level events, rand's
// scale, the inventory, damage masks, timers owned by their script, and
// callbacks between objects.
#include "engine/External/kExternal_System.h"
#include "engine/MemorySystem/kMemorySystem_StarvableHeap.h"
#include "engine/StandardLibrary/kStandardLibrary_TestHeap.h"
#include "framework/InventorySystem/kInventorySystem_Inventory.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"
#include "framework/GameObjectSystem/kGameObjectSystem_Minaret.h"
#include "game/TimerSystem/aTimerSystem_Timer.h"
#include "aScriptSystem_ScriptSupport.h"

using namespace scripttest;

namespace
{

class GameObjectScriptTest : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        addRecord("Thing", "Hero", 1);
        addScripted("Thing", "Probe", 2, "function heard(sender, n) { ::log.append(\"heard \" + n); }\n");
        addRecord("Thing", "Door", 3);
        ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
        level.players.push_back(object("Hero"));
        frame({kVectorF3()});
        takeLog();
    }
};

TEST_F(GameObjectScriptTest, ArgumentsAreCheckedByKindBeforeTheNativeRuns)
{
    const struct
    {
        const char* src;
        const char* result;
        tStrings events;
    } cases[] = {
        // Integers only for integers; integers or floats for floats.
        {"return getPlayer(1)", "ok object Hero", {}},
        {"return getPlayer(0)", "ok null", {}},
        {"return getPlayer(2)", "ok null", {}},
        {"return getPlayer(-2147483647 - 1)", "ok null", {}},
        {"return getPlayer(1.0)", "error Incorrect function argument", {}},
        {"return getPlayer(\"1\")", "error Incorrect function argument", {}},
        {"return getPlayer()", "error Incorrect function argument", {}},
        {"return getPlayer(1, 2, 3)", "ok object Hero", {}},
        {"return screenShake(2, 3)", "ok null", {"message_shakeCamera 2 3"}},
        {"return screenShake(0.5, 1.25)", "ok null", {"message_shakeCamera 0.5 1.25"}},
        // The second argument fails: the first is not used either.
        {"return screenShake(1, \"x\")", "error Incorrect function argument", {}},
        {"return playMusic(5)", "error Incorrect function argument", {}},
        {"return playMusic(\"theme\")", "ok null", {"message_playMusic theme"}},
        // Objects: non-null "kGameObject" instances only.
        {"return getGameObject(\"Door\")", "ok object Door", {}},
        {"return getGameObject(\"Nobody\")", "ok null", {}},
        {"return setSelf(null)", "error Incorrect function argument", {}},
        {"return destroyGameObject(null)", "error Incorrect function argument", {}},
        {"return destroyGameObject(::kVectorF3())", "error Incorrect function argument", {}},
        // Vectors: "kVectorF3" instances only.
        {"return hud_clockTextColourSet(1, self)", "error Incorrect function argument", {}},
        {"local v = ::kVectorF3(); v.x = 1.0; v.z = 0.5; return hud_clockTextColourSet(2, v)",
         "ok null",
         {"message_clockTextColourSet 2 (1 0 0.5)"}},
        {"return showText(1, 2, \"t\")", "ok null", {}},
        {"return showText(1, 2.0, \"t\")", "error Incorrect function argument", {}},
        {"return debugBreak()", "ok null", {}},
        // No dialog system on this level: the name goes nowhere.
        {"return playDialog(\"intro\")", "ok null", {}},
        {"return playDialog(3)", "error Incorrect function argument", {}},
        {"return _typeof()", "ok kGameObject", {}},
        {"return getSelf()", "ok object Probe", {}},
        // Without the archetype "Timer" loaded no timer is made.
        {"return createTimer()", "ok null", {}},
        // The receiver is checked first.
        {"return ::aGameObjectScript.getPlayer.call({}, 1)", "error Invalid Instance Type", {}},
        {"return ::aGameObjectScript.getPlayer.call(self, 1.0)", "error Invalid Instance Type", {}},
        {"return ::aGameObjectScript.convertToDamageMask.call(5, \"fire\")",
         "error Invalid Instance Type",
         {}},
        // The variable-argument functions never raise.
        {"return registerCallbackEvent(null)", "ok null", {}},
        {"return registerCallbackEvent(5, 6, 7)", "ok null", {}},
        {"return synchronizeTo(self, \"onBell\")", "ok null", {}},
        {"return wait()", "ok null", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(eval("Probe", c.src), tStrings{c.result});
        EXPECT_EQ(takeEvents(), c.events);
    }
    // None of them destroyed anything or made a listener.
    frame({kVectorF3()});
    EXPECT_NE(object("Door"), nullptr);
    EXPECT_EQ(object("Probe")->getMinaret(), nullptr);
    EXPECT_EQ(object("Door")->getMinaret(), nullptr);
}

TEST_F(GameObjectScriptTest, HudFunctionsSendOneLevelEventEach)
{
    EXPECT_EQ(
        eval("Probe",
             "local c = ::kVectorF3(); c.y = 1.0;\n"
             "hud_fadeRemove(1); hud_fadeOutToBlack(2); hud_fadeInFromBlack(1);\n"
             "hud_fadeOutToBlackIris(1); hud_fadeInFromBlackIris(1);\n"
             "hud_fadeOutToBlackSwipe(1); hud_fadeInFromBlackSwipe(1);\n"
             "hud_letterBoxEnter(1); hud_letterBoxExit(1);\n"
             "hud_clockActivate(1); hud_clockDeactivate(1); hud_clockTextSet(1, \"0:30\");\n"
             "hud_clockTextColourSet(1, c);\n"
             "hud_inventoryIconActivate(1, \"key\"); hud_inventoryIconDeactivate(1, \"key\");\n"
             "hud_inventoryTextSet(1, \"key\", \"x2\"); hud_inventoryTextColourSet(1, \"key\", c);\n"
             "hud_bossHealthBarActivate(1); hud_bossHealthBarAmmount(1, 0.75);\n"
             "hud_bossHealthBarAmmount(1, 1); hud_bossHealthBarDectivate(1);\n"
             "hud_nifActivateDuration(1, \"a.nif\", \"idle\", 2); hud_nifActivate(1, \"a.nif\", \"b\");\n"
             "hud_nifDeactivate(1, \"a.nif\"); hud_putTextDuration(2, \"Go!\", 1.5);"),
        tStrings{"ok null"});
    EXPECT_EQ(takeEvents(), (tStrings{"message_fadeRemove 1",
                                      "message_fadeOutToBlack 2",
                                      "message_fadeInFromBlack 1",
                                      "message_fadeOutToBlackIris 1",
                                      "message_fadeInFromBlackIris 1",
                                      "message_fadeOutToBlackSwipe 1",
                                      "message_fadeInFromBlackSwipe 1",
                                      "message_letterBoxEnter 1",
                                      "message_letterBoxExit 1",
                                      "message_clockActivate 1",
                                      "message_clockDeactivate 1",
                                      "message_clockTextSet 1 0:30",
                                      "message_clockTextColourSet 1 (0 1 0)",
                                      "message_inventoryIconActivate 1 key",
                                      "message_inventoryIconDeactivate 1 key",
                                      "message_inventoryTextSet 1 key x2",
                                      "message_inventoryTextColourSet 1 key (0 1 0)",
                                      "message_bossHealthBarActivate 1",
                                      "message_bossHealthBarAmmount 1 0.75",
                                      "message_bossHealthBarAmmount 1 1",
                                      "message_bossHealthBarDeactivate 1",
                                      "message_hudNifActivateDuration 1 a.nif idle 2",
                                      "message_hudNifActivate 1 a.nif b",
                                      "message_hudNifDeactivate 1 a.nif",
                                      "message_hudTextPut 2 Go! 1.5"}));
    // The misspelt names are the only ones.
    for (const char* src : {"return hud_bossHealthBarAmount(1, 1.0)", "return hud_textPut(1, \"a\", 1.0)"})
    {
        SCOPED_TRACE(src);
        const tStrings result = eval("Probe", src);
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(result[0].rfind("error", 0), 0u);
    }
    EXPECT_TRUE(takeEvents().empty());
}

// The seed after which the generator's next number is value: the state it
// steps to must hold value in bits 16 to 30, so seed = (state - 12345) / a
// modulo 2^32, a being odd and so invertible.
std::uint32_t seedFor(std::uint32_t value)
{
    const std::uint32_t a = 1103515245u;
    std::uint32_t inverse = a; // Newton's iteration doubles the correct low bits
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - a * inverse;
    return (value * 65536u - 12345u) * inverse;
}

TEST_F(GameObjectScriptTest, RandIsTheGeneratorsNumberOver32767)
{
    const struct
    {
        std::uint32_t generated;
        const char* check;
    } cases[] = {{0, "return rand() == 0.0"}, {32767, "return rand() == 1.0"}, {1, "return rand() > 0.0"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.check);
        kSystem::srand(seedFor(c.generated));
        EXPECT_EQ(eval("Probe", c.check), tStrings{"ok true"});
    }
}

TEST_F(GameObjectScriptTest, InventoryCallsNeedTheLevelsInventory)
{
    EXPECT_EQ(eval("Probe", "Inventory_AddItem(\"key\", 2); Inventory_RemoveItem(\"key\", 1);"
                            "return Inventory_HasItem(\"key\", 0)"),
              tStrings{"ok false"});
    kInventory inventory;
    level.inventory = &inventory;
    const struct
    {
        const char* src;
        const char* result;
    } cases[] = {
        {"Inventory_AddItem(\"key\", 3); return Inventory_HasItem(\"key\", 3)", "ok true"},
        {"return Inventory_HasItem(\"key\", 4)", "ok false"},
        {"Inventory_RemoveItem(\"key\", 1); return Inventory_HasItem(\"key\", 3)", "ok false"},
        {"return Inventory_HasItem(\"key\", 2)", "ok true"},
        {"return Inventory_HasItem(\"key\", 2.0)", "error Incorrect function argument"},
        // Counts stop at the ends of the integers instead of wrapping.
        {"Inventory_AddItem(\"gem\", 2147483647); Inventory_AddItem(\"gem\", 1);"
         "return Inventory_HasItem(\"gem\", 2147483647)",
         "ok true"},
        {"Inventory_AddItem(\"gem\", -2147483647 - 1); Inventory_AddItem(\"gem\", -2147483647 - 1);"
         "return Inventory_HasItem(\"gem\", -2147483647 - 1) && !Inventory_HasItem(\"gem\", -2147483647)",
         "ok true"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(eval("Probe", c.src), tStrings{c.result});
    }
    ASSERT_NE(inventory.getItem(kToken("key")), nullptr);
    EXPECT_FALSE(inventory.getItem(kToken("key"))->levelOnly);
    level.inventory = nullptr;
}

TEST_F(GameObjectScriptTest, DamageMasksOrTheBitsOfTheirNames)
{
    const kMask fire = aDamageMask::getMaskFromToken(kToken("scriptFire"));
    const kMask ice = aDamageMask::getMaskFromToken(kToken("scriptIce"));
    const struct
    {
        const char* src;
        kMask mask;
    } cases[] = {
        {"return convertToDamageMask()", 0},
        {"return convertToDamageMask(1, 2.0, null)", 0},
        {"return convertToDamageMask(\"scriptFire\")", fire},
        {"return convertToDamageMask(\"scriptFire\", \"scriptFire\")", fire},
        {"return convertToDamageMask(\"scriptIce\", 7, \"scriptFire\")", fire | ice},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(eval("Probe", c.src), tStrings{"ok " + std::to_string(c.mask)});
    }
    // A name met first here gets the next free bit.
    const tStrings fresh = eval("Probe", "return convertToDamageMask(\"scriptNewType\")");
    EXPECT_EQ(fresh,
              tStrings{"ok " + std::to_string(aDamageMask::getMaskFromToken(kToken("scriptNewType")))});
    EXPECT_NE(fresh, tStrings{"ok 0"});
}

TEST_F(GameObjectScriptTest, BeforeSetSelfEverythingThroughSelfDoesNothing)
{
    const struct
    {
        const char* src;
        const char* result;
    } cases[] = {
        {"return ::aGameObjectScript().getSelf()", "ok null"},
        {"return ::aGameObjectScript()._typeof()", "ok "},
        {"return ::aGameObjectScript().getGameObject(\"Door\")", "ok null"},
        {"return ::aGameObjectScript().getPlayer(1)", "ok null"},
        {"return ::aGameObjectScript().createTimer()", "ok null"},
        {"return ::aGameObjectScript().Inventory_HasItem(\"key\", 0)", "ok false"},
        {"::aGameObjectScript().Inventory_AddItem(\"key\", 1); return 1", "ok 1"},
        {"::aGameObjectScript().destroyGameObject(getGameObject(\"Door\")); return 1", "ok 1"},
        {"::aGameObjectScript().screenShake(1, 1); ::aGameObjectScript().hud_fadeRemove(1); return 1",
         "ok 1"},
        {"::aGameObjectScript().registerCallbackEvent(getGameObject(\"Door\"), \"onOpen\", \"heard\"); "
         "return 1",
         "ok 1"},
        {"return ::aGameObjectScript().convertToDamageMask()", "ok 0"},
    };
    kInventory inventory;
    level.inventory = &inventory;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(eval("Probe", c.src), tStrings{c.result});
    }
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(inventory.getItem(kToken("key")), nullptr);
    EXPECT_EQ(object("Door")->getMinaret(), nullptr);
    frame({kVectorF3()});
    EXPECT_NE(object("Door"), nullptr);
    level.inventory = nullptr;
}

TEST_F(GameObjectScriptTest, CallbacksLastAndFilterFromTheFourthArgument)
{
    EXPECT_EQ(eval("Probe",
                   "registerCallbackEvent(getGameObject(\"Door\"), \"onOpen\", \"heard\", 7);"
                   "registerCallbackEvent(getGameObject(\"Door\"), \"onShut\", \"heard\"); return 1"),
              tStrings{"ok 1"});
    kGameObject& door = *object("Door");
    door.broadcastEvent(kToken("onOpen"), std::int32_t(7));
    door.broadcastEvent(kToken("onOpen"), std::int32_t(8));
    door.broadcastEvent(kToken("onOpen"), std::int32_t(7));
    door.broadcastEvent(kToken("onShut"), std::int32_t(1));
    door.broadcastEvent(kToken("onShut"), std::int32_t(2));
    EXPECT_EQ(scriptLog(), (tStrings{"heard 7", "heard 7", "heard 1", "heard 2"}));
    // A function the script does not have is skipped.
    eval("Probe", "registerCallbackEvent(getGameObject(\"Door\"), \"onSlam\", \"nothing\")");
    door.broadcastEvent(kToken("onSlam"), std::int32_t(1));
    EXPECT_TRUE(scriptLog().empty());
}

// A script whose self dies while the script lives on (it kept its own
// instance, or made another object its self): everything through self
// answers as before setSelf.
TEST_F(GameObjectScriptTest, ASelfThatDiedAnswersAsNoSelf)
{
    EXPECT_EQ(eval("Probe", "::kept <- this; setSelf(getGameObject(\"Door\")); return getSelf()"),
              tStrings{"ok object Door"});
    manager.destroyGameObject(*object("Door"));
    frame({kVectorF3()});
    ASSERT_EQ(object("Door"), nullptr);
    const struct
    {
        const char* src;
        const char* result;
    } cases[] = {
        {"return getSelf()", "ok null"},
        {"return getGameObject(\"Hero\")", "ok null"},
        {"return _typeof()", "ok "},
        {"return createTimer()", "ok null"},
        {"return registerCallbackEvent(getPlayer(1), \"onOpen\", \"heard\")", "ok null"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(eval("Probe", c.src), tStrings{c.result});
    }
    // The object goes; the script instance it kept of itself stays.
    manager.destroyGameObject(*object("Probe"));
    frame({kVectorF3()});
    ASSERT_TRUE(run("::log.append(show(::kept.getGameObject(\"Hero\")) + \" \" + show(::kept.getSelf()));"
                    "::kept <- null;"));
    EXPECT_EQ(scriptLog(), tStrings{"null null"});
}

class ScriptTimerTest : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        setDDFs({{"Thing", objtest::ddfText("kTestThing")},
                 {"Timer", objtest::ddfText("aTimer")},
                 {"Clockwork", objtest::ddfText("kTestThing", "", "\"Timer\"")}});
        addScripted(
            "Clockwork", "Clock", 1,
            "timer = null;\n"
            "function make() { timer = createTimer(); registerCallbackEvent(timer, \"onTimer\", \"rang\");\n"
            "  timer.setTimeOut(0.5); timer.startTimer(); return timer; }\n"
            "function rang(t) { ::log.append(\"rang \" + typeof t); }\n");
        ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
        frame({kVectorF3()});
        ASSERT_EQ(eval("Clock", "local t = make(); return t.getName() == \"\" && t != null"),
                  tStrings{"ok true"});
        timerObject = native("Clock")->getOwnedCount() == 1
                          ? object("Clock")->getAttachments()[0].object.get()
                          : nullptr;
        ASSERT_NE(timerObject, nullptr);
        timerId = timerObject->getID();
    }

    kGameObject* timerObject = nullptr;
    std::int32_t timerId = -1;
};

TEST_F(ScriptTimerTest, AnOwnedTimerRidesOnItsScriptsObjectAndRings)
{
    EXPECT_TRUE(tessan_is_type<aTimer>(timerObject));
    EXPECT_EQ(timerObject->getAttachee(), object("Clock"));
    for (int i = 0; i < 40; ++i)
        frame({kVectorF3()});
    EXPECT_EQ(scriptLog(), tStrings{"rang aTimer"});
}

// A script that cannot list the timer it made (no memory for its owned
// list) would keep it past its destruction: the timer is unregistered and
// destroyed at once, and the script answers null. The script's next timer,
// with memory again, is made, listed and rides on the object as the first.
TEST_F(ScriptTimerTest, ATimerItsScriptCannotListIsNotMade)
{
    // Built in the heap's region, so that its owned list allocates from it.
    tTestHeap heap;
    aGameObjectScript* script = heap.place<aGameObjectScript>();
    script->setSelf(object("Clock"));
    const std::uint32_t objects = manager.getObjectCount();
    heap.setBudget(0);
    EXPECT_EQ(script->createTimer(), nullptr);
    EXPECT_GE(heap.getRefusals(), 1);
    EXPECT_EQ(script->getOwnedCount(), 0);
    // Made, then destroyed: it waits on the kill list, attached to nothing
    // and with no referent, and is gone after the next update.
    ASSERT_EQ(manager.getObjectCount(), objects + 1);
    ASSERT_EQ(manager.getKillList().getCount(), 1);
    kGameObject* refused = manager.getKillList().getHead();
    EXPECT_TRUE(tessan_is_type<aTimer>(refused));
    EXPECT_EQ(refused->getAttachee(), nullptr);
    EXPECT_EQ(manager.getReferenceManager()->getHolders(*refused), nullptr);
    EXPECT_EQ(object("Clock")->getAttachments().getCount(), 1);
    frame({kVectorF3()});
    EXPECT_EQ(manager.getObjectCount(), objects);

    heap.setBudget(-1);
    kGameObject* timer = script->createTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(script->getOwnedCount(), 1);
    EXPECT_EQ(timer->getAttachee(), object("Clock"));
    ASSERT_NE(manager.getReferenceManager()->getHolders(*timer), nullptr);
    EXPECT_TRUE(manager.getReferenceManager()->getHolders(*timer)->exists(script));
    const std::int32_t id = timer->getID();
    // The script goes, and its timer with it; the fixture's timer is
    // untouched and still rings.
    heap.destroy(script);
    frame({kVectorF3()});
    EXPECT_EQ(manager.getGameObject(id), nullptr);
    for (int i = 0; i < 40; ++i)
        frame({kVectorF3()});
    EXPECT_EQ(scriptLog(), tStrings{"rang aTimer"});
}

// A timer the reference manager cannot list (no room in the object
// manager's heap for its entry) would not tell the script of its end: it is
// destroyed at once, with no referent left, and the script answers null.
// With memory again the script's next timer is made, listed and rings.
TEST_F(ScriptTimerTest, ATimerTheReferenceManagerCannotListIsNotMade)
{
    // A level of its own whose object manager, and so its reference manager,
    // lives in a heap that can be starved.
    auto* own = new (*kMemorySystem::get().getDefaultHeap()) kRecordManager();
    own->setDDFOwner(&system());
    std::swap(own, records);
    addRecord("Thing", "Owner", 7);
    std::swap(own, records);
    tStarvableHeap heap;
    auto* starvable = new (heap) kGameObjectManager();
    kString err;
    ASSERT_EQ(starvable->initialise(own, level, err), K_RESULT_SUCCEEDED) << err.c_str();
    kGameObject* owner = starvable->getGameObject(kToken("Owner"));
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(starvable->loadArchetype(kToken("Timer")), nullptr);
    // Its frames, with the player at the owner, as the fixture's are.
    ktArray<kVectorF3> focus;
    focus.add(kVectorF3());
    const auto frameOwn = [&] { starvable->update(1.0f / 60.0f, focus, nullptr); };
    aGameObjectScript script;
    script.setSelf(owner);
    const std::uint32_t objects = starvable->getObjectCount();

    // Making the timer takes memory from the same heap before it is
    // registered: the budget grows until what runs out is the registration
    // (the timer made, then refused).
    bool refusedAtRegistration = false;
    for (long budget = 0; budget < 64 && !refusedAtRegistration; ++budget)
    {
        heap.budget = budget;
        kGameObject* made = script.createTimer();
        heap.budget = -1;
        refusedAtRegistration = !made && starvable->getObjectCount() == objects + 1;
        if (made)
        {
            starvable->destroyGameObject(*made);
            frameOwn();
        }
        ASSERT_EQ(script.getOwnedCount(), 0);
    }
    ASSERT_TRUE(refusedAtRegistration);
    // Made (so the registration is what failed), then destroyed: on the kill
    // list, attached to nothing and with no referent.
    ASSERT_EQ(starvable->getObjectCount(), objects + 1);
    ASSERT_EQ(starvable->getKillList().getCount(), 1);
    kGameObject* refused = starvable->getKillList().getHead();
    EXPECT_TRUE(tessan_is_type<aTimer>(refused));
    EXPECT_EQ(refused->getAttachee(), nullptr);
    EXPECT_EQ(starvable->getReferenceManager()->getHolders(*refused), nullptr);
    EXPECT_EQ(owner->getAttachments().getCount(), 0);
    frameOwn();
    EXPECT_EQ(starvable->getObjectCount(), objects);

    kGameObject* timer = script.createTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(script.getOwnedCount(), 1);
    EXPECT_EQ(timer->getAttachee(), owner);
    ASSERT_NE(starvable->getReferenceManager()->getHolders(*timer), nullptr);
    EXPECT_TRUE(starvable->getReferenceManager()->getHolders(*timer)->exists(&script));
    auto* ringing = static_cast<aTimer*>(timer);
    ringing->setTimeOut(0.5f);
    ringing->start();
    for (int i = 0; i < 40 && ringing->isRunning(); ++i)
        frameOwn();
    EXPECT_FALSE(ringing->isRunning());
    delete starvable;
}

TEST_F(ScriptTimerTest, TheTimerDiesWithItsScript)
{
    manager.destroyGameObject(*object("Clock"));
    frame({kVectorF3()});
    EXPECT_EQ(object("Clock"), nullptr);
    // Destroyed with the script; gone at the next update.
    EXPECT_NE(manager.getGameObject(timerId), nullptr);
    EXPECT_TRUE(manager.getGameObject(timerId)->isDying());
    frame({kVectorF3()});
    EXPECT_EQ(manager.getGameObject(timerId), nullptr);
}

TEST_F(ScriptTimerTest, ATimerThatDiesFirstLeavesTheScript)
{
    EXPECT_EQ(eval("Clock", "destroyGameObject(timer); return 1"), tStrings{"ok 1"});
    frame({kVectorF3()});
    EXPECT_EQ(manager.getGameObject(timerId), nullptr);
    EXPECT_EQ(native("Clock")->getOwnedCount(), 0);
    manager.destroyGameObject(*object("Clock"));
    frame({kVectorF3()});
    frame({kVectorF3()});
    EXPECT_EQ(object("Clock"), nullptr);
}

// A script keeps the timer it destroyed and goes on using it: each use
// answers as a null value does.
TEST_F(ScriptTimerTest, ADestroyedTimerKeptByItsScriptAnswersAsNull)
{
    EXPECT_EQ(eval("Clock", "destroyGameObject(timer); return timer.getName()"), tStrings{"ok "});
    frame({kVectorF3()});
    ASSERT_EQ(manager.getGameObject(timerId), nullptr);
    // Objects made now may take its memory.
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(manager.createGameObject(kToken("Timer"), kTransform()), nullptr);
    const struct
    {
        const char* src;
        const char* result;
    } cases[] = {
        {"return timer.getName()", "error Invalid Instance Type"},
        {"return timer.setTimeOut(1.0)", "error Invalid Instance Type"},
        {"return typeof timer", "error Invalid Instance Type"},
        // Destroyed twice.
        {"return destroyGameObject(timer)", "error Incorrect function argument"},
        {"return registerCallbackEvent(timer, \"onTimer\", \"rang\")", "ok null"},
        {"return synchronizeTo(timer, \"onTimer\")", "ok null"},
        // In a message it is no argument: "rang" wants one and is not called.
        {"return getSelf().rang(timer)", "ok null"},
        {"return show(timer == timer)", "ok true"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(eval("Clock", c.src), tStrings{c.result});
    }
    EXPECT_EQ(native("Clock")->getOwnedCount(), 0);
}

} // namespace

namespace
{
// Level scripts that subscribe to one trigger: each holds up to the limit
// there, whatever the others hold.
class ScriptSubscriptionTest : public ScriptFixture
{
protected:
    static constexpr int LISTENERS = 3;
    void SetUp() override
    {
        ScriptFixture::SetUp();
        addRecord("Thing", "Hero", 1);
        addRecord("Thing", "Trigger", 2);
        std::string zeros;
        for (int i = 0; i < 199; ++i)
            zeros += "0, ";
        // In each delivery a script subscribes 65 times again, each with a
        // filter value of its own past the event's arguments: every one is
        // new, and every one is served by the next broadcast.
        const std::string script =
            "function subscribe() {\n"
            "  registerCallbackEvent(getGameObject(\"Trigger\"), \"onInside\", \"heard\", "
            "getGameObject(\"Hero\"), 0);\n"
            "}\n"
            "function many() {\n"
            "  for (local i = 1; i <= 200; i++)\n"
            "    registerCallbackEvent(getGameObject(\"Trigger\"), \"onInside\", \"heard\", "
            "getGameObject(\"Hero\"), i);\n"
            "}\n"
            "function heard(sender, other) {\n"
            "  for (local i = 0; i < 65; i++) {\n"
            "    ::fresh <- ::fresh + 1;\n"
            "    registerCallbackEvent(sender, \"onInside\", \"heard\", other, ::fresh);\n"
            "  }\n"
            "}\n"
            "function spend() {\n"
            "  for (local i = 0; i < 400; i++)\n"
            "    registerCallbackEvent(getGameObject(\"Trigger\"), \"onOpen\", \"nothing\", i);\n"
            "  ::log.append(\"spent\");\n"
            "}\n"
            // Filters of 200 values, the same but for the last.
            "function deepMany() {\n"
            "  for (local i = 0; i < 250; i++)\n"
            "    registerCallbackEvent(getGameObject(\"Trigger\"), \"onOpen\", \"nothing\", " +
            zeros +
            "i);\n"
            "}\n"
            "function deep() {\n"
            "  local trigger = getGameObject(\"Trigger\");\n"
            "  for (local n = 0; n < 2000; n++)\n"
            "    registerCallbackEvent(trigger, \"onOpen\", \"nothing\", " +
            zeros +
            "0);\n"
            "  ::log.append(\"deep\");\n"
            "}\n";
        for (int i = 1; i <= LISTENERS; ++i)
            addScripted("Thing", ("T" + std::to_string(i)).c_str(), 10 + i, script);
        ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
        ASSERT_TRUE(run("fresh <- 0;"));
        level.players.push_back(object("Hero"));
        takeLog();
    }
    std::int32_t held(const char* name)
    {
        const kMinaret* minaret = object("Trigger")->getMinaret();
        return minaret ? minaret->getScriptSubscriptionCount(object(name)->getID()) : 0;
    }
    void send(const char* name, const char* message)
    {
        object(name)->processMessage(kToken(message), messageArgs());
    }
};

// Three scripts subscribe anew in each of their deliveries: the second
// broadcast takes each to its limit on the trigger and past it, where it is
// refused; the refusal is said once, by name.
TEST_F(ScriptSubscriptionTest, ScriptsThatSubscribeInEachDeliveryStopAtTheirOwnLimit)
{
    for (int i = 1; i <= LISTENERS; ++i)
        send(("T" + std::to_string(i)).c_str(), "subscribe");
    kGameObject& trigger = *object("Trigger");
    kGameObject* hero = object("Hero");
    testing::internal::CaptureStderr();
    for (int broadcast = 0; broadcast < 2; ++broadcast)
        trigger.broadcastEvent(kToken("onInside"), hero);
    const std::string printed = testing::internal::GetCapturedStderr();
    for (int i = 1; i <= LISTENERS; ++i)
        EXPECT_EQ(held(("T" + std::to_string(i)).c_str()), kMinaret::SCRIPT_SUBSCRIPTION_LIMIT) << i;
    // Said once, naming the first script refused.
    std::int32_t said = 0;
    for (int i = 1; i <= LISTENERS; ++i)
        said +=
            printed == "The script of T" + std::to_string(i) +
                           " holds 256 subscriptions to one object's events already: no more are made for it "
                           "there\n";
    EXPECT_EQ(said, 1) << printed;
}

// Two scripts each subscribing 200 times to one trigger both keep them all.
TEST_F(ScriptSubscriptionTest, TwoScriptsOf200SubscriptionsOnOneTriggerBothKeepThem)
{
    send("T1", "many");
    send("T2", "many");
    EXPECT_EQ(held("T1"), 200);
    EXPECT_EQ(held("T2"), 200);
    EXPECT_EQ(object("Trigger")->getMinaret()->getListenerCount(), 400);
}

// The search for an identical subscription that a delivery makes is the
// script's work, paid from its budget: among 5,000 stored subscriptions
// (native ones, which the limit does not count), a delivery that
// subscribes 400 times is stopped as a runaway before its end, far below
// its limit.
TEST_F(ScriptSubscriptionTest, ASearchDuringADeliveryIsPaidFromTheScriptsBudget)
{
    auto* hero = static_cast<objtest::kTestThing*>(object("Hero"));
    kEventFuncCallback native(ktMessageFunc(hero, &objtest::kTestThing::onSender, hero->getHeap()));
    kGameObject& trigger = *object("Trigger");
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(trigger.registerEventCallback(native, *hero, kToken("elsewhere"), messageArgs(), true));
    kEventScriptCallback spend(kToken("spend"));
    ASSERT_TRUE(trigger.registerEventCallback(spend, *object("T1"), kToken("go"), messageArgs(), false));
    testing::internal::CaptureStderr();
    trigger.broadcastEvent(kToken("go"));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(scriptLog(), tStrings{}) << "the loop did not end";
    EXPECT_NE(printed.find("the script ran too long without returning, and was stopped"), std::string::npos)
        << printed;
    EXPECT_GT(held("T1"), 0);
    EXPECT_LT(held("T1"), kMinaret::SCRIPT_SUBSCRIPTION_LIMIT);
}

// Each filter value the search compares is a step of the budget too: among
// 250 subscriptions whose 200 filter values differ only in the last, a
// delivery that subscribes 2,000 times as the oldest of them (each search
// comparing 50,000 values, and finding it) is stopped as a runaway.
TEST_F(ScriptSubscriptionTest, EachFilterValueASearchComparesIsPaidFromTheScriptsBudget)
{
    send("T1", "deepMany");
    ASSERT_EQ(held("T1"), 250);
    kGameObject& trigger = *object("Trigger");
    kEventScriptCallback deep(kToken("deep"));
    ASSERT_TRUE(trigger.registerEventCallback(deep, *object("T1"), kToken("go"), messageArgs(), false));
    testing::internal::CaptureStderr();
    trigger.broadcastEvent(kToken("go"));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(scriptLog(), tStrings{}) << "the loop did not end";
    EXPECT_NE(printed.find("the script ran too long without returning, and was stopped"), std::string::npos)
        << printed;
    EXPECT_EQ(held("T1"), 250) << "each found, none stored again";
}
} // namespace
