// Archetypes and the object factory: classes chosen by "typeName", shared
// archetypes, prerequisite chains (cycles included) and their load counts,
// typed record reads, asset preloading through world elements, and the
// failures that leave objects out of a level.
#include "kGameObjectSystem_TestSupport.h"

#include "engine/Foundation/kFoundation_HandleSlots.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"
#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "engine/WorldSystem/kWorldSystem_WorldComponent.h"

using namespace objtest;

namespace
{
class ArchetypeTest : public ObjectFixture
{
protected:
    const kGameObjectArchetype& load(const char* ddf)
    {
        const kGameObjectArchetype* archetype = manager.loadArchetype(kToken(ddf));
        EXPECT_NE(archetype, nullptr) << ddf << ": " << manager.getLoadArchetypeError().c_str();
        return *archetype;
    }
    std::int32_t count(const char* ddf) { return load(ddf).getLoadCount(); }
};

TEST_F(ArchetypeTest, ClassComesFromTypeNameAndRecordsOfOneKindShareIt)
{
    addRecord("Thing", "A", 4);
    addRecord("Fence", "F", 9);
    addRecord("Thing", "B", 2);
    EXPECT_EQ(initialise(), K_RESULT_SUCCEEDED);
    ASSERT_NE(thing("A"), nullptr);
    ASSERT_NE(thing("B"), nullptr);
    EXPECT_EQ(thing("A")->getArchetype(), thing("B")->getArchetype());
    EXPECT_STREQ(thing("A")->getArchetype()->typeinfo()->getName(), "kTestThingArchetype");
    EXPECT_STREQ(thing("F")->getArchetype()->typeinfo()->getName(), "kTestFenceArchetype");
    EXPECT_EQ(manager.getFactory()->getArchetypes().getCount(), 2u);
    EXPECT_TRUE(thing("A")->isObjectType(kToken("thing")));
    EXPECT_FALSE(thing("A")->isObjectType(kToken("nothing")));

    // Ids of objects made during play continue after the level's largest.
    kGameObject* made = manager.createGameObject(kToken("Thing"), kTransform());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getID(), 10);
    EXPECT_EQ(manager.getGameObject(10), made);
    // Only loaded archetypes are made during play.
    EXPECT_EQ(manager.createGameObject(kToken("Early"), kTransform()), nullptr);
}

// An object asked for during play (an effect, a reward) whose archetype is
// not loaded is said with its name; an empty name asks for nothing.
TEST_F(ArchetypeTest, AnObjectThatCannotBeMadeDuringPlayIsReportedByName)
{
    addRecord("Thing", "A", 4);
    EXPECT_EQ(initialise(), K_RESULT_SUCCEEDED);
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager.createGameObject(kToken("Early"), kTransform()), nullptr);
    EXPECT_EQ(manager.createGameObject(kToken(), kTransform()), nullptr);
    EXPECT_NE(manager.createGameObject(kToken("Thing"), kTransform()), nullptr);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "Problem with Early: no object can be made: the archetype is not loaded (no loaded archetype of "
        "the level lists it as a prerequisite)\n");
}

// An object whose handle slot cannot open (the table of objects full) is
// refused with the reason, not made unreachable by every handle, list move
// and reference; the object beside it answers as before, and one is made
// once a slot is free again.
TEST_F(ArchetypeTest, AnObjectNoHandleCanReachIsRefused)
{
    addRecord("Thing", "A", 4);
    EXPECT_EQ(initialise(), K_RESULT_SUCCEEDED);
    kGameObject* live = thing("A");
    ASSERT_NE(live, nullptr);
    kHandleSlots& slots = kHandleSlots::processWide<kGameObject>();
    struct tLimit
    {
        kHandleSlots& slots;
        ~tLimit() { slots.setOpenLimit(0); }
    } limit{slots};
    slots.setOpenLimit(slots.getOpenCount());
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager.createGameObject(kToken("Thing"), kTransform()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Problem with Thing: no object can be made: the table of object handles cannot grow: object 5 "
              "is not made\n");
    EXPECT_EQ(kGameObjectHandle(live).get(), live);
    slots.setOpenLimit(0);
    kGameObject* made = manager.createGameObject(kToken("Thing"), kTransform());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(kGameObjectHandle(made).get(), made);
}

