/*
 * Streams, copies and compares the fog property's flag word, depth and colour; loading rebuilds
 * the flag word from the base part's word for older files, and saving writes the current layout.
 */
#include "scenegraph/main/NiMain_FogProperty.h"

NiImplementRTTI(NiFogProperty, NiProperty);

namespace
{
// Before this version the base part's word kept fog-on in bit 1 and the
// function in bits 3-4.
constexpr std::uint32_t FOG_BITS_MOVED = NiStream::GetVersion(5, 0, 0, 22);
} // namespace

void NiFogProperty::LoadFields(NiStream& stream)
{
    if (stream.GetFileVersion() < FOG_BITS_MOVED)
    {
        const std::uint16_t old = stream.GetPropertyFlags();
        // Moves fog-on from bit 1 to bit 0 and the function from bits 3-4 to bits 1-2: 0x12 gives
        // on = 1 and function 2, so 0x0005.
        m_uFlags = static_cast<std::uint16_t>(((old >> 1) & 1) | (((old >> 3) & 3) << FOG_FUNC_POS));
    }
    else
    {
        NiTFlagProperty::LoadFields(stream);
    }
    stream.Read(m_fDepth);
    m_kColor.LoadBinary(stream);
}

void NiFogProperty::SaveFields(NiStream& stream) const
{
    NiTFlagProperty::SaveFields(stream);
    stream.Write(m_fDepth);
    m_kColor.SaveBinary(stream);
}

void NiFogProperty::CopyFields(NiFogProperty& clone) const
{
    NiTFlagProperty::CopyFields(clone);
    clone.m_fDepth = m_fDepth;
    clone.m_kColor = m_kColor;
}

bool NiFogProperty::EqualFields(const NiFogProperty& other) const
{
    return NiTFlagProperty::EqualFields(other) && other.m_fDepth == m_fDepth && other.m_kColor == m_kColor;
}
