// Bodies on a flat floor (top at z = 0): gravity with drag, the ground snap
// and its strict limit, the move threshold, sweeps blocked by a wall, the
// forced re-probe after the last blocked sweep, ground-change reports and
// the pool's order, and a ground object destroyed under a body.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "framework/DynamicsSystem/kDynamicsSystem.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "support/kTestSupport_FlatCollision.h"

using flattest::mask;

namespace
{
using tGround = flattest::tPlainListener;

// Records what the body reports, in order.
struct tListener final : kiGroundObjectListener
{
    void onGroundObjectChange(kABCCollisionListener* object) override
    {
        log.push_back(object ? "object" : "no object");
    }
    void onGroundContactStatusChange(bool contact) override
    {
        log.push_back(contact ? "contact" : "no contact");
    }
    std::vector<std::string> log;
};

// A game object whose shape a body can stand on: it answers the collision
// listener's name, as the game's props and platforms do.
class tGroundObject final : public kGameObject, public kABCCollisionListener
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        if (std::string(name) == "kABCCollisionListener")
            return interfaceOffset<kABCCollisionListener>(this);
        return kGameObject::getThunk(name);
    }
    void onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener*, const kContactData&) override
    {
    }
};

// Every sweep goes half way and is blocked.
class kStuckBody : public kDynamicsBody
{
public:
    bool sweepToInner(kVectorF3& from, kVectorF3& to, const kVectorF3&) override
    {
        ++sweeps;
        from = from + (to - from) * 0.5f;
        return true;
    }
    int sweeps = 0;
};

class DynamicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        system.initialise(world);
        system.setWallMask(mask("Wall"));
        system.setMovingSolidMask(mask("MovingSolid"));
        system.setFloorMask(mask("Floor"));
        flat.floor->setListener(&ground);
    }
    kDynamicsBody& body(const kVectorF3& at)
    {
        kDynamicsBody* b = system.createBody(owner, at);
        EXPECT_NE(b, nullptr);
        return *b;
    }

    kWorld world;
    flattest::tFlatCollision flat{world};
    tGround ground;
    kDynamicsSystem system;
    kGameObject owner;
};

TEST_F(DynamicsTest, GravityFallsWithDragTowardsItsLimit)
{
    kDynamicsBody& b = body(kVectorF3(0.0f, 0.0f, 100.0f));
    kVectorF3 impulse(1.0f, 1.0f, 1.0f);
    ASSERT_TRUE(b.applyGravity(0.5f, impulse));
    EXPECT_EQ(impulse.x, 0.0f);
    EXPECT_EQ(impulse.z, 0.0f); // the speed before this step was 0
    EXPECT_FLOAT_EQ(b.getFallSpeed(), 98.2f * 0.5f);

    ASSERT_TRUE(b.applyGravity(0.5f, impulse));
    EXPECT_FLOAT_EQ(impulse.z, -98.2f * 0.5f * 0.5f);

    b.m_fallSpeed = 982.0f; // gravity / drag: the speed no longer grows
    ASSERT_TRUE(b.applyGravity(0.25f, impulse));
    EXPECT_FLOAT_EQ(b.getFallSpeed(), 982.0f);

    b.m_gravityEnabled = false;
    EXPECT_FALSE(b.applyGravity(0.25f, impulse));
    EXPECT_EQ(b.getFallSpeed(), 0.0f);
}

TEST_F(DynamicsTest, GroundWithinHeightPlusToleranceSnapsStrictly)
{
    struct tCase
    {
        float z;
        bool contact;
        float endZ;
        float height;
    };
    const tCase cases[] = {
        {5.9f, true, 4.0f, 4.0f},       // pulled down by 1.9
        {6.0f, false, 6.0f, 6.0f},      // 6.0 is not below 4 + 2
        {3.0f, true, 4.0f, 4.0f},       // lifted onto the ground height
        {60.0f, false, 60.0f, FLT_MAX}, // beyond the 50 probe
    };
    for (const tCase& c : cases)
    {
        kDynamicsBody& b = body(kVectorF3(0.0f, 0.0f, c.z));
        b.teleport(kVectorF3(1.0f, 2.0f, c.z));
        EXPECT_EQ(b.hasGroundContact(), c.contact) << c.z;
        EXPECT_FLOAT_EQ(b.getPosition().z, c.endZ) << c.z;
        EXPECT_FLOAT_EQ(b.getHeightAboveGround(), c.height) << c.z;
        EXPECT_EQ(b.getGroundObject(), c.contact ? &ground : nullptr) << c.z;
        EXPECT_EQ(b.isFalling(), !c.contact) << c.z;
    }
}

TEST_F(DynamicsTest, WithoutSnappingNoContactButTheHeightIsMeasured)
{
    kDynamicsBody& b = body(kVectorF3());
    b.m_groundSnapping = false;
    b.teleport(kVectorF3(0.0f, 0.0f, 5.0f));
    EXPECT_FALSE(b.hasGroundContact());
    EXPECT_FLOAT_EQ(b.getHeightAboveGround(), 5.0f);
    EXPECT_FLOAT_EQ(b.getPosition().z, 5.0f);
    EXPECT_EQ(b.getGroundObject(), nullptr);
}

