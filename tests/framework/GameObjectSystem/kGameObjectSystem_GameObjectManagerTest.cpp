// The object manager: activation by proximity into the update-order lists,
// moves queued while a list is walked, the kill list, lookups, reference
// holders and object systems, and an update that allocates nothing.
#include <algorithm>
#include <iterator>

#include "support/kTestSupport_GateHeap.h"
#include "kGameObjectSystem_TestSupport.h"

using namespace objtest;

namespace
{
const kVectorF3 ORIGIN(0.0f, 0.0f, 0.0f);
const kVectorF3 FAR_AWAY(1000.0f, 0.0f, 0.0f);

bool contains(const std::vector<std::string>& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

bool onList(const kGameObjectManager::tObjectList& list, const kGameObject* object)
{
    for (const kGameObject& listed : list)
        if (&listed == object)
            return true;
    return false;
}

class ManagerTest : public ObjectFixture
{
};

bool startsWith(const kToken& name, const char* prefix)
{
    return std::string(name.str()).rfind(prefix, 0) == 0;
}

// Objects destroyed as they are made: "Made..." by their archetype's making
// (as a record's script does in "setSelf"), "Post..." in their own
// onPostCreate; both before the manager has registered them.
// "Fail..." destroys itself as it is set up (as its script's "setSelf"
// may) and then refuses to be made, so it is deleted unregistered.
class kDoomedThing : public kTestThing
{
public:
    bool initialise(const kGameObjectRecord& record, const kGameObjectArchetype& archetype, kString& err)
    {
        if (!kTestThing::initialise(record, archetype, err))
            return false;
        if (!startsWith(getName(), "Fail"))
            return true;
        getGameObjectManager()->destroyGameObject(*this);
        err.printf("%s refuses to be made", getName().str());
        return false;
    }
    void onPostCreate(const kGameObjectRecord& record, kString& err) override
    {
        kTestThing::onPostCreate(record, err);
        if (startsWith(getName(), "Post"))
            getGameObjectManager()->destroyGameObject(*this);
    }
};

class kDoomedThingArchetype : public kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        kGameObject* object = make<kDoomedThing>(record, err);
        if (object && startsWith(object->getName(), "Made"))
            getGameObjectManager()->destroyGameObject(*object);
        return object;
    }
};
TESSAN_DEFINE_TYPEINFO(kDoomedThingArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(kDoomedThingArchetype, objtest::kTestThingArchetype)

struct tManagerHolder final : kiGameObjectReferent
{
    virtual ~tManagerHolder() = default;
    void detachReference(kGameObject& object) override { calls.push_back(object.getName().str()); }
    std::vector<std::string> calls;
};

struct tSystem final : kiGameObjectSystem
{
    virtual ~tSystem() = default;
    void tick(float) override { g_log.push_back("system tick"); }
    void onGameObjectCreate(kGameObject& object) override
    {
        g_log.push_back(entry("created", object.getName()));
    }
    void onGameObjectDestroy(kGameObject& object) override
    {
        g_log.push_back(entry("destroyed", object.getName()));
    }
    ktTokenMask<kObjectMask> getObjectsOfInterest() const override
    {
        return ktTokenMask<kObjectMask>(kObjectMask::getMaskFromToken(kToken("thing")));
    }
};

TEST_F(ManagerTest, ObjectsTickInUpdateOrderOnlyWhileInRange)
{
    addRecord("Late", "L", 1);
    addRecord("Thing", "T", 2);
    addRecord("Early", "E", 3);
    addRecord("Thing", "Far", 4, FAR_AWAY);
    initialise();
    // Registered objects wait on the inactive list for the first update.
    EXPECT_EQ(manager.getInactiveList().getCount(), 4);
    frame({ORIGIN});
    // The proximity scan visits the newest object first; ticks run the
    // lists of update order 0, 1 and 2 in turn.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"load Early", "activate E", "load Thing", "activate T",
                                                   "load Late", "activate L", "tick E", "tick T", "tick L"}));
    EXPECT_TRUE(onList(manager.getInactiveList(), thing("Far")));

    // Nothing changed transforms: three passes were counted all the same.
    EXPECT_EQ(manager.getPass(), 3);
    frame({FAR_AWAY});
    // Far keeps Thing loaded while T lets it go.
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"activate Far", "deload Early", "deactivate E", "deactivate T",
                                        "deload Late", "deactivate L", "tick Far"}));
    // No focus position: everyone keeps their state.
    frame({});
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"tick Far"}));
}

