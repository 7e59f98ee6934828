// Distance rings: which ring an instance gets, what it is told and when,
// the pond's prompt re-ringing, and the time-sliced sweep that resumes
// where its slice ended.
#include <gtest/gtest.h>

#include "engine/Foundation/kFoundation_Timer.h"
#include "kWorldSystem_TestWorld.h"
#include "platform/Time/plTime_Sim.h"

namespace
{
using namespace worldtest;

kViewerSetup setupOf(std::initializer_list<float> radii, std::uint32_t viewers = 1)
{
    kViewerSetup setup;
    ktArray<float>& r = setup.getPebble(0)->getRadiuses();
    r.clear();
    for (float radius : radii)
        r.add(radius);
    kViewerSetup shaped(setup); // the prototype takes the first viewer's radii
    shaped.setViewerCount(viewers);
    return shaped;
}

struct Rings : ::testing::Test
{
    tEvents events[8];
    const kViewerSetup twoRings = setupOf({100, 300}, 2);
    tWorld w{&twoRings};
    kMainPebbleTask& task() { return w.world->getMainPebbleTask(); }
    tInstance* at(float x, float y, float radius, tEvents* log)
    {
        tInstance* i = new tInstance(*element, kVectorF3(x, y, 0), radius);
        i->events = log;
        return i;
    }
    tElement* element = w.element();
};

TEST_F(Rings, TheInnermostTouchedRingAroundAnyViewer)
{
    w.world->setViewerPosition(1, kVectorF3(1000, 0, 0));
    struct
    {
        float x;
        std::int32_t ring;
    } cases[] = {
        {305, 1},                       // 305 <= 300 + 10
        {315, -1},                      // 315 > 310
        {110, 0},                       // 110 <= 100 + 10
        {111, 1},  {-305, 1}, {890, 0}, // ring 0 of the second viewer
        {690, 1},                       // ring 1 of the second, outside both of the first
    };
    for (const auto& c : cases)
    {
        tInstance* i = at(c.x, 0, 10, nullptr);
        EXPECT_EQ(task().getSmallestRing(*i), c.ring) << c.x;
        i->submitDestroyTransaction();
    }
    w.world->flushSceneDatabase();
    // Ring 0 of one viewer beats ring 1 of the other.
    w.world->setViewerPosition(1, kVectorF3(400, 0, 0));
    tInstance* between = at(300, 0, 10, nullptr);
    EXPECT_EQ(task().getSmallestRing(*between), 0);
}

TEST_F(Rings, AnInstanceIsToldWhenItCrossesTheOuterRing)
{
    w.world->setViewers(setupOf({100, 300}));
    ASSERT_EQ(w.world->getViewerCount(), 1);
    tInstance* i = at(305, 0, 10, &events[0]);
    w.world->tick(0.1f); // inserted at this tick's flush
    EXPECT_EQ(events[0].log, std::vector<std::string>{});
    w.world->tick(0.1f); // the pond re-rings new instances at the next tick
    EXPECT_EQ(events[0].log, (std::vector<std::string>{"ring -1 1"}));
    EXPECT_EQ(task().getTrackedRing(*i), 1);
    i->submitTransformTransaction(kTransform(kVectorF3(315, 0, 0), 1, kQuatF4(0, 0, 0, 1)));
    w.world->tick(0.1f);
    EXPECT_EQ(task().updateInstanceRing(*i), -1);
    EXPECT_EQ(events[0].log, (std::vector<std::string>{"ring -1 1", "ring 1 -1"}));
    // Moving instances are re-ringed at the next tick, others wait for the sweep.
    i->submitPropertyChangeTransaction(kInstance::PROPERTY_MOVING, true);
    i->submitTransformTransaction(kTransform(kVectorF3(50, 0, 0), 1, kQuatF4(0, 0, 0, 1)));
    w.world->tick(0.1f); // committed at this tick's flush
    w.world->tick(0.1f); // re-ringed by the pond
    EXPECT_EQ(events[0].log.back(), "ring -1 0");
    // Destroyed: forgotten without a last ring call.
    i->submitDestroyTransaction();
    w.world->tick(0.1f);
    EXPECT_TRUE(events[0].deleted);
    EXPECT_EQ(events[0].log.back(), "ring -1 0");
    EXPECT_EQ(task().getTrackedCount(), 0u);
}

TEST_F(Rings, StoppingTheTaskTakesEveryInstanceOutOfItsRing)
{
    w.world->setViewers(setupOf({100, 300}));
    at(0, 0, 1, &events[0]);
    at(200, 0, 1, &events[1]);
    w.world->tick(0.1f);
    w.world->tick(0.1f);
    w.world->destroyMainPebble();
    EXPECT_EQ(events[0].log, (std::vector<std::string>{"ring -1 0", "ring 0 -1"}));
    EXPECT_EQ(events[1].log, (std::vector<std::string>{"ring -1 1", "ring 1 -1"}));
    EXPECT_EQ(task().getTrackedCount(), 0u);
}

TEST_F(Rings, FlushesWithoutATickKeepThePondsRefreshListInStep)
{
    // Loading flushes without ticking: the refresh list holds every insert
    // and every move of a moving instance until the next tick.
    w.world->setViewers(setupOf({100, 300}));
    kPond& pond = w.world->getPond();
    tInstance* a = at(0, 0, 1, &events[0]);
    tInstance* b = at(10, 0, 1, &events[1]);
    tInstance* c = new tInstance(*element, kVectorF3(20, 0, 0), 1, kInstance::PROPERTY_MOVING);
    c->events = &events[2];
    w.world->flushSceneDatabase();
    EXPECT_EQ(pond.getRefreshCount(), 3);
    c->submitTransformTransaction(kTransform(kVectorF3(30, 0, 0), 1, kQuatF4(0, 0, 0, 1)));
    w.world->flushSceneDatabase();
    EXPECT_EQ(pond.getRefreshCount(), 4); // c stands there twice
    a->submitDestroyTransaction();
    b->submitDestroyTransaction();
    w.world->flushSceneDatabase();
    EXPECT_EQ(pond.getRefreshCount(), 2);
    // A new instance, possibly where a destroyed one stood, is on it once.
    tInstance* d = at(200, 0, 1, &events[3]);
    w.world->flushSceneDatabase();
    EXPECT_EQ(pond.getRefreshCount(), 3);
    w.world->tick(0.1f);
    EXPECT_EQ(pond.getRefreshCount(), 0);
    EXPECT_TRUE(events[0].deleted && events[1].deleted);
    EXPECT_EQ(events[0].log, std::vector<std::string>{});
    EXPECT_EQ(events[1].log, std::vector<std::string>{});
    EXPECT_EQ(events[2].log, (std::vector<std::string>{"ring -1 0"}));
    EXPECT_EQ(events[3].log, (std::vector<std::string>{"ring -1 1"}));
    EXPECT_EQ(task().getTrackedRing(*d), 1);
    // Destroying everything that is still listed empties the list.
    for (int i = 0; i < 50; ++i)
        at(static_cast<float>(i), 0, 1, nullptr);
    w.world->flushSceneDatabase();
    EXPECT_EQ(pond.getRefreshCount(), 50);
    w.world->getSceneDatabase().release();
    EXPECT_EQ(pond.getRefreshCount(), 0);
}

TEST(RingViewers, ViewersWithAnotherRingCountAreRefused)
{
    tWorld w;
    EXPECT_EQ(w.world->getViewerCount(), 1);
    EXPECT_EQ(w.world->getRecommendedFarPlane(), 300.0f);
    w.world->setViewers(setupOf({100, 400}));
    EXPECT_EQ(w.world->getViewerCount(), 0);
    EXPECT_EQ(w.world->getRecommendedFarPlane(), 1.0f);
    // A bad viewer index is ignored.
    w.world->setViewerPosition(3, kVectorF3(1, 1, 1));
    w.world->setViewerPosition(-1, kVectorF3(1, 1, 1));
    EXPECT_EQ(w.world->getViewerPebble(0), nullptr);
    EXPECT_EQ(w.world->getViewerPosition(5).x, 0.0f);
    w.world->setViewers(setupOf({50}, 3));
    EXPECT_EQ(w.world->getViewerCount(), 3);
    EXPECT_EQ(w.world->getRecommendedFarPlane(), 50.0f);
    EXPECT_EQ(w.world->getViewers().getPebble(3), nullptr);
}

TEST(RingViewers, AFreshTaskTakesEveryViewerAndTheLastOnesRingCount)
{
    struct
    {
        std::initializer_list<std::int32_t> radii; // the number of radii of each viewer
        std::int32_t viewers;
        std::int32_t ringCount;
        std::int32_t ringAt70; // of an instance of radius 5, 70 from the viewers
    } cases[] = {
        {{1, 2, 1}, 3, 1, -1}, // the ring of 100 is past the ring count
        {{1, 1, 2}, 3, 2, 1},  // the last viewer's ring of 100; the others have none
        {{2, 2}, 2, 2, 1},
    };
    tWorld w;
    for (const auto& c : cases)
    {
        kViewerSetup setup = setupOf({50}, static_cast<std::uint32_t>(c.radii.size()));
        std::uint32_t viewer = 0;
        for (std::int32_t count : c.radii)
        {
            ktArray<float>& r = setup.getPebble(viewer++)->getRadiuses();
            r.clear();
            for (std::int32_t k = 0; k < count; ++k)
                r.add(50.0f * static_cast<float>(k + 1));
        }
        kMainPebbleTask task(*w.world);
        task.setViewers(setup);
        EXPECT_EQ(task.getViewerCount(), c.viewers);
        EXPECT_EQ(task.getRingCount(), c.ringCount);
        // Radii of 50 and 100, every viewer at the origin.
        tInstance* i = new tInstance(*w.element(), kVectorF3(70, 0, 0), 5);
        EXPECT_EQ(task.getSmallestRing(*i), c.ringAt70);
        i->submitDestroyTransaction();
        w.world->getSceneDatabase().release();
    }
}

// A pebble task whose stages may take a fixed number of steps per slice:
// each check of the slice moves the frozen clock on by one tick.
class tQuotaTask : public kPebbleTask
{
public:
    explicit tQuotaTask(kWorld& world, const kViewerSetup& setup) : kPebbleTask(world)
    {
        for (std::uint32_t i = 0; i < setup.getViewerCount(); ++i)
            m_viewers.add(*setup.getPebble(i));
        m_ringCount = setup.getPebble(0)->getRingCount();
    }
    bool maskInstance(const kInstance&) const override { return true; }
    void onInstanceUpdate(kInstance& instance, std::int32_t oldRing, std::int32_t newRing) override
    {
        log.push_back({&instance, oldRing, newRing});
    }
    void onInstanceRemove(kInstance&, std::int32_t) override {}
    bool isSliceUp() const override
    {
        pl::advanceTimeBase(1);
        return timeUp();
    }
    // Runs one slice of `steps` steps; the task's result.
    std::int32_t slice(std::uint64_t steps)
    {
        primeTimer(steps * 1024);
        return runStages();
    }
    struct tChange
    {
        kInstance* instance;
        std::int32_t from;
        std::int32_t to;
    };
    std::vector<tChange> log;
};

struct Sweep : ::testing::Test
{
    void SetUp() override
    {
        pl::setManualTimeBase(1000000);
        kTimer::initialise();
    }
    void TearDown() override { pl::useSteadyTimeBase(); }
};

TEST_F(Sweep, ResumesAcrossSlicesUnderAFixedStepQuota)
{
    tWorld w;
    // A baked tree: a root around everything and three children in a row.
    kSphereTreeNode& root = w.bakedRoot(10000);
    kSphereTreeNode* children[3];
    for (int i = 0; i < 3; ++i)
    {
        children[i] = new kSphereTreeNode();
        children[i]->setSphere(kSphere(kVectorF3(100.0f * i, 0, 0), 60));
    }
    root.adoptChildren(children, 3);
    tElement* element = w.element();
    std::vector<tInstance*> instances;
    for (int i = 0; i < 9; ++i)
        instances.push_back(new tInstance(*element, kVectorF3(100.0f * (i % 3) + i, 0, 0), 1));
    w.world->flushSceneDatabase();
    for (kSphereTreeNode* child : children)
        ASSERT_FALSE(child->getOthers().isEmpty()) << "the instances descended into the children";

    tQuotaTask task(*w.world, setupOf({150, 1000}));
    task.resetTask();
    task.setupStages();
    int slices = 0;
    while (task.slice(2) != kManagedTask::TASK_COMPLETED)
        ASSERT_LT(++slices, 100);
    EXPECT_GE(slices, 2) << "four nodes and nine entries do not fit in one slice of two steps";
    ASSERT_EQ(task.log.size(), 9u) << "every instance ringed once, however the walk was cut";
    for (tInstance* i : instances)
        EXPECT_EQ(task.getTrackedRing(*i), task.getSmallestRing(*i));

    // Three instances leave every ring; the removal stage, cut into slices
    // of one step, finds each of them once. One of them is destroyed in the
    // middle of the stage.
    for (int i : {2, 5, 8})
        instances[i]->submitTransformTransaction(kTransform(kVectorF3(5000, 0, 0), 1, kQuatF4(0, 0, 0, 1)));
    w.world->flushSceneDatabase();
    task.log.clear();
    task.resetTask();
    kInstance* victim = nullptr;
    slices = 0;
    while (task.slice(1) != kManagedTask::TASK_COMPLETED)
    {
        ASSERT_LT(++slices, 200);
        if (!victim && task.getCurrentStage() == 1 && task.log.size() == 1)
        {
            // One that the stage has not reached yet (the cursor may be on it).
            for (int i : {8, 5, 2})
                if (!victim && instances[i] != task.log[0].instance)
                    victim = instances[i];
            task.removeInstance(*victim);
            task.removeInstance(*task.log[0].instance); // forgotten already: nothing
        }
    }
    ASSERT_NE(victim, nullptr) << "the removal stage was cut after its first find";
    EXPECT_EQ(task.getTrackedCount(), 6u);
    EXPECT_EQ(task.getTrackedRing(*victim), -1);
    for (const tQuotaTask::tChange& c : task.log)
        EXPECT_EQ(c.to, -1);
    EXPECT_EQ(task.log.size(), 2u) << "two found by the sweep, one taken out by hand";
}

// A task that takes only the instances carrying one property, as a dynamic
// light takes only lit ones: the instances its mask refuses must reach it
// neither through the sweep nor through the pond's refresh (new instances,
// moving ones, and every instance when the world is primed).
class tMaskedTask : public tQuotaTask
{
public:
    using tQuotaTask::tQuotaTask;
    bool maskInstance(const kInstance& instance) const override
    {
        return (instance.getPropertyMask() & kInstance::PROPERTY_LIT) != 0;
    }
};

TEST(MaskedPebbleTask, RefusedInstancesAreNeverRinged)
{
    tWorld w;
    tElement* element = w.element();
    tInstance* lit = new tInstance(*element, kVectorF3(10, 0, 0), 1, kInstance::PROPERTY_LIT);
    tInstance* unlit = new tInstance(*element, kVectorF3(20, 0, 0), 1, kInstance::PROPERTY_MOVING);
    w.world->flushSceneDatabase();
    tMaskedTask task(*w.world, setupOf({100}));
    kPond& pond = w.world->getPond();
    pond.registerPebbleTask(task);
    // Priming refreshes each instance directly; a move of a moving one
    // refreshes it at the next tick.
    pond.refreshInstance(*lit);
    pond.refreshInstance(*unlit);
    unlit->submitTransformTransaction(kTransform(kVectorF3(30, 0, 0), 1, kQuatF4(0, 0, 0, 1)));
    w.world->tick(0.1f);
    w.world->tick(0.1f);
    ASSERT_EQ(task.log.size(), 1u);
    EXPECT_EQ(task.log[0].instance, lit);
    EXPECT_EQ(task.getTrackedRing(*lit), 0);
    EXPECT_EQ(task.getTrackedRing(*unlit), -1);
    EXPECT_EQ(task.getTrackedCount(), 1u);
    pond.unregisterPebbleTask(task);
}
} // namespace

