/*
 * Adds the alpha test reference to the flag property's load, save, copy and compare steps, as one
 * byte stored after the base fields.
 */
#include "scenegraph/main/NiMain_AlphaProperty.h"

NiImplementRTTI(NiAlphaProperty, NiProperty);

void NiAlphaProperty::LoadFields(NiStream& stream)
{
    NiTFlagProperty::LoadFields(stream);
    // The base load fills the flags directly, so a source field of 15 (0x001E) becomes 10 (0x0014)
    // here.
    m_uFlags = Sanitize(m_uFlags);
    stream.Read(m_ucAlphaTestRef);
}

void NiAlphaProperty::SaveFields(NiStream& stream) const
{
    NiTFlagProperty::SaveFields(stream);
    stream.Write(m_ucAlphaTestRef);
}

void NiAlphaProperty::CopyFields(NiAlphaProperty& clone) const
{
    NiTFlagProperty::CopyFields(clone);
    clone.m_ucAlphaTestRef = m_ucAlphaTestRef;
}

bool NiAlphaProperty::EqualFields(const NiAlphaProperty& other) const
{
    return NiTFlagProperty::EqualFields(other) && other.m_ucAlphaTestRef == m_ucAlphaTestRef;
}
