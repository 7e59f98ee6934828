// Spawn points in a test level: the children made at level creation and on
// "spawn", where they appear, and the child events passed on with their
// running counts, including a child that dies before it was ever active.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/GameObjectSystem/kGameObjectSystem_Minaret.h"
#include "game/SpawnSystem/aSpawnSystem_Archetypes.h"
#include "game/SpawnSystem/aSpawnSystem_SpawnPoint.h"
#include "tests/framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"

namespace
{
using objtest::args;

// The object's name is put in quotes, while the count is pasted as it stands and so must be the
// text of an integer.
std::string spawnerItems(const char* object, const char* count)
{
    return std::string("string spawnObject = \"") + object + "\";\nvector spawnZone = (1, 2, 3);\n" +
           "int initialSpawnCount = " + count + ";\n";
}

// Hears a spawn point's events; the live count is read as each arrives.
struct Recorder
{
    // The count is read from the point itself while the event is being delivered, so "init 1" for
    // the first child shows that the point raises its count before it passes the event on. The "
    // null" suffix makes an exact comparison of the log also check that a child came with the
    // event.
    void onChildInitialise(kGameObject* point, kGameObject* child)
    {
        const aSpawnPoint& p = *static_cast<aSpawnPoint*>(point);
        log.push_back("init " + std::to_string(p.getLiveChildren()) + (child ? "" : " null"));
    }
    // Here both counts are taken from the event's arguments and not from the point, so the log
    // shows what a listener is told.
    void onChildDestroy(kGameObject*, kGameObject* child, std::int32_t live, std::int32_t initialised)
    {
        log.push_back("destroy " + std::to_string(live) + " " + std::to_string(initialised) +
                      (child ? "" : " null"));
    }
    // Serves two different events and logs only the token, so a test has to send a different token
    // with each to tell them apart.
    void onChildToken(kGameObject*, kGameObject*, const kToken& token) { log.push_back(token.str()); }
    std::vector<std::string> log;
};

class SpawnPointTest : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        registerFactory_aSpawnPointArchetype();
        setDDFs({{"Thing", objtest::ddfText("kTestThing")},
                 {"Spawner", objtest::ddfText("aSpawnPoint", spawnerItems("Thing", "3").c_str())},
                 {"Quiet", objtest::ddfText("aSpawnPoint", spawnerItems("Thing", "0").c_str())},
                 {"NoObject", objtest::ddfText("aSpawnPoint", "vector spawnZone = (1, 2, 3);\n"
                                                              "int initialSpawnCount = 1;\n")},
                 {"UnknownObject", objtest::ddfText("aSpawnPoint", spawnerItems("Missing", "1").c_str())},
                 {"NoZone", objtest::ddfText("aSpawnPoint", "string spawnObject = \"Thing\";\n"
                                                            "int initialSpawnCount = 1;\n")},
                 {"NoCount", objtest::ddfText("aSpawnPoint", "string spawnObject = \"Thing\";\n"
                                                             "vector spawnZone = (1, 2, 3);\n")}});
        // The focus used by the tests is at (5, 0, 0), next to "S" and "L"; "Q" is 495 units away,
        // so it and its children stay inactive. "L" is the plain object that listens, and it
        // shares the place of "S".
        addRecord("Spawner", "S", 10, kVectorF3(5, 0, 0));
        addRecord("Quiet", "Q", 11, kVectorF3(500, 0, 0));
        addRecord("Thing", "L", 1, kVectorF3(5, 0, 0));
        ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    }
    aSpawnPoint& point(const char* name)
    {
        return *static_cast<aSpawnPoint*>(manager.getGameObject(kToken(name)));
    }
    // Registers on "S" only. The callback calls the given member of the fixture's recorder, with
    // "L" as the listening object, whose heap it uses.
    template <class F> void listen(const char* event, F handler)
    {
        kGameObject& listener = *thing("L");
        kEventFuncCallback callback{ktMessageFunc(&recorder, handler, listener.getHeap())};
        ASSERT_TRUE(point("S").registerEventCallback(callback, listener, kToken(event),
                                                     kMessageVariantArray(), true));
    }
    // The objects made at the given place that no record names.
    std::vector<kGameObject*> childrenAt(const kVectorF3& at)
    {
        std::vector<kGameObject*> found;
        // An object is either in one of the active lists, kept by order, or in the inactive list,
        // so both have to be searched. The IDs left out are those of the three records, two of
        // which stand at the same place as the children of "S".
        for (std::int32_t order = 0; order < 3; ++order)
            for (kGameObject& o : manager.getActiveList(order))
                if (o.getPosition() == at && o.getID() != 10 && o.getID() != 1 && o.getID() != 11)
                    found.push_back(&o);
        for (kGameObject& o : manager.getInactiveList())
            if (o.getPosition() == at && o.getID() != 10 && o.getID() != 1 && o.getID() != 11)
                found.push_back(&o);
        return found;
    }

    // The registered callbacks keep its address, so it is a member of the fixture and not a local
    // of listen().
    Recorder recorder;
};

