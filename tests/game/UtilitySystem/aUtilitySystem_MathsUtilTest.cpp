// Facing maths: the shortest-arc rotation (with its half turns), the
// rate-limited turn (shorter arc, snapping, no turn, full turn), the clamp and
// the aiming of an off-centre node.
#include <gtest/gtest.h>

#include <cmath>

#include "game/UtilitySystem/aUtilitySystem_MathsUtil.h"
#include "tests/support/kTestSupport_Maths.h"

namespace
{
constexpr float TOL = 1e-5f;

TEST(MathsUtilAlign, OppositeDirectionsTurnHalfwayAboutAPerpendicularAxis)
{
    // Opposite directions leave the axis open, as any perpendicular one would do, so the rows pin
    // the choice. They fit (-z, 0, x) when |x| >= |y| and (0, z, -y) otherwise.
    struct
    {
        kVectorF3 from;
        kVectorF3 axis;
    } cases[] = {
        {{1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {-1, 0, 0}}, // |x| >= |y| holds with both 0
        {{0, 1, 0}, {0, 0, -1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from.x << " " << c.from.y << " " << c.from.z);
        const kQuatF4 q = aMathsUtil::alignQuaternion(c.from, c.from.negated());
        // w is the cosine of half the angle, so a half turn gives 0 and x, y, z are the axis
        // itself.
        EXPECT_EQ(q.w, 0.0f);
        expectQuat(q, c.axis.x, c.axis.y, c.axis.z, 0.0f);
        expectVector(q.rotate(c.from), c.from.negated());
    }
}

TEST(MathsUtilAlign, TurnsFromOntoTo)
{
    expectQuat(aMathsUtil::alignQuaternion({0, -1, 0}, {0, -1, 0}), 0, 0, 0, 1);
    // From -Y to +X is a quarter turn about Z; the quaternion holds half of it, and the sine and
    // cosine of 45 degrees are both sqrt(0.5).
    const float h = std::sqrt(0.5f);
    expectQuat(aMathsUtil::alignQuaternion({0, -1, 0}, {1, 0, 0}), 0, 0, h, h);
    // All of these have unit length, for example 0.48, 0.6, 0.64 with squares 0.2304 + 0.36 +
    // 0.4096 = 1. A rotation keeps length, so it could not carry one onto the other otherwise.
    const kVectorF3 pairs[][2] = {
        {{0, -1, 0}, {0.6f, 0.8f, 0}},
        {{0, 0, 1}, {0, 0.6f, 0.8f}},
        {{0.48f, 0.6f, 0.64f}, {-0.8f, 0, 0.6f}},
    };
    for (const auto& p : pairs)
    {
        const kQuatF4 q = aMathsUtil::alignQuaternion(p[0], p[1]);
        EXPECT_NEAR(q.squaredLength(), 1.0f, TOL);
        expectVector(q.rotate(p[0]), p[1]);
    }
}

TEST(MathsUtilTurn, TurnsByTheAllowedAngleAlongTheShorterArc)
{
    const kQuatF4 current;
    // A turn of 90 degrees about Z. The product of the last two arguments below is the allowed
    // angle: pi/4 times 1 covers 45 degrees, which the quaternion holds as pi/8.
    const kQuatF4 quarter = yaw(kMath::K_HALF_PI);
    // Half the way: a quarter turn allows an eighth.
    expectQuat(aMathsUtil::turnQuaternion(current, quarter, kMath::K_QUARTER_PI, 1.0f), 0, 0,
               std::sin(kMath::K_PI / 8), std::cos(kMath::K_PI / 8));
    // Nothing allowed: no turn.
    expectQuat(aMathsUtil::turnQuaternion(current, quarter, 2.0f, 0.0f), 0, 0, 0, 1);
    // At least the whole angle: the target.
    expectQuat(aMathsUtil::turnQuaternion(current, quarter, kMath::K_PI, 1.0f), quarter.x, quarter.y,
               quarter.z, quarter.w);
    // The same orientation written negated is reached the short way and
    // comes back negated.
    const kQuatF4 negated = quarter * -1.0f;
    expectQuat(aMathsUtil::turnQuaternion(current, negated, kMath::K_PI, 1.0f), quarter.x, quarter.y,
               quarter.z, quarter.w);
    // Taken literally, the negated form is a turn of 270 degrees the other way; the sign has to be
    // flipped first for the result to lie on the 90 degree arc.
    expectQuat(aMathsUtil::turnQuaternion(current, negated, kMath::K_QUARTER_PI, 1.0f), 0, 0,
               std::sin(kMath::K_PI / 8), std::cos(kMath::K_PI / 8));
}

TEST(MathsUtilTurn, CloseOrientationsSnapWhateverTheAllowance)
{
    const kQuatF4 current;
    // dot 0.9995: inside the snap threshold of 0.9992.
    const kQuatF4 near(0.0f, 0.0f, std::sqrt(1.0f - 0.9995f * 0.9995f), 0.9995f);
    // A dot of 0.9995 means about 3.6 degrees apart. The comparison is exact because the target
    // itself comes back, even with nothing allowed.
    EXPECT_EQ(aMathsUtil::turnQuaternion(current, near, 0.0f, 0.0f), near);
    const kQuatF4 negated(-near.x, -near.y, -near.z, -near.w);
    // The sign is settled here too, so the result is near and not the negated form passed in.
    EXPECT_EQ(aMathsUtil::turnQuaternion(current, negated, 0.0f, 0.0f), near);
    // dot 0.999 is outside it: no allowance, no turn.
    const kQuatF4 outside(0.0f, 0.0f, std::sqrt(1.0f - 0.999f * 0.999f), 0.999f);
    // A dot of 0.999 is about 5.1 degrees, just over the 4.6 or so that the threshold stands for.
    expectQuat(aMathsUtil::turnQuaternion(current, outside, 0.0f, 1.0f), 0, 0, 0, 1);
}

TEST(MathsUtilClamp, Bounds)
{
    struct
    {
        // Below, on and between the bounds -1 and 2, then on and above the upper one.
        float value, expected;
    } cases[] = {{-3, -1}, {-1, -1}, {0.5f, 0.5f}, {2, 2}, {7, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(aMathsUtil::clamp(c.value, -1.0f, 2.0f), c.expected) << c.value;
}

TEST(MathsUtilNodeFacing, CentredNodeGivesThePlainYaw)
{
    const kTransform node; // at the body's centre, facing the body's way
    const kVectorF3 origin(2, 3, 7);
    const kVectorF3 offsets[] = {{1, 0, 0}, {-1, -1, 0}, {0.3f, -2, 5}};
    for (const kVectorF3& offset : offsets)
    {
        // Starts with values no rotation would have, so a call that leaves it unwritten cannot
        // pass.
        kQuatF4 out(9, 9, 9, 9);
        ASSERT_TRUE(aMathsUtil::computeNodeFacingRotation(origin + offset, origin, node, out));
        // Height is dropped because the body only yaws: (0.3, -2, 5) counts as (0.3, -2, 0).
        kVectorF3 flat(offset.x, offset.y, 0);
        flat.normalize();
        const kQuatF4 plain = aMathsUtil::alignQuaternion({0, -1, 0}, flat);
        expectQuat(out, plain.x, plain.y, plain.z, plain.w);
    }
}

TEST(MathsUtilNodeFacing, OffCentreNodeEndsUpPointingAtTheTarget)
{
    // Turning the body carries the node round its centre. In the first row the line of sight
    // passes 0.5 from that centre whatever the turn, and the target is 5 away, so some turn meets
    // it.
    struct
    {
        kVectorF3 nodePosition;
        float nodeYaw;
        kVectorF3 target;
    } cases[] = {
        {{0.5f, 0, 0}, 0, {3, 4, 0}},
        {{0.5f, 0, 0}, 0, {-2, -6, 0}},
        {{-1, 0.5f, 0}, kMath::K_HALF_PI, {5, 0.2f, 0}},
        {{0, -0.75f, 0}, -0.5f, {-4, 3, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.target.x << " " << c.target.y);
        const kTransform node(c.nodePosition, 1.0f, yaw(c.nodeYaw));
        kQuatF4 out;
        ASSERT_TRUE(aMathsUtil::computeNodeFacingRotation(c.target, kVectorF3(), node, out));
        // Turn the body: the node's line of sight must run through the target.
        const kVectorF3 position = out.rotate(c.nodePosition);
        // The node's own yaw is applied first, then the body's turn.
        const kVectorF3 direction = out.rotate(node.rotation.rotate({0, -1, 0}));
        const kVectorF3 toTarget = c.target - position;
        // A cross product of zero puts the target on the line of sight; the positive dot product
        // below puts it ahead of the node, not behind.
        EXPECT_NEAR(direction.x * toTarget.y - direction.y * toTarget.x, 0.0f, 1e-4f);
        EXPECT_GT(direction.x * toTarget.x + direction.y * toTarget.y, 0.0f);
    }
}

TEST(MathsUtilNodeFacing, TargetInsideTheNodesCircleHasNoSolution)
{
    const kTransform node(kVectorF3(1, 0, 0), 1.0f, kQuatF4());
    kQuatF4 out(9, 8, 7, 6);
    // The line of sight stays 1 from the centre and the target is only 0.5 from it, so no turn can
    // reach it. A refusal leaves the output as it was.
    EXPECT_FALSE(aMathsUtil::computeNodeFacingRotation({0.5f, 0, 0}, {}, node, out));
    EXPECT_EQ(out, kQuatF4(9, 8, 7, 6));
    float angle = 42.0f;
    // The same case in plain numbers: target (0.5, 0), node (1, 0), direction (0, -1).
    EXPECT_FALSE(aMathsUtil::computeNodeFacingAngle(0.5f, 0, 1, 0, 0, -1, angle));
    EXPECT_EQ(angle, 42.0f);
}
} // namespace
