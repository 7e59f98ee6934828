// Ledge grabbing against scripted scenery: a block whose top edge runs
// along y = 0 (the block on the -y side), an optional wall face at y = 0
// below the top and an optional grabbable overhang above the hero. The
// hero faces -y, so its search origin (1 ahead, 2 up) lies over the block
// while the hero stands at y = 0.5.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Geom.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "framework/DynamicsSystem/kDynamicsSystem_Body.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/HeroSystem/aHeroSystem_LedgeGrabComponent.h"
#include "game/HeroSystem/aHeroSystem_LedgeItems.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "tests/support/kTestSupport_ItemRecord.h"
#include "tests/support/kTestSupport_RecordingRenderer.h"

namespace
{
kMask maskOf(const char* name)
{
    return kObjectMask::getMaskFromToken(kToken(name));
}

struct tCast
{
    kVectorF3 origin, direction;
    float length;
    kMask mask;
};

class tScriptedLedge : public aLedgeGrabComponent
{
public:
    bool hasLedge = true;
    float top = 1.5f;
    kVectorF3 topNormal{0.0f, 0.0f, 1.0f};
    bool hasWall = true;
    bool hasOverhang = false;
    mutable std::vector<tCast> casts;
    mutable kCollisionInstance shape;

protected:
    kCollisionInstance* castRay(const kVectorF3& origin, const kVectorF3& direction, float length, kMask mask,
                                kRaycastData& out) const override
    {
        casts.push_back({origin, direction, length, mask});
        float distance = -1.0f;
        kVectorF3 normal;
        if (mask == maskOf("Ledge") && direction.z < 0.0f && hasLedge && origin.y < 0.0f && origin.z >= top)
        {
            distance = origin.z - top;
            normal = topNormal;
        }
        else if (mask == maskOf("Ledge") && direction.z > 0.0f && hasOverhang)
        {
            distance = 0.5f;
            normal = kVectorF3(0.0f, 0.0f, -1.0f);
        }
        else if (mask == maskOf("Wall") && hasWall && direction.y < 0.0f && origin.y > 0.0f)
        {
            distance = origin.y / -direction.y;
            normal = kVectorF3(0.0f, 1.0f, 0.0f);
        }
        if (distance < 0.0f || distance > length)
            return nullptr;
        out.distance = distance;
        out.normal = normal;
        return &shape;
    }
};

class LedgeGrab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillLedgeItems(items);
        body.m_gravityDirection = kVectorF3(0.0f, 0.0f, -1.0f);
        kGameObjectRecord objectRecord(items, kTransform(), kToken("hero"), 1);
        ASSERT_TRUE(ledge.initialise(objectRecord, body, error)) << error.c_str();
        ledge.onPostCreate(0.5f, collision); // never asked: the casts are scripted
        ledge.setLedgeGrabbing(true);
    }
    static kTransform at(float y, float z)
    {
        kTransform t;
        t.y = y;
        t.z = z;
        return t;
    }
    // A frame at the position; the record is kept for inspection.
    void tick(float y, float z, float seconds = 1.0f / 60.0f)
    {
        record = std::make_unique<aControllerCommandStructure>();
        ledge.casts.clear();
        ledge.tick(seconds, at(y, z), *record);
    }
    bool grabbed() const { return record->events.exists(aLedgeGrabComponent::GRAB_LEDGE_EVENT); }
    // A fall from z 5 to z 1 in one frame.
    void fall()
    {
        tick(0.5f, 5.0f);
        tick(0.5f, 1.0f);
    }

    kItemArchetypeRecord items;
    kDynamicsBody body;
    kCollisionComponent collision;
    kString error;
    tScriptedLedge ledge;
    std::unique_ptr<aControllerCommandStructure> record;
};

void expectLedgeVector(const kVectorF3& got, float x, float y, float z)
{
    EXPECT_NEAR(got.x, x, 1e-5f);
    EXPECT_NEAR(got.y, y, 1e-5f);
    EXPECT_NEAR(got.z, z, 1e-5f);
}

