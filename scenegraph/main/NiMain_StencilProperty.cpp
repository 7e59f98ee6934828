/*
 * Reads, writes, copies and compares the stencil state, held as packed flags plus a reference and
 * a mask. Newer files store those three values as they are, while older ones spell the fields out
 * and are folded into the same flags on loading. Saving writes the packed form alone.
 */
#include "scenegraph/main/NiMain_StencilProperty.h"

NiImplementRTTI(NiStencilProperty, NiProperty);

void NiStencilProperty::LoadFields(NiStream& stream)
{
    if (stream.GetFileVersion() >= WIDE_FIELDS_BEFORE)
    {
        stream.Read(m_uFlags);
        stream.Read(m_uiRef);
        stream.Read(m_uiMask);
        return;
    }
    // The old record keeps every field apart, in this order.
    std::uint8_t enable = 0;
    std::uint32_t function = 0;
    std::uint32_t fail = 0;
    std::uint32_t zfail = 0;
    std::uint32_t pass = 0;
    std::uint32_t draw = 0;
    stream.Read(enable);
    stream.Read(function);
    // The reference and the mask sit between the function and the actions in the old record.
    stream.Read(m_uiRef);
    stream.Read(m_uiMask);
    stream.Read(fail);
    stream.Read(zfail);
    stream.Read(pass);
    stream.Read(draw);
    SetBit(enable != 0, ENABLE_MASK);
    // A function of 4 at bit 12 becomes 0x4000, and a pass action of 3 at bit 7 adds 0x0180.
    m_uFlags = PlaceField(m_uFlags, function, TESTFUNC_MASK, TESTFUNC_POS);
    m_uFlags = PlaceField(m_uFlags, fail, FAILACTION_MASK, FAILACTION_POS);
    m_uFlags = PlaceField(m_uFlags, zfail, ZFAILACTION_MASK, ZFAILACTION_POS);
    m_uFlags = PlaceField(m_uFlags, pass, PASSACTION_MASK, PASSACTION_POS);
    m_uFlags = PlaceField(m_uFlags, draw, DRAWMODE_MASK, DRAWMODE_POS);
}

void NiStencilProperty::SaveFields(NiStream& stream) const
{
    stream.Write(m_uFlags);
    stream.Write(m_uiRef);
    stream.Write(m_uiMask);
}

void NiStencilProperty::CopyFields(NiStencilProperty& clone) const
{
    clone.m_uFlags = m_uFlags;
    clone.m_uiRef = m_uiRef;
    clone.m_uiMask = m_uiMask;
}

bool NiStencilProperty::EqualFields(const NiStencilProperty& other) const
{
    return other.m_uFlags == m_uFlags && other.m_uiRef == m_uiRef && other.m_uiMask == m_uiMask;
}
