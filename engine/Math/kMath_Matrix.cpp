/*
 * Builds rotation matrices from quaternions, axis angles and single-axis angles, multiplies them,
 * and converts them back to quaternions. The builders and adjointed33 all write through
 * setRotation, which resets row 3 and column 3, so a translation held before is lost. Vectors are
 * rows, so row i of a rotation is where axis i ends up, and the signs of the sine terms follow
 * from that.
 */
#include "engine/Math/kMath_Matrix.h"

namespace
{
// Sets the upper 3x3 from nine values and row 3 / column 3 to identity.
void setRotation(float (&m)[4][4], float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                 float m21, float m22)
{
    m[0][0] = m00;
    m[0][1] = m01;
    m[0][2] = m02;
    m[0][3] = 0.0f;
    m[1][0] = m10;
    m[1][1] = m11;
    m[1][2] = m12;
    m[1][3] = 0.0f;
    m[2][0] = m20;
    m[2][1] = m21;
    m[2][2] = m22;
    m[2][3] = 0.0f;
    m[3][0] = 0.0f;
    m[3][1] = 0.0f;
    m[3][2] = 0.0f;
    m[3][3] = 1.0f;
}
} // namespace

void kMatrixF44::makeIdentity()
{
    setRotation(m, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

void kMatrixF44::fromQuaternion(const kQuatF4& q)
{
    const float x = q.x;
    const float y = q.y;
    const float z = q.z;
    const float w = q.w;
    // A quarter turn about +Z has z and w near 0.7071, so row 0 becomes about (0, 1, 0): +X goes
    // to +Y, as with makeRotationZ.
    setRotation(m,                                                                         //
                1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), //
                2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), //
                2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y));
}

void kMatrixF44::makeRotationX(float angle)
{
    float s;
    float c;
    kMath::sinCos(angle, s, c);
    setRotation(m, 1.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, -s, c);
}

void kMatrixF44::makeRotationY(float angle)
{
    float s;
    float c;
    kMath::sinCos(angle, s, c);
    setRotation(m, c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c);
}

void kMatrixF44::makeRotationZ(float angle)
{
    float s;
    float c;
    kMath::sinCos(angle, s, c);
    setRotation(m, c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f);
}

void kMatrixF44::fromAxisAngle(const kVectorF4& axisAngle)
{
    const float x = axisAngle.x;
    const float y = axisAngle.y;
    const float z = axisAngle.z;
    float s;
    float c;
    kMath::sinCos(axisAngle.w, s, c);
    // The axis must have unit length, or the rows are not those of a rotation. For a quarter turn
    // about +Z, s = 1 and c is about 0, so row 0 is about (0, -1, 0): +X goes to -Y, opposite to
    // makeRotationZ.
    const float t = 1.0f - c;
    setRotation(m,                                                           //
                t * x * x + c, t * x * y - s * z, t * x * z + s * y,         //
                t * x * y + s * z, t * y * y + c, t * y * z - s * x,         //
                t * x * z - s * y, t * y * z + s * x, t * z * z + c);
}

kMatrixF44 kMatrixF44::operator*(const kMatrixF44& b) const
{
    // The product is gathered in a separate matrix because each element needs whole rows and
    // columns of the sources; this keeps operator*= correct, even when a matrix is multiplied by
    // itself.
    kMatrixF44 r;
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j] + m[i][3] * b.m[3][j];
        }
    }
    return r;
}

kMatrixF44 kMatrixF44::adjointed33() const
{
    kMatrixF44 r;
    // The transposed cofactors, so the upper 3x3 times this result is the determinant times the
    // identity. Nothing is divided, so a singular matrix is accepted. A scale of (2, 3, 4) gives
    // the diagonal (12, 8, 6), and each product is the determinant 24. For a pure rotation the
    // result is its inverse.
    setRotation(r.m,                                               //
                m[1][1] * m[2][2] - m[1][2] * m[2][1],             //
                m[0][2] * m[2][1] - m[0][1] * m[2][2],             //
                m[0][1] * m[1][2] - m[0][2] * m[1][1],             //
                m[1][2] * m[2][0] - m[1][0] * m[2][2],             //
                m[0][0] * m[2][2] - m[0][2] * m[2][0],             //
                m[0][2] * m[1][0] - m[0][0] * m[1][2],             //
                m[1][0] * m[2][1] - m[1][1] * m[2][0],             //
                m[0][1] * m[2][0] - m[0][0] * m[2][1],             //
                m[0][0] * m[1][1] - m[0][1] * m[1][0]);
    return r;
}

kQuatF4 kMatrixF44::toQuaternion() const
{
    kQuatF4 q;
    // For a rotation this sum equals 4ww, so its root is 2|w| and the differences below, such as
    // 4xw, divided by 4|w| give x, y and z. The identity gives 4, s = 2 and w = 1. The upper 3x3
    // must carry no scale: normalising at the end corrects the length of q, not a wrong angle.
    const float trace = 1.0f + m[0][0] + m[1][1] + m[2][2];
    if (trace > kMath::K_EPSILON)
    {
        const float s = kMath::sqrt(trace);
        const float k = 0.5f / s;
        q.w = 0.5f * s;
        q.x = k * (m[1][2] - m[2][1]);
        q.y = k * (m[2][0] - m[0][2]);
        q.z = k * (m[0][1] - m[1][0]);
    }
    // Near a half turn the trace vanishes; build from the largest diagonal
    // element instead, which keeps the division well away from zero.
    else if (m[0][0] > m[1][1] && m[0][0] > m[2][2])
    {
        // Here s is 4|x|, and the sums of mirrored elements are 4xy and 4xz. A half turn about X
        // has the diagonal (1, -1, -1), which gives s = 4 and x = 1. The next two branches do the
        // same for y and z.
        const float s = 2.0f * kMath::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]);
        q.x = 0.25f * s;
        q.y = (m[0][1] + m[1][0]) / s;
        q.z = (m[2][0] + m[0][2]) / s;
        q.w = (m[1][2] - m[2][1]) / s;
    }
    else if (m[1][1] > m[2][2])
    {
        const float s = 2.0f * kMath::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]);
        q.y = 0.25f * s;
        q.x = (m[0][1] + m[1][0]) / s;
        q.z = (m[1][2] + m[2][1]) / s;
        q.w = (m[2][0] - m[0][2]) / s;
    }
    else
    {
        const float s = 2.0f * kMath::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]);
        q.z = 0.25f * s;
        q.x = (m[2][0] + m[0][2]) / s;
        q.y = (m[1][2] + m[2][1]) / s;
        q.w = (m[0][1] - m[1][0]) / s;
    }

    // Rounding can leave the length slightly off 1, so it is divided out; a length too close to
    // zero to divide by yields the identity rotation instead.
    const float sq = q.squaredLength();
    if (sq < kMath::K_ZERO_MARGIN)
    {
        return kQuatF4(0.0f, 0.0f, 0.0f, 1.0f);
    }
    const float len = kMath::sqrt(sq);
    return kQuatF4(q.x / len, q.y / len, q.z / len, q.w / len);
}

bool kMatrixF44::operator==(const kMatrixF44& o) const
{
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            // Bit comparison separates the two zeros: makeRotationX(0) stores -0 in m[2][1], so it
            // does not equal the identity matrix.
            if (!kMath::sameBits(m[i][j], o.m[i][j]))
            {
                return false;
            }
        }
    }
    return true;
}