TEST_F(LedgeGrab, AFourUnitFallIsSampledThreeTimes)
{
    ledge.hasLedge = false;
    fall();
    // Search origins at 0.375, 0.75 and 1 of the way: hero z 3.5, 2, 1, plus 2.
    ASSERT_EQ(ledge.casts.size(), 3u);
    const float expected[] = {5.5f, 4.0f, 3.0f};
    for (int i = 0; i < 3; ++i)
    {
        expectLedgeVector(ledge.casts[i].origin, 0.0f, -0.5f, expected[i]);
        expectLedgeVector(ledge.casts[i].direction, 0.0f, 0.0f, -1.0f);
        EXPECT_FLOAT_EQ(ledge.casts[i].length, 3.0f);
    }
    EXPECT_FALSE(grabbed());
    // A short move is one sample.
    tick(0.5f, 0.5f);
    EXPECT_EQ(ledge.casts.size(), 1u);
}

TEST_F(LedgeGrab, GrabsAtTheFirstSampleThatFindsTheTopAndHangsAgainstTheWall)
{
    fall();
    ASSERT_TRUE(grabbed());
    EXPECT_TRUE(ledge.isAttached());
    EXPECT_EQ(ledge.getLedgeObjectId(), -1); // scenery owned by no object
    // Two ledge searches (the second hits), the upward room check, the wall ray.
    ASSERT_EQ(ledge.casts.size(), 4u);
    expectLedgeVector(ledge.casts[2].origin, 0.0f, 0.5f, 1.0f);
    expectLedgeVector(ledge.casts[2].direction, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(ledge.casts[2].length, 2.0f);
    expectLedgeVector(ledge.casts[3].origin, 0.0f, 0.5f, 1.25f);
    expectLedgeVector(ledge.casts[3].direction, 0.0f, -1.0f, 0.0f);
    EXPECT_FLOAT_EQ(ledge.casts[3].length, 4.0f);
    // Facing into the wall, 0.5 + 0.15 out from it and 2 below the top.
    EXPECT_TRUE(record->turnRequested);
    EXPECT_TRUE(record->instantTurn);
    expectLedgeVector(record->faceDirection, 0.0f, -1.0f, 0.0f);
    ASSERT_TRUE(record->teleportRequested);
    expectLedgeVector(record->teleportPosition, 0.0f, 0.65f, -0.5f);
    ASSERT_EQ(record->variableChanges.getCount(), 1);
    const auto* change =
        static_cast<const aControllerCommandVariableChange::atVariableChanger<std::int32_t>*>(
            record->variableChanges[0]);
    EXPECT_EQ(change->getName(), aLedgeGrabComponent::ATTACHABLE_LEDGE_ID_INT);
    EXPECT_EQ(change->getValue(), -1);
}

// The developer switch draws every cast of the grab frame (two ledge
// searches, the room check, the wall ray), each its whole length, in white.
TEST_F(LedgeGrab, TheDeveloperSwitchDrawsEveryRayCastAsAWhiteLine)
{
    rendertest::RecordingRenderer renderer;
    kABCRenderer* previous = kRenderer::exchange(&renderer);
    for (const bool on : {false, true})
    {
        SCOPED_TRACE(on);
        aLedgeGrabComponent::DEBUGshouldDrawRayCasts(on);
        ledge.reset(false);
        ledge.setLedgeGrabbing(true);
        tick(0.5f, 5.0f);
        renderer.log.clear();
        tick(0.5f, 1.0f);
        ASSERT_TRUE(grabbed());
        const std::vector<std::string> drawn = {
            "debugLine 0 -0.5 5.5 0 -0.5 2.5 colour 1 1 1 1", "debugLine 0 -0.5 4 0 -0.5 1 colour 1 1 1 1",
            "debugLine 0 0.5 1 0 0.5 3 colour 1 1 1 1", "debugLine 0 0.5 1.25 0 -3.5 1.25 colour 1 1 1 1"};
        EXPECT_EQ(renderer.log, on ? drawn : std::vector<std::string>());
    }
    aLedgeGrabComponent::DEBUGshouldDrawRayCasts(false);
    kRenderer::exchange(previous);
}

TEST_F(LedgeGrab, WithoutAWallTheHeroHangsFromWhereItIs)
{
    ledge.hasWall = false;
    fall();
    ASSERT_TRUE(grabbed());
    expectLedgeVector(record->faceDirection, 0.0f, -1.0f, 0.0f);
    expectLedgeVector(record->teleportPosition, 0.0f, 1.15f, -1.0f);
}

TEST_F(LedgeGrab, NoRoomUnderAnOverhang)
{
    ledge.hasOverhang = true;
    fall();
    EXPECT_FALSE(grabbed());
    EXPECT_FALSE(ledge.isAttached());
    EXPECT_FALSE(record->teleportRequested);
}

TEST_F(LedgeGrab, SteepnessAgainstTheAcceptedCosine)
{
    const struct
    {
        kVectorF3 normal;
        float cosine;
        bool grabs;
    } cases[] = {
        {{0.0f, 0.0f, 1.0f}, -1.0f, true},  // a flat top gives -1
        {{0.0f, 1.0f, 0.0f}, -0.5f, false}, // a vertical face gives 0
        {{0.0f, 1.0f, 0.0f}, 0.0f, true},   {{0.0f, 0.6f, 0.8f}, -0.8f, true},
        {{0.0f, 0.8f, 0.6f}, -0.8f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cosine);
        setItem(items, "acceptableLedgeSurfaceAndGravityDirectionAngleCos", c.cosine);
        kGameObjectRecord objectRecord(items, kTransform(), kToken("hero"), 1);
        ASSERT_TRUE(ledge.initialise(objectRecord, body, error));
        ledge.setLedgeGrabbing(true);
        ledge.topNormal = c.normal;
        fall();
        EXPECT_EQ(grabbed(), c.grabs);
    }
}

TEST_F(LedgeGrab, AHitAtTheOriginItselfIsNoLedge)
{
    ledge.top = 3.0f; // the last sample's origin lies on the top
    ledge.casts.clear();
    tick(0.5f, 1.0f);
    EXPECT_EQ(ledge.casts.size(), 1u);
    EXPECT_FALSE(grabbed());
}

TEST_F(LedgeGrab, HoldIsRetestedAndTheCoolDownFollowsLettingGo)
{
    fall();
    ASSERT_TRUE(grabbed());
    // Hanging where the teleport put it: the raised search still finds the top.
    tick(0.65f, -0.5f);
    EXPECT_TRUE(record->events.isEmpty());
    ASSERT_EQ(ledge.casts.size(), 1u);
    expectLedgeVector(ledge.casts[0].origin, 0.0f, -0.35f, 3.5f);
    // The ledge goes away.
    ledge.hasLedge = false;
    tick(0.65f, -0.5f);
    EXPECT_TRUE(record->events.exists(aLedgeGrabComponent::LOSE_LEDGE_EVENT));
    EXPECT_FALSE(ledge.isAttached());
    EXPECT_FLOAT_EQ(ledge.getReenableTimer(), 0.0f);

    // No new grab for one second.
    ledge.hasLedge = true;
    tick(0.5f, 5.0f, 0.5f);
    tick(0.5f, 1.0f, 0.4f);
    EXPECT_FALSE(grabbed());
    tick(0.5f, 5.0f, 0.05f);
    tick(0.5f, 1.0f, 0.05f);
    EXPECT_TRUE(grabbed());

    // Letting go by hand starts the cool-down too; a reset ends it.
    ledge.detachLedgeGrab();
    EXPECT_EQ(ledge.getLedgeObjectId(), -1);
    fall();
    EXPECT_FALSE(grabbed());
    ledge.reset(false);
    EXPECT_FALSE(ledge.isGrabbingEnabled());
    fall();
    EXPECT_FALSE(grabbed()); // grabbing is off after a reset
    ledge.setLedgeGrabbing(true);
    fall();
    EXPECT_TRUE(grabbed());
}

TEST(LedgeGrabItems, AMissingItemIsNamed)
{
    const char* names[] = {"grabbableLedgeSurfaceMask",
                           "wallSurfaceMask",
                           "animNodeOffsetWhenHanging",
                           "ledgeGrabReenableCoolDown",
                           "findLedgeRayCastAnimNodeOffset",
                           "findLedgeRayCastLength",
                           "acceptableLedgeSurfaceAndGravityDirectionAngleCos"};
    for (const char* missing : names)
    {
        kItemArchetypeRecord items;
        fillLedgeItems(items);
        items.items.remove(kToken(missing));
        kGameObjectRecord record(items, kTransform(), kToken("hero"), 1);
        kDynamicsBody body;
        aLedgeGrabComponent ledge;
        kString error;
        EXPECT_FALSE(ledge.initialise(record, body, error));
        EXPECT_EQ(std::string(error.c_str()), std::string("Could not get item: ") + missing);
    }
}
} // namespace
