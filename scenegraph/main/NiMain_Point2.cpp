/*
 * Defines the constant vectors and streams a point as two floats, x first.
 */
#include "scenegraph/main/NiMain_Point2.h"

#include "scenegraph/main/NiMain_Stream.h"

// constinit sets these before any start-up code runs, so other static initialisers may use them.
constinit const NiPoint2 NiPoint2::ZERO(0.0f, 0.0f);
constinit const NiPoint2 NiPoint2::UNIT_X(1.0f, 0.0f);
constinit const NiPoint2 NiPoint2::UNIT_Y(0.0f, 1.0f);

void NiPoint2::LoadBinary(NiStream& stream)
{
    float v[2] = {};
    stream.ReadArray(v, 2);
    x = v[0];
    y = v[1];
}

void NiPoint2::SaveBinary(NiStream& stream) const
{
    const float v[2] = {x, y};
    stream.WriteArray(v, 2);
}
