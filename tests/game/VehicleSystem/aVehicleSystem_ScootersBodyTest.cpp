// The scooter's body on a flat floor (top at z = 0) with a wall whose face
// is the plane x = 4: a sphere already in the wall is pushed straight out
// by its depth and a skin; a sweep into the wall stops a skin short,
// reports the bump and slides along the wall, less the more the slide
// climbs the damping direction; each new piece of ground sends one bounce
// point on top of that piece, a ground made where a destroyed one was
// included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "framework/DynamicsSystem/kDynamicsSystem.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "game/VehicleSystem/aVehicleSystem_ScootersBody.h"
#include "support/kTestSupport_FlatCollision.h"
#include "tests/support/aTestSupport_AvatarControl.h"

using flattest::mask;

namespace
{
// Writes each message it is sent as avtest::message does, vectors rounded.
class tOwner : public kGameObject
{
public:
    bool processMessage(const kToken& name, const kMessageVariantArray& args) override
    {
        std::string line = std::string(name.str());
        for (std::int32_t i = 0; i < args.getCount(); ++i)
        {
            const kMessageVariant& a = args[i];
            if (a.getType() == kMessageVariant::tagOf<kVectorF3>())
                line += " " + avtest::vector(a.get<kVectorF3>());
            else if (a.getType() == kMessageVariant::tagOf<float>())
                line += " " + avtest::number(a.get<float>());
        }
        heard.push_back(line);
        return true;
    }
    std::vector<std::string> heard;
};

class ScootersBody : public ::testing::Test
{
protected:
    void SetUp() override
    {
        system.initialise(world);
        system.setWallMask(mask("Wall"));
        system.setFloorMask(mask("Floor"));
        wall = &flat.box(kVectorF3(5.0f, 0.0f, 5.0f), kVectorF3(1.0f, 50.0f, 10.0f), mask("Wall"));
        system.initializeDerivedBody(body, owner, kVectorF3(0.0f, 0.0f, 5.0f));
        body.setGeometrySphere(1.0f, 0.0f);
        body.m_groundHeight = 0.5f;
    }

