/*
 * Reads and writes a plane as its normal followed by its constant, in matching order.
 */
#include "scenegraph/main/NiMain_Plane.h"

#include "scenegraph/main/NiMain_Stream.h"

void NiPlane::LoadBinary(NiStream& stream)
{
    m_kNormal.LoadBinary(stream);
    stream.Read(m_fConstant);
}

void NiPlane::SaveBinary(NiStream& stream) const
{
    m_kNormal.SaveBinary(stream);
    stream.Write(m_fConstant);
}