TEST_F(DynamicsTest, MovesAtOrBelowTheThresholdAreDropped)
{
    struct tCase
    {
        float step;
        float endX;
    };
    const tCase cases[] = {{0.03f, 0.0f}, {0.04f, 0.04f}}; // squared 0.0009 and 0.0016
    for (const tCase& c : cases)
    {
        kDynamicsBody& b = body(kVectorF3());
        b.teleport(kVectorF3(0.0f, 0.0f, 4.0f));
        ASSERT_TRUE(b.hasGroundContact());
        EXPECT_FALSE(b.sweepTo(kVectorF3(c.step, 0.0f, 4.0f)));
        EXPECT_FLOAT_EQ(b.getPosition().x, c.endX) << c.step;
        EXPECT_FLOAT_EQ(b.getPosition().z, 4.0f) << c.step;
        EXPECT_TRUE(b.hasGroundContact()) << c.step;
    }
}

TEST_F(DynamicsTest, AWallStopsTheSweepAndTheMoveReportsBlocked)
{
    flat.box(kVectorF3(11.0f, 0.0f, 10.0f), kVectorF3(1.0f, 50.0f, 10.0f), mask("Wall")); // faces x = 10
    kDynamicsBody& b = body(kVectorF3());
    b.teleport(kVectorF3(0.0f, 0.0f, 4.0f));
    EXPECT_TRUE(b.sweepTo(kVectorF3(11.0f, 0.0f, 4.0f))); // a target inside the wall
    // The sphere of radius 3 touches it at x = 7 and stops the collision
    // skin, 0.01, short of it.
    EXPECT_NEAR(b.getPosition().x, 6.99f, 0.001f);
    EXPECT_FLOAT_EQ(b.getPosition().z, 4.0f);
    EXPECT_TRUE(b.hasGroundContact());

    // Along the wall nothing blocks.
    EXPECT_FALSE(b.sweepTo(kVectorF3(b.getPosition().x, 20.0f, 4.0f)));
    EXPECT_FLOAT_EQ(b.getPosition().y, 20.0f);
}

TEST_F(DynamicsTest, AMoveAtAnAngleSlidesAlongTheWall)
{
    flat.box(kVectorF3(11.0f, 0.0f, 10.0f), kVectorF3(1.0f, 50.0f, 10.0f), mask("Wall"));
    kDynamicsBody& b = body(kVectorF3());
    b.teleport(kVectorF3(0.0f, 0.0f, 4.0f));
    // Stopped a skin short of x = 7, the rest of the move slides along y:
    // the second sweep reaches the slid target.
    EXPECT_FALSE(b.sweepTo(kVectorF3(11.0f, 5.0f, 4.0f)));
    EXPECT_NEAR(b.getPosition().x, 6.99f, 0.001f);
    EXPECT_NEAR(b.getPosition().y, 5.0f, 0.01f);
}

TEST_F(DynamicsTest, ASphereProbeMeasuresFromItsSurface)
{
    kDynamicsBody& b = body(kVectorF3());
    b.m_probeRadius = 1.0f;
    b.teleport(kVectorF3(0.0f, 0.0f, 5.0f)); // the sphere meets the floor after 4 of its 50
    EXPECT_TRUE(b.hasGroundContact());
    EXPECT_FLOAT_EQ(b.getPosition().z, 4.0f);
    b.teleport(kVectorF3(0.0f, 0.0f, 6.5f));
    EXPECT_FALSE(b.hasGroundContact());
    EXPECT_FLOAT_EQ(b.getHeightAboveGround(), 6.5f);
}

TEST_F(DynamicsTest, ThreeBlockedSweepsKeepTheLastPointAndReprobeWithSnapping)
{
    kStuckBody b;
    system.initializeDerivedBody(b, owner, kVectorF3(0.0f, 0.0f, 5.0f));
    b.m_groundSnapping = false; // the last probe snaps anyway
    EXPECT_TRUE(b.sweepTo(kVectorF3(8.0f, 0.0f, 5.0f)));
    EXPECT_EQ(b.sweeps, 3);
    EXPECT_FLOAT_EQ(b.getPosition().x, 7.0f); // 4, 6, 7
    EXPECT_TRUE(b.hasGroundContact());
    EXPECT_FLOAT_EQ(b.getHeightAboveGround(), 4.0f);
}

