/*
 * Composes, inverts and streams transforms made of a rotation, a translation and one scale.
 */
#include "scenegraph/main/NiMain_Transform.h"

#include <cmath>

#include "scenegraph/main/NiMain_Stream.h"

NiTransform NiTransform::operator*(const NiTransform& child) const
{
    NiTransform out;
    out.m_Rotate = m_Rotate * child.m_Rotate;
    // With no rotation, scale 2 and translation (1,0,0), a child at (3,0,0) lands at (7,0,0).
    out.m_Translate = m_Translate + (m_Rotate * child.m_Translate) * m_fScale;
    out.m_fScale = m_fScale * child.m_fScale;
    return out;
}

bool NiTransform::Invert(NiTransform& out) const
{
    // The transpose undoes m_Rotate only while that is a pure rotation.
    out.m_Rotate = m_Rotate.Transpose();
    if (m_fScale == 0.0f || !std::isfinite(m_fScale))
    {
        out.m_fScale = 0.0f;
        out.m_Translate = NiPoint3::ZERO;
        return false;
    }
    out.m_fScale = 1.0f / m_fScale;
    // Scale 2 and translation (4,0,0) without rotation invert to (-2,0,0).
    out.m_Translate = (out.m_Rotate * -m_Translate) * out.m_fScale;
    return true;
}

void NiTransform::LoadBinary(NiStream& stream)
{
    m_Rotate.LoadBinary(stream);
    m_Translate.LoadBinary(stream);
    stream.Read(m_fScale);
}

void NiTransform::SaveBinary(NiStream& stream) const
{
    m_Rotate.SaveBinary(stream);
    m_Translate.SaveBinary(stream);
    stream.Write(m_fScale);
}
