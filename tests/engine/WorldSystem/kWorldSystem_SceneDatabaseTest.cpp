// The scene database's transactions: what a flush commits, what views hear
// and when, activation that waits for loading, destruction, late views and
// the preload counts.
#include <gtest/gtest.h>

#include "kWorldSystem_TestWorld.h"

namespace
{
using namespace worldtest;

// Short names for the bits of a transaction's change mask. The tests compare whole masks with
// them, so an expected DESTROY | ACTIVE also proves that no other bit was set.
constexpr std::uint32_t INSERT = kInstance::REQUEST_INSERT;
constexpr std::uint32_t TRANSFORM = kInstance::REQUEST_TRANSFORM;
constexpr std::uint32_t ACTIVE = kInstance::REQUEST_ACTIVE;
constexpr std::uint32_t DESTROY = kInstance::REQUEST_DESTROY;

// Joins a world and a recording view for each test. The view is declared after the world and so is
// destroyed before it, which is why TearDown has to take it out of the world first.
struct SceneDatabase : ::testing::Test
{
    // Outlive the world, whose release still tells the instances.
    tEvents events;
    tEvents gone;
    tWorld w;
    tView view;
    kSceneDatabase& db() { return w.world->getSceneDatabase(); }
    void SetUp() override { w.world->addView(view); }
    void TearDown() override { w.world->removeView(view); }
    // Building the instance is enough to request its insert; nothing is committed until the next
    // flush. With no log given, events stays null and the test follows the instance through the
    // view's records alone.
    tInstance* instance(tElement& element, tEvents* log = nullptr, std::uint32_t mask = 0)
    {
        tInstance* i = new tInstance(element, kVectorF3(0, 0, 0), 1.0f, mask);
        i->events = log;
        return i;
    }
};

TEST_F(SceneDatabase, ActivationWaitsUntilTheElementAndItsAssetsHaveLoaded)
{
    tElement* element = w.element(false);
    // An answer of 0 keeps the element loading at each poll, so the activation cannot go on until
    // the test changes the answer below.
    element->elementAnswer = 0;
    element->flagElementLoading();
    tInstance* a = instance(*element, &events);
    a->submitActivationTransaction();
    db().flush();
    EXPECT_EQ(view.changesOf(a), (std::vector<std::uint32_t>{INSERT})) << "the activation waits, silently";
    EXPECT_EQ(db().getActivatingCount(), 1);
    EXPECT_TRUE(element->hasState(kElement::ASSETS_PENDING));
    // Further flushes must neither activate the instance nor start the asset load, since assets
    // are asked for only once the element's own data is there.
    for (int frame = 0; frame < 3; ++frame)
        db().flush();
    EXPECT_FALSE(a->isActive()) << "still loading";
    EXPECT_EQ(element->assetLoads, 0);

    element->elementAnswer = kElement::ELEMENT_LOADED;
    // How many flushes the remaining loading steps take is left open. The bound of 10 makes a
    // stuck activation fail at the assertion below instead of looping forever.
    int flushes = 0;
    while (!a->isActive() && flushes < 10)
    {
        db().flush();
        ++flushes;
    }
    ASSERT_TRUE(a->isActive());
    EXPECT_EQ(view.changesOf(a), (std::vector<std::uint32_t>{INSERT, ACTIVE}));
    EXPECT_EQ(view.records.back().active, true) << "views see the instance already active";
    EXPECT_EQ(element->assetLoads, 1);
    EXPECT_EQ(events.log, (std::vector<std::string>{"activate"}));
    EXPECT_EQ(db().getActivatingCount(), 0);
    EXPECT_EQ(db().getLoadingCount(), 0);
    // The instance is the only active one, so being the head of the tick list means that
    // activation linked it in.
    EXPECT_EQ(w.component->getTickList().getHead(), a) << "the component ticks it now";
}

TEST_F(SceneDatabase, DestroyingAnActiveInstanceDeactivatesItInTheSameTransaction)
{
    tElement* element = w.element();
    tInstance* a = instance(*element, &events);
    a->submitActivationTransaction();
    // The first flush commits the insert and takes up the activation; the second lets a waiting
    // activation complete.
    db().flush();
    db().flush();
    ASSERT_TRUE(a->isActive());
    ASSERT_EQ(element->getAssetCount(), 1);
    // Forgets the insert and activation records, so that the single record expected below can only
    // be the destroy.
    view.records.clear();
    // The hook writes into the same log as the instance's own callbacks, which puts both in one
    // order. It also looks at the deleted flag, so a view told after the deletion would show up as
    // a different string.
    view.hook = [&](const kTransaction&)
    { events.log.push_back(events.deleted ? "view after delete" : "view"); };
    a->submitDestroyTransaction();
    db().flush();
    ASSERT_EQ(view.records.size(), 1u);
    // The ACTIVE bit says only that the active state changed; the record's active flag, false
    // here, gives the direction. A view therefore gets one record for both changes, not a
    // deactivation followed by a destroy.
    EXPECT_EQ(view.records[0].changes, DESTROY | ACTIVE);
    EXPECT_FALSE(view.records[0].active);
    EXPECT_EQ(events.log, (std::vector<std::string>{"activate", "deactivate", "view"}));
    EXPECT_TRUE(events.deleted);
    EXPECT_TRUE(w.component->getTickList().isEmpty());
    EXPECT_EQ(element->getAssetCount(), 0);
    EXPECT_EQ(element->assetUnloads, 1);
}

TEST_F(SceneDatabase, DestroyingAWaitingInstanceDropsItsAssetRequest)
{
    tElement* element = w.element();
    // The asset load starts but no poll ever finishes it, so the instance stays between request
    // and activation while already holding one asset count.
    element->assetLoadAnswer = kElement::ASSETS_LOADING;
    element->assetUpdateAnswer = 0;
    element->setStateFlags(kElement::ELEMENT_LOADED);
    tInstance* a = instance(*element, &events);
    a->submitActivationTransaction();
    db().flush();
    ASSERT_EQ(db().getActivatingCount(), 1);
    ASSERT_EQ(element->getAssetCount(), 1);
    ASSERT_EQ(db().getLoadingCount(), 1);
    view.records.clear();
    a->submitDestroyTransaction();
    db().flush();
    ASSERT_EQ(view.records.size(), 1u);
    // No ACTIVE bit, because the instance never became active. For the same reason its log stays
    // empty at the end: there is no deactivate without an activate before it.
    EXPECT_EQ(view.records[0].changes, DESTROY);
    EXPECT_EQ(element->getAssetCount(), 0);
    EXPECT_EQ(db().getActivatingCount(), 0);
    EXPECT_EQ(db().getLoadingCount(), 0) << "the last user let go: the element is no longer polled";
    EXPECT_TRUE(events.deleted);
    EXPECT_EQ(events.log, std::vector<std::string>{});
}

TEST_F(SceneDatabase, RequestsOfOneFrameFoldIntoOneTransaction)
{
    tElement* element = w.element();
    // Constructed and destroyed before any flush: one transaction, destroy only.
    tInstance* a = instance(*element, &gone);
    a->submitTransformTransaction(kTransform(kVectorF3(5, 0, 0), 1, kQuatF4(0, 0, 0, 1)));
    a->submitDestroyTransaction();
    // Activation then deactivation of an inactive instance: nothing but the insert.
    tInstance* b = instance(*element);
    b->submitActivationTransaction();
    b->submitDeactivationTransaction();
    db().flush();
    // The insert and the transform are both swallowed by the destroy. The view hears of an
    // instance it was never told about, so a view must accept a DESTROY without an earlier INSERT.
    EXPECT_EQ(view.changesOf(a), (std::vector<std::uint32_t>{DESTROY}));
    EXPECT_TRUE(gone.deleted);
    // The activation and the deactivation cancel out before the flush, so no ACTIVE bit is
    // reported and no asset count is taken.
    EXPECT_EQ(view.changesOf(b), (std::vector<std::uint32_t>{INSERT}));
    EXPECT_EQ(element->getAssetCount(), 0);

    // A transform request is taken while the static bit is only pending,
    // ignored once it is committed.
    b->submitPropertyChangeTransaction(kInstance::PROPERTY_STATIC, true);
    b->submitTransformTransaction(kTransform(kVectorF3(1, 2, 3), 1, kQuatF4(0, 0, 0, 1)));
    db().flush();
    EXPECT_EQ(b->getTransform().x, 1.0f);
    // Both requests arrive in one record. Its old mask is the one from before the commit, 0,
    // although the instance is static by now.
    EXPECT_EQ(view.records.back().changes, TRANSFORM | kInstance::REQUEST_PROPERTY);
    EXPECT_EQ(view.records.back().oldMask, 0u);
    // The refusal happens at the submit, not at the flush: the request bits are still 0 right
    // after the call, and the position stays at x = 1.
    b->submitTransformTransaction(kTransform(kVectorF3(9, 9, 9), 1, kQuatF4(0, 0, 0, 1)));
    EXPECT_EQ(b->getRequests(), 0u);
    db().flush();
    EXPECT_EQ(b->getTransform().x, 1.0f);
}

TEST_F(SceneDatabase, RequestsMadeDuringTheFlushFollowTheWalk)
{
    tElement* element = w.element();
    // Submitted in this order, so the walk meets c, then b, then a.
    tInstance* a = instance(*element);
    tInstance* b = instance(*element);
    tInstance* c = instance(*element);
    db().flush();
    // Drops the three insert records, so that changesOf lists only what the flushes below commit.
    view.records.clear();
    const kTransform moved(kVectorF3(7, 0, 0), 1, kQuatF4(0, 0, 0, 1));
    // The hook runs inside the flush, while the walk stands on the reported instance. The three
    // submits cover the three possible places of a target: the instance being committed, the one
    // right after it, and one further ahead.
    view.hook = [&](const kTransaction& t)
    {
        if (&t.getInstance() == c)
        {
            c->submitTransformTransaction(moved); // its own commit: dropped
            b->submitTransformTransaction(moved); // the next instance: committed now
        }
        if (&t.getInstance() == b)
            a->submitActivationTransaction(); // a is still ahead: waits for the next flush
    };
    // Every instance gets a property request, so that the walk visits all three and the hook runs
    // for c and then b.
    a->submitPropertyChangeTransaction(kInstance::PROPERTY_LIT, true);
    b->submitPropertyChangeTransaction(kInstance::PROPERTY_LIT, true);
    c->submitPropertyChangeTransaction(kInstance::PROPERTY_LIT, true);
    db().flush();
    view.hook = nullptr;
    EXPECT_EQ(view.changesOf(c), (std::vector<std::uint32_t>{kInstance::REQUEST_PROPERTY}));
    // The transform made during c's turn joins b's waiting property request, and both are
    // committed as one record.
    EXPECT_EQ(view.changesOf(b), (std::vector<std::uint32_t>{kInstance::REQUEST_PROPERTY | TRANSFORM}));
    EXPECT_EQ(b->getTransform().x, 7.0f);
    // A new request on an instance still ahead takes it out of the current walk altogether, so
    // even the property it had requested before the flush is held back.
    EXPECT_EQ(view.changesOf(a), std::vector<std::uint32_t>{})
        << "moved behind the walk: waits, with its property";
    EXPECT_FALSE(a->isActive());
    EXPECT_EQ(c->getTransform().x, 0.0f) << "dropped";
    EXPECT_EQ(c->getPendingTransform().x, 7.0f) << "the pending value stays";
    db().flush();
    // The next flush commits the two as separate records: first the property, then the activation
    // once it completes.
    EXPECT_EQ(view.changesOf(a), (std::vector<std::uint32_t>{kInstance::REQUEST_PROPERTY, ACTIVE}));
    EXPECT_EQ(c->getTransform().x, 0.0f);
}

TEST_F(SceneDatabase, ALateViewHearsEveryInstanceNewestFirst)
{
    tElement* element = w.element();
    // One per frame, so that each is inserted after the one before.
    tInstance* first = instance(*element);
    db().flush();
    tInstance* second = instance(*element, nullptr, kInstance::PROPERTY_VISIBLE);
    db().flush();
    tInstance* third = instance(*element);
    // This flush takes up the activation but need not complete it; the flush inside addView does
    // that, so the late view finds the second instance active.
    second->submitActivationTransaction();
    db().flush();
    tView late;
    w.world->addView(late); // flushes first: the activation completes
    ASSERT_EQ(late.records.size(), 3u);
    EXPECT_EQ(late.records[0].instance, third);
    EXPECT_EQ(late.records[1].instance, second);
    EXPECT_EQ(late.records[2].instance, first);
    // The late view gets one made-up record per instance in place of its history. The active
    // instance has 0x1F, the two inactive ones 0x0F, so the bit 0x10 marks the active one.
    EXPECT_EQ(late.records[0].changes, 0x0Fu);
    EXPECT_EQ(late.records[1].changes, 0x1Fu);
    EXPECT_EQ(late.records[1].oldMask, kInstance::PROPERTY_VISIBLE);
    EXPECT_EQ(late.records[2].changes, 0x0Fu);
    // Later transactions reach the earlier view first.
    std::vector<const char*> order;
    view.hook = [&](const kTransaction&) { order.push_back("early"); };
    late.hook = [&](const kTransaction&) { order.push_back("late"); };
    first->submitDestroyTransaction();
    w.world->flushSceneDatabase();
    EXPECT_EQ(order, (std::vector<const char*>{"early", "late"}));
    // The late view is a local that dies before the fixture's world, so it must leave the world
    // here.
    w.world->removeView(late);
}

TEST_F(SceneDatabase, PreloadCountsHoldTheAssets)
{
    tElement* element = w.element(false);
    tElement* never = w.element(false);
    element->preloadAssets();
    element->preloadAssets();
    // Two preloads count as 2 in the database but take a single asset count on the element. Only
    // the step from 0 to 1 takes it and only the step from 1 to 0 gives it back.
    EXPECT_EQ(db().getPreloadCount(*element), 2u);
    EXPECT_EQ(element->getAssetCount(), 1);
    EXPECT_EQ(element->assetLoads, 0) << "the element's data is not loaded yet";
    element->unPreloadAssets();
    EXPECT_EQ(element->getAssetCount(), 1);
    EXPECT_EQ(element->assetUnloads, 0);
    element->unPreloadAssets();
    EXPECT_EQ(element->getAssetCount(), 0);
    EXPECT_EQ(db().getPreloadCount(*element), 0u);
    // An unpreload without a preload must not push the count below zero.
    never->unPreloadAssets();
    EXPECT_EQ(never->getAssetCount(), 0);

    // A loaded element: the first preload loads, the last unpreload unloads.
    never->setStateFlags(kElement::ELEMENT_LOADED);
    never->preloadAssets();
    never->preloadAssets();
    EXPECT_EQ(never->assetLoads, 1);
    never->unPreloadAssets();
    never->unPreloadAssets();
    EXPECT_EQ(never->assetUnloads, 1);
    // Destroying a preloaded element lets its assets go once.
    never->preloadAssets();
    never->preloadAssets();
    // The element outlives its destroy call until the flush, so a second call is allowed and
    // changes nothing: the component is told of one removal. After the flush the pointer serves
    // only as a key to look up.
    never->destroy();
    never->destroy();
    EXPECT_EQ(never->getAssetCount(), 0);
    EXPECT_EQ(w.component->removedElements.size(), 1u);
    db().flush();
    EXPECT_FALSE(db().getElements().exists(never));
}

TEST_F(SceneDatabase, AnElementIsHeldOnceInTheOrderItCame)
{
    // Elements the world already held are left out of the comparison by starting at this count.
    const std::int32_t before = db().getElements().getCount();
    tElement* a = w.element();
    tElement* b = w.element();
    tElement* c = w.element();
    const auto held = [&]
    {
        std::vector<kElement*> out;
        for (std::int32_t i = before; i < db().getElements().getCount(); ++i)
            out.push_back(db().getElements()[i]);
        return out;
    };
    // Inserted again: refused, the order kept.
    db().insertElement(*b);
    db().insertElement(*a);
    db().insertElement(*b);
    EXPECT_EQ(held(), (std::vector<kElement*>{a, b, c}));
    // A destroyed element leaves; the others keep their order and stay
    // refused; a new element takes the place at the end, even where the
    // allocator hands it the destroyed one's memory.
    b->destroy();
    // Removes destroyed elements without a full flush. It has to come before the new element is
    // made, or the freed memory could not be handed out again.
    db().flushElements();
    db().insertElement(*c);
    tElement* d = w.element();
    EXPECT_EQ(held(), (std::vector<kElement*>{a, c, d}));
    db().insertElement(*d);
    EXPECT_EQ(held(), (std::vector<kElement*>{a, c, d}));
}

TEST_F(SceneDatabase, InstancesOfAFailedElementNeverActivate)
{
    tElement* element = w.element(false);
    element->elementAnswer = kElement::LOAD_FAILED;
    element->flagElementLoading();
    tInstance* a = instance(*element, &events);
    a->submitActivationTransaction();
    // A failed load ends the wait: the request is dropped, not tried again, so both the activating
    // and the loading count are back at 0 while the instance stays inserted and inactive.
    for (int frame = 0; frame < 5; ++frame)
        db().flush();
    EXPECT_FALSE(a->isActive());
    EXPECT_EQ(view.changesOf(a), (std::vector<std::uint32_t>{INSERT}));
    EXPECT_EQ(db().getActivatingCount(), 0);
    EXPECT_EQ(db().getLoadingCount(), 0);
    EXPECT_EQ(events.log, std::vector<std::string>{});
    // Only counting from now on.
    element->loadAssets();
    // The first call gives back the one count taken above; the second finds none left and still
    // answers true.
    EXPECT_TRUE(element->unloadAssets());
    EXPECT_TRUE(element->unloadAssets());
}

TEST(Element, CountedAssetLoading)
{
    tWorld w;
    tElement* element = w.element();
    element->loadAssets();
    element->loadAssets();
    EXPECT_EQ(element->assetLoads, 1);
    EXPECT_TRUE(element->areAssetsLoaded());
    // The answer tells whether the last user has let go. With two loads the first unload answers
    // false and keeps the assets, and the second answers true and unloads them.
    EXPECT_FALSE(element->unloadAssets());
    EXPECT_TRUE(element->unloadAssets());
    EXPECT_EQ(element->assetUnloads, 1);

    // Asked for while the element loads: pending, and given back unloaded.
    tElement* loading = w.element(false);
    loading->elementAnswer = 0;
    loading->flagElementLoading();
    loading->loadAssets();
    EXPECT_TRUE(loading->hasState(kElement::ASSETS_PENDING));
    // Giving back the only count cancels the pending load. No unload is called, because nothing
    // had been loaded.
    EXPECT_TRUE(loading->unloadAssets());
    EXPECT_FALSE(loading->hasState(kElement::ASSETS_PENDING));
    EXPECT_EQ(loading->assetUnloads, 0);
}

TEST(Instance, ReleaseTellsTheViewsOfEveryInstanceAndDeletesEverything)
{
    // Declared before the world so that they outlive it, as the instances write to them when they
    // are deleted.
    tEvents a, b, pending;
    tWorld w;
    tView view;
    w.world->addView(view);
    tElement* element = w.element();
    (new tInstance(*element, kVectorF3(0, 0, 0), 1))->events = &a;
    (new tInstance(*element, kVectorF3(0, 0, 0), 1))->events = &b;
    // Two instances are committed here. The third, made after this flush, is still only a request
    // when the database is released.
    w.world->flushSceneDatabase();
    (new tInstance(*element, kVectorF3(0, 0, 0), 1))->events = &pending;
    view.records.clear();
    w.world->getSceneDatabase().release();
    EXPECT_TRUE(a.deleted && b.deleted && pending.deleted);
    // The uncommitted instance is reported like the others, so three records are expected, not
    // two.
    ASSERT_EQ(view.records.size(), 3u);
    for (const tRecord& r : view.records)
        EXPECT_EQ(r.changes, DESTROY);
    EXPECT_EQ(w.component->removedElements, std::vector<kElement*>{element});
    EXPECT_TRUE(w.world->getSceneDatabase().getElements().isEmpty());
    w.world->removeView(view);
}
} // namespace