TEST_F(SpawnPointTest, InitialChildrenCountWhenTheyFirstBecomeActive)
{
    // Three records and the three initial children of "S"; "Q" asks for none.
    ASSERT_EQ(manager.getObjectCount(), 6u);
    const std::vector<kGameObject*> children = childrenAt(kVectorF3(5, 0, 0));
    ASSERT_EQ(children.size(), 3u);
    for (kGameObject* child : children)
        EXPECT_FALSE(child->isActive());
    // Made, but not counted until they announce themselves.
    EXPECT_EQ(point("S").getLiveChildren(), 0);
    // Registering after the level was created is early enough, since the children announce
    // themselves only in the first frame near them.
    listen("onChildInitialise", &Recorder::onChildInitialise);
    listen("onChildDestroy", &Recorder::onChildDestroy);
    listen("onChildStunDestroy", &Recorder::onChildToken);
    listen("onChildHitMask", &Recorder::onChildToken);
    frame({kVectorF3(5, 0, 0)});
    // One frame activates all three children, and each raises the live count by one before its
    // event is heard.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"init 1", "init 2", "init 3"}));
    recorder.log.clear();

    // The events are sent on the child, and the point passes them on under its own event names.
    // The last one lowers the live count from 3 to 2, while the number initialised stays at 3
    // because it only counts children that ever announced themselves.
    children[1]->broadcastEvent(kToken("onStunDeath"), kToken("stunned"));
    children[1]->broadcastEvent(kToken("onHitMask"), kToken("Fire"));
    children[1]->broadcastEvent(kToken("onDestroy"));
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"stunned", "Fire", "destroy 2 3"}));
    EXPECT_EQ(point("S").getChildrenInitialised(), 3);
}

TEST_F(SpawnPointTest, SpawnMessageMakesChildrenAtThePointOnly)
{
    frame({kVectorF3(5, 0, 0)});
    ASSERT_TRUE(point("S").isActive());
    // A count of zero or less makes nothing, but the message still counts as handled.
    const struct
    {
        std::int32_t count;
        std::uint32_t made;
    } cases[] = {{0, 0}, {-1, 0}, {2, 2}};
    for (const auto& c : cases)
    {
        // Taken afresh for each case, so that the objects made by one case are not counted in the
        // next.
        const std::uint32_t before = manager.getObjectCount();
        EXPECT_TRUE(point("S").processMessage(kToken("spawn"), args(c.count)));
        EXPECT_EQ(manager.getObjectCount() - before, c.made) << c.count;
    }
    // The three initial children and the two from the last case. The search compares positions
    // exactly, so the spawnZone of (1, 2, 3) must not have shifted them.
    EXPECT_EQ(childrenAt(kVectorF3(5, 0, 0)).size(), 5u);
}

TEST_F(SpawnPointTest, AChildDestroyedBeforeActivationLowersTheLiveCount)
{
    // Nobody is near the quiet point: its children stay inactive.
    point("Q").spawn(2);
    frame({kVectorF3(5, 0, 0)});
    const std::vector<kGameObject*> children = childrenAt(kVectorF3(500, 0, 0));
    ASSERT_EQ(children.size(), 2u);
    EXPECT_FALSE(children[0]->isActive());
    // The child never announced itself, so the live count was still 0, and its destruction takes
    // it to -1. Code that reads the live count must expect negative values.
    children[0]->broadcastEvent(kToken("onDestroy"));
    EXPECT_EQ(point("Q").getLiveChildren(), -1);
    EXPECT_EQ(point("Q").getChildrenInitialised(), 0);
}

TEST_F(SpawnPointTest, ArchetypeTextsWithoutTheirItemsFail)
{
    // Each text lacks one item, except "UnknownObject", which is complete but names an object that
    // has no text of its own.
    const struct
    {
        const char* ddf;
        const char* error;
    } cases[] = {{"NoObject", "Could not get item: spawnObject"},
                 {"UnknownObject", "Failed to Add the SpawnObject to the Object Factory."},
                 {"NoZone", "Could not get item: spawnZone"},
                 {"NoCount", "Could not get item: initialSpawnCount"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(manager.loadArchetype(kToken(c.ddf)), nullptr) << c.ddf;
        // Looks for the message inside the whole error text, which may hold more than the message.
        EXPECT_NE(std::string(manager.getLoadArchetypeError().c_str()).find(c.error), std::string::npos)
            << c.ddf << ": " << manager.getLoadArchetypeError().c_str();
    }
}
} // namespace