TEST_F(ManagerTest, KillListDuringTicksDefersDestructionToTheNextUpdate)
{
    addRecord("Thing", "A", 1);
    addRecord("Thing", "B", 2);
    addRecord("Thing", "C", 3);
    initialise();
    tManagerHolder holder;
    ASSERT_TRUE(manager.registerReference(*thing("B"), holder));
    ASSERT_TRUE(manager.registerReference(*thing("B"), holder));
    frame({ORIGIN}); // list 1 is A, B, C
    takeLog();

    kTestThing* a = thing("A");
    kTestThing* b = thing("B");
    a->onTick = [&](kTestThing& self)
    {
        manager.destroyGameObject(*b); // later in the list: still ticked this time
        manager.destroyGameObject(*b);
        manager.destroyGameObject(self); // itself: keeps its place until the walk ends
    };
    frame({ORIGIN});
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"tick A", "tick B", "tick C"}));
    EXPECT_EQ(manager.getKillList().getCount(), 2);
    EXPECT_TRUE(onList(manager.getKillList(), a));
    EXPECT_EQ(thing("B"), b);
    EXPECT_TRUE(holder.calls.empty());

    frame({ORIGIN});
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"deactivate A", "deactivate B", "tick C"}));
    EXPECT_EQ(thing("A"), nullptr);
    EXPECT_EQ(thing("B"), nullptr);
    EXPECT_EQ(manager.getGameObject(2), nullptr);
    // The holder was listed once and told once.
    EXPECT_EQ(holder.calls, (std::vector<std::string>{"B"}));
    EXPECT_EQ(manager.getObjectCount(), 1u);
}

// A holder told, during teardown, of one object's going destroys another
// that teardown has already let go: the kill list must not keep it for the
// next level's first update.
TEST_F(ManagerTest, TeardownLeavesTheKillListEmpty)
{
    addRecord("Thing", "A", 1);
    addRecord("Thing", "B", 2);
    initialise();
    frame({ORIGIN});
    struct tDestroyer final : kiGameObjectReferent
    {
        virtual ~tDestroyer() = default;
        void detachReference(kGameObject&) override
        {
            if (victim)
                manager->destroyGameObject(*victim);
        }
        kGameObjectManager* manager = nullptr;
        kGameObject* victim = nullptr;
    } destroyer;
    destroyer.manager = &manager;
    destroyer.victim = thing("A");
    ASSERT_TRUE(manager.registerReference(*thing("B"), destroyer));
    manager.clear();
    EXPECT_TRUE(manager.getKillList().isEmpty());
    EXPECT_EQ(manager.getDirtyList().getHead(), nullptr);
}

// An object that destroys itself as teardown puts it to sleep (a character
// fading out) must not cut short the walk over the active list: every other
// object still goes to sleep.
TEST_F(ManagerTest, TeardownPutsEveryObjectToSleepWhenOneDestroysItself)
{
    addRecord("Thing", "A", 1);
    addRecord("Thing", "B", 2);
    addRecord("Thing", "C", 3);
    initialise();
    frame({ORIGIN});
    for (const char* name : {"A", "B", "C"})
        thing(name)->onSleep = [&](kTestThing& self) { manager.destroyGameObject(self); };
    takeLog();
    manager.clear();
    std::vector<std::string> slept;
    for (const std::string& line : takeLog())
        if (line.rfind("deactivate ", 0) == 0)
            slept.push_back(line);
    std::sort(slept.begin(), slept.end());
    EXPECT_EQ(slept, (std::vector<std::string>{"deactivate A", "deactivate B", "deactivate C"}));
    EXPECT_TRUE(manager.getKillList().isEmpty());
}

// An object destroyed before it is registered, from the level's records or
// made in play, is dying from then on: registered, it waits on the kill
// list, is never activated or ticked, and goes at the next update. Its
// live neighbours of the same kind wake and tick.
TEST_F(ManagerTest, AnObjectDestroyedWhileItIsMadeNeverWakes)
{
    registerFactory_kDoomedThingArchetype();
    setDDFs({{"Thing", ddfText("kTestThing")}, {"Doomed", ddfText("kDoomedThing")}});
    addRecord("Doomed", "MadeRecord", 1);
    addRecord("Doomed", "PostRecord", 2);
    addRecord("Doomed", "LiveRecord", 3);
    initialise();
    for (const char* name : {"MadeInPlay", "PostInPlay", "LiveInPlay"})
        EXPECT_NE(manager.createGameObjectWithName(kToken("Doomed"), kTransform(), kToken(name)), nullptr);
    const struct
    {
        const char* name;
        bool dies;
    } cases[] = {{"MadeRecord", true}, {"PostRecord", true}, {"LiveRecord", false},
                 {"MadeInPlay", true}, {"PostInPlay", true}, {"LiveInPlay", false}};
    std::vector<std::int32_t> ids;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        kTestThing* object = thing(c.name);
        ASSERT_NE(object, nullptr);
        ids.push_back(object->getID());
        EXPECT_EQ(object->isDying(), c.dies);
        EXPECT_EQ(onList(manager.getKillList(), object), c.dies);
        EXPECT_EQ(onList(manager.getInactiveList(), object), !c.dies);
    }
    takeLog();
    frame({ORIGIN});
    frame({ORIGIN});
    const std::vector<std::string> log = takeLog();
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const std::string name = cases[i].name;
        EXPECT_EQ(contains(log, "activate " + name), !cases[i].dies);
        EXPECT_EQ(contains(log, "tick " + name), !cases[i].dies);
        EXPECT_EQ(manager.getGameObject(ids[i]) == nullptr, cases[i].dies);
    }
    EXPECT_TRUE(manager.getKillList().isEmpty());
    EXPECT_EQ(manager.getObjectCount(), 2u);
}