TEST_F(ArchetypeTest, LoadCountsBracketOnLoadAndOnDeloadWithPrerequisitesInside)
{
    initialise();
    const kGameObjectArchetype& needy = load("Needy");
    ASSERT_EQ(needy.getPrerequisites().getCount(), 1);
    needy.load();
    needy.load();
    needy.deload();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"load Thing", "load Needy"}));
    EXPECT_EQ(count("Needy"), 1);
    EXPECT_EQ(count("Thing"), 1);
    needy.deload();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"deload Needy", "deload Thing"}));
    EXPECT_EQ(count("Thing"), 0);
}

TEST_F(ArchetypeTest, PrerequisiteCycleLoadsOnceAndItsCountsReturnToZero)
{
    initialise();
    const kGameObjectArchetype& a = load("CycleA");
    const kGameObjectArchetype& b = load("CycleB");
    ASSERT_EQ(a.getPrerequisites().getCount(), 1);
    ASSERT_EQ(b.getPrerequisites().getCount(), 1);
    EXPECT_EQ(a.getPrerequisites()[0], &b);
    EXPECT_EQ(b.getPrerequisites()[0], &a);

    a.load();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"load CycleB", "load CycleA"}));
    a.deload();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"deload CycleA", "deload CycleB"}));
    EXPECT_EQ(a.getLoadCount(), 0);
    EXPECT_EQ(b.getLoadCount(), 0);

    // Loads and deloads entering the cycle at different members.
    b.load();
    a.load();
    b.deload();
    EXPECT_EQ(a.getLoadCount(), 1);
    EXPECT_EQ(b.getLoadCount(), 0);
    a.deload();
    EXPECT_EQ(a.getLoadCount(), 0);
    EXPECT_EQ(b.getLoadCount(), 0);
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"load CycleA", "load CycleB", "deload CycleB", "deload CycleA"}));
}

TEST_F(ArchetypeTest, RecordReadsDoNotConvertTypes)
{
    initialise();
    const kGameObjectFactory::tArchetype* entry = manager.getFactory()->getArchetype(kToken("Early"));
    ASSERT_EQ(entry, nullptr);
    load("Early");
    entry = manager.getFactory()->getArchetype(kToken("Early"));
    ASSERT_NE(entry, nullptr);
    kString err;
    EXPECT_EQ(
        (kGameObjectArchetype::getValueFromRecord<std::int32_t>(*entry->record, kToken("updateOrder"), err)),
        0);
    EXPECT_TRUE(err.isEmpty());
    EXPECT_EQ((kGameObjectArchetype::getValueFromRecord<float>(*entry->record, kToken("updateOrder"), err)),
              0.0f);
    EXPECT_STREQ(err.c_str(), "Could not get item: updateOrder");
    err.empty();
    EXPECT_TRUE(
        (kGameObjectArchetype::getValueFromRecord<kToken>(*entry->record, kToken("missing"), err)).isEmpty());
    EXPECT_STREQ(err.c_str(), "Could not get item: missing");
}

TEST_F(ArchetypeTest, FailingArchetypesLeaveTheirObjectsOutAndAProblemIsNotHiddenByLaterRecords)
{
    addRecord("Thing", "A", 1);
    addRecord("Abstract", "X", 2);
    addRecord("Ghost", "G", 3);
    addRecord("Thing", "B", 4);
    EXPECT_EQ(initialise(), K_RESULT_SUCCEEDED_WITH_PROBLEMS);
    EXPECT_NE(thing("A"), nullptr);
    EXPECT_NE(thing("B"), nullptr);
    EXPECT_EQ(thing("X"), nullptr);
    EXPECT_EQ(thing("G"), nullptr);
    EXPECT_EQ(manager.getObjectCount(), 2u);

    EXPECT_EQ(manager.loadArchetype(kToken("Ghost")), nullptr);
    EXPECT_STREQ(manager.getLoadArchetypeError().c_str(),
                 "unknown error for failing loadArchetype for ddf: Ghost");
    EXPECT_EQ(manager.loadArchetype(kToken("Abstract")), nullptr);
    EXPECT_STREQ(manager.getLoadArchetypeError().c_str(),
                 "Archetype 'Abstract' has unspecified value for item 'speed'");
    EXPECT_EQ(manager.getFactory()->getArchetype(kToken("Abstract")), nullptr);
}

