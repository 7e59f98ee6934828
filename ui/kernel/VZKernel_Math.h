#pragma once
// The runtime's own value types: vectors and rotations (with a change
// listener, through which script objects reach the element they expose),
// colours, bounding boxes, row-vector matrices (p' = p x M, translation in
// the fourth row), quaternions, axis-angle pairs and Euler angles with
// Shoemake's order codes.
#include <cstdint>

#include "ui/kernel/VZKernel_Memory.h"
#include "ui/kernel/VZKernel_Values.h"

namespace Vuzor
{

constexpr float s_Epsilon = 0.0001f;
constexpr float s_SqrEpsilon = 0.000001f;

template <class T> T vz_clamp(const T& v, const T& low, const T& high)
{
    return v <= low ? low : (v >= high ? high : v);
}

class CMatrix;

class CVector3
{
public:
    class INotify
    {
    public:
        virtual ~INotify() = default;
        virtual void OnVector3Changed(unsigned long id, CVector3* vector) = 0;
        // The vector is about to be freed by someone else (a script value
        // collected by Lua): the listener must forget it.
        virtual void OnVector3Released(CVector3* /*vector*/) {}
    };

    CVector3(INotify* listener, unsigned long id)
        : m_pListener(listener), m_ulID(static_cast<std::uint32_t>(id))
    {
    }
    CVector3() = default;
    CVector3(float nx, float ny, float nz) : x(nx), y(ny), z(nz) {}
    explicit CVector3(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}
    CVector3(const CVector3& o) : x(o.x), y(o.y), z(o.z), w(o.w) {}
    CVector3(const _VECTOR4& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}
    // The target keeps its own listener.
    CVector3& operator=(const CVector3& o)
    {
        Set(o);
        return *this;
    }

    float get_x() const { return x; }
    float get_y() const { return y; }
    float get_z() const { return z; }
    void set_x(float v, bool notify = true) { SetOne(x, v, notify); }
    void set_y(float v, bool notify = true) { SetOne(y, v, notify); }
    void set_z(float v, bool notify = true) { SetOne(z, v, notify); }
    INotify* GetListener() const { return m_pListener; }
    void SetListener(INotify* listener, unsigned long id)
    {
        m_pListener = listener;
        m_ulID = static_cast<std::uint32_t>(id);
    }
    void Set(float nx, float ny, float nz);
    void Set(const CVector3& o) { Set(o.x, o.y, o.z); }

    float& operator[](long i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](long i) const { return i == 0 ? x : (i == 1 ? y : z); }
    bool operator==(const CVector3& o) const;
    CVector3 operator+(const CVector3& o) const { return CVector3(x + o.x, y + o.y, z + o.z); }
    CVector3 operator-(const CVector3& o) const { return CVector3(x - o.x, y - o.y, z - o.z); }
    CVector3 operator*(float s) const { return CVector3(x * s, y * s, z * s); }
    CVector3& operator*=(float s);

    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const;
    float DotProduct(const CVector3& o) const { return x * o.x + y * o.y + z * o.z; }
    float DistanceSquared(const CVector3& o) const { return (*this - o).LengthSquared(); }
    float Distance(const CVector3& o) const { return (*this - o).Length(); }
    void CrossProduct(const CVector3& v);
    void Normalize();
    void Minimize(const CVector3& v);
    void Maximize(const CVector3& v);
    void InterpolateLinear(const CVector3& v, float t);
    void Transform(const CMatrix& m, bool translate);
    void Notify();

    float x = 0.0f, y = 0.0f, z = 0.0f;
    // Kept for 16-byte copies; never part of the arithmetic.
    float w = 0.0f;

private:
    void SetOne(float& c, float v, bool notify)
    {
        c = v;
        if (notify)
        {
            Notify();
        }
    }
    INotify* m_pListener = nullptr;
    std::uint32_t m_ulID = 0;
};

class CRotation : public CVector3
{
public:
    CRotation(INotify* listener, long id) : CVector3(listener, static_cast<unsigned long>(id)) {}
    void SetRotation(const CRotation& r) { CVector3::Set(r.x, r.y, r.z); }
    // Angles that turn the z axis towards d (of any length).
    void LookAt(const CVector3& d);
};

class CColor
{
public:
    class INotify
    {
    public:
        virtual ~INotify() = default;
        virtual void OnColorChanged(unsigned long id, CColor* color) = 0;
        // The colour is about to be freed by someone else: forget it.
        virtual void OnColorReleased(CColor* /*color*/) {}
    };

