/*
 * Checks the maths value types against results worked out by hand: matrices, transforms, points,
 * bounds, planes and frustums. The plain TEST cases use only the value types, while those on the
 * NiMaths fixture need the library started, for example for the square root table that start-up
 * creates. Exact comparison is used where the floats come out exactly, and a tolerance where a
 * root or a division rounds. The last cases cover the growth of visible arrays and the byte layout
 * of a matrix inside a saved stream.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NiTestSupport.h"
#include "scenegraph/main/NiMain_Bound.h"
#include "scenegraph/main/NiMain_Color.h"
#include "scenegraph/main/NiMain_Frustum.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_Plane.h"
#include "scenegraph/main/NiMain_Quaternion.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_VisibleArray.h"

namespace
{

using NiMaths = NiStartup;

// Compares component by component, so the tolerance bounds the error on each axis and not the
// distance between the points.
void ExpectNear(const NiPoint3& a, const NiPoint3& b, float tolerance = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(NiMatrix3, ColumnsRowsAndProducts)
{
    const NiMatrix3 m(NiPoint3(1, 2, 3), NiPoint3(4, 5, 6), NiPoint3(7, 8, 9));
    EXPECT_EQ(m.GetRow(0), NiPoint3(1, 4, 7)) << "the first argument is the first column";
    // A quarter turn about z: x goes to y, and y goes to -x.
    const NiMatrix3 quarter(NiPoint3(0, 1, 0), NiPoint3(-1, 0, 0), NiPoint3(0, 0, 1));
    EXPECT_EQ(quarter * NiPoint3(1, 0, 0), NiPoint3(0, 1, 0));
    // With the vector on the left the transpose is applied, which turns the other way: the result
    // is row 0 of the matrix, (0, -1, 0).
    EXPECT_EQ(NiPoint3(1, 0, 0) * quarter, NiPoint3(0, -1, 0)) << "row vector times matrix";
    EXPECT_EQ(quarter.TransposeTimes(quarter), NiMatrix3::IDENTITY);
    EXPECT_EQ(quarter * quarter.Transpose(), NiMatrix3::IDENTITY);
    // Indices are row, then column: column 1 is (4, 5, 6), its row 2 entry is 6, and doubled that
    // is 12.
    EXPECT_EQ((m * 2.0f).GetEntry(2, 1), 12.0f);
}

TEST(NiMatrix3, InverseByAdjugate)
{
    // Determinant 1e-7: refused, the adjugate left unscaled.
    const NiMatrix3 tiny(1e-7f, 0, 0, 0, 1, 0, 0, 0, 1);
    NiMatrix3 out;
    EXPECT_FALSE(tiny.Inverse(out));
    // The adjugate of diag(1e-7, 1, 1) is diag(1, 1e-7, 1e-7). A caller that ignores the false
    // result would go on with these undivided values.
    EXPECT_EQ(out.GetEntry(0, 0), 1.0f);
    EXPECT_EQ(out.GetEntry(1, 1), 1e-7f);
    const NiMatrix3 two(2, 0, 0, 0, 1, 0, 0, 0, 1);
    ASSERT_TRUE(two.Inverse(out));
    EXPECT_EQ(out, NiMatrix3(0.5f, 0, 0, 0, 1, 0, 0, 0, 1));
    // Its determinant is 2 * 12 + 1 = 25, and no row or column is trivial, so a wrong sign or a
    // swapped cofactor shows up in the product.
    const NiMatrix3 general(2, 1, 0, 0, 3, 1, 1, 0, 4);
    ASSERT_TRUE(general.Inverse(out));
    const NiMatrix3 product = general * out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(product.GetEntry(r, c), r == c ? 1.0f : 0.0f, 1e-6f);
}

TEST(NiMatrix3, Reorthogonalize)
{
    NiMatrix3 zero = NiMatrix3::ZERO;
    EXPECT_FALSE(zero.Reorthogonalize());
    EXPECT_EQ(zero, NiMatrix3::ZERO);
    // Column 0 becomes (1,0,0). Column 1 loses its part along it, (1,3,0) to (0,3,0), and is
    // scaled to (0,1,0); column 2 only needs scaling.
    NiMatrix3 skew(NiPoint3(2, 0, 0), NiPoint3(1, 3, 0), NiPoint3(0, 0, 5));
    EXPECT_TRUE(skew.Reorthogonalize());
    EXPECT_EQ(skew, NiMatrix3::IDENTITY);
    // The second column fails: the first stays normalised.
    NiMatrix3 flat(NiPoint3(2, 0, 0), NiPoint3(4, 0, 0), NiPoint3(0, 0, 1));
    // Column 1 is parallel to column 0, so nothing is left of it once that part is removed.
    // Failure does not restore the matrix.
    EXPECT_FALSE(flat.Reorthogonalize());
    EXPECT_EQ(flat.GetCol(0), NiPoint3(1, 0, 0));
}

TEST(NiTransform, InvertAndCompose)
{
    NiTransform t;
    t.MakeIdentity();
    t.m_Translate = NiPoint3(2, 0, 0);
    t.m_fScale = 2.0f;
    NiTransform inverse;
    ASSERT_TRUE(t.Invert(inverse));
    // Undoing x * 2 + 2 gives x * 0.5 - 1, hence the translation of -1 and the scale of 0.5.
    EXPECT_EQ(inverse.m_Translate, NiPoint3(-1, 0, 0));
    EXPECT_EQ(inverse.m_fScale, 0.5f);
    NiTransform identity;
    identity.MakeIdentity();
    EXPECT_FALSE((t * inverse) != identity);
    EXPECT_FALSE((inverse * t) != identity);
    // A zero scale has no inverse: no infinities come out of it.
    t.m_fScale = 0.0f;
    EXPECT_FALSE(t.Invert(inverse));
    // The output still held 0.5 and (-1,0,0) from the first call, so these zeros are written by
    // the failing call.
    EXPECT_EQ(inverse.m_fScale, 0.0f);
    EXPECT_EQ(inverse.m_Translate, NiPoint3::ZERO);
}

TEST(NiPoint3, UnitizeAndCross)
{
    NiPoint3 small(0, 0, 1e-7f);
    // A length this small counts as zero: the vector is cleared and 0 returned, where otherwise
    // the old length comes back, as with the 5 below.
    EXPECT_EQ(small.Unitize(), 0.0f);
    EXPECT_EQ(small, NiPoint3::ZERO);
    NiPoint3 v(3, 0, 4);
    EXPECT_EQ(v.Unitize(), 5.0f);
    EXPECT_EQ(NiPoint3::UNIT_X.Cross(NiPoint3::UNIT_Y), NiPoint3::UNIT_Z);
    EXPECT_EQ(NiColorA::BLACK.a, 1.0f);
    EXPECT_EQ(NiQuaternion::IDENTITY.m_fW, 1.0f);
    // The constant is the normal dotted with the point, 2 * 3 = 6; a unit normal would have given
    // 3.
    EXPECT_EQ(NiPlane(NiPoint3(0, 0, 2), NiPoint3(5, 5, 3)).GetConstant(), 6.0f) << "the normal is not normalised";
}

TEST_F(NiMaths, UnitizeVectorsThroughTheTable)
{
    ASSERT_NE(NiPoint3::ms_pSqrtTable, nullptr) << "made at start-up";
    struct Padded
    {
        NiPoint3 p;
        float pad;
    };
    Padded v[4] = {{NiPoint3(3, 0, 4), 9}, {NiPoint3(0, 0, 0), 9}, {NiPoint3(1, 1, 0), 9}, {NiPoint3(0, 0.01f, 0), 9}};
    NiPoint3::UnitizeVectors(&v[0].p, 4, sizeof(Padded));
    // The squared length 25 is 16 * 1.5625, and 1.5625 = 1 + 72/128 falls exactly on a table step,
    // so this vector comes out almost exact.
    ExpectNear(v[0].p, NiPoint3(0.6f, 0, 0.8f), 1e-7f);
    EXPECT_EQ(v[1].p, NiPoint3::ZERO);
    for (int i : {2, 3})
    {
        // Between steps the table root is too small, and dividing by it makes the vector slightly
        // too long. A step of 1/128 in the square is about 1/256 in the length, which gives the
        // upper limit of 1.004.
        const float length = v[i].p.Length();
        EXPECT_GE(length, 1.0f);
        EXPECT_LT(length, 1.004f);
    }
    EXPECT_EQ(v[0].pad, 9.0f) << "the stride skips what lies between";
    // Every table entry is at or below the true root.
    for (unsigned int i = 0; i < 256; ++i)
    {
        // The first 128 entries cover squares from 1 up to 2, the other 128 those from 2 up to 4.
        // An entry holds the 23 fraction bits of the root, so dividing by 2^23 and adding 1
        // restores it.
        const double base = (i < 128 ? 1.0 : 2.0) * (1.0 + (i % 128) / 128.0);
        const double approx = 1.0 + NiPoint3::ms_pSqrtTable[i] / 8388608.0;
        EXPECT_LE(approx, std::sqrt(base) + 1e-12);
    }
}

TEST(NiBound, PointSetsAndMerges)
{
    NiBound b;
    const NiPoint3 two[] = {NiPoint3(0, 0, 0), NiPoint3(2, 0, 0)};
    b.ComputeFromData(2, two);
    EXPECT_EQ(b, NiBound(NiPoint3(1, 0, 0), 1.0f));
    const NiPoint3 three[] = {NiPoint3(0, 0, 0), NiPoint3(2, 0, 0), NiPoint3(0, 3, 0)};
    b.ComputeFromData(3, three);
    // The centre is the middle of the bounding box, not the mean of the points, which would be
    // (2/3, 1, 0). The radius then reaches the farthest point: sqrt(1 + 2.25).
    ExpectNear(b.GetCenter(), NiPoint3(1, 1.5f, 0));
    EXPECT_NEAR(b.GetRadius(), std::sqrt(3.25f), 1e-6f);
    // A count of zero resets the bound to its default instead of keeping the previous one.
    b.ComputeFromData(0, three);
    EXPECT_EQ(b, NiBound());

    struct Case
    {
        NiBound a, b, expected;
    };
    // In order: the other sphere lies inside, the other encloses this one, both are equal, and
    // both are apart. The last pair spans x from -1 to 5, so the centre is 2 and the radius 3.
    const Case cases[] = {
        {NiBound(NiPoint3(0, 0, 0), 5), NiBound(NiPoint3(1, 0, 0), 1), NiBound(NiPoint3(0, 0, 0), 5)},
        {NiBound(NiPoint3(1, 0, 0), 1), NiBound(NiPoint3(0, 0, 0), 5), NiBound(NiPoint3(0, 0, 0), 5)},
        {NiBound(NiPoint3(3, 3, 3), 2), NiBound(NiPoint3(3, 3, 3), 2), NiBound(NiPoint3(3, 3, 3), 2)},
        {NiBound(NiPoint3(0, 0, 0), 1), NiBound(NiPoint3(4, 0, 0), 1), NiBound(NiPoint3(2, 0, 0), 3)},
    };
    for (const Case& c : cases)
    {
        NiBound merged = c.a;
        merged.Merge(&c.b);
        EXPECT_EQ(merged, c.expected);
    }

    NiTransform t;
    t.MakeIdentity();
    t.m_Rotate = NiMatrix3(NiPoint3(0, 1, 0), NiPoint3(-1, 0, 0), NiPoint3(0, 0, 1));
    t.m_Translate = NiPoint3(10, 0, 0);
    t.m_fScale = 2;
    // Rotation comes first, then scale, then translation: (1,0,0) to (0,1,0) to (0,2,0) to
    // (10,2,0). The radius is only scaled, 3 * 2 = 6.
    b.Update(NiBound(NiPoint3(1, 0, 0), 3), t);
    EXPECT_EQ(b, NiBound(NiPoint3(10, 2, 0), 6));
}

TEST_F(NiMaths, VisibleArraysGrowByTheirStep)
{
    NiVisibleArray a(2, 3);
    auto* g = reinterpret_cast<NiGeometry*>(&a);
    EXPECT_TRUE(a.Add(g));
    EXPECT_TRUE(a.Add(g));
    EXPECT_TRUE(a.Add(g));
    // The third Add finds both slots taken and grows the array by its step, 2 + 3.
    EXPECT_EQ(a.GetAllocatedSize(), 5u);
    EXPECT_TRUE(a.SetAllocatedSize(2));
    EXPECT_EQ(a.GetCount(), 2u) << "cut to the new size";
    a.SetGrowBy(0);
    EXPECT_FALSE(a.Add(g)) << "full, and no step to grow by";
    a.RemoveAll();
    // Emptying the array keeps its allocation but clears the slots.
    EXPECT_EQ(a.GetAllocatedSize(), 2u);
    EXPECT_EQ(a.GetAt(0), nullptr);
    NiFrustum f(-0.5f, 0.5f, 0.5f, -0.5f, 1, 100, false);
    EXPECT_EQ(f, NiFrustum(-0.5f, 0.5f, 0.5f, -0.5f, 1, 100, false));
    EXPECT_TRUE(NiFrustum(true).m_bOrtho);
}

// The value records in the stream's byte order: a matrix row by row.
TEST_F(NiMaths, RecordsAreRowByRowInTheBodyOrder)
{
    NiStream stream;
    // Write through a save of a node: the matrix lands in its record.
    const NiMatrix3 m(NiPoint3(1, 2, 3), NiPoint3(4, 5, 6), NiPoint3(7, 8, 9));
    NiNodePtr node = new NiNode(0);
    node->SetRotate(m);
    stream.InsertObject(node);
    char* buffer = nullptr;
    int size = 0;
    ASSERT_TRUE(stream.Save(buffer, size));
    // The fourth float, 2, starts the second row, so the match also shows that rows follow each
    // other without padding.
    const std::uint8_t first[] = {0x3F, 0x80, 0, 0, 0x40, 0x80, 0, 0, 0x40, 0xE0, 0, 0, 0x40, 0, 0, 0};
    // Built from an explicit length, because the record contains zero bytes that would end a C
    // string.
    const std::string all(buffer, buffer + size);
    EXPECT_NE(all.find(std::string(reinterpret_cast<const char*>(first), sizeof(first))), std::string::npos)
        << "1, 4, 7, 2 big-endian";
    _NiFree(buffer);
}

} // namespace