// An abstract archetype is refused naming its first unspecified item in
// the order its definition declares them, not the order of their names.
TEST_F(ArchetypeTest, AnAbstractArchetypeNamesItsFirstDeclaredUnspecifiedItem)
{
    setDDFs({{"ZetaFirst", ddfText("kTestThing", "unspecified float zeta;\nunspecified float alpha;\n")},
             {"AlphaFirst", ddfText("kTestThing", "unspecified float alpha;\nunspecified float zeta;\n")}});
    initialise();
    const struct
    {
        const char* ddf;
        const char* error;
    } cases[] = {{"ZetaFirst", "Archetype 'ZetaFirst' has unspecified value for item 'zeta'"},
                 {"AlphaFirst", "Archetype 'AlphaFirst' has unspecified value for item 'alpha'"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(manager.loadArchetype(kToken(c.ddf)), nullptr) << c.ddf;
        EXPECT_STREQ(manager.getLoadArchetypeError().c_str(), c.error);
    }
}

// A record whose type names no registered class (a misspelt type name) is
// the level's only problem: the load still says it had one, and which.
TEST_F(ArchetypeTest, AnObjectWhoseClassIsNotRegisteredIsAProblemNamedOnItsOwn)
{
    addRecord("Thing", "A", 1);
    addRecord("Ghost", "G", 3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(initialise(), K_RESULT_SUCCEEDED_WITH_PROBLEMS);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "Problem with Ghost: object 3 \"G\" is left out: no archetype class \"kNoSuchClassArchetype\" is "
        "registered\n");
    EXPECT_NE(thing("A"), nullptr);
    EXPECT_EQ(thing("G"), nullptr);
    EXPECT_EQ(manager.getObjectCount(), 1u);
}

TEST_F(ArchetypeTest, OnlyKindsThatAskForItPreloadTheirElementsAssets)
{
    registerFactory_kWorld();
    registerFactory_kWorldComponent();
    registerFactory_kElement();
    registerFactory_kSphereView();
    registerFactory_kViewerSetup();
    kWorld* world = new kWorld();
    ASSERT_TRUE(world->initialise());
    kWorldComponent* component = new kWorldComponent(*world);
    ASSERT_TRUE(world->addWorldComponent(component));
    // The element's own data is not loaded yet: preloads are only counted,
    // and hold the assets until the last one is let go.
    kElement* element = new kElement(*component);
    kSceneDatabase& database = world->getSceneDatabase();

    initialise();
    const kGameObjectArchetype& preloader = load("Preloader");
    const kGameObjectArchetype& plain = load("Thing");
    ASSERT_TRUE(preloader.shouldPreloadAssets());
    ASSERT_FALSE(plain.shouldPreloadAssets());

    plain.preloadAssets(element);
    EXPECT_EQ(database.getPreloadCount(*element), 0u);
    EXPECT_EQ(element->getAssetCount(), 0);
    preloader.preloadAssets(element);
    preloader.preloadAssets(element);
    preloader.preloadAssets(nullptr);
    EXPECT_EQ(database.getPreloadCount(*element), 2u);
    EXPECT_EQ(element->getAssetCount(), 1);
    plain.unPreloadAssets(element);
    preloader.unPreloadAssets(nullptr);
    EXPECT_EQ(database.getPreloadCount(*element), 2u);
    preloader.unPreloadAssets(element);
    EXPECT_EQ(element->getAssetCount(), 1);
    preloader.unPreloadAssets(element);
    EXPECT_EQ(database.getPreloadCount(*element), 0u);
    EXPECT_EQ(element->getAssetCount(), 0);
    delete world;
}
} // namespace
