// Camera zones: their items, the rail that trails the player's projection
// on a guide line, and the arc-length spline.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "game/CameraSystem/aCameraSystem_CameraZone.h"

namespace
{
// Checks the spline and the zones alone, without a manager, a level or a camera system. Each test
// builds its objects on the stack, passes a set of items through initialise, then reads back
// positions, look-at points or the error text. The zone cases start from one complete set of items
// and alter what they need, so a failure points at the altered item. A rail zone remembers its
// parameter between updatePosition calls, so the order of the calls in its test is part of what is
// tested.
const aCameraZoneSource SOURCE{"LEVELS/TEST.LVL", "Zone7"};

// Leaves lookAtPoint unset, which initialise accepts only because fixedLookAt is false here; a
// test that turns fixedLookAt on must supply the point too.
aCameraZone::tItems fullItems()
{
    aCameraZone::tItems items;
    items.bounds = kVectorF3(10.0f, 10.0f, 10.0f);
    items.fixedLookAt = false;
    items.smoothingFactor = 4.0f;
    items.drawDistance = 500.0f;
    items.fovVertical = 50.0f;
    items.defaultFov = false;
    items.keepActiveOnExit = false;
    return items;
}

ktArray<kVectorF3> points(std::initializer_list<kVectorF3> list)
{
    ktArray<kVectorF3> out;
    for (const kVectorF3& p : list)
        out.add(p);
    return out;
}

TEST(Spline, EqualParameterStepsMoveEqualDistances)
{
    aSpline spline;
    // Two legs of 10 units each. A parameter is a share of the whole length: 0.75 of 20 is 15
    // units, which is the first leg and 5 units up the second, so (10, 5, 0). Parameters outside 0
    // to 1 are held to the nearer end.
    ASSERT_TRUE(spline.create(points({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}})));
    EXPECT_EQ(spline.getTotalLength(), 20.0f);
    struct Case
    {
        float u;
        kVectorF3 want;
    };
    for (const Case& c : {Case{0.75f, {10, 5, 0}}, Case{0.25f, {5, 0, 0}}, Case{0.5f, {10, 0, 0}},
                          Case{-1.0f, {0, 0, 0}}, Case{2.0f, {10, 10, 0}}, Case{1.0f, {10, 10, 0}}})
    {
        kVectorF3 out;
        spline.getPointOnSpline(c.u, out);
        EXPECT_NEAR(out.x, c.want.x, 1e-5f) << c.u;
        EXPECT_NEAR(out.y, c.want.y, 1e-5f) << c.u;
    }
    // Coinciding points: always the first; no points: the origin.
    ASSERT_TRUE(spline.create(points({{3, 4, 5}, {3, 4, 5}, {3, 4, 5}})));
    // The length is zero here, so a plain division by it would give NaN; the exact comparison
    // demands the shared point itself.
    for (float u : {0.0f, 0.3f, 1.0f})
    {
        kVectorF3 out;
        spline.getPointOnSpline(u, out);
        EXPECT_EQ(out, kVectorF3(3, 4, 5));
    }
    aSpline empty;
    // Starts away from the origin so that a call which left the output untouched would be noticed.
    kVectorF3 out(1, 1, 1);
    empty.getPointOnSpline(0.5f, out);
    EXPECT_EQ(out, kVectorF3());
}

TEST(CameraZone, ItemsAreReadInOrderAndAMissingOneNamesItself)
{
    kString err;
    aCameraZone zone;
    // The look-at point is given relative to the zone: (0, 5, 0) in a zone standing at x = 100
    // becomes (100, 5, 0) in the world, whatever target is passed in.
    kTransform at(kVectorF3(100, 0, 0), 1.0f, kQuatF4());
    aCameraZone::tItems items = fullItems();
    items.fixedLookAt = true;
    items.lookAtPoint = kVectorF3(0, 5, 0);
    ASSERT_TRUE(zone.initialise(items, at, SOURCE, err)) << err.c_str();
    // A positive factor is stored as its reciprocal, 1 / 4 = 0.25, while the -2 further down is
    // kept as it is.
    EXPECT_EQ(zone.getSmoothingFactor(), 0.25f);
    EXPECT_EQ(zone.updateLookAt(kVectorF3(1, 1, 1)), kVectorF3(100, 5, 0));
    // The base zone has no position of its own to offer and hands the given one back; the rail
    // zone replaces this.
    EXPECT_EQ(zone.updatePosition(kVectorF3(1, 1, 1)), kVectorF3(1, 1, 1));
    // No fixed look-at: "lookAtPoint" is not needed and the target is looked at.
    items.fixedLookAt = false;
    items.lookAtPoint.reset();
    items.smoothingFactor = -2.0f;
    aCameraZone plain;
    ASSERT_TRUE(plain.initialise(items, at, SOURCE, err));
    EXPECT_EQ(plain.getSmoothingFactor(), -2.0f);
    EXPECT_EQ(plain.updateLookAt(kVectorF3(1, 2, 3)), kVectorF3(1, 2, 3));

    items.fovVertical.reset();
    aCameraZone noFov;
    EXPECT_FALSE(noFov.initialise(items, at, SOURCE, err));
    const std::string text = err.c_str();
    EXPECT_NE(text.find("Could not get item: fovVertical"), std::string::npos);
    EXPECT_NE(text.find("LEVELS/TEST.LVL"), std::string::npos);
    EXPECT_NE(text.find("Zone7"), std::string::npos);
}

