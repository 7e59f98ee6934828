/*
 * Implements the arithmetic behind the value types: vectors, colours, boxes, quaternions and
 * matrices. Vectors and colours store their new components first and then call Notify, so an
 * attached listener sees the finished value. Rotations travel between Euler angles, quaternions
 * and matrices: GetOrderData unpacks the order code for both Euler directions, and ToMatrix fixes
 * the sign convention that the reverse conversions rely on. CMatrix::Set chains these steps into a
 * node transform, and boxes are transformed through CVector3::Transform.
 */
#include "ui/kernel/VZKernel_Math.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace Vuzor
{

namespace
{

// Being constant data, this is ready before run-time initialisers run, so Identity gives correct
// values even to a matrix built during another unit's static initialisation.
const float g_IdentityInit[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

const CMatrix CMatrix::s_Identity(g_IdentityInit);

// --- vectors ---------------------------------------------------------------

void CVector3::Notify()
{
    if (m_pListener != nullptr)
    {
        // The id goes back to the listener unchanged, so one listener can tell several vectors
        // apart. Copy construction leaves the listener behind, so changing a copy reports nothing.
        m_pListener->OnVector3Changed(m_ulID, this);
    }
}

void CVector3::Set(float nx, float ny, float nz)
{
    x = nx;
    y = ny;
    z = nz;
    Notify();
}

bool CVector3::operator==(const CVector3& o) const
{
    return std::fabs(x - o.x) < s_Epsilon && std::fabs(y - o.y) < s_Epsilon && std::fabs(z - o.z) < s_Epsilon;
}

CVector3& CVector3::operator*=(float s)
{
    // Going through Set reports one change for all three components rather than three
    // half-finished ones.
    Set(x * s, y * s, z * s);
    return *this;
}

float CVector3::Length() const
{
    return std::sqrt(LengthSquared());
}

void CVector3::CrossProduct(const CVector3& v)
{
    // The arguments are all computed from the old components before Set stores them; writing x
    // first would corrupt the other two.
    Set(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
}

void CVector3::Normalize()
{
    const float n = LengthSquared();
    // A vector no longer than about 0.001 keeps its value instead of being blown up by the
    // division, so the result is not guaranteed to have unit length. One that is already unit
    // length skips the square root. The listener is told in either case.
    if (n > s_SqrEpsilon && std::fabs(n - 1.0f) > s_SqrEpsilon)
    {
        const float length = std::sqrt(n);
        x /= length;
        y /= length;
        z /= length;
    }
    Notify();
}

void CVector3::Minimize(const CVector3& v)
{
    Set(std::fmin(x, v.x), std::fmin(y, v.y), std::fmin(z, v.z));
}

void CVector3::Maximize(const CVector3& v)
{
    Set(std::fmax(x, v.x), std::fmax(y, v.y), std::fmax(z, v.z));
}

void CVector3::InterpolateLinear(const CVector3& v, float t)
{
    // t is not clamped: from x = 2 towards 6, 0.25 gives 3 and 1.5 overshoots to 8.
    Set(x + t * (v.x - x), y + t * (v.y - y), z + t * (v.z - z));
}

void CVector3::Transform(const CMatrix& m, bool translate)
{
    float nx = x * m.At(1, 1) + y * m.At(2, 1) + z * m.At(3, 1);
    float ny = x * m.At(1, 2) + y * m.At(2, 2) + z * m.At(3, 2);
    float nz = x * m.At(1, 3) + y * m.At(2, 3) + z * m.At(3, 3);
    // Pass false for directions, which must turn and scale but not move. The fourth column of the
    // matrix is ignored, so no perspective divide takes place.
    if (translate)
    {
        nx += m.At(4, 1);
        ny += m.At(4, 2);
        nz += m.At(4, 3);
    }
    Set(nx, ny, nz);
}

void CRotation::LookAt(const CVector3& d)
{
    // The pitch is negated because a positive x angle tips the z axis towards -y. For d = (0, 1,
    // 1) the result is about (-0.785, 0, 0). Roll is zero, and a zero d gives zero angles.
    Set(-std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)), std::atan2(d.x, d.z), 0.0f);
}

// --- colours ---------------------------------------------------------------

void CColor::Notify()
{
    if (m_pListener != nullptr)
    {
        m_pListener->OnColorChanged(m_ulID, this);
    }
}

void CColor::Set(long nr, long ng, long nb, long na)
{
    // Out-of-range channels saturate instead of wrapping: 300 becomes 255 and -5 becomes 0.
    r = Clamp(nr);
    g = Clamp(ng);
    b = Clamp(nb);
    a = Clamp(na);
    Notify();
}

void CColor::Set(const CColor& o)
{
    r = o.r;
    g = o.g;
    b = o.b;
    a = o.a;
    Notify();
}

// --- boxes -----------------------------------------------------------------

void CBBox::SetEmpty()
{
    // Minimum above maximum marks the box as empty; IsEmpty tests only x, so these values must
    // stay inverted there.
    m_Min = CVector3(1, 1, 1);
    m_Max = CVector3(-1, -1, -1);
}

void CBBox::Add(const CVector3& p)
{
    // The first point replaces both corners. Merging it with the empty marker would leave the
    // marker in the box: adding x = 5 would give a minimum of 1.
    if (IsEmpty())
    {
        m_Min = p;
        m_Max = p;
        return;
    }
    m_Min.Minimize(p);
    m_Max.Maximize(p);
}

void CBBox::Transform(const CMatrix& m)
{
    CBBox out;
    for (int corner = 0; corner < 8; ++corner)
    {
        // Bits 0, 1 and 2 of the counter choose the maximum in x, y and z; corner 5 takes maximum
        // x, minimum y, maximum z. All eight are needed because a rotation can make any of them
        // extreme. An empty box would come out non-empty, since its marker corners are added as
        // points.
        CVector3 p((corner & 1) ? m_Max.x : m_Min.x, (corner & 2) ? m_Max.y : m_Min.y,
                   (corner & 4) ? m_Max.z : m_Min.z);
        p.Transform(m, true);
        out.Add(p);
    }
    *this = out;
}

// --- Euler order codes -----------------------------------------------------

void GetOrderData(unsigned int order, int& i, int& j, int& k, int& h, int& n, int& s, int& f)
{
    // The fourth entries keep lookups in bounds: axis bits of 3 fall back to axis 0, and an index
    // of 3 wraps round to axis 1. Order 12, for example, has f = 0, s = 0, n = 1 and yields i = 1,
    // j = 0, k = 2: y, x, z.
    static const int aiSafe[4] = {0, 1, 2, 0};
    static const int aiNext[4] = {1, 2, 0, 1};
    f = static_cast<int>(order & 1u);
    s = static_cast<int>((order >> 1) & 1u);
    n = static_cast<int>((order >> 2) & 1u);
    i = aiSafe[(order >> 3) & 3u];
    j = aiNext[(i + n) % 4];
    k = aiNext[(i + 1 - n) % 4];
    h = s != 0 ? k : i;
}

// --- quaternions -----------------------------------------------------------

void CQuaternion::Normalize()
{
    const float n = x * x + y * y + z * z + w * w;
    // A quaternion near zero holds no usable direction, so it becomes the identity rather than
    // being divided by its length.
    if (n < s_SqrEpsilon)
    {
        *this = CQuaternion();
        return;
    }
    if (std::fabs(n - 1.0f) > s_SqrEpsilon)
    {
        const float length = std::sqrt(n);
        x /= length;
        y /= length;
        z /= length;
        w /= length;
    }
}

void CQuaternion::ToMatrix(CMatrix& m) const
{
    // Expects a unit quaternion; another length would distort the block. Applied to row vectors, a
    // positive z turn takes the x axis towards -y, which is why the Euler conversions negate their
    // angles.
    m.At(1, 1) = 1 - 2 * (y * y + z * z);
    m.At(1, 2) = 2 * (x * y - z * w);
    m.At(1, 3) = 2 * (x * z + y * w);
    m.At(2, 1) = 2 * (x * y + z * w);
    m.At(2, 2) = 1 - 2 * (x * x + z * z);
    m.At(2, 3) = 2 * (y * z - x * w);
    m.At(3, 1) = 2 * (x * z - y * w);
    m.At(3, 2) = 2 * (y * z + x * w);
    m.At(3, 3) = 1 - 2 * (x * x + y * y);
}

CQuaternion& CQuaternion::operator=(const CEulerAngles& e)
{
    // The runtime's x and y angles trade places with Shoemake's and all
    // three change sign.
    float a = -e.m_Angles.y, b = -e.m_Angles.x, c = -e.m_Angles.z;
    int i, j, k, h, n, s, f;
    GetOrderData(e.m_ulOrder, i, j, k, h, n, s, f);
    // Turning about fixed axes equals turning about moving axes in the reverse order, hence the
    // swap of the outer angles.
    if (f == 1)
    {
        std::swap(a, c);
    }
    // Odd axis orders reuse the even formulas by mirroring the middle angle here and the j
    // component afterwards. With order 12 and only an x angle t, b goes from -t to t, and x ends
    // as -sin(t/2).
    if (n == 1)
    {
        b = -b;
    }
    const float ci = std::cos(a * 0.5f), si = std::sin(a * 0.5f);
    const float cj = std::cos(b * 0.5f), sj = std::sin(b * 0.5f);
    const float ch = std::cos(c * 0.5f), sh = std::sin(c * 0.5f);
    const float cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
    float q[3];
    // Repeating orders use the same axis first and last, so they need their own product formulas.
    if (s == 1)
    {
        q[i] = cj * (cs + sc);
        q[j] = sj * (cc + ss);
        q[k] = sj * (cs - sc);
        w = cj * (cc - ss);
    }
    else
    {
        q[i] = cj * sc - sj * cs;
        q[j] = cj * ss + sj * cc;
        q[k] = cj * cs - sj * sc;
        w = cj * cc + sj * ss;
    }
    if (n == 1)
    {
        q[j] = -q[j];
    }
    x = q[0];
    y = q[1];
    z = q[2];
    Normalize();
    return *this;
}

CQuaternion& CQuaternion::operator=(const CMatrix& m)
{
    // The inverse of ToMatrix, expecting a rotation block without scale. Indices count from 0
    // here, unlike At.
    const auto M = [&m](int r, int c) { return m[r][c]; };
    const float trace = M(0, 0) + M(1, 1) + M(2, 2);
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        w = 0.5f * s;
        s = 0.5f / s;
        x = s * (M(2, 1) - M(1, 2));
        y = s * (M(0, 2) - M(2, 0));
        z = s * (M(1, 0) - M(0, 1));
    }
    else
    {
        static const int next[3] = {1, 2, 0};
        int i = 0;
        // With no positive trace w may be near zero and unfit as a divisor, so the largest
        // diagonal element picks the component to solve first. A half turn about x has diagonal
        // (1, -1, -1): i = 0, the root is 2, x = 1 and w = 0.
        if (M(1, 1) > M(0, 0))
        {
            i = 1;
        }
        if (M(2, 2) > M(i, i))
        {
            i = 2;
        }
        const int j = next[i];
        const int k = next[j];
        float q[3];
        float s = std::sqrt(M(i, i) - M(j, j) - M(k, k) + 1.0f);
        q[i] = 0.5f * s;
        s = 0.5f / s;
        w = s * (M(k, j) - M(j, k));
        q[j] = s * (M(j, i) + M(i, j));
        q[k] = s * (M(k, i) + M(i, k));
        x = q[0];
        y = q[1];
        z = q[2];
    }
    Normalize();
    return *this;
}

CQuaternion& CQuaternion::operator=(const CAxisAngle& a)
{
    // The axis must be of unit length: the final Normalize would repair the quaternion's length
    // but leave a different angle.
    const float h = 0.5f * a.m_fAngle;
    const float sh = std::sin(h);
    x = a.m_Axis.x * sh;
    y = a.m_Axis.y * sh;
    z = a.m_Axis.z * sh;
    w = std::cos(h);
    Normalize();
    return *this;
}

CEulerAngles CQuaternion::ToEulerAngles(long order) const
{
    CMatrix matrix;
    matrix.SetRotate(*this);
    const auto M = [&matrix](int r, int c) { return matrix[r][c]; };
    int i, j, k, h, n, s, f;
    GetOrderData(static_cast<unsigned int>(order), i, j, k, h, n, s, f);
    float a, b, c;
    if (s == 1)
    {
        const float sy = std::sqrt(M(i, j) * M(i, j) + M(i, k) * M(i, k));
        b = std::atan2(sy, M(i, i));
        // When the middle angle makes the first and last axes line up, only their combined turn
        // can be recovered. The last angle is then set to 0 and the first carries it all; the
        // other branch does the same near a middle angle of 90 degrees.
        if (sy > s_Epsilon)
        {
            a = std::atan2(M(i, j), M(i, k));
            c = std::atan2(M(j, i), -M(k, i));
        }
        else
        {
            a = std::atan2(-M(j, k), M(j, j));
            c = 0.0f;
        }
    }
    else
    {
        const float cy = std::sqrt(M(i, i) * M(i, i) + M(j, i) * M(j, i));
        b = std::atan2(-M(k, i), cy);
        if (cy > s_Epsilon)
        {
            a = std::atan2(M(k, j), M(k, k));
            c = std::atan2(M(j, i), M(i, i));
        }
        else
        {
            a = std::atan2(-M(j, k), M(j, j));
            c = 0.0f;
        }
    }
    if (n == 1)
    {
        a = -a;
        b = -b;
        c = -c;
    }
    if (f == 1)
    {
        std::swap(a, c);
    }
    CEulerAngles out;
    // Undoes the exchange and sign change made when converting from Euler angles. The order is
    // stored too, since the angles mean nothing without it.
    out.m_Angles = CVector3(-b, -a, -c);
    out.m_ulOrder = static_cast<std::uint32_t>(order);
    return out;
}

// --- matrices --------------------------------------------------------------

CMatrix::CMatrix(const _MATRIX16& record)
{
    for (int e = 0; e < 16; ++e)
    {
        m[e] = record.m[e];
    }
}

CMatrix::CMatrix(const float* values)
{
    for (int e = 0; e < 16; ++e)
    {
        m[e] = values != nullptr ? values[e] : g_IdentityInit[e];
    }
}

_MATRIX16 CMatrix::ToRecord() const
{
    _MATRIX16 out;
    for (int e = 0; e < 16; ++e)
    {
        out.m[e] = m[e];
    }
    return out;
}

void CMatrix::Identity()
{
    for (int e = 0; e < 16; ++e)
    {
        m[e] = g_IdentityInit[e];
    }
}

void CMatrix::Set(const CVector3& position, const CEulerAngles& rotation, const CVector3& scale,
                  const CVector3& pivot)
{
    CMatrix r;
    r.SetRotate(CQuaternion(rotation));
    Identity();
    At(1, 1) = scale.x;
    At(2, 2) = scale.y;
    At(3, 3) = scale.z;
    // Scaling happens before this offset, so the pivot must be scaled as well: pivot 2 with scale
    // 3 gives -6, and the point 2 lands on 0. The pivot therefore ends exactly at position, which
    // is added last so that it is not rotated.
    At(4, 1) = -pivot.x * scale.x;
    At(4, 2) = -pivot.y * scale.y;
    At(4, 3) = -pivot.z * scale.z;
    MultiplyAffine(r);
    Translate(position);
}

void CMatrix::Translate(const CVector3& v)
{
    At(4, 1) += v.x;
    At(4, 2) += v.y;
    At(4, 3) += v.z;
}

void CMatrix::Rotate(const CQuaternion& q)
{
    CMatrix r;
    r.SetRotate(q);
    // Multiplying on the right applies the turn after the existing transform, so the translation
    // row is rotated too.
    MultiplyAffine(r);
}

void CMatrix::Scale(const CVector3& v)
{
    for (int c = 1; c <= 3; ++c)
    {
        // Scaling rows applies the factors before the existing transform; the translation stays as
        // it is, unlike in Rotate.
        At(1, c) *= v.x;
        At(2, c) *= v.y;
        At(3, c) *= v.z;
    }
}

void CMatrix::Transpose()
{
    for (int r = 1; r <= 4; ++r)
    {
        // Starting above the diagonal swaps each pair once; a full loop would swap everything
        // back.
        for (int c = r + 1; c <= 4; ++c)
        {
            std::swap(At(r, c), At(c, r));
        }
    }
}

float CMatrix::Invert()
{
    const CMatrix o(*this);
    const float terms[6] = {
        o.At(1, 1) * o.At(2, 2) * o.At(3, 3),  o.At(1, 2) * o.At(2, 3) * o.At(3, 1),
        o.At(1, 3) * o.At(2, 1) * o.At(3, 2),  -o.At(1, 3) * o.At(2, 2) * o.At(3, 1),
        -o.At(1, 2) * o.At(2, 1) * o.At(3, 3), -o.At(1, 1) * o.At(2, 3) * o.At(3, 2),
    };
    // Separate sums make pos - neg the total size of the terms. A uniform scale of 0.001 has a
    // determinant of 1e-9 but a ratio of 1, so small scales still invert.
    float pos = 0.0f, neg = 0.0f;
    for (float t : terms)
    {
        (t >= 0.0f ? pos : neg) += t;
    }
    const float det = pos + neg;
    // A determinant that is tiny against the size of its terms is rounding
    // noise: the block counts as singular.
    if (det == 0.0f || std::fabs(det / (pos - neg)) < 1e-7f)
    {
        return det;
    }
    At(1, 1) = (o.At(2, 2) * o.At(3, 3) - o.At(2, 3) * o.At(3, 2)) / det;
    At(1, 2) = -(o.At(1, 2) * o.At(3, 3) - o.At(1, 3) * o.At(3, 2)) / det;
    At(1, 3) = (o.At(1, 2) * o.At(2, 3) - o.At(1, 3) * o.At(2, 2)) / det;
    At(2, 1) = -(o.At(2, 1) * o.At(3, 3) - o.At(2, 3) * o.At(3, 1)) / det;
    At(2, 2) = (o.At(1, 1) * o.At(3, 3) - o.At(1, 3) * o.At(3, 1)) / det;
    At(2, 3) = -(o.At(1, 1) * o.At(2, 3) - o.At(1, 3) * o.At(2, 1)) / det;
    At(3, 1) = (o.At(2, 1) * o.At(3, 2) - o.At(2, 2) * o.At(3, 1)) / det;
    At(3, 2) = -(o.At(1, 1) * o.At(3, 2) - o.At(1, 2) * o.At(3, 1)) / det;
    At(3, 3) = (o.At(1, 1) * o.At(2, 2) - o.At(1, 2) * o.At(2, 1)) / det;
    // Must follow the block above, because it sends the old translation through the new inverse.
    // Scale 2 with translation 6 gives scale 0.5 and translation -3.
    for (int c = 1; c <= 3; ++c)
    {
        At(4, c) = -(o.At(4, 1) * At(1, c) + o.At(4, 2) * At(2, c) + o.At(4, 3) * At(3, c));
    }
    At(1, 4) = At(2, 4) = At(3, 4) = 0.0f;
    At(4, 4) = 1.0f;
    return det;
}

void CMatrix::MultiplyAffine(const CMatrix& b)
{
    // The copy keeps source values intact while cells are overwritten. b has no such copy, so it
    // must not be this same matrix.
    const CMatrix a(*this);
    for (int r = 1; r <= 4; ++r)
    {
        for (int c = 1; c <= 3; ++c)
        {
            At(r, c) = a.At(r, 1) * b.At(1, c) + a.At(r, 2) * b.At(2, c) + a.At(r, 3) * b.At(3, c) +
                       (r == 4 ? b.At(4, c) : 0.0f);
        }
        At(r, 4) = r == 4 ? 1.0f : 0.0f;
    }
}

void CMatrix::Multiply(const CMatrix& b)
{
    const CMatrix a(*this);
    for (int r = 1; r <= 4; ++r)
    {
        for (int c = 1; c <= 4; ++c)
        {
            float sum = 0.0f;
            for (int e = 1; e <= 4; ++e)
            {
                // Rows come from b, so b acts before this matrix, the opposite of MultiplyAffine.
                // Here too b must be a different matrix.
                sum += b.At(r, e) * a.At(e, c);
            }
            At(r, c) = sum;
        }
    }
}

bool CMatrix::operator==(const CMatrix& o) const
{
    for (int e = 0; e < 16; ++e)
    {
        // The tolerance is absolute, so matrices with very small entries can compare equal.
        if (std::fabs(m[e] - o.m[e]) > s_Epsilon)
        {
            return false;
        }
    }
    return true;
}

void CMatrix::ToString(TString& out) const
{
    char text[256];
    // Meant for reading, not for restoring a matrix: 0.004 prints as 0.00, and text beyond 255
    // characters is cut off.
    std::snprintf(
        text, sizeof text, "%.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f",
        m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]);
    out.assign(text);
}

} // namespace Vuzor