// One that destroys itself while it is made and then fails to be made is
// deleted by its maker: nothing of it is left on a list, even when it was
// made while the lists were walked (its move to the kill list queued). The
// object that made it, and one made beside it, live on.
TEST_F(ManagerTest, AnObjectDestroyedThenRefusedWhileTheListsAreWalkedLeavesNothingBehind)
{
    registerFactory_kDoomedThingArchetype();
    setDDFs({{"Thing", ddfText("kTestThing")}, {"Doomed", ddfText("kDoomedThing")}});
    addRecord("Thing", "Maker", 1);
    addRecord("Doomed", "FailRecord", 2);
    initialise();
    EXPECT_EQ(thing("FailRecord"), nullptr);
    EXPECT_EQ(manager.createGameObjectWithName(kToken("Doomed"), kTransform(), kToken("FailOutside")),
              nullptr);
    kGameObject* made = nullptr;
    bool refused = false;
    thing("Maker")->onTick = [&](kTestThing& self)
    {
        if (made)
            return;
        kGameObjectManager& objects = *self.getGameObjectManager();
        refused =
            objects.createGameObjectWithName(kToken("Doomed"), kTransform(), kToken("FailInTick")) == nullptr;
        made = objects.createGameObjectWithName(kToken("Doomed"), kTransform(), kToken("LiveInTick"));
    };
    frame({ORIGIN});
    EXPECT_TRUE(refused);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(manager.getKillList().isEmpty());
    EXPECT_TRUE(onList(manager.getInactiveList(), made));
    takeLog();
    frame({ORIGIN});
    frame({ORIGIN});
    const std::vector<std::string> log = takeLog();
    EXPECT_TRUE(contains(log, "tick Maker"));
    EXPECT_TRUE(contains(log, "tick LiveInTick"));
    EXPECT_EQ(manager.getObjectCount(), 2u);
}

TEST_F(ManagerTest, ObjectsCreatedDuringAnUpdateWaitForTheNextProximityUpdate)
{
    addRecord("Thing", "A", 1);
    initialise();
    frame({ORIGIN});
    takeLog();
    kGameObject* made = nullptr;
    thing("A")->onTick = [&](kTestThing&)
    {
        if (made)
            return;
        made = manager.createGameObjectWithName(kToken("Thing"), kTransform(), kToken("C"));
        // Taken names make nothing.
        EXPECT_EQ(manager.createGameObjectWithName(kToken("Thing"), kTransform(), kToken("A")), nullptr);
    };
    frame({ORIGIN});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(thing("C"), made);
    EXPECT_TRUE(onList(manager.getInactiveList(), made));
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"tick A"}));
    frame({ORIGIN});
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"activate C", "tick C", "tick A"}));
}

// Two objects sharing a name: the name finds the one registered first, and
// deregistering either removes the name. The other lives on, found by its
// id, and still ticks.
TEST_F(ManagerTest, DeregisteringEitherOfTwoObjectsWithTheSameNameRemovesTheName)
{
    addRecord("Thing", "Twin", 1);
    addRecord("Thing", "Twin", 2);
    addRecord("Thing", "Other", 3);
    initialise();
    kGameObject* first = manager.getGameObject(1);
    ASSERT_NE(manager.getGameObject(2), nullptr);
    EXPECT_EQ(thing("Twin"), first);
    frame({ORIGIN});
    takeLog();
    manager.destroyGameObject(*manager.getGameObject(2));
    frame({ORIGIN});
    EXPECT_EQ(thing("Twin"), nullptr);
    EXPECT_EQ(manager.getGameObject(1), first);
    EXPECT_NE(thing("Other"), nullptr);
    frame({ORIGIN});
    const std::vector<std::string> log = takeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "tick Twin"), log.end());
}