    CColor(INotify* listener, unsigned long id)
        : m_pListener(listener), m_ulID(static_cast<std::uint32_t>(id))
    {
    }
    CColor(long nr, long ng, long nb, long na) { Set(nr, ng, nb, na); }
    CColor(const CColor& o) : r(o.r), g(o.g), b(o.b), a(o.a) {}
    CColor& operator=(const CColor& o)
    {
        Set(o);
        return *this;
    }
    bool operator==(const CColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }

    void set_r(long v) { SetOne(r, v); }
    void set_g(long v) { SetOne(g, v); }
    void set_b(long v) { SetOne(b, v); }
    void set_a(long v) { SetOne(a, v); }
    INotify* GetListener() const { return m_pListener; }
    void SetListener(INotify* listener, unsigned long id)
    {
        m_pListener = listener;
        m_ulID = static_cast<std::uint32_t>(id);
    }
    void Set(long nr, long ng, long nb, long na);
    void Set(const CColor& o);
    void Notify();

    std::uint8_t r = 0xFF, g = 0xFF, b = 0xFF, a = 0xFF;

private:
    static std::uint8_t Clamp(long v) { return static_cast<std::uint8_t>(vz_clamp<long>(v, 0, 255)); }
    void SetOne(std::uint8_t& c, long v)
    {
        c = Clamp(v);
        Notify();
    }
    INotify* m_pListener = nullptr;
    std::uint32_t m_ulID = 0;
};

class CBBox
{
public:
    CBBox() { SetEmpty(); }
    void SetEmpty();
    bool IsEmpty() const { return m_Max.x < m_Min.x; }
    void Add(const CVector3& p);
    // Meant for boxes that are not empty.
    void Transform(const CMatrix& m);

    CVector3 m_Min, m_Max;
};

class CEulerAngles
{
public:
    CVector3 m_Angles;
    std::uint32_t m_ulOrder = 0;
};

class CAxisAngle
{
public:
    CVector3 m_Axis;
    float m_fAngle = 0.0f;
};

class CQuaternion
{
public:
    CQuaternion() = default;
    CQuaternion(float qx, float qy, float qz, float qw) : x(qx), y(qy), z(qz), w(qw) {}
    explicit CQuaternion(const CEulerAngles& e) { *this = e; }
    CQuaternion& operator=(const CEulerAngles& e);
    CQuaternion& operator=(const CMatrix& m);
    CQuaternion& operator=(const CAxisAngle& a);

    void Normalize();
    // Writes the rotation block only.
    void ToMatrix(CMatrix& m) const;
    CEulerAngles ToEulerAngles(long order) const;

    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

class CMatrix
{
public:
    static const CMatrix s_Identity;

    CMatrix() { Identity(); }
    CMatrix(const CMatrix&) = default;
    CMatrix& operator=(const CMatrix&) = default;
    CMatrix(const _MATRIX16& m);
    // A null pointer gives the identity.
    explicit CMatrix(const float* m);

    void Identity();
    void Set(const CMatrix& o) { *this = o; }
    // The node transform: ((p - pivot) scaled) x rotation + position.
    void Set(const CVector3& position, const CEulerAngles& rotation, const CVector3& scale,
             const CVector3& pivot);
    void SetRotate(const CQuaternion& q) { q.ToMatrix(*this); }
    void Translate(const CVector3& v);
    void Rotate(const CQuaternion& q);
    void Scale(const CVector3& v);
    void Transpose();
    // Affine inverse in place; the determinant of the 3x3 block. A singular
    // block (determinant 0, or below 1e-7 of the sum of the terms' sizes)
    // leaves the matrix unchanged.
    float Invert();
    // this = this x b, both affine.
    void MultiplyAffine(const CMatrix& b);
    // this = b x this, the full product.
    void Multiply(const CMatrix& b);
    bool operator==(const CMatrix& o) const;
    bool IsIdentity() const { return *this == s_Identity; }
    float* operator[](long r) { return &m[4 * r]; }
    const float* operator[](long r) const { return &m[4 * r]; }
    // Element (r, c) counted from 1, as m11 ... m44.
    float& At(int r, int c) { return m[4 * (r - 1) + (c - 1)]; }
    float At(int r, int c) const { return m[4 * (r - 1) + (c - 1)]; }
    void ToString(TString& out) const;
    _MATRIX16 ToRecord() const;

    float m[16];
};

// Shoemake's order code: inner axis i, then j, k; h the last axis; parity
// n, repetition s, frame f.
void GetOrderData(unsigned int order, int& i, int& j, int& k, int& h, int& n, int& s, int& f);

} // namespace Vuzor
