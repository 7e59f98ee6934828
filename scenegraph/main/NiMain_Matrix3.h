#pragma once
// 3x3 float matrix stored row by row: entry (r, c) is m_pEntry[r][c]. It
// applies to column vectors (M * v); its columns are the images of the axes.
#include "scenegraph/main/NiMain_Point3.h"

class NiMatrix3
{
public:
    NiMatrix3() = default;
    // The three points become the columns.
    NiMatrix3(const NiPoint3& col0, const NiPoint3& col1, const NiPoint3& col2);
    constexpr NiMatrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                        float m22)
        : m_pEntry{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}
    {
    }

    float GetEntry(int row, int col) const { return m_pEntry[row][col]; }
    void SetEntry(int row, int col, float value) { m_pEntry[row][col] = value; }
    NiPoint3 GetCol(int col) const { return NiPoint3(m_pEntry[0][col], m_pEntry[1][col], m_pEntry[2][col]); }
    void SetCol(int col, const NiPoint3& p)
    {
        m_pEntry[0][col] = p.x;
        m_pEntry[1][col] = p.y;
        m_pEntry[2][col] = p.z;
    }
    NiPoint3 GetRow(int row) const { return NiPoint3(m_pEntry[row][0], m_pEntry[row][1], m_pEntry[row][2]); }

    void MakeIdentity() { *this = IDENTITY; }
    void MakeZero() { *this = ZERO; }

    bool operator==(const NiMatrix3& m) const;
    bool operator!=(const NiMatrix3& m) const { return !(*this == m); }
    NiMatrix3 operator*(const NiMatrix3& b) const;
    NiMatrix3 operator*(float s) const;
    NiPoint3 operator*(const NiPoint3& v) const;
    NiMatrix3 Transpose() const;
    // this^T * b.
    NiMatrix3 TransposeTimes(const NiMatrix3& b) const;
    // out := adjugate / determinant; false (out left as the unscaled
    // adjugate) when |determinant| <= 1e-6.
    bool Inverse(NiMatrix3& out) const;
    // Gram-Schmidt on the columns; false when a column shrinks below 1e-5
    // (columns handled before it keep their new values).
    bool Reorthogonalize();

    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;

    static const NiMatrix3 ZERO;
    static const NiMatrix3 IDENTITY;

private:
    float m_pEntry[3][3];
};

// The row vector v times m (equal to m^T * v).
NiPoint3 operator*(const NiPoint3& v, const NiMatrix3& m);
