// Physical constraints: the strict inside test and the push-back, in the
// box's own frame (position and rotation; scale does not enter).
#include <gtest/gtest.h>

#include "game/PhysicalConstraintSystem/aPhysicalConstraintSystem_PhysicalConstraint.h"

namespace
{
// A box at (100, 0, 0) turned a quarter about z (its +x is world +y), scaled
// by 3, which must not matter.
void placeTurnedBox(aPhysicalConstraint& box, const kVectorF3& extents)
{
    kTransform transform;
    transform.setTranslate(kVectorF3(100.0f, 0.0f, 0.0f));
    transform.setScale(3.0f);
    transform.setRotate(kQuatF4(0.0f, 0.0f, 0.70710678f, 0.70710678f));
    box.setTransform(transform);
    box.setExtents(extents);
}

TEST(PhysicalConstraintTest, InsideIsStrictAndMeasuredInTheBoxFrame)
{
    aPhysicalConstraint box;
    // Local x half-size 2 lies along world y; local y half-size 5 along world x.
    placeTurnedBox(box, kVectorF3(2.0f, 5.0f, 1.0f));
    const struct
    {
        kVectorF3 position;
        bool inside;
    } cases[] = {
        {{100.0f, 0.0f, 0.0f}, true},  {{104.5f, 1.5f, 0.5f}, true},
        {{100.0f, 3.0f, 0.0f}, false}, // inside along world y only if unturned
        {{103.0f, 0.0f, 0.0f}, true},  // outside if unturned
        {{105.5f, 0.0f, 0.0f}, false}, {{100.0f, 0.0f, 2.5f}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(box.isPositionWithinConstraints(c.position), c.inside)
            << c.position.x << "," << c.position.y << "," << c.position.z;

    // Exactly on a face (an unturned box, so the point is exact): outside.
    aPhysicalConstraint plain;
    plain.setExtents(kVectorF3(2.0f, 5.0f, 1.0f));
    EXPECT_FALSE(plain.isPositionWithinConstraints(kVectorF3(0.0f, 0.0f, -1.0f)));
    EXPECT_FALSE(plain.isPositionWithinConstraints(kVectorF3(2.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(plain.isPositionWithinConstraints(kVectorF3(1.999f, 4.999f, 0.999f)));

    kiConstraint* viaThunk = internal_query_interface<kiConstraint>("kiConstraint", &box);
    ASSERT_NE(viaThunk, nullptr);
    EXPECT_EQ(viaThunk->getGameObject(), &box);
    EXPECT_EQ(box.getThunk("aiPlayer"), -1);
}

TEST(PhysicalConstraintTest, PushBackClampsToTheExtentsLessTheRadius)
{
    aPhysicalConstraint box;
    placeTurnedBox(box, kVectorF3(2.0f, 5.0f, 1.0f));
    const kQuatF4 ownRotation(0.0f, 0.6f, 0.0f, 0.8f);
    const struct
    {
        kVectorF3 from;
        float radius;
        kVectorF3 to;
    } cases[] = {
        // Already inside the shrunk box: unchanged.
        {{101.0f, 0.5f, 0.0f}, 0.5f, {101.0f, 0.5f, 0.0f}},
        // Far along world x (local y, half-size 5, shrunk to 4).
        {{200.0f, 0.0f, 0.0f}, 1.0f, {104.0f, 0.0f, 0.0f}},
        // Along world -y (local -x, half-size 2 less 0.5) and above (z 1 less 0.5).
        {{100.0f, -9.0f, 9.0f}, 0.5f, {100.0f, -1.5f, 0.5f}},
        // A radius larger than every extent pulls to the centre.
        {{130.0f, -40.0f, 7.0f}, 6.0f, {100.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        kTransform transform;
        transform.setTranslate(c.from);
        transform.setScale(2.0f);
        transform.setRotate(ownRotation);
        box.repositionWithinConstraints(c.radius, transform);
        const kVectorF3 p = transform.getTranslate();
        EXPECT_NEAR(p.x, c.to.x, 1e-4f) << c.from.x << "," << c.from.y << "," << c.from.z;
        EXPECT_NEAR(p.y, c.to.y, 1e-4f);
        EXPECT_NEAR(p.z, c.to.z, 1e-4f);
        EXPECT_EQ(transform.getScale(), 2.0f);
        EXPECT_EQ(transform.getRotate().y, 0.6f);
    }
}

TEST(PhysicalConstraintTest, ARadiusBeyondEqualExtentsPullsEveryAxisToTheCentre)
{
    aPhysicalConstraint box;
    kTransform at;
    at.setTranslate(kVectorF3(1.0f, 2.0f, 3.0f));
    box.setTransform(at);
    box.setExtents(kVectorF3(10.0f, 10.0f, 10.0f));
    for (const kVectorF3& from :
         {kVectorF3(1.0f, 2.0f, 3.0f), kVectorF3(5.0f, -3.0f, 9.0f), kVectorF3(-100.0f, 50.0f, 0.0f)})
    {
        kTransform transform;
        transform.setTranslate(from);
        box.repositionWithinConstraints(12.0f, transform);
        EXPECT_EQ(transform.getTranslate().x, 1.0f);
        EXPECT_EQ(transform.getTranslate().y, 2.0f);
        EXPECT_EQ(transform.getTranslate().z, 3.0f);
    }
}
} // namespace