// A hero's body: hovering 0.5 over the ground, its sphere (radius 1) centred
// 0.25 above it reaches 0.25 lower. On a platform solid to its sweeps as
// well as a floor (a moving platform's box) the sphere rests on the top, a
// skin (0.01) above it, and the body stands there: 0.76 over the top. Moves
// across the top, as small as a carried rider's step, get all the way; on a
// plain floor, which the sweep passes, it hovers at its ground height.
TEST_F(DynamicsTest, ABodyWhoseSphereReachesBelowItsHoverRestsOnASolidGroundAndCrossesIt)
{
    constexpr float TOP = 10.0f;
    flat.box(kVectorF3(0.0f, 0.0f, TOP - 0.5f), kVectorF3(5.0f, 5.0f, 0.5f), mask("MovingSolid") | mask("Floor"));
    struct tCase
    {
        float x;      // over the platform, or beyond it over the floor
        float ground; // the top it stands on
        float hover;  // where it stands above it
    };
    const tCase cases[] = {{0.0f, TOP, 0.76f}, {20.0f, 0.0f, 0.5f}};
    for (const tCase& c : cases)
    {
        kDynamicsBody& b = body(kVectorF3());
        b.m_groundHeight = 0.5f;
        b.setGeometrySphere(1.0f, 0.25f);
        b.teleport(kVectorF3(c.x, 0.0f, c.ground + 0.5f));
        ASSERT_TRUE(b.hasGroundContact()) << c.x;
        EXPECT_NEAR(b.getPosition().z, c.ground + c.hover, 1e-4f) << c.x;
        EXPECT_NEAR(b.getHeightAboveGround(), c.hover, 1e-4f) << c.x;
        for (const float step : {0.05f, 1.0f})
        {
            const kVectorF3 from = b.getPosition();
            EXPECT_FALSE(b.sweepTo(from + kVectorF3(0.0f, -step, 0.0f))) << c.x << " " << step;
            EXPECT_NEAR(b.getPosition().y, from.y - step, 1e-4f) << c.x << " " << step;
            EXPECT_NEAR(b.getPosition().z, c.ground + c.hover, 1e-4f) << c.x << " " << step;
        }
    }
    // A body whose sphere stays above its ground height (the default: 3
    // over 4) hovers at its ground height over the platform too.
    kDynamicsBody& b = body(kVectorF3());
    b.teleport(kVectorF3(0.0f, 0.0f, TOP + 5.0f));
    EXPECT_FLOAT_EQ(b.getPosition().z, TOP + 4.0f);
}

TEST_F(DynamicsTest, GroundChangesAreReportedOnceObjectBeforeContact)
{
    kDynamicsBody& b = body(kVectorF3());
    tListener listener;
    b.setGroundListener(&listener);
    b.teleport(kVectorF3(0.0f, 0.0f, 5.0f));
    b.teleport(kVectorF3(3.0f, 0.0f, 5.0f));
    b.teleport(kVectorF3(0.0f, 0.0f, 30.0f));
    EXPECT_EQ(listener.log, (std::vector<std::string>{"object", "contact", "no object", "no contact"}));
}

// A script destroys the platform a body stands on and a new one is made in
// its memory: the body must not take the new platform for the old one (it
// reports the change, so that an avatar rides the new one), and in between
// it answers no ground object rather than the freed one. While the first
// platform lives, standing on it is reported once, however often it is
// probed.
TEST_F(DynamicsTest, AGroundObjectDestroyedUnderTheBodyIsNoLongerItsGround)
{
    kDynamicsBody& b = body(kVectorF3());
    tListener listener;
    b.setGroundListener(&listener);
    alignas(tGroundObject) unsigned char memory[sizeof(tGroundObject)];
    auto* first = new (memory) tGroundObject;
    flat.floor->setListener(first);
    b.teleport(kVectorF3(0.0f, 0.0f, 5.0f));
    b.teleport(kVectorF3(3.0f, 0.0f, 5.0f));
    EXPECT_EQ(listener.log, (std::vector<std::string>{"object", "contact"}));
    EXPECT_EQ(b.getGroundObject(), static_cast<kABCCollisionListener*>(first));

    first->~tGroundObject();
    EXPECT_EQ(b.getGroundObject(), nullptr);
    auto* second = new (memory) tGroundObject;
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    flat.floor->setListener(second);
    b.teleport(kVectorF3(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(listener.log, (std::vector<std::string>{"object", "contact", "object"}));
    EXPECT_EQ(b.getGroundObject(), static_cast<kABCCollisionListener*>(second));
    b.teleport(kVectorF3(3.0f, 0.0f, 5.0f));
    EXPECT_EQ(listener.log.size(), 3u);
    flat.floor->setListener(&ground);
    second->~tGroundObject();
}

TEST_F(DynamicsTest, NewestBodyFirstAndReleasedBodiesComeBackRenewed)
{
    kDynamicsBody& first = body(kVectorF3());
    kDynamicsBody& second = body(kVectorF3());
    std::vector<kDynamicsBody*> order;
    system.forEachBody([&](kDynamicsBody& b) { order.push_back(&b); });
    EXPECT_EQ(order, (std::vector<kDynamicsBody*>{&second, &first}));

    second.m_sphereRadius = 9.0f;
    system.releaseBody(second);
    kDynamicsBody& again = body(kVectorF3());
    EXPECT_EQ(&again, &second);
    EXPECT_EQ(again.m_sphereRadius, 3.0f);
}
} // namespace
