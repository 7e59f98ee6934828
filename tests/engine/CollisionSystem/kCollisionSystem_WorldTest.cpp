// Collision in a world: shape elements and their instances, the hash space's
// coverage, buckets, ray walk and close pairs, and the component's queries
// and world pass, driven through the world's transactions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_HashSpace.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "support/kTestSupport_GateHeap.h"

namespace
{
const kQuatF4 IDENTITY(0.0f, 0.0f, 0.0f, 1.0f);

kQuatF4 aboutZ(float angle)
{
    return kQuatF4(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

struct tCall
{
    kCollisionInstance* self;
    kCollisionInstance* other;
    kABCCollisionListener* otherListener;
    kVectorF3 normal;
};

class tListener : public kABCCollisionListener
{
public:
    std::ptrdiff_t getThunk(const char*) const override { return -1; }
    void onCollide(kCollisionInstance& self, kCollisionInstance& other, kABCCollisionListener* otherListener,
                   const kContactData& contact) override
    {
        calls.push_back({&self, &other, otherListener, contact.normal});
    }
    std::vector<tCall> calls;
};

struct CollisionWorld : ::testing::Test
{
    kWorld* world = nullptr;
    kCollisionComponent* collision = nullptr;

    void SetUp() override
    {
        world = new kWorld();
        world->initialise();
        collision = new kCollisionComponent(*world);
        world->addWorldComponent(collision);
    }
    void TearDown() override { delete world; }

    void commit()
    {
        for (int i = 0; i < 3; ++i)
            world->flushSceneDatabase();
    }
    kCollisionInstance* place(kCollisionElement& element, const kVectorF3& at, float scale = 1.0f,
                              const kQuatF4& rotation = IDENTITY)
    {
        auto* instance =
            static_cast<kCollisionInstance*>(element.createInstance(kTransform(at, scale, rotation)));
        instance->submitActivationTransaction();
        commit();
        return instance;
    }
    kCollisionInstance* sphere(const kVectorF3& at, float radius, kMask collider = 1, kMask collidesWith = 1)
    {
        return place(*collision->loadCollisionSphere(radius, collider, collidesWith), at);
    }
    kCollisionInstance* box(const kVectorF3& at, const kVectorF3& half, kMask collider = 1,
                            kMask collidesWith = 1, const kQuatF4& rotation = IDENTITY)
    {
        return place(*collision->loadCollisionBox(half, collider, collidesWith), at, 1.0f, rotation);
    }
    void moveTo(kCollisionInstance& instance, const kVectorF3& at, float scale = 1.0f,
                const kQuatF4& rotation = IDENTITY)
    {
        instance.submitTransformTransaction(kTransform(at, scale, rotation));
        commit();
    }
    kHashSpace& space() { return *collision->getView()->getHashSpace(); }
    std::vector<std::pair<kCollisionInstance*, kCollisionInstance*>> pairs()
    {
        std::vector<std::pair<kCollisionInstance*, kCollisionInstance*>> out;
        for (const kHashSpace::tClosePair& p : space().getClosePairs())
            out.emplace_back(p.first->owner, p.second->owner);
        return out;
    }
};

using tPairs = std::vector<std::pair<kCollisionInstance*, kCollisionInstance*>>;

TEST_F(CollisionWorld, ElementsAndInstancesBuildTheirGeoms)
{
    kCollisionBox* box = collision->loadCollisionBox({3, 4, 0}, 0x4, 0x8);
    EXPECT_EQ(box->getRadius(), 5.0f);
    EXPECT_TRUE(box->hasState(kElement::ELEMENT_LOADED));
    kCollisionInstance* placed = place(*box, {1, 2, 3});
    EXPECT_EQ(placed->getPropertyMask(), 0x220u);
    EXPECT_EQ(placed->getRadius(), 5.0f);
    EXPECT_EQ(placed->getPlacedGeom().getColliderMask(), 0x4u);
    EXPECT_EQ(placed->getPlacedGeom().getCollidesWithMask(), 0x8u);
    EXPECT_TRUE(placed->isActive());

    kCollisionInstance* ball = place(*collision->loadCollisionSphere(1, 1, 1), {0, 0, 0}, 2.0f);
    EXPECT_EQ(ball->getPlacedGeom().getRadius(), 2.0f);
    EXPECT_EQ(ball->getPlacedGeom().getGeomType(), kGeom::SPHERE);

    kCollisionInstance* big = place(*collision->loadCollisionBox({1, 2, 2}, 1, 1), {0, 0, 0}, 2.0f);
    const kPlacedGeom& g = big->getPlacedGeom();
    EXPECT_EQ(g.halfExtents.x, 2.0f);
    EXPECT_EQ(g.halfExtents.y, 4.0f);
    EXPECT_EQ(g.halfExtents.z, 4.0f);
    EXPECT_EQ(g.getRadius(), 6.0f);
    // A new transform moves and turns the geom but does not rescale it.
    moveTo(*big, {10, 20, 30}, 5.0f, aboutZ(kMath::K_HALF_PI));
    EXPECT_EQ(g.centre.x, 10.0f);
    EXPECT_EQ(g.centre.z, 30.0f);
    EXPECT_EQ(g.getRadius(), 6.0f);
    EXPECT_EQ(g.halfExtents.x, 2.0f);
    EXPECT_NEAR(g.basis.row[0].y, 1.0f, 1e-6f) << "turned a quarter about z";
}

TEST_F(CollisionWorld, RingChangesAlwaysActivate)
{
    kCollisionInstance* a = sphere({0, 0, 0}, 1);
    a->submitDeactivationTransaction();
    commit();
    ASSERT_FALSE(a->isActive());
    a->ring(0, -1);
    commit();
    EXPECT_TRUE(a->isActive()) << "outside every ring still active";
}

TEST_F(CollisionWorld, CoverageBucketsAndLinkBlocks)
{
    const tCellRect r20 = kHashSpace::getGeomCoverage(kGeom::sphere({20, 20, 0}, 20));
    EXPECT_EQ(r20, (tCellRect{-1, -1, 1, 1})) << "a footprint ending on the borders covers the neighbours";
    EXPECT_EQ(kHashSpace::getLinkBlockSide(20.0f), 3);
    EXPECT_EQ(kHashSpace::getLinkBlockSide(1.0f), 2);
    EXPECT_EQ(kHashSpace::cellOf(-0.5f), -1);
    EXPECT_EQ(kHashSpace::getGeomCoverage(kGeom::sphere({-0.5f, 5, 0}, 0.1f)), (tCellRect{-1, 0, -1, 0}));
    // Hand-computed with 32-bit wrap and a truncating remainder folded up.
    EXPECT_EQ(kHashSpace::bucketOf(0, 0), 0);
    EXPECT_EQ(kHashSpace::bucketOf(1, 0), 34993);
    EXPECT_EQ(kHashSpace::bucketOf(0, 1), 28137);
    EXPECT_EQ(kHashSpace::bucketOf(-1, 0), 18426);
    EXPECT_EQ(kHashSpace::bucketOf(-1, -1), 17431);
    // A box turned 45 degrees reaches sqrt 2 times further along x and y.
    const tCellRect turned =
        kHashSpace::getGeomCoverage(kGeom::box({20, 20, 0}, {15, 15, 1}, aboutZ(kMath::K_QUARTER_PI)));
    EXPECT_EQ(turned, (tCellRect{-1, -1, 1, 1}));
    const tCellRect straight = kHashSpace::getGeomCoverage(kGeom::box({20, 20, 0}, {15, 15, 1}, IDENTITY));
    EXPECT_EQ(straight, (tCellRect{0, 0, 0, 0}));

    kCollisionInstance* a = sphere({20, 20, 0}, 20);
    EXPECT_EQ(a->getPlacedGeom().linkCapacity, 9);
    EXPECT_EQ(a->getPlacedGeom().linkCount, 9);
    kCollisionInstance* b = sphere({500, 500, 0}, 1);
    EXPECT_EQ(b->getPlacedGeom().linkCapacity, 4);
    EXPECT_EQ(b->getPlacedGeom().linkCount, 1);
}

TEST_F(CollisionWorld, ShapesTooLargeOrNotFiniteStayOutOfTheBroadPhase)
{
    kCollisionSphere* unit = collision->loadCollisionSphere(1, 1, 1);
    const float scales[] = {1e6f, std::nanf(""), INFINITY, -2.0f};
    for (float scale : scales)
    {
        kCollisionInstance* placed = place(*unit, {0, 0, 0}, scale);
        EXPECT_EQ(placed->getPlacedGeom().links, nullptr) << scale;
    }
    // A far-off centre is clamped to the edge of the grid, not overflowed.
    kCollisionInstance* far = place(*unit, {1e30f, -1e30f, 0});
    EXPECT_EQ(far->getPlacedGeom().linkCount, 1);
    ktArray<ktCollisionResult<kContactData>> hits;
    EXPECT_FALSE(collision->collideGeom(kGeom::sphere({0, 0, 0}, 5), 1, 0, nullptr, hits));
    EXPECT_TRUE(collision->collideWorld());
}

TEST_F(CollisionWorld, DistantCellsSharingABucketMakeAClosePair)
{
    // Cells (-60, -22) and (19, -60) both hash to bucket 18750.
    ASSERT_EQ(kHashSpace::bucketOf(-60, -22), kHashSpace::bucketOf(19, -60));
    kCollisionInstance* a = sphere({-2380, -860, 0}, 1);
    kCollisionInstance* b = sphere({780, -2380, 0}, 1);
    EXPECT_EQ(pairs(), (tPairs{{b, a}})) << "the new geom first";
    // Not touching, so the world pass reports nothing.
    EXPECT_TRUE(collision->collideWorld());
}

TEST_F(CollisionWorld, ClosePairsFollowMasksMovesAndRemoval)
{
    kCollisionInstance* a = sphere({10, 10, 0}, 1, 0x1, 0x0);
    kCollisionInstance* b = sphere({12, 10, 0}, 1, 0x2, 0x1); // b reacts to a
    kCollisionInstance* c = sphere({14, 10, 0}, 1, 0x4, 0x0); // matches neither way
    EXPECT_EQ(pairs(), (tPairs{{b, a}}));
    // Within the same cell: nothing changes.
    moveTo(*b, {15, 15, 0});
    EXPECT_EQ(pairs(), (tPairs{{b, a}}));
    // Into other cells: the pair goes; back near a, it comes again.
    moveTo(*b, {300, 300, 0});
    EXPECT_TRUE(pairs().empty());
    moveTo(*b, {11, 11, 0});
    EXPECT_EQ(pairs(), (tPairs{{b, a}}));
    b->setEnabled(false);
    commit();
    EXPECT_TRUE(pairs().empty());
    b->setEnabled(true);
    commit();
    EXPECT_EQ(pairs(), (tPairs{{b, a}}));
    a->submitDeactivationTransaction();
    commit();
    EXPECT_TRUE(pairs().empty());
    (void)c;
}

TEST_F(CollisionWorld, UnlinkingKeepsTheOrderOfTheOtherPairs)
{
    // Four geoms in one cell: each new one pairs with those already in the
    // bucket, newest first, and its pairs go to the end of the list.
    kCollisionInstance* a = sphere({10, 10, 0}, 1);
    kCollisionInstance* b = sphere({11, 10, 0}, 1);
    kCollisionInstance* c = sphere({12, 10, 0}, 1);
    kCollisionInstance* d = sphere({13, 10, 0}, 1);
    EXPECT_EQ(pairs(), (tPairs{{b, a}, {c, b}, {c, a}, {d, c}, {d, b}, {d, a}}));
    c->submitDeactivationTransaction();
    commit();
    EXPECT_EQ(pairs(), (tPairs{{b, a}, {d, b}, {d, a}}));
    // Away and back: b's pairs go, and come back at the end with b first.
    moveTo(*b, {300, 300, 0});
    moveTo(*b, {11, 11, 0});
    EXPECT_EQ(pairs(), (tPairs{{d, a}, {b, d}, {b, a}}));
    // Many unlinks between two reads of the list, of geoms that are first
    // and second in pairs that stay.
    for (int i = 0; i < 200; ++i)
    {
        moveTo(*a, {300, 300, 0});
        moveTo(*a, {10, 10, 0});
        moveTo(*d, {300, 300, 0});
        moveTo(*d, {13, 10, 0});
    }
    EXPECT_EQ(pairs(), (tPairs{{a, b}, {d, a}, {d, b}}));
    c->submitActivationTransaction();
    commit();
    EXPECT_EQ(pairs(), (tPairs{{a, b}, {d, a}, {d, b}, {c, d}, {c, a}, {c, b}}));
    b->submitDeactivationTransaction();
    commit();
    EXPECT_EQ(pairs(), (tPairs{{d, a}, {c, d}, {c, a}}));
}

TEST_F(CollisionWorld, WorldPassTellsPairsInListOrderWithUnlinkedGeomsLeftOut)
{
    // Four touching geoms in one cell, each hearing about the others.
    tListener heard;
    std::vector<kCollisionInstance*> g;
    for (int i = 0; i < 4; ++i)
    {
        g.push_back(sphere({10.0f + i, 10, 0}, 2));
        g.back()->setListener(&heard);
    }
    kCollisionInstance *a = g[0], *b = g[1], *c = g[2], *d = g[3];
    // c unlinked and b away and back, with no read of the list between:
    // the pass tells the pairs in list order, as getClosePairs gives them
    // afterwards, and none of c's.
    c->submitDeactivationTransaction();
    commit();
    moveTo(*b, {300, 300, 0});
    moveTo(*b, {11, 11, 0});
    EXPECT_FALSE(collision->collideWorld());
    const tPairs expected{{d, a}, {b, d}, {b, a}};
    ASSERT_EQ(heard.calls.size(), 2 * expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(heard.calls[2 * i].self, expected[i].first) << i;
        EXPECT_EQ(heard.calls[2 * i].other, expected[i].second) << i;
        EXPECT_EQ(heard.calls[2 * i + 1].self, expected[i].second) << i;
    }
    EXPECT_EQ(pairs(), expected);
}

class tRecorder : public kABCGeomAction
{
public:
    void onGeom(kPlacedGeom& geom) override { seen.push_back(geom.owner); }
    std::vector<kCollisionInstance*> seen;
};

TEST_F(CollisionWorld, RayWalkVisitsCellsInOrder)
{
    kCollisionInstance* c00 = sphere({20, 20, 0}, 1);
    kCollisionInstance* c10 = sphere({60, 20, 0}, 1);
    kCollisionInstance* c01 = sphere({20, 60, 0}, 1);
    kCollisionInstance* c11 = sphere({60, 60, 0}, 1);
    tRecorder first;
    space().raycast(1, 39.9f, 79, 40.9f, ~0u, 0, nullptr, first);
    EXPECT_EQ(first.seen, (std::vector<kCollisionInstance*>{c00, c01, c11}));
    tRecorder second;
    space().raycast(39, 39.9f, 79, 40.9f, ~0u, 0, nullptr, second);
    EXPECT_EQ(second.seen, (std::vector<kCollisionInstance*>{c00, c10, c11}));
    tRecorder point;
    space().raycast(61, 61, 61, 61, ~0u, 0, nullptr, point);
    EXPECT_EQ(point.seen, (std::vector<kCollisionInstance*>{c11}));
    tRecorder broken;
    space().raycast(61, 61, std::nanf(""), 61, ~0u, 0, nullptr, broken);
    EXPECT_EQ(broken.seen, (std::vector<kCollisionInstance*>{c11})) << "a non-finite end ends the walk";
}

// The centre of cell (cx, cy).
kVectorF3 cellCentre(int cx, int cy)
{
    return kVectorF3(40.0f * static_cast<float>(cx) + 20.0f, 40.0f * static_cast<float>(cy) + 20.0f, 0.0f);
}

TEST_F(CollisionWorld, AGeomOverManyCellsPairsAndIsFoundInCellOrder)
{
    // Small geoms in single cells, then a radius-60 sphere at (100, 100)
    // covering cells 0..4 x 0..4 (25 cells, 25 links). Its pairs come in the
    // order its cells are walked, x outer and y inner, newest first within a
    // bucket; a far geom whose cell shares a bucket with cell (1, 2) pairs
    // there; one that matches neither way does not pair but is still a
    // candidate of a query.
    int ax = 0;
    int ay = 0;
    for (int x = -100; x > -1000 && ax == 0; --x)
        for (int y = -100; y > -1000 && ax == 0; --y)
            if (kHashSpace::bucketOf(x, y) == kHashSpace::bucketOf(1, 2))
            {
                ax = x;
                ay = y;
            }
    ASSERT_NE(ax, 0) << "no far cell shares the bucket of (1, 2)";
    std::vector<int> used;
    for (int x = 0; x <= 4; ++x)
        for (int y = 0; y <= 4; ++y)
            used.push_back(kHashSpace::bucketOf(x, y));
    std::sort(used.begin(), used.end());
    ASSERT_EQ(std::unique(used.begin(), used.end()), used.end())
        << "the covered cells have buckets of their own";

    kCollisionInstance* s44 = sphere(cellCentre(4, 4), 1);
    kCollisionInstance* s00 = sphere(cellCentre(0, 0), 1);
    kCollisionInstance* s31 = sphere(cellCentre(3, 1), 1);
    kCollisionInstance* s30 = sphere(cellCentre(3, 0), 1);
    kCollisionInstance* s04 = sphere(cellCentre(0, 4), 1);
    kCollisionInstance* p = sphere(cellCentre(2, 2), 1);
    kCollisionInstance* q = sphere(cellCentre(2, 2) + kVectorF3(5, 0, 0), 1);
    kCollisionInstance* alias = sphere(cellCentre(ax, ay), 1);
    kCollisionInstance* m = sphere(cellCentre(1, 1), 1, 0x4, 0x0);
    kCollisionInstance* g = sphere({100, 100, 0}, 60);
    EXPECT_EQ(g->getPlacedGeom().linkCount, 25);
    const tPairs all{{q, p}, {g, s00}, {g, s04}, {g, alias}, {g, q}, {g, p}, {g, s30}, {g, s31}, {g, s44}};
    EXPECT_EQ(pairs(), all);

    // A query over the same cells: g heads every bucket, so it comes first.
    tRecorder found;
    space().queryRectangle(100, 100, 60, 60, ~0u, 0, nullptr, found);
    EXPECT_EQ(found.seen, (std::vector<kCollisionInstance*>{g, s00, s04, m, alias, q, p, s30, s31, s44}));
    // A rectangle with a negative half height covers no cell.
    tRecorder none;
    space().queryRectangle(20, 20, 5, -30, ~0u, 0, nullptr, none);
    EXPECT_TRUE(none.seen.empty());

    // Away and back: g's pairs go, then come again at the end in cell order.
    moveTo(*g, {2000, 2000, 0});
    EXPECT_EQ(pairs(), (tPairs{{q, p}}));
    moveTo(*g, {100, 100, 0});
    EXPECT_EQ(pairs(), all);
}

TEST_F(CollisionWorld, MovesOfOneFlushPairInCommitOrderWithTheMasksOfTheFlush)
{
    kCollisionInstance* a = sphere({10, 10, 0}, 1);
    kCollisionInstance* b = sphere({300, 300, 0}, 1);
    kCollisionInstance* c = sphere({500, 500, 0}, 1);
    ASSERT_TRUE(pairs().empty());
    // One flush commits the newest request first: c joins a's cell, then b
    // finds c at the head of the bucket and a after it.
    b->submitTransformTransaction(kTransform({12, 10, 0}, 1.0f, IDENTITY));
    c->submitTransformTransaction(kTransform({14, 10, 0}, 1.0f, IDENTITY));
    world->flushSceneDatabase();
    // Pairs are made when the moves are committed: masks changed after the
    // flush apply only to pairs made later.
    a->initialiseCollisionMasks(0, 0);
    EXPECT_EQ(pairs(), (tPairs{{c, a}, {b, c}, {b, a}}));
}

TEST_F(CollisionWorld, AGeomMovedTwiceBeforeItsRelinkPairsAsIfEachMoveHadBeenLinked)
{
    kCollisionInstance* a = sphere({10, 10, 0}, 1);
    kCollisionInstance* b = sphere({300, 300, 0}, 1);
    kCollisionInstance* c = sphere({500, 500, 0}, 1);
    kCollisionInstance* d = sphere({700, 700, 0}, 1);
    kPlacedGeom& bGeom = b->getPlacedGeom();
    kPlacedGeom& dGeom = d->getPlacedGeom();
    // b into a's cell, then d, then b on to c's cell, with no flush between.
    bGeom.centre.x = 12;
    bGeom.centre.y = 10;
    space().reinsert(bGeom);
    dGeom.centre.x = 14;
    dGeom.centre.y = 10;
    space().reinsert(dGeom);
    bGeom.centre.x = 502;
    bGeom.centre.y = 500;
    space().reinsert(bGeom);
    // d met b in a's cell before b left: that pair went with b, and b's
    // pair with c comes after d's with a.
    EXPECT_EQ(pairs(), (tPairs{{d, a}, {b, c}}));
    // A query sees a geom where it last went, newest first in the bucket.
    dGeom.centre.x = 504;
    dGeom.centre.y = 500;
    space().reinsert(dGeom);
    tRecorder near;
    space().queryRectangle(500, 500, 5, 5, ~0u, 0, nullptr, near);
    EXPECT_EQ(near.seen, (std::vector<kCollisionInstance*>{d, b, c}));
}

TEST_F(CollisionWorld, ManyMovesOfOneFlushPairAsWhenEachIsFlushedAlone)
{
    // A world large enough for the re-links to fetch ahead: 128 x 128
    // spheres one per cell, then 40 of them moved into the next cell up,
    // once all in one flush and once one flush each in the same order.
    constexpr int SIDE = 128;
    constexpr int MOVED = 40;
    const auto build = [](kCollisionComponent& component, std::vector<kCollisionInstance*>& shapes)
    {
        kCollisionSphere* element = component.loadCollisionSphere(1, 1, 1);
        for (int i = 0; i < SIDE * SIDE; ++i)
        {
            auto* shape = static_cast<kCollisionInstance*>(
                element->createInstance(kTransform(cellCentre(i / SIDE, i % SIDE), 1.0f, IDENTITY)));
            shape->submitActivationTransaction();
            shapes.push_back(shape);
        }
    };
    const auto target = [](int m) { return cellCentre(3 * m % SIDE, 3 * m / SIDE + 1); };
    const auto moved = [](int m) { return (3 * m % SIDE) * SIDE + 3 * m / SIDE; };
    const auto indexPairs = [](kHashSpace& space, const std::vector<kCollisionInstance*>& shapes)
    {
        std::map<const kCollisionInstance*, long> index;
        for (std::size_t i = 0; i < shapes.size(); ++i)
            index[shapes[i]] = static_cast<long>(i);
        std::vector<std::pair<long, long>> out;
        for (const kHashSpace::tClosePair& p : space.getClosePairs())
            out.emplace_back(index.at(p.first->owner), index.at(p.second->owner));
        return out;
    };

    std::vector<kCollisionInstance*> together;
    build(*collision, together);
    commit();
    for (int m = 0; m < MOVED; ++m)
        together[moved(m)]->submitTransformTransaction(kTransform(target(m), 1.0f, IDENTITY));
    world->flushSceneDatabase();

    kWorld* other = new kWorld();
    other->initialise();
    auto* otherCollision = new kCollisionComponent(*other);
    other->addWorldComponent(otherCollision);
    std::vector<kCollisionInstance*> alone;
    build(*otherCollision, alone);
    for (int i = 0; i < 3; ++i)
        other->flushSceneDatabase();
    // The flush met the newest request first.
    for (int m = MOVED - 1; m >= 0; --m)
    {
        alone[moved(m)]->submitTransformTransaction(kTransform(target(m), 1.0f, IDENTITY));
        other->flushSceneDatabase();
    }

    const auto expected = indexPairs(*otherCollision->getView()->getHashSpace(), alone);
    EXPECT_EQ(indexPairs(space(), together), expected);
    // Each moved sphere pairs with the one whose cell it entered (one index up).
    for (int m = 0; m < MOVED; ++m)
        EXPECT_NE(std::find(expected.begin(), expected.end(), std::pair<long, long>(moved(m), moved(m) + 1)),
                  expected.end())
            << m;
    delete other;
}

TEST_F(CollisionWorld, ALongRayVisitsEveryCellToItsEnd)
{
    // Along the row y = -1 from cell 0: geoms placed out of walk order are
    // found in it, the last in the end cell. Rows of 16, 17 and 21 cells.
    std::vector<int> cells{20, 17, 16, 15, 2};
    std::vector<kCollisionInstance*> at;
    for (int x : cells)
        at.push_back(sphere(cellCentre(x, -1), 1));
    struct tCase
    {
        float endX;
        std::vector<kCollisionInstance*> expected;
    };
    const tCase cases[] = {
        {639.0f, {at[4], at[3]}},
        {679.0f, {at[4], at[3], at[2]}},
        {839.0f, {at[4], at[3], at[2], at[1], at[0]}},
    };
    for (const tCase& c : cases)
    {
        tRecorder seen;
        space().raycast(1, -20, c.endX, -20, ~0u, 0, nullptr, seen);
        EXPECT_EQ(seen.seen, c.expected) << c.endX;
    }
}

TEST_F(CollisionWorld, QueriesHonourMasksAndTheSkipListener)
{
    tListener mine;
    kCollisionInstance* a = sphere({0, 0, 0}, 1, 0x1, 0);
    kCollisionInstance* b = sphere({1, 0, 0}, 1, 0x2, 0);
    kCollisionInstance* own = sphere({0, 1, 0}, 1, 0x3, 0);
    own->setListener(&mine);
    ktArray<ktCollisionResult<kContactData>> hits;
    EXPECT_TRUE(collision->collideGeom(kGeom::sphere({0.5f, 0.5f, 0}, 1), 0x3, 0, &mine, hits));
    ASSERT_EQ(hits.getCount(), 2) << "the skip listener's shape is never found";
    EXPECT_TRUE((hits[0].instance == a && hits[1].instance == b) ||
                (hits[0].instance == b && hits[1].instance == a));
    hits.clear();
    EXPECT_TRUE(collision->collideGeom(kGeom::sphere({0.5f, 0.5f, 0}, 1), 0x3, 0x2, nullptr, hits));
    ASSERT_EQ(hits.getCount(), 1) << "b and own are excluded";
    EXPECT_EQ(hits[0].instance, a);
    // The array forms append; the result counts the older entries too.
    EXPECT_TRUE(collision->collideGeom(kGeom::sphere({50, 50, 0}, 1), 0x3, 0, nullptr, hits));
    EXPECT_EQ(hits.getCount(), 1);
}

TEST_F(CollisionWorld, RaycastNearestAndMiss)
{
    kCollisionInstance* far = box({10, 0, 0}, {1, 1, 1});
    kCollisionInstance* near = sphere({5, 0, 0}, 1);
    kRaycastData out;
    EXPECT_EQ(collision->raycast({0, 0, 0}, {1, 0, 0}, 100, 1, 0, nullptr, out), near);
    EXPECT_FLOAT_EQ(out.distance, 4.0f);
    EXPECT_EQ(collision->raycast({0, 0, 0}, {1, 0, 0}, 100, 1, 0, nullptr, out), near);
    EXPECT_EQ(collision->raycast({0, 3, 0}, {1, 0, 0}, 100, 1, 0, nullptr, out), nullptr);
    EXPECT_EQ(out.distance, kMath::K_FLOAT_MAX);
    EXPECT_EQ(out.normal.squaredLength(), 0.0f);
    EXPECT_EQ(collision->raycast({10, 0, 0}, {0, 1, 0}, 100, 1, 0, nullptr, out), far);
    EXPECT_EQ(out.distance, 0.0f) << "origin inside";
    EXPECT_EQ(out.normal.y, -1.0f);
}

TEST_F(CollisionWorld, SweepStartingInsideReportsAContact)
{
    kCollisionInstance* wall = box({0, 0, 0}, {1, 5, 5});
    ktArray<ktCollisionResult<kSweepData>> sweeps;
    ktArray<ktCollisionResult<kContactData>> contacts;
    EXPECT_TRUE(
        collision->sweepGeom(kGeom::sphere({1.5f, 0, 0}, 1), {5, 0, 0}, 1, nullptr, sweeps, contacts));
    EXPECT_EQ(sweeps.getCount(), 0);
    ASSERT_EQ(contacts.getCount(), 1);
    kSweepData out;
    EXPECT_EQ(collision->sweepGeom(kGeom::sphere({1.5f, 0, 0}, 1), {5, 0, 0}, 1, nullptr, out), wall);
    EXPECT_EQ(out.time, 0.0f);
    EXPECT_EQ(collision->sweepGeom(kGeom::sphere({5, 0, 0}, 1), {0, 0, 0}, 1, nullptr, out), wall);
    EXPECT_NEAR(out.time, 0.6f, 1e-6f);
    EXPECT_NEAR(out.normal.x, 1.0f, 1e-6f);
}

// Sweeps and moves run for every moving object every frame: their storage
// is the view's own (from the view's heap), grows to the most a query
// needed, and is used again by every later query.
TEST_F(CollisionWorld, SweepsAndMovesReuseTheViewsStorage)
{
    kTestGateHeap heap("CollisionViewTestHeap");
    kCollisionView* view = new (heap) kCollisionView(*world);
    ASSERT_NE(view, nullptr);
    // A placed geom lies in one hash space only: this view takes the place
    // of the component's, which has nothing yet.
    world->removeView(*collision->getView());
    world->addView(*view);
    // A row of posts along +x, every one in a sweep's way, and a wall to start inside.
    for (int i = 0; i < 12; ++i)
        box({static_cast<float>(3 * i + 3), 0, 0}, {0.5f, 0.5f, 0.5f});
    box({0, 10, 0}, {1, 1, 1});
    const int madeOnly = heap.requests;
    auto queries = [&]
    {
        ktArray<ktCollisionResult<kSweepData>> sweeps;
        ktArray<ktCollisionResult<kContactData>> contacts;
        kSweepData out;
        EXPECT_NE(view->sweepGeom(kGeom::sphere({0, 0, 0}, 0.5f), {40, 0, 0}, 1, nullptr, out), nullptr);
        EXPECT_NE(view->sweepGeom(kGeom::sphere({0, 10.5f, 0}, 1), {0, 20, 0}, 1, nullptr, out), nullptr);
        kGeom geom = kGeom::sphere({0, 0, 0}, 0.5f);
        kVectorF3 target(40, 0, 0);
        EXPECT_TRUE(view->moveGeom(geom, target, {1, 0, 0}, 1, {}, nullptr));
        EXPECT_NEAR(geom.centre.x, 2.0f - kCollisionView::SKIN, 1e-4f) << "stopped at the first post";
    };
    queries();
    EXPECT_GT(heap.requests, madeOnly) << "the storage is the view's";
    const int grown = heap.requests;
    for (int i = 0; i < 50; ++i)
        queries();
    EXPECT_EQ(heap.requests, grown);
    // The world takes its instances out of the view as it goes; the view
    // goes after it.
    delete world;
    world = nullptr;
    delete view;
}

TEST_F(CollisionWorld, MoveOutOfTwoWalls)
{
    box({-2, 0, 0}, {1, 5, 5});
    box({0, -2, 0}, {5, 1, 5});
    kGeom geom = kGeom::sphere({-0.5f, -0.5f, 0}, 1); // 0.5 deep into each wall
    kVectorF3 target(3, 3, 0);
    EXPECT_TRUE(collision->moveGeom(geom, target, {1, 1, 0}, 1, {}, nullptr));
    EXPECT_NEAR(geom.centre.x, 0.01f, 1e-5f);
    EXPECT_NEAR(geom.centre.y, 0.01f, 1e-5f);
    EXPECT_EQ(geom.getRadius(), 1.0f);
    EXPECT_EQ(target.x, 3.0f) << "the target stays";
}

TEST_F(CollisionWorld, MoveStopsAtAWallAndSlides)
{
    box({0, 0, 0}, {1, 5, 5}); // its +x face at x = 1
    // Straight into the wall: stopped 0.01 off it, nothing left to slide.
    kGeom geom = kGeom::sphere({5, 0, 0}, 1);
    kVectorF3 target(0, 0, 0);
    EXPECT_TRUE(collision->moveGeom(geom, target, {-1, 0, 0}, 1, {}, nullptr));
    EXPECT_NEAR(geom.centre.x, 2.01f, 1e-5f);
    EXPECT_EQ(target.x, geom.centre.x);
    EXPECT_EQ(target.y, geom.centre.y);
    // At an angle: the rest slides along the face.
    geom = kGeom::sphere({5, 0, 0}, 1);
    target = kVectorF3(0, 5, 0);
    EXPECT_TRUE(collision->moveGeom(geom, target, {-1, 1, 0}, 1, {}, nullptr));
    EXPECT_NEAR(geom.centre.x, 2.01f, 1e-5f);
    EXPECT_NEAR(target.x, 2.01f, 1e-5f);
    EXPECT_NEAR(target.y, 5.0f, 1e-5f);
    // Free motion.
    geom = kGeom::sphere({5, 0, 0}, 1);
    target = kVectorF3(8, 1, 0);
    EXPECT_FALSE(collision->moveGeom(geom, target, {1, 0, 0}, 1, {}, nullptr));
    EXPECT_EQ(geom.centre.x, 8.0f);
}

TEST_F(CollisionWorld, SlidingUpASlopeIsDamped)
{
    // A slope of 45 degrees rising towards -x: a box turned about y.
    const float h = std::sqrt(0.5f);
    box({0, 0, 0}, {10, 10, 1}, 1, 1,
        kQuatF4(0, std::sin(kMath::K_QUARTER_PI * 0.5f), 0, std::cos(kMath::K_QUARTER_PI * 0.5f)));
    // Its top face normal: the turned z axis.
    kVectorF3 n(h, 0, h);
    // Come down onto the slope with a horizontal push into it (-x).
    const kVectorF3 start = n * 4.0f;
    kGeom geom = kGeom::sphere(start, 1);
    kVectorF3 target = start + kVectorF3(-4, 0, 0);
    const kVectorF3 up(0, 0, 1);
    ASSERT_TRUE(collision->moveGeom(geom, target, {-1, 0, 0}, 1, up, nullptr));
    const kVectorF3 position(geom.centre.x, geom.centre.y, geom.centre.z);
    // Contact one radius plus the skin off the face.
    EXPECT_NEAR(position.dot(n), 2.01f, 1e-4f);
    // Undamped slide: the rest with its normal part removed; up the slope the
    // cosine with up is sqrt 1/2, so it keeps 1 - sqrt 1/2 of it.
    const kVectorF3 rest = start + kVectorF3(-4, 0, 0) - position;
    const kVectorF3 slide = rest - n * rest.dot(n);
    const kVectorF3 expected = position + slide * (1.0f - h);
    EXPECT_NEAR(target.x, expected.x, 1e-4f);
    EXPECT_NEAR(target.z, expected.z, 1e-4f);
    EXPECT_GT(target.z, position.z) << "still up the slope, only slower";
    // Sliding down is not damped.
    geom = kGeom::sphere(n * 4.0f, 1);
    target = n * 4.0f + kVectorF3(-2, 0, -6);
    ASSERT_TRUE(collision->moveGeom(geom, target, {-2, 0, -6}, 1, up, nullptr));
    const kVectorF3 p2(geom.centre.x, geom.centre.y, geom.centre.z);
    const kVectorF3 rest2 = n * 4.0f + kVectorF3(-2, 0, -6) - p2;
    const kVectorF3 slide2 = rest2 - n * rest2.dot(n);
    EXPECT_NEAR(target.x, p2.x + slide2.x, 1e-4f);
    EXPECT_NEAR(target.z, p2.z + slide2.z, 1e-4f);
}

TEST_F(CollisionWorld, WorldPassTellsOnlyTheSidesThatReact)
{
    tListener la;
    tListener lb;
    kCollisionInstance* a = sphere({0, 0, 0}, 1, 0x1, 0x2);    // reacts to b
    kCollisionInstance* b = sphere({1.5f, 0, 0}, 1, 0x2, 0x0); // reacts to nothing
    a->setListener(&la);
    b->setListener(&lb);
    EXPECT_FALSE(collision->collideWorld());
    ASSERT_EQ(la.calls.size(), 1u);
    EXPECT_TRUE(lb.calls.empty());
    EXPECT_EQ(la.calls[0].self, a);
    EXPECT_EQ(la.calls[0].other, b);
    EXPECT_EQ(la.calls[0].otherListener, &lb);
    EXPECT_NEAR(la.calls[0].normal.x, -1.0f, 1e-6f) << "pushes a away from b";
    // Both react: both hear, each from its own side.
    b->initialiseCollisionMasks(0x2, 0x1);
    la.calls.clear();
    EXPECT_FALSE(collision->collideWorld());
    ASSERT_EQ(la.calls.size(), 1u);
    ASSERT_EQ(lb.calls.size(), 1u);
    EXPECT_EQ(lb.calls[0].self, b);
    EXPECT_NEAR(lb.calls[0].normal.x, 1.0f, 1e-6f);
    // Apart: nothing.
    moveTo(*b, {5, 0, 0});
    EXPECT_TRUE(collision->collideWorld());
}
// A space that has counted its walks almost to the last stamp.
class tLongRunningSpace : public kHashSpace
{
public:
    using kHashSpace::setStamp;
};

class tGathered : public kABCGeomAction
{
public:
    void onGeom(kPlacedGeom& geom) override { found.push_back(&geom); }
    std::vector<kPlacedGeom*> found;
};

// After 2^31 walks the stamp comes round: it must neither overflow (the
// sanitizer build stops on it) nor leave a geom holding the stamp a later
// walk takes, which that walk would skip.
TEST(CollisionSpace, WalksStillFindEveryGeomWhenTheStampComesRound)
{
    auto* space = new tLongRunningSpace();
    kPlacedGeom a, b;
    static_cast<kGeom&>(a) = kGeom::sphere({10, 10, 0}, 2);
    static_cast<kGeom&>(b) = kGeom::sphere({15, 10, 0}, 2);
    a.initialiseCollisionMasks(1, 1);
    b.initialiseCollisionMasks(1, 1);
    ASSERT_TRUE(space->insert(a));
    ASSERT_TRUE(space->insert(b));
    space->setStamp(kHashSpace::LAST_STAMP - 1);
    const auto walk = [&]
    {
        tGathered gathered;
        space->queryRectangle(12, 10, 8, 8, 1, 0, nullptr, gathered);
        return gathered.found;
    };
    const std::vector<kPlacedGeom*> both{&b, &a};
    EXPECT_EQ(walk(), both) << "the last stamp";
    // Geoms last met 2^32 walks before: each holds a stamp the next walk
    // would take if the count only wrapped round (b) or only started again
    // without marking the geoms unvisited (a).
    a.visitStamp = 1;
    b.visitStamp = std::numeric_limits<std::int32_t>::min();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(walk(), both) << "walk " << i << " after the count came round";
    // A geom inserted at the last stamp is met like any other.
    kPlacedGeom c;
    static_cast<kGeom&>(c) = kGeom::sphere({20, 10, 0}, 2);
    c.initialiseCollisionMasks(1, 1);
    space->setStamp(kHashSpace::LAST_STAMP);
    ASSERT_TRUE(space->insert(c));
    EXPECT_EQ(walk(), (std::vector<kPlacedGeom*>{&c, &b, &a}));
    space->remove(c);
    space->remove(b);
    space->remove(a);
    delete space;
}

// A shape whose handle slot cannot open (the table of instances full) is
// refused with the reason, not made unreachable by every handle and query;
// the shape beside it answers as before, and one is made once a slot is
// free again.
TEST_F(CollisionWorld, AShapeNoHandleCanReachIsRefused)
{
    kCollisionInstance* live = sphere(kVectorF3(0, 0, 0), 1.0f);
    kHandleSlots& slots = kInstanceHandle::getSlots();
    struct tLimit
    {
        kHandleSlots& slots;
        ~tLimit() { slots.setOpenLimit(0); }
    } limit{slots};
    kCollisionElement* element = collision->loadCollisionSphere(1.0f, 1, 1);
    ASSERT_NE(element, nullptr);
    slots.setOpenLimit(slots.getOpenCount());
    testing::internal::CaptureStderr();
    EXPECT_EQ(element->createInstance(kTransform(kVectorF3(3, 0, 0), 1.0f, IDENTITY)), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the table of instance handles cannot grow"), std::string::npos) << said;
    commit();
    EXPECT_EQ(kInstanceHandle(live).get(), live);
    slots.setOpenLimit(0);
    kInstance* made = element->createInstance(kTransform(kVectorF3(3, 0, 0), 1.0f, IDENTITY));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(kInstanceHandle(made).get(), made);
}
} // namespace
