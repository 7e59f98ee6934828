// Sphere queries over objects that own collision shapes: when the cache is
// rebuilt (time, distance, the first select), filtering by masks and by a
// smaller sphere, narrowing a selection, and objects destroyed while cached.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"
#include "framework/QuerySystem/kQuerySystem.h"
#include "support/kTestSupport_FlatCollision.h"

using flattest::mask;
using namespace objtest;

namespace
{
// An object whose collision shapes report to it.
class kTestSolid : public kTestThing, public kABCCollisionListener
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        return std::string(name) == "kABCCollisionListener" ? interfaceOffset<kABCCollisionListener>(this)
                                                            : -1;
    }
    void onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener*,
                   const kContactData&) override
    {
    }
};

class kTestSolidArchetype : public kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<kTestSolid>(record, err);
    }
};
TESSAN_DEFINE_TYPEINFO(kTestSolidArchetype, kTestThingArchetype)
TESSAN_DEFINE_FACTORY(kTestSolidArchetype, kTestThingArchetype)

class QueryTest : public ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        registerFactory_kTestSolidArchetype();
        setDDFs({{"Solid", ddfText("kTestSolid")}});
        addRecord("Solid", "A", 1);
        addRecord("Solid", "B", 2);
        addRecord("Solid", "C", 3);
        ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
        queries.initialise(world);
        // A at x = 0 with a body and a hand, B at x = 5, C far away at 40.
        aBody = &flat.sphere(kVectorF3(0.0f, 0.0f, 0.0f), 1.0f, mask("Body"), solid("A"));
        aHand = &flat.sphere(kVectorF3(0.0f, 1.5f, 0.0f), 0.5f, mask("Hand"), solid("A"));
        bBody = &flat.sphere(kVectorF3(5.0f, 0.0f, 0.0f), 1.0f, mask("Body"), solid("B"));
        flat.sphere(kVectorF3(40.0f, 0.0f, 0.0f), 1.0f, mask("Body"), solid("C"));
        query = queries.createSphereQuery();
        ASSERT_NE(query, nullptr);
    }
    void TearDown() override
    {
        if (query)
            queries.releaseSphereQuery(*query);
        ObjectFixture::TearDown();
    }
    kTestSolid* solid(const char* name) { return static_cast<kTestSolid*>(thing(name)); }
    // The names of the objects selected, in order.
    static std::vector<std::string> names(const kGameObjectInstances& found)
    {
        std::vector<std::string> out;
        for (const auto& entry : found)
            out.push_back(entry.object.get()->getName().str());
        return out;
    }
    std::vector<std::string> select(const kVectorF3& centre, float radius, kMask include, kMask exclude = 0)
    {
        query->select(centre, radius, include, exclude, selection);
        return names(selection);
    }

    kWorld world;
    flattest::tFlatCollision flat{world};
    kQuerySystem queries;
    kSphereQuery* query = nullptr;
    kCollisionInstance* aBody = nullptr;
    kCollisionInstance* aHand = nullptr;
    kCollisionInstance* bBody = nullptr;
    kGameObjectSelection selection;
    using tNames = std::vector<std::string>;
};

TEST_F(QueryTest, TheCacheIsRebuiltByTimeOrDistanceOnly)
{
    const kMask all = mask("Body") | mask("Hand");
    query->initialise(10.0f, all, 0, 1.0f, 4.0f);
    EXPECT_EQ(select(kVectorF3(), 10.0f, all), (tNames{"A", "B"})); // the first select always rebuilds
    EXPECT_EQ(query->getLastRebuildTime(), 0.0f);

    struct tStep
    {
        float tick;
        kVectorF3 centre;
        bool rebuilt;
    };
    const tStep steps[] = {
        {0.5f, kVectorF3(3.9f, 0.0f, 0.0f), false}, // neither due
        {0.5f, kVectorF3(0.0f, 0.0f, 0.0f), true},  // one second has passed
        {0.1f, kVectorF3(4.0f, 0.0f, 0.0f), true},  // moved by the refresh distance
    };
    float clock = 0.0f;
    float lastRebuild = 0.0f;
    for (const tStep& step : steps)
    {
        queries.tick(step.tick);
        clock += step.tick;
        query->update(step.centre);
        if (step.rebuilt)
            lastRebuild = clock;
        EXPECT_FLOAT_EQ(query->getLastRebuildTime(), lastRebuild) << clock;
    }

    // Refresh time 0: every select rebuilds.
    query->initialise(10.0f, all, 0, 0.0f, 100.0f);
    query->update(kVectorF3());
    const float first = query->getLastRebuildTime();
    queries.tick(0.25f);
    query->update(kVectorF3());
    EXPECT_FLOAT_EQ(query->getLastRebuildTime(), first + 0.25f);
}