    kWorld world;
    flattest::tFlatCollision flat{world};
    kDynamicsSystem system;
    tOwner owner;
    aScootersBody body;
    kCollisionInstance* wall = nullptr;
};

TEST_F(ScootersBody, AnOverlapIsPushedOutByItsDepthAndASkin)
{
    kVectorF3 position(3.5f, 0.0f, 5.0f), target(3.6f, 0.0f, 5.0f);
    EXPECT_TRUE(body.sweepToInner(position, target, kVectorF3(0.1f, 0.0f, 0.0f)));
    EXPECT_NEAR(position.x, 3.5f - 0.51f, 1e-4f);
    EXPECT_NEAR(position.y, 0.0f, 1e-5f);
    EXPECT_NEAR(target.x, 3.6f, 1e-6f) << "the target stays";
    EXPECT_TRUE(owner.heard.empty()) << "no bump for an overlap";
}

TEST_F(ScootersBody, ASweepIntoTheWallBumpsAndSlides)
{
    struct
    {
        kVectorF3 damping;
        float targetY;
    } cases[] = {
        {{0.0f, 0.0f, 0.8f}, 3.0f},  // sideways: no damping
        {{0.0f, 0.8f, 0.0f}, 1.8f},  // the slide climbs 0.8 of the damping: a fifth left
        {{0.0f, -0.8f, 0.0f}, 3.0f}, // against the damping: clamped to none
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(avtest::vector(c.damping));
        owner.heard.clear();
        body.m_slideDampingDirection = c.damping;
        kVectorF3 position(0.0f, 0.0f, 5.0f), target(6.0f, 3.0f, 5.0f);
        EXPECT_TRUE(body.sweepToInner(position, target, kVectorF3(6.0f, 3.0f, 0.0f)));
        // The sphere touches the face at x = 3, half way.
        EXPECT_NEAR(position.x, 2.99f, 1e-4f);
        EXPECT_NEAR(position.y, 1.5f, 1e-4f);
        EXPECT_NEAR(target.x, 2.99f, 1e-4f);
        EXPECT_NEAR(target.y, c.targetY, 1e-4f);
        EXPECT_EQ(owner.heard, std::vector<std::string>{"sweep_Bump -1,0,0 0.5 2.99,1.5,5"});
    }
    // A move straight into the wall has nothing to slide along.
    kVectorF3 position(0.0f, 0.0f, 5.0f), target(6.0f, 0.0f, 5.0f);
    EXPECT_TRUE(body.sweepToInner(position, target, kVectorF3(6.0f, 0.0f, 0.0f)));
    EXPECT_NEAR(target.x, 2.99f, 1e-4f);
    EXPECT_NEAR(target.y, 0.0f, 1e-5f);
    // Nothing in the way: straight there.
    position = kVectorF3(0.0f, 0.0f, 5.0f);
    target = kVectorF3(-3.0f, 0.0f, 5.0f);
    EXPECT_FALSE(body.sweepToInner(position, target, kVectorF3(-3.0f, 0.0f, 0.0f)));
    EXPECT_EQ(position.x, -3.0f);
}

TEST_F(ScootersBody, EachNewGroundSendsOneBouncePointOnItsTop)
{
    kCollisionInstance& step =
        flat.box(kVectorF3(2000.0f, 0.0f, 4.0f), kVectorF3(10.0f, 10.0f, 1.0f), mask("Floor"));
    kDynamicsBody::tBodyGroundData ground{kVectorF3(0.0f, 0.0f, 1.0f), 0.5f, flat.floor, true};
    body.setPosition(kVectorF3(0.0f, 0.0f, 0.5f), ground);
    body.setPosition(kVectorF3(1.0f, 0.0f, 0.5f), ground);
    // On top of the floor above its centre, at the ride height.
    EXPECT_EQ(owner.heard, std::vector<std::string>{"newBouncePoint 0,0,0.5"});
    EXPECT_EQ(body.getLastGroundInstance(), flat.floor);

    ground.instance = &step;
    body.setPosition(kVectorF3(2000.0f, 0.0f, 5.5f), ground);
    ground.instance = nullptr;
    body.setPosition(kVectorF3(2000.0f, 0.0f, 9.0f), ground);
    EXPECT_EQ(owner.heard, (std::vector<std::string>{"newBouncePoint 0,0,0.5", "newBouncePoint 2000,0,5.5"}));
}

TEST_F(ScootersBody, AGroundMadeWhereADestroyedOneWasIsANewGround)
{
    // A slab (a level's prop or platform) the scooter lands on is destroyed,
    // and a new one is made in the block the old one had: the engine's own
    // heaps give a freed block of the same size back first, as the game's
    // do. Both slabs come from one such heap (the checked build's default
    // heap serves blocks from the C allocator, which holds freed ones back).
    kABCHeap* heap = kMemorySystem::get().createHeap("ReusedGround", nullptr, false, false);
    ASSERT_NE(heap, nullptr);
    kCollisionBox& slab = *flat.component->loadCollisionBox(kVectorF3(10.0f, 10.0f, 1.0f), mask("Floor"), 0);
    const auto makeSlab = [&](float top)
    {
        const kTransform at(kVectorF3(3000.0f, 0.0f, top - 1.0f), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
        auto* made = new (*heap) kCollisionInstance(slab, at, slab.getRadius(), kInstance::PROPERTY_COLLISION,
                                                    slab.getColliderMask(), slab.getCollidesWithMask());
        made->submitActivationTransaction();
        flat.commit();
        return made;
    };
    kCollisionInstance* first = makeSlab(4.0f);
    kDynamicsBody::tBodyGroundData ground{kVectorF3(0.0f, 0.0f, 1.0f), 0.5f, first, true};
    body.setPosition(kVectorF3(3000.0f, 0.0f, 4.5f), ground);
    EXPECT_EQ(owner.heard, std::vector<std::string>{"newBouncePoint 3000,0,4.5"});
    EXPECT_EQ(body.getLastGroundInstance(), first);

    first->submitDestroyTransaction();
    flat.commit();
    EXPECT_EQ(body.getLastGroundInstance(), nullptr) << "the destroyed ground is not answered";
    kCollisionInstance* second = makeSlab(6.0f);
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first)) << "the heap gave the block back";

    // The new slab, two higher, is a new ground: its bounce point on its top.
    ground.instance = second;
    body.setPosition(kVectorF3(3000.0f, 0.0f, 6.5f), ground);
    body.setPosition(kVectorF3(3001.0f, 0.0f, 6.5f), ground);
    EXPECT_EQ(owner.heard,
              (std::vector<std::string>{"newBouncePoint 3000,0,4.5", "newBouncePoint 3000,0,6.5"}));
    EXPECT_EQ(body.getLastGroundInstance(), second);

    second->submitDestroyTransaction();
    flat.commit();
    kMemorySystem::get().destroyHeap(heap);
}
} // namespace
