// Paths and their iterators: stepping on open and circular routes, and the
// waypoint tests, placed by the path's transform.
#include <gtest/gtest.h>

#include <vector>

#include "game/PathSystem/aPathSystem_Path.h"

namespace
{
// A path of count waypoints at x = 0, 10, 20, ...
void makeRoute(aPath& path, bool circular, int count, kVectorF3 tolerance = kVectorF3(1.0f, 1.0f, 1.0f))
{
    ktArray<kVectorF3> waypoints;
    for (int i = 0; i < count; ++i)
        waypoints.add(kVectorF3(10.0f * static_cast<float>(i), 0.0f, 0.0f));
    // A failed ASSERT leaves just this helper, not the test that called it, so the caller would go
    // on with a path without its route.
    ASSERT_TRUE(path.setRoute(circular, tolerance, waypoints));
}

TEST(PathTest, StepsWrapOnCircularPathsAndReflectOnOpenOnes)
{
    // endReached comes with the step that leaves the end, not the one that arrives: from 0
    // forwards on four waypoints, step 3 reaches waypoint 3 and step 4, back to 2, raises it. On
    // an open path it belongs to the end the set direction leads to: with direction 1 the later
    // turn at 0 does not raise it, with -1 it does. A lone waypoint is an end at each step.
    const struct
    {
        bool circular;
        int count;
        int start;
        int direction;
        std::vector<int> indices;
        std::vector<bool> endReached;
    } cases[] = {
        {false, 4, 0, 1, {1, 2, 3, 2, 1, 0, 1}, {false, false, false, true, false, false, false}},
        {true, 3, 0, -1, {2, 1, 0, 2}, {true, false, false, true}},
        // Backwards from the start of an open path: the walk reflects.
        {false, 4, 0, -1, {1}, {true}},
        {false, 4, 3, -1, {2, 1, 0, 1}, {false, false, false, true}},
        {false, 1, 0, 1, {0, 0}, {true, true}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.circular ? "circular " : "open ") << c.count << " from "
                                        << c.start << " direction " << c.direction);
        aPath path;
        makeRoute(path, c.circular, c.count);
        aPathIterator* it = path.createIterator();
        ASSERT_NE(it, nullptr);
        it->setWaypoint(c.start);
        it->direction = c.direction;
        int previous = c.start;
        for (std::size_t i = 0; i < c.indices.size(); ++i)
        {
            it->incrementWaypoint();
            EXPECT_EQ(it->current, c.indices[i]) << "step " << i;
            EXPECT_EQ(it->previous, previous) << "step " << i;
            // With a single waypoint the index stays 0, so a step is taken but changed must be
            // false.
            EXPECT_EQ(it->changed, c.indices[i] != previous) << "step " << i;
            EXPECT_EQ(it->endReached, c.endReached[i]) << "step " << i;
            previous = c.indices[i];
        }
        // The iterator goes back to the path that created it, while that path still exists.
        path.releaseIterator(*it);
    }
}

TEST(PathTest, WaypointsArePlacedByThePathsTransformAndTestedStrictly)
{
    aPath path;
    makeRoute(path, false, 3, kVectorF3(1.0f, 1.0f, 0.0f));
    kTransform transform;
    transform.setTranslate(kVectorF3(0.0f, 5.0f, 0.0f));
    transform.setScale(2.0f);
    // A quarter turn about z: +x goes to +y.
    transform.setRotate(kQuatF4(0.0f, 0.0f, 0.70710678f, 0.70710678f));
    path.setTransform(transform);

    // Waypoint 1 is (10, 0, 0) in the route. Scaled by 2 it is (20, 0, 0), the quarter turn makes
    // it (0, 20, 0), and the translation gives (0, 25, 0).
    const kVectorF3 w1 = path.getWaypointPosition(1);
    EXPECT_NEAR(w1.x, 0.0f, 1e-4f);
    EXPECT_NEAR(w1.y, 25.0f, 1e-4f);
    // Three waypoints have indices 0 to 2; index 3 gives the zero vector.
    EXPECT_EQ(path.getWaypointPosition(3).squaredLength(), 0.0f) << "past the last waypoint";
    // A tolerance of 0 on z: never close enough.
    EXPECT_FALSE(path.isCloseEnoughToWaypoint(w1, 1));

    aPath flat;
    makeRoute(flat, false, 3, kVectorF3(1.0f, 1.0f, 1.0f));
    // Each axis is tested by itself: the offsets 0.5, 0.5 and 0 are below the tolerance of 1.
    EXPECT_TRUE(flat.isCloseEnoughToWaypoint(kVectorF3(10.5f, -0.5f, 0.0f), 1));
    EXPECT_FALSE(flat.isCloseEnoughToWaypoint(kVectorF3(11.0f, 0.0f, 0.0f), 1)) << "the bound is strict";
    // Halfway between waypoints 1 and 2: the lower index.
    EXPECT_EQ(flat.getClosestWaypoint(kVectorF3(15.0f, 3.0f, 0.0f)), 1);
    // Waypoint 2 at x = 20 is 4 away along x, waypoint 1 is 6 away.
    EXPECT_EQ(flat.getClosestWaypoint(kVectorF3(16.0f, 3.0f, 0.0f)), 2);

    aPathIterator* it = flat.createIterator();
    ASSERT_NE(it, nullptr);
    it->setClosestWaypoint(kVectorF3(19.0f, 0.0f, 0.0f));
    EXPECT_EQ(it->current, 2);
    EXPECT_EQ(it->getDestination().x, 20.0f);
    // Both flags are raised by hand, so that the check after update can tell cleared from never
    // set.
    it->changed = it->endReached = true;
    // True because 19.5 is within 1 of the destination at x = 20.
    EXPECT_TRUE(it->update(kVectorF3(19.5f, 0.0f, 0.0f)));
    EXPECT_FALSE(it->changed || it->endReached) << "update clears the flags";
    flat.releaseIterator(*it);
}

TEST(PathTest, AMovedOrReroutedPathPlacesItsWaypointsAnew)
{
    aPath path;
    makeRoute(path, false, 3);
    // Read once before the move, so a position kept from this call would show up in the checks
    // below.
    EXPECT_EQ(path.getWaypointPosition(2).x, 20.0f);
    kTransform transform;
    transform.setTranslate(kVectorF3(1.0f, 2.0f, 3.0f));
    path.setTransform(transform);
    const kVectorF3 moved = path.getWaypointPosition(2);
    EXPECT_EQ(moved.x, 21.0f);
    EXPECT_EQ(moved.y, 2.0f);
    EXPECT_EQ(moved.z, 3.0f);
    EXPECT_TRUE(path.isCloseEnoughToWaypoint(kVectorF3(21.5f, 2.0f, 3.0f), 2));
    EXPECT_FALSE(path.isCloseEnoughToWaypoint(kVectorF3(20.0f, 0.0f, 0.0f), 2)) << "the old place";
    // Back where it was: the first answer again.
    path.setTransform(kTransform());
    EXPECT_EQ(path.getWaypointPosition(2).x, 20.0f);
    // A new route of other length: positions past its end are (0, 0, 0).
    makeRoute(path, false, 2);
    EXPECT_EQ(path.getWaypointPosition(1).x, 10.0f);
    // Index 2 was valid on the old route, with x = 20, so an old position left in place would fail
    // here.
    EXPECT_EQ(path.getWaypointPosition(2).x, 0.0f);
}
} // namespace
