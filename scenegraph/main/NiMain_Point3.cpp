/*
 * Normalises vectors in two ways and streams them as three floats. Unitize takes an exact root for
 * one vector; UnitizeVectors looks up approximate roots in a shared table for many. _SDMInit must
 * build that table first, and _SDMShutdown frees it; while the pointer is null, the bulk path
 * falls back to Unitize.
 */
#include "scenegraph/main/NiMain_Point3.h"

#include <cmath>
#include <cstring>

#include "scenegraph/main/NiMain_Stream.h"

constinit const NiPoint3 NiPoint3::ZERO(0.0f, 0.0f, 0.0f);
constinit const NiPoint3 NiPoint3::UNIT_X(1.0f, 0.0f, 0.0f);
constinit const NiPoint3 NiPoint3::UNIT_Y(0.0f, 1.0f, 0.0f);
constinit const NiPoint3 NiPoint3::UNIT_Z(0.0f, 0.0f, 1.0f);
constinit const NiPoint3 NiPoint3::UNIT_ALL(1.0f, 1.0f, 1.0f);
constinit std::uint32_t* NiPoint3::ms_pSqrtTable = nullptr;

namespace
{
std::uint32_t bitsOf(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof(b));
    return b;
}

float floatOf(std::uint32_t b)
{
    float f;
    std::memcpy(&f, &b, sizeof(f));
    return f;
}
} // namespace

float NiPoint3::Length() const
{
    // The squares are summed in double, so a component such as 1e20, whose square overflows a
    // float, still gives a finite length.
    return static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y +
                                        static_cast<double>(z) * z));
}

float NiPoint3::Unitize()
{
    const float length = Length();
    // A NaN length fails this test too and ends as the zero vector.
    if (length > 1e-6f)
    {
        const float inverse = 1.0f / length;
        x *= inverse;
        y *= inverse;
        z *= inverse;
        return length;
    }
    x = y = z = 0.0f;
    return 0.0f;
}

void NiPoint3::InitSqrtTable()
{
    if (!ms_pSqrtTable)
        return;
    // Mantissas cut, not rounded, so an approximate root never exceeds the
    // true one (the roots lie in [1, 2): the mantissa is the fraction).
    auto mantissa = [](double value) {
        return static_cast<std::uint32_t>((std::sqrt(value) - 1.0) * 8388608.0) & 0x7FFFFFu;
    };
    for (unsigned int i = 0; i < 128; ++i)
    {
        const double base = 1.0 + i / 128.0;
        ms_pSqrtTable[i] = mantissa(base);
        // These entries serve odd exponents: for i = 16, sqrt(2 * 1.125) = 1.5, stored as mantissa
        // 0x400000.
        ms_pSqrtTable[128 + i] = mantissa(2.0 * base);
    }
}

void NiPoint3::_SDMInit(const NiMemObject*)
{
    if (ms_pSqrtTable)
        return;
    ms_pSqrtTable = static_cast<std::uint32_t*>(_NiMalloc(SQRT_TABLE_SIZE * sizeof(std::uint32_t), 32, nullptr));
    InitSqrtTable();
}

void NiPoint3::_SDMShutdown()
{
    _NiFree(ms_pSqrtTable);
    // The null pointer sends later bulk calls to Unitize and lets _SDMInit allocate again.
    ms_pSqrtTable = nullptr;
}

void NiPoint3::UnitizeVectors(NiPoint3* first, unsigned int count, unsigned int stride)
{
    auto* bytes = reinterpret_cast<unsigned char*>(first);
    for (unsigned int i = 0; i < count; ++i, bytes += stride)
    {
        auto* v = reinterpret_cast<NiPoint3*>(bytes);
        if (!ms_pSqrtTable)
        {
            v->Unitize();
            continue;
        }
        const float s = v->x * v->x + v->y * v->y + v->z * v->z;
        const std::uint32_t bits = bitsOf(s);
        float factor = 0.0f;
        // A zero sum keeps factor 0, which avoids a division by zero.
        if (bits != 0)
        {
            const int e = static_cast<int>(bits >> 23) - 127;
            std::uint32_t m = bits & 0x7FFFFFu;
            // Halving an odd exponent leaves a factor of 2 for the mantissa, so bit 23 selects the
            // upper half of the table. For (1, 2, 2), s = 9 = 1.125 * 2^3: index 128 + 16 = 144
            // gives 1.5, the exponent 3 >> 1 is 1, and the root is 3.
            if (e & 1)
                m |= 0x800000u;
            const std::uint32_t index = (m >> 16) & 0xFFu;
            const std::uint32_t exponent = static_cast<std::uint32_t>((e >> 1) + 127) & 0xFFu;
            factor = 1.0f / floatOf(ms_pSqrtTable[index] | (exponent << 23));
        }
        v->x *= factor;
        v->y *= factor;
        v->z *= factor;
    }
}

void NiPoint3::LoadBinary(NiStream& stream)
{
    float v[3] = {};
    stream.ReadArray(v, 3);
    x = v[0];
    y = v[1];
    z = v[2];
}

void NiPoint3::SaveBinary(NiStream& stream) const
{
    const float v[3] = {x, y, z};
    stream.WriteArray(v, 3);
}
