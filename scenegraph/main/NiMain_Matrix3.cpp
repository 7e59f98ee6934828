/*
 * Implements the arithmetic of the 3x3 matrix: products with matrices, scalars and vectors,
 * transposing, inversion, repair of drifted rotations and streaming. Results are built in a fresh
 * matrix or in the caller's, except that Reorthogonalize rewrites the matrix in place.
 */
#include "scenegraph/main/NiMain_Matrix3.h"

#include <cmath>

#include "scenegraph/main/NiMain_Stream.h"

// Constant initialisation sets both matrices before any dynamic initialiser runs, so static
// objects elsewhere can use them.
constinit const NiMatrix3 NiMatrix3::ZERO(0, 0, 0, 0, 0, 0, 0, 0, 0);
constinit const NiMatrix3 NiMatrix3::IDENTITY(1, 0, 0, 0, 1, 0, 0, 0, 1);

NiMatrix3::NiMatrix3(const NiPoint3& col0, const NiPoint3& col1, const NiPoint3& col2)
{
    SetCol(0, col0);
    SetCol(1, col1);
    SetCol(2, col2);
}

// Exact comparison with no tolerance: 0 equals -0, and a matrix holding a NaN differs even from
// itself.
bool NiMatrix3::operator==(const NiMatrix3& m) const
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m_pEntry[r][c] != m.m_pEntry[r][c])
                return false;
    return true;
}

NiMatrix3 NiMatrix3::operator*(const NiMatrix3& b) const
{
    NiMatrix3 out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m_pEntry[r][c] =
                m_pEntry[r][0] * b.m_pEntry[0][c] + m_pEntry[r][1] * b.m_pEntry[1][c] + m_pEntry[r][2] * b.m_pEntry[2][c];
    return out;
}

NiMatrix3 NiMatrix3::operator*(float s) const
{
    NiMatrix3 out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m_pEntry[r][c] = m_pEntry[r][c] * s;
    return out;
}

NiPoint3 NiMatrix3::operator*(const NiPoint3& v) const
{
    return NiPoint3(m_pEntry[0][0] * v.x + m_pEntry[0][1] * v.y + m_pEntry[0][2] * v.z,
                    m_pEntry[1][0] * v.x + m_pEntry[1][1] * v.y + m_pEntry[1][2] * v.z,
                    m_pEntry[2][0] * v.x + m_pEntry[2][1] * v.y + m_pEntry[2][2] * v.z);
}

NiPoint3 operator*(const NiPoint3& v, const NiMatrix3& m)
{
    return NiPoint3(v.x * m.GetEntry(0, 0) + v.y * m.GetEntry(1, 0) + v.z * m.GetEntry(2, 0),
                    v.x * m.GetEntry(0, 1) + v.y * m.GetEntry(1, 1) + v.z * m.GetEntry(2, 1),
                    v.x * m.GetEntry(0, 2) + v.y * m.GetEntry(1, 2) + v.z * m.GetEntry(2, 2));
}

NiMatrix3 NiMatrix3::Transpose() const
{
    NiMatrix3 out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m_pEntry[r][c] = m_pEntry[c][r];
    return out;
}

// Entry (r, c) is column r of this matrix dotted with column c of b, which saves building the
// transpose first.
NiMatrix3 NiMatrix3::TransposeTimes(const NiMatrix3& b) const
{
    NiMatrix3 out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m_pEntry[r][c] =
                m_pEntry[0][r] * b.m_pEntry[0][c] + m_pEntry[1][r] * b.m_pEntry[1][c] + m_pEntry[2][r] * b.m_pEntry[2][c];
    return out;
}

// The out matrix must not be this one: its entries are written while m is still being read.
bool NiMatrix3::Inverse(NiMatrix3& out) const
{
    const auto& m = m_pEntry;
    out.m_pEntry[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    out.m_pEntry[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    out.m_pEntry[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    out.m_pEntry[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    out.m_pEntry[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    out.m_pEntry[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    out.m_pEntry[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    out.m_pEntry[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    out.m_pEntry[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    // Expands along the first row, whose cofactors already stand in the first column of out. For
    // the diagonal 2, 4, 5, out[0][0] is 20 and the determinant 40, so that entry ends as 20 / 40
    // = 0.5.
    const float det = m[0][0] * out.m_pEntry[0][0] + m[0][1] * out.m_pEntry[1][0] + m[0][2] * out.m_pEntry[2][0];
    // The negated test also refuses a determinant that is not a number.
    if (!(std::fabs(det) > 1e-6f))
        return false;
    const float inverse = 1.0f / det;
    for (auto& row : out.m_pEntry)
        for (float& e : row)
            e *= inverse;
    return true;
}

namespace
{
// Scales p to unit length; false when its length (in double precision,
// stored as a float) is below 1e-5 or not a number.
bool unitizeColumn(NiPoint3& p)
{
    const float length = p.Length();
    if (!(length >= 1e-5f))
        return false;
    p = p / length;
    return true;
}
} // namespace

// Column 0 keeps its direction and the later columns give way to it, so the result depends on
// column order.
bool NiMatrix3::Reorthogonalize()
{
    NiPoint3 c0 = GetCol(0);
    if (!unitizeColumn(c0))
        return false;
    SetCol(0, c0);

    NiPoint3 c1 = GetCol(1);
    // Takes away the part of c1 that lies along c0: with c0 (1, 0, 0) and c1 (1, 1, 0) the dot
    // product is 1 and (0, 1, 0) remains. This needs c0 at unit length already.
    c1 -= c0 * (c0 * c1);
    if (!unitizeColumn(c1))
        return false;
    SetCol(1, c1);

    NiPoint3 c2 = GetCol(2);
    c2 -= c0 * (c0 * c2);
    c2 -= c1 * (c1 * c2);
    if (!unitizeColumn(c2))
        return false;
    SetCol(2, c2);
    return true;
}

void NiMatrix3::LoadBinary(NiStream& stream)
{
    // Starting from zero, an element the read leaves untouched loads as 0.
    float v[9] = {};
    stream.ReadArray(v, 9);
    // Row by row, as SaveBinary writes: i = 5 is row 1, column 2.
    for (int i = 0; i < 9; ++i)
        m_pEntry[i / 3][i % 3] = v[i];
}

void NiMatrix3::SaveBinary(NiStream& stream) const
{
    float v[9];
    for (int i = 0; i < 9; ++i)
        v[i] = m_pEntry[i / 3][i % 3];
    stream.WriteArray(v, 9);
}