namespace
{
// Every notification the replicator gets, in order.
struct tReplicator : kABCSceneReplicator
{
    std::vector<std::string> log;
    // Must be set before the first transaction arrives, since onTransaction reads it without a
    // check.
    tView* view = nullptr;
    void onDatabaseRelease() override { log.push_back("release"); }
    void onElementInsert(kElement&) override { log.push_back("insert element"); }
    void onElementDestroy(kElement&) override { log.push_back("destroy element"); }
    void onElementPreload(kElement&) override { log.push_back("preload"); }
    void onElementUnpreload(kElement&) override { log.push_back("unpreload"); }
    void onTransaction(const kTransaction& t) override
    {
        // The number of view records at this moment shows the order of the calls: "after 1 view
        // records" means that the view had already been told of the same transaction.
        log.push_back("transaction " + std::to_string(t.getChangeMask()) + " after " +
                      std::to_string(view->records.size()) + " view records");
    }
};

struct tReplicableElement : tElement
{
    explicit tReplicableElement(kWorldComponent& component) : tElement(component) {}
    // Elements that do not answer true here are neither announced to the replicator nor reported
    // when destroyed; their instances' transactions and their preload calls still are.
    bool isReplicable() const override { return true; }
};

TEST(SceneReplicator, HearsOfEveryChangeAtItsMoment)
{
    tWorld w;
    tView view;
    tReplicator replicator;
    replicator.view = &view;
    w.world->addView(view);
    w.world->addReplicator(replicator);
    EXPECT_EQ(w.world->getReplicator(), &replicator);
    tElement* plain = w.element();
    tReplicableElement* shared = new tReplicableElement(*w.component);
    shared->setStateFlags(kElement::ELEMENT_LOADED);
    EXPECT_TRUE(replicator.log.empty()) << "elements are announced at the next flush";
    new tInstance(*plain, kVectorF3(0, 0, 0), 1);
    w.world->flushSceneDatabase();
    shared->preloadAssets();
    plain->unPreloadAssets(); // never preloaded: told all the same
    shared->unPreloadAssets();
    shared->destroy();
    w.world->flushSceneDatabase();
    // There is one "insert element" for two elements, as only the shared one is replicable. The
    // two "unpreload" entries are the plain element's and then the shared one's.
    EXPECT_EQ(replicator.log,
              (std::vector<std::string>{"insert element", "transaction 1 after 1 view records", "preload",
                                        "unpreload", "unpreload", "destroy element"}));
    replicator.log.clear();
    w.world->getSceneDatabase().release();
    // The plain element's instance is still alive at the release, yet no transaction for its
    // destroy follows.
    EXPECT_EQ(replicator.log, std::vector<std::string>{"release"}) << "and forgotten before the instances go";
    EXPECT_EQ(w.world->getSceneDatabase().getReplicator(), nullptr);
    w.world->removeView(view);
}
} // namespace

