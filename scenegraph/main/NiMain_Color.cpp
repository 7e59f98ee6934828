/*
 * Defines the shared black and white constants and streams colours as consecutive floats in r, g,
 * b and, for NiColorA, a order.
 */
#include "scenegraph/main/NiMain_Color.h"

#include "scenegraph/main/NiMain_Stream.h"

// constinit has these built before any run-time static initialiser, so such initialisers can use
// them.
constinit const NiColor NiColor::BLACK(0.0f, 0.0f, 0.0f);
constinit const NiColor NiColor::WHITE(1.0f, 1.0f, 1.0f);
constinit const NiColorA NiColorA::BLACK(0.0f, 0.0f, 0.0f, 1.0f);
constinit const NiColorA NiColorA::WHITE(1.0f, 1.0f, 1.0f, 1.0f);

void NiColor::LoadBinary(NiStream& stream)
{
    float v[3] = {};
    stream.ReadArray(v, 3);
    r = v[0];
    g = v[1];
    b = v[2];
}

void NiColor::SaveBinary(NiStream& stream) const
{
    const float v[3] = {r, g, b};
    stream.WriteArray(v, 3);
}

void NiColorA::LoadBinary(NiStream& stream)
{
    float v[4] = {};
    stream.ReadArray(v, 4);
    r = v[0];
    g = v[1];
    b = v[2];
    a = v[3];
}

void NiColorA::SaveBinary(NiStream& stream) const
{
    const float v[4] = {r, g, b, a};
    stream.WriteArray(v, 4);
}
