#pragma once
// Three-component float vector, with the fast square-root table that the
// bulk normalisation of vertex normals uses.
#include <cstdint>

#include "scenegraph/system/NiSystem_MemoryManager.h"

class NiStream;

class NiPoint3
{
public:
    float x, y, z;

    NiPoint3() = default;
    constexpr NiPoint3(float fx, float fy, float fz) : x(fx), y(fy), z(fz) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    bool operator==(const NiPoint3& p) const { return x == p.x && y == p.y && z == p.z; }
    bool operator!=(const NiPoint3& p) const { return !(*this == p); }
    NiPoint3 operator+(const NiPoint3& p) const { return NiPoint3(x + p.x, y + p.y, z + p.z); }
    NiPoint3 operator-(const NiPoint3& p) const { return NiPoint3(x - p.x, y - p.y, z - p.z); }
    NiPoint3 operator-() const { return NiPoint3(-x, -y, -z); }
    NiPoint3 operator*(float s) const { return NiPoint3(x * s, y * s, z * s); }
    NiPoint3 operator/(float s) const { return NiPoint3(x / s, y / s, z / s); }
    // Dot product.
    float operator*(const NiPoint3& p) const { return x * p.x + y * p.y + z * p.z; }
    NiPoint3& operator+=(const NiPoint3& p)
    {
        x += p.x;
        y += p.y;
        z += p.z;
        return *this;
    }
    NiPoint3& operator-=(const NiPoint3& p)
    {
        x -= p.x;
        y -= p.y;
        z -= p.z;
        return *this;
    }
    NiPoint3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    float Dot(const NiPoint3& p) const { return x * p.x + y * p.y + z * p.z; }
    NiPoint3 Cross(const NiPoint3& p) const
    {
        return NiPoint3(y * p.z - z * p.y, z * p.x - x * p.z, x * p.y - y * p.x);
    }
    float SqrLength() const { return x * x + y * y + z * z; }
    float Length() const;
    // Scales to unit length and answers the old length; a vector of length
    // 1e-6 or less becomes zero and 0 is answered.
    float Unitize();

    // Normalises count vectors lying stride bytes apart through the square
    // root table: each result has a length in [1, 1.004). Without the table
    // (before start-up) the exact Unitize is used.
    static void UnitizeVectors(NiPoint3* first, unsigned int count, unsigned int stride);

    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;

    static void _SDMInit(const NiMemObject* owner);
    static void _SDMShutdown();
    // Fills the 256-entry table: entry i < 128 holds the mantissa of
    // sqrt(1 + i/128), entry 128 + i that of sqrt(2 (1 + i/128)).
    static void InitSqrtTable();

    static const NiPoint3 ZERO;
    static const NiPoint3 UNIT_X;
    static const NiPoint3 UNIT_Y;
    static const NiPoint3 UNIT_Z;
    static const NiPoint3 UNIT_ALL;

    static std::uint32_t* ms_pSqrtTable;
    static constexpr unsigned int SQRT_TABLE_SIZE = 256;
};

inline NiPoint3 operator*(float s, const NiPoint3& p) { return p * s; }