namespace
{
TEST(ViewerSetup, NewViewersCopyTheFirstViewer)
{
    kViewerSetup defaults;
    ASSERT_EQ(defaults.getViewerCount(), 1u);
    EXPECT_EQ(defaults.getPebble(0)->getRadiuses().getCount(), 1);
    EXPECT_EQ(defaults.getPebble(0)->getRadiuses()[0], 300.0f);
    EXPECT_EQ(defaults.getPebble(0)->getPosition().x, 0.0f);

    kViewerSetup source;
    kPebble& first = *source.getPebble(0);
    first.getRadiuses()[0] = 100.0f;
    first.getRadiuses().add(400.0f);
    first.setPosition(kVectorF3(5, 6, 7));
    kViewerSetup copy(source);
    copy.setViewerCount(3);
    ASSERT_EQ(copy.getViewerCount(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        const kPebble& p = *copy.getPebble(i);
        ASSERT_EQ(p.getRadiuses().getCount(), 2);
        EXPECT_EQ(p.getRadiuses()[1], 400.0f);
        EXPECT_EQ(p.getPosition().y, 6.0f);
    }
    copy.getPebble(2)->setPosition(kVectorF3(0, 0, 0));
    copy.clonePrototype(-1);
    EXPECT_EQ(copy.getPebble(2)->getPosition().y, 6.0f) << "every viewer back at the prototype";
    copy.setViewerCount(0);
    EXPECT_EQ(copy.getViewerCount(), 0u);
    EXPECT_EQ(copy.getPebble(0), nullptr) << "a bad index answers null";
}
} // namespace