namespace
{
using namespace worldtest;

// A view whose move filter the test sets and clears.
struct tFilterView : tView
{
    void filter(std::uint32_t properties) { setMoveFilter(properties, false); }
    void unfilter() { clearMoveFilter(); }
};

// Moves reach exactly the views whose filters ask for them, however the
// filters and the set of views change between flushes and during one.
TEST(SceneMoveFilter, AMoveReachesTheViewsWhoseFiltersAskForIt)
{
    tWorld w;
    tFilterView view;
    // Set before the view joins the world, so the filter must also count when it was there first.
    view.filter(kInstance::PROPERTY_MOVING);
    w.world->addView(view);
    tElement* element = w.element();
    tInstance* still = new tInstance(*element, kVectorF3(0, 0, 0), 1.0f, 0);
    tInstance* moving = new tInstance(*element, kVectorF3(0, 0, 0), 1.0f, kInstance::PROPERTY_MOVING);
    w.world->flushSceneDatabase();
    float x = 0.0f;
    // Steps x by one at each call, so that every move goes to a new place.
    const auto move = [&](tInstance* instance)
    { instance->submitTransformTransaction(kTransform(kVectorF3(++x, 0, 0), 1, kQuatF4(0, 0, 0, 1))); };
    // Hands out the instances the view was told of, in order, and empties the records, so each
    // check sees only the moves since the one before.
    const auto told = [&](tView& v)
    {
        std::vector<const kInstance*> out;
        for (const tRecord& r : v.records)
            out.push_back(r.instance);
        v.records.clear();
        return out;
    };
    using tTold = std::vector<const kInstance*>;
    view.records.clear();

    move(still);
    move(moving);
    w.world->flushSceneDatabase();
    EXPECT_EQ(told(view), tTold{moving}) << "filtered on the moving bit";

    view.unfilter();
    move(still);
    w.world->flushSceneDatabase();
    EXPECT_EQ(told(view), tTold{still}) << "a cleared filter lets every move through";

    view.filter(kInstance::PROPERTY_LIT);
    move(still);
    move(moving);
    w.world->flushSceneDatabase();
    EXPECT_TRUE(told(view).empty()) << "neither is lit";

    tView every;
    w.world->addView(every);
    // Joining replays the existing instances to the view; those records are not moves and are
    // dropped.
    every.records.clear();
    move(still);
    w.world->flushSceneDatabase();
    EXPECT_EQ(told(every), tTold{still}) << "an added view without a filter hears every move";
    EXPECT_TRUE(told(view).empty());
    w.world->removeView(every);
    move(still);
    w.world->flushSceneDatabase();
    EXPECT_TRUE(told(every).empty()) << "a removed view hears nothing";

    // The walk takes the newest request first: the moving instance is told
    // first, and its view drops the filter before the other instance's turn.
    view.filter(kInstance::PROPERTY_MOVING);
    view.hook = [&](const kTransaction&) { view.unfilter(); };
    move(still);
    move(moving);
    w.world->flushSceneDatabase();
    // Without the change taking effect at once, the still instance would be filtered out, as it
    // lacks the moving bit.
    EXPECT_EQ(told(view), (tTold{moving, still})) << "a filter cleared during the flush counts at once";
    view.hook = nullptr;

    tReplicator replicator;
    replicator.view = &view;
    view.filter(kInstance::PROPERTY_LIT);
    w.world->addReplicator(replicator);
    move(still);
    w.world->flushSceneDatabase();
    EXPECT_TRUE(told(view).empty());
    // The count is 0 because the view's records were emptied by the earlier check and its filter
    // then refused this move.
    EXPECT_EQ(replicator.log, std::vector<std::string>{"transaction 2 after 0 view records"})
        << "the replicator hears every move";
    // Makes the database forget the replicator, a local that is destroyed before the world.
    w.world->getSceneDatabase().release();
    w.world->removeView(view);
}
} // namespace
