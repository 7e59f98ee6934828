/*
 * Checks the UI value types against small hand-computed results: vectors, colours, boxes, the
 * timer, matrices, quaternions and Euler angles. A listener that records ids shows how often a
 * value reported a change, beside what the value became. The UIValues tests run without a heap,
 * while the UIMatrix ones use the heap fixture. Matrices are read in the row-vector convention,
 * with element (r, c) taking input axis r to output axis c and the translation in row 4. The timer
 * test replaces the process-wide clock and must put it back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Time/plTime_Sim.h"
#include "ui/kernel/VZKernel_Math.h"
#include "ui/kernel/VZKernel_Timer.h"
#include "VZTestHeap.h"

using namespace Vuzor;

namespace
{

constexpr float kPi = 3.14159265358979f;

// Keeps the ids in order of arrival, so a test can check the number of notifications and whose
// they were. The object pointer is not stored.
struct SListener : CVector3::INotify, CColor::INotify
{
    std::vector<unsigned long> vectorIds, colorIds;
    void OnVector3Changed(unsigned long id, CVector3*) override { vectorIds.push_back(id); }
    void OnColorChanged(unsigned long id, CColor*) override { colorIds.push_back(id); }
};

// Compares each component within 1e-5. A CRotation can be passed too, as the LookAt test does.
// Failures are reported at the lines in here, so the test's name tells which call failed.
void ExpectVector(const CVector3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

// Transform works in place, so the point is taken by value and the caller's stays unchanged. With
// true the translation row takes part, which the pivot test relies on.
CVector3 Apply(const CMatrix& m, CVector3 p)
{
    p.Transform(m, true);
    return p;
}

// The runtime's strings need the pool manager's heap.
class UIMatrix : public VZTest::CHeapFixture
{
};

TEST(UIValues, VectorNotificationRules)
{
    SListener l;
    CVector3 v(&l, 42);
    v.Set(1, 2, 3);
    v.set_x(5, false);
    v[1] = 7; // silent
    EXPECT_EQ(l.vectorIds, (std::vector<unsigned long>{42}));
    v.set_y(1, true);
    v *= 2.0f;
    v.Normalize(); // notifies even when nothing changes length-wise
    // The four are Set, set_y with true, the scaling and Normalize. set_x with false and the write
    // through the index add none.
    EXPECT_EQ(l.vectorIds.size(), 4u);

    // Assignment keeps the target's listener and does not take the source's.
    SListener other;
    CVector3 source(&other, 9);
    CVector3 copy(source); // a copy has no listener
    // Had the copy carried over source's listener, this change would have recorded a 9 in other.
    copy.Set(1, 1, 1);
    EXPECT_TRUE(other.vectorIds.empty());
    v = CVector3(3, 4, 0);
    EXPECT_EQ(l.vectorIds.back(), 42u);
    ExpectVector(v, 3, 4, 0);
}

TEST(UIValues, VectorArithmeticTable)
{
    CVector3 tiny(0.0001f, 0, 0);
    // A length of 0.0001 is too short to normalise: the vector keeps its value instead of being
    // scaled up to length 1.
    tiny.Normalize();
    ExpectVector(tiny, 0.0001f, 0, 0);
    CVector3 v(3, 4, 0);
    v.Normalize();
    ExpectVector(v, 0.6f, 0.8f, 0);

    // Equality has a tolerance between these two differences: 0.00005 still counts as equal,
    // 0.0002 does not.
    EXPECT_TRUE(CVector3(1, 2, 3) == CVector3(1.00005f, 2, 3));
    EXPECT_FALSE(CVector3(1, 2, 3) == CVector3(1.0002f, 2, 3));

    CVector3 c(1, 0, 0);
    // The object is the left operand and receives the result: x cross y is +z, while the swapped
    // order would give -1.
    c.CrossProduct(CVector3(0, 1, 0));
    ExpectVector(c, 0, 0, 1);
    CVector3 lerp(0, 10, -2);
    // Each component moves a quarter of the way: 0 + 0.25 * 10 = 2.5, 10 + 0.25 * 10 = 12.5 and -2
    // + 0.25 * 4 = -1.
    lerp.InterpolateLinear(CVector3(10, 20, 2), 0.25f);
    ExpectVector(lerp, 2.5f, 12.5f, -1);
    EXPECT_FLOAT_EQ(CVector3(1, 2, 2).Distance(CVector3(0, 0, 0)), 3.0f);

    struct SLook
    {
        CVector3 d;
        float x, y;
    };
    // Looking along +z is the zero rotation. Turning to +x takes a y angle of a quarter turn,
    // looking up takes a negative x angle, and the length of the direction does not matter, as the
    // last case with 5 shows.
    const SLook looks[] = {
        {{0, 0, 1}, 0, 0}, {{1, 0, 0}, 0, kPi / 2}, {{0, 1, 0}, -kPi / 2, 0}, {{0, 0, -5}, 0, kPi}};
    for (const SLook& l : looks)
    {
        CRotation r(nullptr, 0);
        r.LookAt(l.d);
        ExpectVector(r, l.x, l.y, 0);
    }
}

TEST(UIValues, ColourClampsAndNotifies)
{
    SListener l;
    CColor c(&l, 3);
    // A new colour starts as opaque white.
    EXPECT_EQ((std::vector<int>{c.r, c.g, c.b, c.a}), (std::vector<int>{255, 255, 255, 255}));
    c.set_r(300);
    c.set_a(-5);
    c.set_g(17);
    EXPECT_EQ((std::vector<int>{c.r, c.g, c.b, c.a}), (std::vector<int>{255, 17, 255, 0}));
    c.Set(1, 2, 3, 4);
    // One notification per call, not per channel: three setters and one Set. set_r(300) counts as
    // well, although clamping gives the 255 that was there already.
    EXPECT_EQ(l.colorIds, (std::vector<unsigned long>{3, 3, 3, 3}));
    EXPECT_TRUE(CColor(1, 2, 3, 4) == c);
}

TEST(UIValues, BoxGrowsFromEmptyAndTransformsItsCorners)
{
    CBBox box;
    EXPECT_TRUE(box.IsEmpty());
    // The first point becomes both corners. If an empty box started from the origin instead, the
    // minimum here would stay at 0.
    box.Add(CVector3(1, 2, 3));
    ExpectVector(box.m_Min, 1, 2, 3);
    ExpectVector(box.m_Max, 1, 2, 3);
    box.Add(CVector3(-1, 5, 0));
    ExpectVector(box.m_Min, -1, 2, 0);
    ExpectVector(box.m_Max, 1, 5, 3);

    // 90 degrees about y: (x, y, z) -> (-z, y, x) as a row vector through
    // m13 = 1, m31 = -1.
    CMatrix turn;
    // A new matrix is the identity, so only the four elements of the x-z block have to be written.
    turn.At(1, 1) = 0;
    turn.At(3, 3) = 0;
    turn.At(1, 3) = 1;
    turn.At(3, 1) = -1;
    CBBox unit;
    unit.Add(CVector3(0, 0, 0));
    unit.Add(CVector3(1, 1, 1));
    // (1, 1, 1) goes to (-1, 1, 1), so the corners change places on x and must be sorted again:
    // the new range there is -1 to 0.
    unit.Transform(turn);
    ExpectVector(unit.m_Min, -1, 0, 0);
    ExpectVector(unit.m_Max, 0, 1, 1);
}

TEST(UIValues, TimerMeasuresOnTheSceneGraphClock)
{
    // From here the clock moves only when the test advances it, starting at the current reading,
    // so the expected times do not depend on the machine's speed.
    pl::setManualTimeBase(pl::getTimeBase());
    const std::uint64_t second = pl::TIME_BASE_TICKS_PER_SECOND;
    CTimer timer;
    timer.Start();
    pl::advanceTimeBase(second * 3 / 2);
    timer.Stop();
    // Ten seconds after Stop must not count: the result stays at 1.5 seconds.
    pl::advanceTimeBase(second * 10);
    EXPECT_NEAR(timer.GetTime(), 1500, 1);
    EXPECT_NEAR(static_cast<double>(timer.ElapsedMicroSecs()), 1.5e6, 1000);
    timer.Start(); // a new measurement
    pl::advanceTimeBase(second / 4);
    EXPECT_NEAR(timer.GetTime(), 250, 1);
    timer.Start(); // already running: left alone
    EXPECT_NEAR(timer.GetTime(), 250, 1);
    timer.Reset(); // running: restarts from zero
    EXPECT_NEAR(timer.GetTime(), 0, 1);
    timer.Stop();
    timer.Reset();
    EXPECT_EQ(timer.GetTime(), 0);
    // The time base is shared by the whole process, so later tests would otherwise find a clock
    // that stands still.
    pl::useSteadyTimeBase();
}

TEST_F(UIMatrix, NodeTransformScalesAboutThePivot)
{
    CMatrix m;
    // The pivot is subtracted before scaling and not added back: (2, 0, 0) becomes (1, 0, 0), then
    // (2, 0, 0), and the translation makes it (3, 2, 3). The pivot itself lands on the
    // translation.
    m.Set(CVector3(1, 2, 3), CEulerAngles(), CVector3(2, 2, 2), CVector3(1, 0, 0));
    ExpectVector(Apply(m, CVector3(1, 0, 0)), 1, 2, 3);
    ExpectVector(Apply(m, CVector3(2, 0, 0)), 3, 2, 3);
}

TEST_F(UIMatrix, InvertRejectsOnlySingularMatrices)
{
    CMatrix flat;
    flat.At(2, 2) = 0;
    const CMatrix before(flat);
    // Invert returns the determinant. For a singular matrix that is 0, and the contents must stay
    // as they were.
    EXPECT_EQ(flat.Invert(), 0.0f);
    EXPECT_TRUE(flat == before);

    CMatrix m;
    m.At(1, 1) = 0;
    m.At(2, 2) = 0;
    m.At(1, 2) = 1;
    m.At(2, 1) = -1;
    m.At(4, 1) = 5;
    EXPECT_FLOAT_EQ(m.Invert(), 1.0f);
    EXPECT_FLOAT_EQ(m.At(1, 2), -1);
    EXPECT_FLOAT_EQ(m.At(2, 1), 1);
    EXPECT_FLOAT_EQ(m.At(3, 3), 1);
    // The inverse turns the other way and undoes the translation last: -(5, 0, 0) through the
    // inverted rotation is (0, 5, 0).
    ExpectVector(CVector3(m.At(4, 1), m.At(4, 2), m.At(4, 3)), 0, 5, 0);

    // A general transform times its inverse is the identity.
    CEulerAngles e;
    e.m_Angles = CVector3(0.3f, -1.1f, 2.0f);
    CMatrix t;
    t.Set(CVector3(4, -2, 7), e, CVector3(2, 0.5f, 3), CVector3(1, 1, 0));
    CMatrix inverse(t);
    inverse.Invert();
    t.MultiplyAffine(inverse);
    // Rounding leaves small errors, which IsIdentity's tolerance absorbs.
    EXPECT_TRUE(t.IsIdentity());
}

TEST_F(UIMatrix, ProductOrdersAndComparisons)
{
    CMatrix a, b;
    a.Translate(CVector3(1, 0, 0));
    b.Scale(CVector3(2, 2, 2));
    CMatrix ab(a);
    // MultiplyAffine puts the argument on the right, so the translation comes first and is scaled:
    // 1 * 2 = 2. Multiply puts it on the left, so the scale comes first and the translation stays
    // 1.
    ab.MultiplyAffine(b);
    EXPECT_FLOAT_EQ(ab.At(4, 1), 2);
    CMatrix ba(a);
    ba.Multiply(b);
    EXPECT_FLOAT_EQ(ba.At(4, 1), 1);
    EXPECT_FLOAT_EQ(ba.At(1, 1), 2);

    CMatrix near(CMatrix::s_Identity), far(CMatrix::s_Identity);
    // The identity check accepts an error of 0.0001 in an element and refuses 0.0002.
    near.At(2, 3) = 0.0001f;
    far.At(2, 3) = 0.0002f;
    EXPECT_TRUE(near.IsIdentity());
    EXPECT_FALSE(far.IsIdentity());
    far.Transpose();
    EXPECT_FLOAT_EQ(far.At(3, 2), 0.0002f);

    TString text;
    CMatrix::s_Identity.ToString(text);
    EXPECT_EQ(text, "1.00 0.00 0.00 0.00 0.00 1.00 0.00 0.00 0.00 0.00 1.00 0.00 0.00 0.00 0.00 1.00");
}

TEST_F(UIMatrix, QuaternionNormalisationAndAxisAngle)
{
    CQuaternion tiny(0, 0, 0, 0.0005f);
    tiny.Normalize();
    EXPECT_EQ((std::vector<float>{tiny.x, tiny.y, tiny.z, tiny.w}), (std::vector<float>{0, 0, 0, 1}));
    CQuaternion a, b;
    // The axis need not have unit length: 2 and 1 along z give the same quaternion, with z =
    // sin(pi / 2) = 1 and w near 0.
    a = CAxisAngle{CVector3(0, 0, 2), kPi};
    b = CAxisAngle{CVector3(0, 0, 1), kPi};
    EXPECT_NEAR(a.z, b.z, 1e-6f);
    EXPECT_NEAR(a.w, b.w, 1e-6f);
    EXPECT_NEAR(a.z, 1.0f, 1e-6f);
}

// Single angles under order 0, hand-computed through the axis mapping: the
// runtime's z angle turns x towards y, its x angle is Shoemake's middle
// (y) angle with its sign changed.
TEST_F(UIMatrix, EulerAnglesMapToTheseRotationBlocks)
{
    struct SCase
    {
        CVector3 angles;
        int r, c; // one element that must be 1, and its transpose -1
    };
    // Element (1, 2) = 1 means that the x axis lands on y. In the same way the x angle takes z to
    // x, and the y angle takes y to z.
    const SCase cases[] = {{{0, 0, kPi / 2}, 1, 2}, {{kPi / 2, 0, 0}, 3, 1}, {{0, kPi / 2, 0}, 2, 3}};
    for (const SCase& k : cases)
    {
        CMatrix m;
        m.SetRotate(CQuaternion(CEulerAngles{k.angles, 0}));
        EXPECT_NEAR(m.At(k.r, k.c), 1, 1e-5f) << k.r << k.c;
        EXPECT_NEAR(m.At(k.c, k.r), -1, 1e-5f) << k.r << k.c;
    }
    // Bits 3-4 = 3 read as inner axis x.
    const CEulerAngles e{CVector3(0.2f, 0.4f, -0.7f), 0};
    // 3 << 3 is order code 24, which must behave as code 0. The comparison is exact, without a
    // tolerance.
    const CQuaternion q0(e), q3(CEulerAngles{e.m_Angles, 3u << 3});
    EXPECT_EQ((std::vector<float>{q0.x, q0.y, q0.z, q0.w}), (std::vector<float>{q3.x, q3.y, q3.z, q3.w}));
}

// Angles -> quaternion -> angles for every order code, inside the ranges in
// which the angles are unique: the middle (x) angle within a half turn for
// orders without repetition, on the side its parity gives for repeating
// ones. The same through a matrix: angles -> matrix -> quaternion -> angles.
TEST_F(UIMatrix, EulerRoundTripForEveryOrder)
{
    const float xs[] = {-1.2f, -0.4f, 0.3f, 1.4f};
    const float yzs[] = {-2.9f, -1.0f, 0.6f, 2.5f};
    for (unsigned order = 0; order < 32; ++order)
    {
        int i, j, k, h, n, s, f;
        // Only two of the outputs matter here: s tells whether the order repeats an axis, and n
        // which side the middle angle lies on.
        GetOrderData(order, i, j, k, h, n, s, f);
        for (float x0 : xs)
        {
            // Repeating orders: the middle angle lies in (0, pi) on one side.
            const float x = s == 0 ? x0 : (n == 0 ? -1.0f : 1.0f) * (std::fabs(x0) + 0.5f);
            for (float y : yzs)
            {
                for (float z : yzs)
                {
                    const CEulerAngles in{CVector3(x, y, z), order};
                    const CEulerAngles out = CQuaternion(in).ToEulerAngles(order);
                    ASSERT_NEAR(out.m_Angles.x, x, 2e-4f) << order << " " << x << " " << y << " " << z;
                    ASSERT_NEAR(out.m_Angles.y, y, 2e-4f) << order << " " << x << " " << y << " " << z;
                    ASSERT_NEAR(out.m_Angles.z, z, 2e-4f) << order << " " << x << " " << y << " " << z;

                    CMatrix m;
                    m.SetRotate(CQuaternion(in));
                    CQuaternion back;
                    back = m;
                    const CEulerAngles viaMatrix = back.ToEulerAngles(order);
                    // The angles are compared, not the quaternions, because q and -q are the same
                    // rotation and the way through the matrix may return either.
                    ASSERT_TRUE(viaMatrix.m_Angles == out.m_Angles) << order;
                }
            }
        }
    }
}

} // namespace
