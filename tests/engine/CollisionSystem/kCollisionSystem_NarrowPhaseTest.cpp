// Pairwise tests: a case table per shape pair with hand-computed contacts,
// rays, and sweeps checked against a time-stepped brute-force reference on
// seeded random cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/CollisionSystem/kCollisionSystem_Geom.h"

namespace
{
// The components are x, y, z, w, with the scalar last.
const kQuatF4 NARROW_IDENTITY(0.0f, 0.0f, 0.0f, 1.0f);

// A unit quaternion holds the half angle: a turn of pi/4 gives z = sin(pi/8), about 0.383, and w =
// cos(pi/8), about 0.924.
kQuatF4 narrowAboutZ(float angle)
{
    return kQuatF4(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

// The tolerance applies to each component by itself, not to the distance between the two vectors.
void expectNear(const kVectorF3& got, const kVectorF3& want, float tolerance, const char* what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// The normal points from b towards a, and the depth is the overlap along it, 0 when the shapes
// just touch. Both are compared only when a hit is expected.
struct tContactCase
{
    const char* name;
    kGeom a;
    kGeom b;
    bool hit;
    kVectorF3 normal;
    float depth;
};

TEST(NarrowPhase, ContactTable)
{
    const float root2 = std::sqrt(2.0f);
    // Boxes separate along the axis of least overlap: centres 1.5 apart with half extents 1 + 1
    // overlap by 0.5. A sphere centre inside a box leaves through the nearest face, so the depth
    // is the distance to that face plus the radius, for example (2 - 1) + 0.5 = 1.5. Coincident
    // spheres have no direction between their centres, and +x is expected with a depth of 1 + 1 =
    // 2.
    const tContactCase cases[] = {
        {"spheres touching",
         kGeom::sphere({0, 0, 0}, 1),
         kGeom::sphere({2, 0, 0}, 1),
         true,
         {-1, 0, 0},
         0.0f},
        {"spheres apart", kGeom::sphere({0, 0, 0}, 1), kGeom::sphere({2.01f, 0, 0}, 1), false, {}, 0.0f},
        {"spheres coincident",
         kGeom::sphere({3, 3, 3}, 1),
         kGeom::sphere({3, 3, 3}, 1),
         true,
         {1, 0, 0},
         2.0f},
        {"spheres overlapping on z",
         kGeom::sphere({0, 0, 1.5f}, 1),
         kGeom::sphere({0, 0, 0}, 1),
         true,
         {0, 0, 1},
         0.5f},
        // Inside the box, equally far from the +x and +y faces: x wins.
        {"sphere inside box, x/y tie",
         kGeom::sphere({1, 1, 0}, 0.5f),
         kGeom::box({0, 0, 0}, {2, 2, 2}, NARROW_IDENTITY),
         true,
         {1, 0, 0},
         1.5f},
        {"box against sphere inside, reversed",
         kGeom::box({0, 0, 0}, {2, 2, 2}, NARROW_IDENTITY),
         kGeom::sphere({1, 1, 0}, 0.5f),
         true,
         {-1, 0, 0},
         1.5f},
        {"sphere inside box, nearest is -z",
         kGeom::sphere({0, 0, -1.5f}, 0.1f),
         kGeom::box({0, 0, 0}, {2, 2, 2}, NARROW_IDENTITY),
         true,
         {0, 0, -1},
         0.6f},
        {"sphere touching a face",
         kGeom::sphere({0, 3, 0}, 1),
         kGeom::box({0, 0, 0}, {2, 2, 2}, NARROW_IDENTITY),
         true,
         {0, 1, 0},
         0.0f},
        {"sphere off a corner",
         kGeom::sphere({3, 3, 3}, 1),
         kGeom::box({0, 0, 0}, {2, 2, 2}, NARROW_IDENTITY),
         false,
         {},
         0.0f},
        // The box turned 45 degrees puts a vertical edge at x = sqrt 2.
        {"sphere against a turned box's edge",
         kGeom::sphere({root2 + 0.4f, 0, 0}, 0.5f),
         kGeom::box({0, 0, 0}, {1, 1, 1}, narrowAboutZ(kMath::K_QUARTER_PI)),
         true,
         {1, 0, 0},
         0.1f},
        {"boxes overlapping 0.5 on x and 1.0 on y",
         kGeom::box({0, 0, 0}, {1, 1, 1}, NARROW_IDENTITY),
         kGeom::box({1.5f, 1.0f, 0}, {1, 1, 1}, NARROW_IDENTITY),
         true,
         {-1, 0, 0},
         0.5f},
        {"boxes overlapping 1.0 on x and 0.5 on y",
         kGeom::box({0, 0, 0}, {1, 1, 1}, NARROW_IDENTITY),
         kGeom::box({-1.0f, -1.5f, 0}, {1, 1, 1}, NARROW_IDENTITY),
         true,
         {0, 1, 0},
         0.5f},
        {"boxes apart",
         kGeom::box({0, 0, 0}, {1, 1, 1}, NARROW_IDENTITY),
         kGeom::box({2.5f, 0, 0}, {1, 1, 1}, NARROW_IDENTITY),
         false,
         {},
         0.0f},
        // A turned box's edge pokes 0.1 into the other box's +x face.
        {"turned box's edge into a face",
         kGeom::box({0, 0, 0}, {1, 1, 1}, NARROW_IDENTITY),
         kGeom::box({1 + root2 - 0.1f, 0, 0}, {1, 1, 1}, narrowAboutZ(kMath::K_QUARTER_PI)),
         true,
         {-1, 0, 0},
         0.1f},
    };
    for (const tContactCase& c : cases)
    {
        kContactData contact;
        // A value no contact in the table has, so that any write on a miss shows up.
        contact.depth = -99.0f;
        ASSERT_EQ(kCollider::collide(c.a, c.b, contact), c.hit) << c.name;
        if (!c.hit)
        {
            EXPECT_EQ(contact.depth, -99.0f) << c.name << ": a miss writes nothing";
            continue;
        }
        expectNear(contact.normal, c.normal, 1e-5f, c.name);
        EXPECT_NEAR(contact.depth, c.depth, 1e-5f) << c.name;
    }
}

// The shape type is not stored separately but read from the w of the half extents: zero means
// sphere, anything else means box.
TEST(NarrowPhase, AnyMarkerButExactZeroIsABox)
{
    kGeom g = kGeom::sphere({0, 0, 0}, 1);
    EXPECT_EQ(g.getGeomType(), kGeom::SPHERE);
    // Tiny but still a normal float, so a comparison with a tolerance would wrongly report a
    // sphere here.
    g.halfExtents.w = 1e-30f;
    EXPECT_EQ(g.getGeomType(), kGeom::BOX);
    g.halfExtents.w = -0.0f; // compares equal to 0.0
    EXPECT_EQ(g.getGeomType(), kGeom::SPHERE);
    EXPECT_TRUE(kGeom::sphere({0, 0, 0}, 1).intersectsSphere({2, 0, 0}, 1)) << "touching counts";
    // The radius of a box is that of its bounding sphere, the length of its half extents: sqrt(9 +
    // 16 + 0) = 5.
    EXPECT_EQ(kGeom::box({0, 0, 0}, {3, 4, 0}, NARROW_IDENTITY).getRadius(), 5.0f);
}

// The distance is measured along the direction, and a hit beyond the length does not count. A ray
// that starts inside a shape hits at distance 0 with a normal opposite to its direction. Normal
// and distance are compared only for hits.
struct tRayCase
{
    const char* name;
    kGeom geom;
    kVectorF3 origin;
    kVectorF3 direction;
    float length;
    bool hit;
    kVectorF3 normal;
    float distance;
};

TEST(NarrowPhase, RayTable)
{
    const kGeom box = kGeom::box({0, 0, 0}, {1, 1, 1}, NARROW_IDENTITY);
    const kGeom ball = kGeom::sphere({0, 0, 0}, 1);
    // From x = -5 the near side at x = -1 is 4 away, so a length of 10 hits and 3.9 does not. A
    // ray running exactly in the plane of a face still hits, as the box includes its surface. The
    // turned box has its edge at x = -sqrt 2, hence the distance 5 - sqrt 2.
    const tRayCase cases[] = {
        {"sphere from the side", ball, {-5, 0, 0}, {1, 0, 0}, 10, true, {-1, 0, 0}, 4},
        {"sphere too short", ball, {-5, 0, 0}, {1, 0, 0}, 3.9f, false, {}, 0},
        {"sphere behind", ball, {5, 0, 0}, {1, 0, 0}, 10, false, {}, 0},
        {"inside sphere", ball, {0.2f, 0, 0}, {0, 1, 0}, 10, true, {0, -1, 0}, 0},
        {"box from the side", box, {-5, 0.5f, 0}, {1, 0, 0}, 10, true, {-1, 0, 0}, 4},
        {"box from above", box, {0.3f, 0.2f, 9}, {0, 0, -1}, 10, true, {0, 0, 1}, 8},
        {"inside box", box, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, 10, true, {0, 0, -1}, 0},
        {"parallel outside the slab", box, {-5, 3, 0}, {1, 0, 0}, 10, false, {}, 0},
        {"parallel along the slab's plane", box, {-5, 1, 0}, {1, 0, 0}, 10, true, {-1, 0, 0}, 4},
        {"box missed diagonally", box, {-5, -5, 0}, {0, 1, 0}, 10, false, {}, 0},
        {"turned box corner",
         kGeom::box({0, 0, 0}, {1, 1, 1}, narrowAboutZ(kMath::K_QUARTER_PI)),
         {-5, 0, 0},
         {1, 0, 0},
         10,
         true,
         {-std::sqrt(0.5f), -std::sqrt(0.5f), 0},
         5 - std::sqrt(2.0f)},
    };
    for (const tRayCase& c : cases)
    {
        kRaycastData data;
        ASSERT_EQ(c.geom.intersectsRay(c.origin, c.direction, c.length, data), c.hit) << c.name;
        if (!c.hit)
            continue;
        EXPECT_NEAR(data.distance, c.distance, 1e-5f) << c.name;
        // The corner ray enters through whichever face wins the tie: check it is one of the two.
        if (std::string(c.name) == "turned box corner")
            EXPECT_NEAR(std::fabs(data.normal.x), std::sqrt(0.5f), 1e-5f);
        else
            expectNear(data.normal, c.normal, 1e-5f, c.name);
    }
}

TEST(NarrowPhase, SweepEdgeCases)
{
    // Shared by the sweeps below, so each one is asserted to hit before its result is read.
    kSweepData data;
    const kGeom a = kGeom::sphere({0, 0, 0}, 1);
    const kGeom b = kGeom::sphere({5, 0, 0}, 1);
    // Only the relative motion matters: with equal velocities the gap of 5 - 1 - 1 = 3 never
    // changes.
    EXPECT_FALSE(kCollider::sweep(a, {1, 1, 0}, b, {1, 1, 0}, 1.0f, data)) << "same velocity never meets";
    ASSERT_TRUE(kCollider::sweep(a, {1, 0, 0}, kGeom::sphere({1.5f, 0, 0}, 1), {}, 1.0f, data));
    EXPECT_EQ(data.time, 0.0f) << "touching at the start";
    const kGeom box = kGeom::box({0, 0, 0}, {1, 1, 1}, NARROW_IDENTITY);
    // The sphere starts 3 - 1 - 1 = 1 above the top face and gains distance, so it must not be
    // reported although the line of motion passes through the box.
    EXPECT_FALSE(kCollider::sweep(kGeom::sphere({0, 0, 3}, 1), {0, 0, 5}, box, {}, 1.0f, data))
        << "moving away from a face";
    ASSERT_TRUE(kCollider::sweep(kGeom::sphere({0, 0, 5}, 1), {0, 0, -4}, box, {}, 1.0f, data));
    // The gap is 5 - 1 - 1 = 3 and the speed is 4, so contact comes at 3 / 4.
    EXPECT_NEAR(data.time, 0.75f, 1e-6f);
    expectNear(data.normal, {0, 0, 1}, 1e-6f, "face normal");
    // The box-first order reverses the normal.
    ASSERT_TRUE(kCollider::sweep(box, {}, kGeom::sphere({0, 0, 5}, 1), {0, 0, -4}, 1.0f, data));
    expectNear(data.normal, {0, 0, -1}, 1e-6f, "reversed");
    // Onto the edge along y at x = 1, z = 1, coming in at 45 degrees.
    const float h = std::sqrt(0.5f);
    ASSERT_TRUE(kCollider::sweep(kGeom::sphere({4, 0.5f, 4}, 1), {-4, 0, -4}, box, {}, 1.0f, data));
    const float distance = std::sqrt(18.0f) - 1.0f; // from (4, 4) to one radius off the edge (1, 1)
    // About 3.243 units at a speed of sqrt 32, about 5.657, give a time near 0.573. The sphere's y
    // of 0.5 lies within the box's extent, so it meets the edge and not a corner.
    EXPECT_NEAR(data.time, distance / std::sqrt(32.0f), 1e-5f);
    expectNear(data.normal, {h, 0, h}, 1e-5f, "edge normal");
    // Starting beyond the +y end of the edge along y and heading for the -y
    // end: the sphere passes the edge's line only beyond the box, so nothing
    // is hit. Choosing the edge's end by the direction of motion alone would
    // report a touch here, almost two units short of the box.
    EXPECT_FALSE(kCollider::sweep(kGeom::sphere({3.823f, 7.439f, 2.203f}, 2.272f), {-2.51f, -7.157f, 1.768f},
                                  kGeom::box({0, 0, 0}, {1.368f, 0.797f, 0.328f}, NARROW_IDENTITY), {}, 1.0f,
                                  data));
    // Centres 1.5 apart with half extents 1 + 1 already overlap, so the time is 0 whatever the
    // velocity.
    ASSERT_TRUE(kCollider::sweep(kGeom::box({0, 0, 0}, {1, 1, 1}, NARROW_IDENTITY), {1, 0, 0},
                                 kGeom::box({1.5f, 0, 0}, {1, 1, 1}, NARROW_IDENTITY), {}, 1.0f, data));
    EXPECT_EQ(data.time, 0.0f) << "boxes overlapping at the start";
}

// Brute force: step the motion finely and stop at the first overlap, with
// overlap decided by elementary distance formulas.

// The point of a still shape nearest to p (a sphere's centre).
kVectorF3 nearestPoint(const kGeom& still, const kVectorF3& p)
{
    // The centre serves in place of a surface point: the direction from it to p is the same, and
    // gap subtracts the radius itself.
    if (still.getGeomType() == kGeom::SPHERE)
        return still.centre;
    const kVectorF3 d = p - still.centre;
    const float e[3] = {still.halfExtents.x, still.halfExtents.y, still.halfExtents.z};
    kVectorF3 q = still.centre;
    for (int i = 0; i < 3; ++i)
    {
        // Projects the offset onto one box axis and limits it to the half extent: 3 along an axis
        // with half extent 1 becomes 1. A point inside the box is not limited on any axis, so the
        // result is the point itself.
        const float local = std::clamp(still.basis.row[i].dot(d), -e[i], e[i]);
        q += still.basis.row[i] * local;
    }
    return q;
}

// Signed distance between the moving shape placed at the given position and the still one; zero or
// less means they touch or overlap. Against a still sphere the moving shape must be a sphere too,
// since only its radius is used.
float gap(const kGeom& moving, const kVectorF3& at, const kGeom& still)
{
    if (still.getGeomType() == kGeom::SPHERE)
        return (at - still.centre).length() - moving.getRadius() - still.getRadius();
    // Once the centre is inside the box the nearest point is the centre itself, so the gap stays
    // at minus the radius however deep it lies.
    if (moving.getGeomType() == kGeom::SPHERE)
        return (at - nearestPoint(still, at)).length() - moving.getRadius();
    // Axis-aligned boxes only: the largest separation along an axis.
    const kVectorF3 d = at - still.centre;
    const float gx = std::fabs(d.x) - moving.halfExtents.x - still.halfExtents.x;
    const float gy = std::fabs(d.y) - moving.halfExtents.y - still.halfExtents.y;
    const float gz = std::fabs(d.z) - moving.halfExtents.z - still.halfExtents.z;
    // Boxes overlap only if all three axis gaps are negative, which is when the largest is. For
    // boxes apart diagonally this is less than the true distance, but the sign is right.
    return std::max(gx, std::max(gy, gz));
}

struct tReference
{
    bool hit = false;
    float time = 0.0f;
    float closest = 1e30f; // the smallest signed gap along the way: near zero the case is too close to call
};

// Samples the whole path and records the first touching step, using none of the collider's own
// sweep code.
tReference bruteForce(const kGeom& moving, const kVectorF3& motion, const kGeom& still)
{
    tReference ref;
    // One step is 0.0002 of the motion. The longest motion checkSweeps can draw is about 20.8
    // units, so a step covers at most some 0.0042 units.
    const int steps = 5000;
    for (int i = 0; i <= steps; ++i)
    {
        // Running from 0 to steps inclusive samples both the start and the end of the motion.
        const float t = static_cast<float>(i) / steps;
        const float g = gap(moving, moving.centre + motion * t, still);
        // Updated on every step, also after the first hit, so that a hit that only grazes can be
        // told from one that goes deep.
        ref.closest = std::min(ref.closest, g);
        if (g <= 0.0f && !ref.hit)
        {
            ref.hit = true;
            ref.time = t;
        }
    }
    return ref;
}

// Four normal samples scaled to unit length give evenly spread rotations, because the normal
// distribution favours no direction.
kQuatF4 randomRotation(std::mt19937& rng)
{
    std::normal_distribution<float> n(0.0f, 1.0f);
    float q[4] = {n(rng), n(rng), n(rng), n(rng)};
    const float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    return kQuatF4(q[0] / l, q[1] / l, q[2] / l, q[3] / l);
}

// Kind 0 sweeps a sphere against a sphere, kind 1 a sphere against a turned box, and any other
// kind a box against a box, both axis-aligned. The seed repeats the same cases for a given
// compiler and standard library; another one may draw different numbers.
void checkSweeps(int kind, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-6.0f, 6.0f);
    // The lower bound keeps every radius and half extent well above zero.
    std::uniform_real_distribution<float> size(0.3f, 2.5f);
    int compared = 0;
    int hits = 0;
    for (int n = 0; n < 200; ++n)
    {
        kGeom still;
        kGeom moving;
        const kVectorF3 start(pos(rng), pos(rng), pos(rng));
        const kVectorF3 target(pos(rng), pos(rng), pos(rng));
        if (kind == 0)
        {
            // Scaling by 0.3 keeps the obstacle within 1.8 of the origin on x and y, where paths
            // between random points often cross it.
            still = kGeom::sphere({pos(rng) * 0.3f, pos(rng) * 0.3f, 0}, size(rng));
            moving = kGeom::sphere(start, size(rng));
        }
        else if (kind == 1)
        {
            still = kGeom::box({0, 0, 0}, {size(rng), size(rng), size(rng)}, randomRotation(rng));
            moving = kGeom::sphere(start, size(rng));
        }
        else
        {
            // Neither box is turned, because gap compares boxes along the world axes only.
            still = kGeom::box({pos(rng) * 0.3f, 0, 0}, {size(rng), size(rng), size(rng)}, NARROW_IDENTITY);
            moving = kGeom::box(start, {size(rng), size(rng), size(rng)}, NARROW_IDENTITY);
        }
        // Used as the velocity over a duration of 1, so the sweep's time is the same fraction of
        // the path as the reference's.
        const kVectorF3 motion = target - start;
        const tReference ref = bruteForce(moving, motion, still);
        // The smallest gap is near zero both for a narrow miss and for a hit that barely touches;
        // either could be decided wrongly between two steps.
        if (std::fabs(ref.closest) < 2e-3f)
            continue; // grazing: the stepping cannot decide
        ++compared;
        kSweepData data;
        const bool hit = kCollider::sweep(moving, motion, still, {}, 1.0f, data);
        // A failed assertion here leaves only this call; the caller still goes on with the other
        // kinds and seeds.
        ASSERT_EQ(hit, ref.hit) << "kind " << kind << " case " << n << " time " << data.time << " reference "
                                << ref.time;
        if (!hit)
            continue;
        ++hits;
        // The tolerance equals ten steps of the reference, which finds a contact up to one step
        // late.
        EXPECT_NEAR(data.time, ref.time, 2e-3f) << "kind " << kind << " case " << n;
        // Shapes that overlap from the start have no moment of first contact to check. Boxes are
        // left out because the point nearest to a swept box's centre does not give the contact
        // normal.
        if (ref.time > 0.0f && kind < 2)
        {
            // The normal points from the obstacle to the swept centre at contact.
            const kVectorF3 at = start + motion * data.time;
            const kVectorF3 away = (at - nearestPoint(still, at)).normalized();
            // For unit vectors this allows an angle of about 2.6 degrees.
            EXPECT_GT(data.normal.dot(away), 0.999f) << "kind " << kind << " case " << n;
            // Placed at the reported time, the sphere must just touch the obstacle, which checks
            // the time more directly than the stepped reference does.
            EXPECT_NEAR(gap(moving, at, still), 0.0f, 1e-3f) << "kind " << kind << " case " << n;
            EXPECT_NEAR(data.normal.length(), 1.0f, 1e-4f);
        }
    }
    // Guards against a run that proves little: more than 180 of the 200 cases must survive the
    // grazing filter, and more than 40 must hit.
    EXPECT_GT(compared, 180);
    EXPECT_GT(hits, 40) << "the cases should exercise hits";
}

TEST(NarrowPhase, SweepsMatchSteppedReference)
{
    // The seeds are 1 to 3, 11 to 13 and 21 to 23 for the three kinds, so no two runs share a
    // random sequence. Together they draw 9 * 200 = 1800 cases.
    for (int kind = 0; kind < 3; ++kind)
        for (unsigned seed : {1u, 2u, 3u})
            checkSweeps(kind, seed + 10u * static_cast<unsigned>(kind));
}
} // namespace