TEST_F(ManagerTest, DeregisteringTheFirstOfTwoObjectsWithTheSameNameRemovesTheName)
{
    addRecord("Thing", "Twin", 1);
    addRecord("Thing", "Twin", 2);
    initialise();
    manager.destroyGameObject(*manager.getGameObject(1));
    frame({ORIGIN});
    EXPECT_EQ(thing("Twin"), nullptr);
    ASSERT_NE(manager.getGameObject(2), nullptr);
    EXPECT_EQ(manager.getGameObject(2)->getName(), kToken("Twin"));
}

TEST_F(ManagerTest, ObjectSystemsFollowTheirKindsAndScriptedSequencesReachActiveObjects)
{
    tSystem system;
    manager.registerGameObjectSystem(system);
    manager.registerGameObjectSystem(system);
    addRecord("Thing", "A", 1);
    addRecord("Thing", "Far", 2, FAR_AWAY);
    initialise();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"created A", "created Far"}));
    frame({ORIGIN});
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"load Thing", "activate A", "system tick", "tick A"}));
    manager.enterScriptedSequenceMode();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"level event_scriptedSequenceStart", "sequence A"}));
    manager.leaveScriptedSequenceMode();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"level event_scriptedSequenceEnd"}));
    manager.destroyGameObject(*thing("A"));
    frame({});
    EXPECT_TRUE(contains(takeLog(), "destroyed A"));
    manager.deregisterGameObjectSystem(system);
    manager.destroyGameObject(*thing("Far"));
    frame({});
    EXPECT_FALSE(contains(takeLog(), "destroyed Far"));
}

TEST_F(ManagerTest, AnUpdateAllocatesNothingOnceItsQueuesHaveGrown)
{
    kTestGateHeap heap("GameObjectTestHeap");
    kGameObjectManager* counted = new (heap) kGameObjectManager();
    ASSERT_NE(counted, nullptr);
    level.manager = counted;
    for (std::int32_t i = 0; i < 300; ++i)
        addRecord(i % 3 == 0 ? "Early" : "Thing", "", i + 1,
                  kVectorF3(static_cast<float>(i % 20) * 10.0f, static_cast<float>(i / 20) * 10.0f, 0.0f));
    handedOver = true;
    kString err;
    ASSERT_EQ(counted->initialise(records, level, err), K_RESULT_SUCCEEDED) << err.c_str();
    ktArray<kVectorF3> focus;
    focus.setCount(4);
    auto step = [&](std::int32_t frameNumber)
    {
        // Four players sweeping the field; each period repeats the same moves.
        for (std::int32_t p = 0; p < 4; ++p)
            focus[p] = kVectorF3(static_cast<float>((frameNumber * 7 + p * 50) % 200),
                                 static_cast<float>(p * 40), 0.0f);
        counted->update(1.0f / 60.0f, focus, nullptr);
    };
    for (kGameObject& object : counted->getInactiveList())
        static_cast<kTestThing&>(object).onTick = [](kTestThing& self)
        { self.addImpulse(kVectorF3(0.0f, 0.0f, 0.001f)); };
    std::int32_t frameNumber = 0;
    for (; frameNumber < 400; ++frameNumber)
        step(frameNumber);
    const int before = heap.requests;
    for (; frameNumber < 800; ++frameNumber)
        step(frameNumber);
    EXPECT_EQ(heap.requests, before);
    EXPECT_GT(g_log.size(), 1000u); // objects did tick
    g_log.clear();
    delete counted;
    level.manager = &manager;
}
} // namespace

namespace
{
// An object ended without being deregistered (an archetype's refusal
// deletes it so) tells the holders that still list it, once, while it can
// be named; a holder of another object is not told.
TEST_F(ManagerTest, EndingAnObjectAHolderStillListsTellsTheHolder)
{
    addRecord("Thing", "Held", 1);
    addRecord("Thing", "Other", 2);
    initialise();
    tManagerHolder holder;
    tManagerHolder otherHolder;
    kGameObject* held = manager.getGameObject(1);
    kGameObject* other = manager.getGameObject(2);
    ASSERT_TRUE(manager.registerReference(*held, holder));
    ASSERT_TRUE(manager.registerReference(*other, otherHolder));
    manager.deregisterGameObject(*held);
    // The holder registered again after the deregistration, as a refused
    // object's set-up leaves one.
    ASSERT_TRUE(manager.registerReference(*held, holder));
    holder.calls.clear();
    manager.getFactory()->releaseGameObject(*held);
    EXPECT_EQ(holder.calls, std::vector<std::string>{"Held"});
    EXPECT_TRUE(otherHolder.calls.empty());
    ASSERT_NE(manager.getReferenceManager()->getHolders(*other), nullptr);
    manager.deregisterReference(*other, otherHolder);
}
} // namespace