TEST(CameraZone, AMissingPriorityIsZeroWithANote)
{
    aCameraZone zone;
    kString err;
    ASSERT_TRUE(zone.initialise(fullItems(), kTransform(), SOURCE, err));
    // The note goes out through the error string although nothing fails: the zone stays usable
    // with priority 0.
    zone.readPriority(std::nullopt, err);
    EXPECT_STREQ(err.c_str(), "Unable to read a priority value, using 0.");
    EXPECT_EQ(zone.getPriority(), 0);
    // A separate string, as the note from the first call is still in the other one.
    kString none;
    zone.readPriority(-3, none);
    EXPECT_EQ(zone.getPriority(), -3);
    EXPECT_STREQ(none.c_str(), "");
}

TEST(CameraZone, UnusableShapesFailNamingTheFileAndRecord)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const ktArray<kVectorF3> guide = points({{0, 0, 0}, {100, 0, 0}});
    const ktArray<kVectorF3> rail = points({{0, 0, 0}, {100, 0, 0}});
    const ktArray<kVectorF3> onePoint = points({{0, 0, 0}});
    // The path itself has length, but its first and last points are the same, so the guide gives
    // no direction to project on.
    const ktArray<kVectorF3> sameEnds = points({{1, 1, 1}, {5, 0, 0}, {1, 1, 1}});
    const ktArray<kVectorF3> empty;
    const ktArray<kVectorF3> nanRail = points({{0, 0, 0}, {nan, 0, 0}});
    struct Case
    {
        const char* what;
        kVectorF3 bounds;
        const ktArray<kVectorF3>* guide;
        const ktArray<kVectorF3>* rail;
        float threshold;
        const char* item;
    };
    // Each row spoils one input and keeps the others valid, so the item named in the error can
    // only be the spoilt one.
    const Case cases[] = {
        {"NaN bounds", {nan, 1, 1}, &guide, &rail, 1.0f, "bounds"},
        {"infinite bounds", {1, inf, 1}, &guide, &rail, 1.0f, "bounds"},
        {"negative bounds", {1, 1, -1}, &guide, &rail, 1.0f, "bounds"},
        {"one-point guide", {1, 1, 1}, &onePoint, &rail, 1.0f, "guideLine"},
        {"guide ends coincide", {1, 1, 1}, &sameEnds, &rail, 1.0f, "guideLine"},
        {"empty rail", {1, 1, 1}, &guide, &empty, 1.0f, "railSpline"},
        {"NaN rail", {1, 1, 1}, &guide, &nanRail, 1.0f, "railSpline"},
        {"NaN threshold", {1, 1, 1}, &guide, &rail, nan, "movementThreshold"},
    };
    for (const Case& c : cases)
    {
        aCameraZone::tItems items = fullItems();
        items.bounds = c.bounds;
        aCameraZone_Rail zone;
        kString err;
        EXPECT_FALSE(zone.initialise(items, c.guide, c.rail, c.threshold, kTransform(), SOURCE, err)) << c.what;
        const std::string text = err.c_str();
        EXPECT_NE(text.find("LEVELS/TEST.LVL: Zone7"), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find(c.item), std::string::npos) << c.what << ": " << text;
    }
}

TEST(CameraZone, TheRailTrailsTheProjectionByTheThreshold)
{
    aCameraZone_Rail zone;
    kString err;
    const kTransform at(kVectorF3(0, 0, 0), 1.0f, kQuatF4());
    // A rail 100 long, the threshold 10 units: 0.1 of it.
    const ktArray<kVectorF3> guide = points({{0, 0, 0}, {100, 0, 0}});
    const ktArray<kVectorF3> rail = points({{0, 50, 0}, {100, 50, 0}});
    ASSERT_TRUE(zone.initialise(fullItems(), &guide, &rail, 10.0f, at, SOURCE, err))
        << err.c_str();
    EXPECT_NEAR(zone.getMovementThreshold(), 0.1f, 1e-6f);
    for (int x = 0; x <= 10; ++x)
    {
        // The height of 3 is off the guide line and must not count, since only the projection
        // along the line does. Up to x = 10 the projection is no more than 0.1 ahead, so the rail
        // stays at 0.
        zone.updatePosition(kVectorF3(static_cast<float>(x), 3.0f, 0.0f));
        EXPECT_EQ(zone.getRailParameter(), 0.0f) << x;
    }
    // Once the lead exceeds the threshold, the parameter follows at that distance: at x = 50 it is
    // 0.5 - 0.1 = 0.4.
    for (int x = 11; x <= 50; ++x)
        zone.updatePosition(kVectorF3(static_cast<float>(x), 0.0f, 0.0f));
    EXPECT_NEAR(zone.getRailParameter(), 0.4f, 1e-5f);
    // Stepping back to 0.45 leaves a gap of 0.05, inside the threshold, so the camera holds still
    // at 0.4 of the rail, which is (40, 50, 0).
    const kVectorF3 back = zone.updatePosition(kVectorF3(45.0f, 0.0f, 0.0f));
    EXPECT_NEAR(zone.getRailParameter(), 0.4f, 1e-5f);
    EXPECT_NEAR(back.x, 40.0f, 1e-3f);
    EXPECT_NEAR(back.y, 50.0f, 1e-3f);
    // Far beyond either end: held inside [0, 1].
    zone.updatePosition(kVectorF3(1000.0f, 0.0f, 0.0f));
    // Exactly 1, not 0.9: the limit applies to the parameter after the threshold is taken off, not
    // to the projection before it.
    EXPECT_EQ(zone.getRailParameter(), 1.0f);
    zone.updatePosition(kVectorF3(-1000.0f, 0.0f, 0.0f));
    EXPECT_EQ(zone.getRailParameter(), 0.0f);
}
} // namespace