TEST_F(QueryTest, SelectionsFilterTheCacheByMasksAndSphere)
{
    query->initialise(3.0f, mask("Body") | mask("Hand"), 0, 100.0f, 100.0f);
    // Only the cached sphere of radius 3 is searched: B at 5 is never found.
    EXPECT_EQ(select(kVectorF3(), 50.0f, mask("Body") | mask("Hand")), (tNames{"A"}));
    ASSERT_EQ(selection.getCount(), 1);
    EXPECT_EQ(selection.begin()->instances.getCount(), 2);

    // Two shapes, one matching: A is listed once with that one.
    EXPECT_EQ(select(kVectorF3(), 3.0f, mask("Body") | mask("Hand"), mask("Hand")), (tNames{"A"}));
    ASSERT_EQ(selection.begin()->instances.getCount(), 1);
    EXPECT_EQ(selection.begin()->instances[0], aBody);

    // Narrowing keeps the masks and can only drop.
    query->select(kVectorF3(), 3.0f, mask("Hand"), 0, selection);
    kGameObjectSelection narrower;
    selection.select(kVectorF3(0.0f, 1.5f, 0.0f), 0.2f, narrower);
    EXPECT_EQ(narrower.getIncludeMask(), mask("Hand"));
    ASSERT_EQ(narrower.getCount(), 1);
    EXPECT_EQ(narrower.begin()->instances[0], aHand);
    selection.select(kVectorF3(5.0f, 0.0f, 0.0f), 2.0f, narrower);
    EXPECT_EQ(narrower.getCount(), 0);
    (void)bBody;
}

TEST_F(QueryTest, ShapesOfNoGameObjectAreIgnored)
{
    flattest::tPlainListener scenery;
    flat.sphere(kVectorF3(2.0f, 0.0f, 0.0f), 1.0f, mask("Body"), &scenery);
    flat.sphere(kVectorF3(-2.0f, 0.0f, 0.0f), 1.0f, mask("Body"));
    query->initialise(10.0f, mask("Body"), 0, 100.0f, 100.0f);
    EXPECT_EQ(select(kVectorF3(), 10.0f, mask("Body")), (tNames{"A", "B"}));
    EXPECT_EQ(query->getFound().getCount(), 2);
}

TEST_F(QueryTest, AnObjectDestroyedWhileCachedIsGoneFromTheNextSelect)
{
    query->initialise(10.0f, mask("Body"), 0, 100.0f, 100.0f);
    EXPECT_EQ(select(kVectorF3(), 10.0f, mask("Body")), (tNames{"A", "B"}));
    manager.destroyGameObject(*solid("A"));
    frame(); // the kill list runs
    EXPECT_EQ(names(query->getFound()), (tNames{"B"}));
    EXPECT_EQ(select(kVectorF3(), 10.0f, mask("Body")), (tNames{"B"}));
}

// An object that lives on but drops one of its shapes (a script can make it
// replace its collision): the cache, not due for a rebuild, loses that shape
// and keeps the object's other one and the other objects; a shape the
// query's owner holds is let go too, another held shape is kept.
TEST_F(QueryTest, AShapeDestroyedWhileItsObjectLivesLeavesTheCache)
{
    const kMask all = mask("Body") | mask("Hand");
    query->initialise(10.0f, all, 0, 100.0f, 100.0f);
    EXPECT_EQ(select(kVectorF3(), 10.0f, all), (tNames{"A", "B"}));
    query->hold(aHand);
    aHand->submitDestroyTransaction();
    flat.commit();
    EXPECT_EQ(query->getHeld(), nullptr);
    EXPECT_EQ(select(kVectorF3(), 10.0f, all), (tNames{"A", "B"}));
    EXPECT_EQ(query->getLastRebuildTime(), 0.0f); // the cache was not rebuilt
    ASSERT_EQ(selection.begin()->instances.getCount(), 1);
    EXPECT_EQ(selection.begin()->instances[0], aBody);
    EXPECT_EQ((selection.begin() + 1)->instances[0], bBody);

    query->hold(bBody);
    aBody->submitDestroyTransaction();
    flat.commit();
    EXPECT_EQ(query->getHeld(), bBody);
    EXPECT_EQ(select(kVectorF3(), 10.0f, all), (tNames{"B"}));
}
} // namespace
