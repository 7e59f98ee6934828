/*
 * Loads the z-buffer property, taking older files' test function from a separate field.
 */
#include "scenegraph/main/NiMain_ZBufferProperty.h"

NiImplementRTTI(NiZBufferProperty, NiProperty);

void NiZBufferProperty::LoadFields(NiStream& stream)
{
    NiTFlagProperty::LoadFields(stream);
    if (stream.GetFileVersion() < WIDE_FIELDS_BEFORE)
    {
        std::uint32_t function = 0;
        stream.Read(function);
        m_uFlags = PlaceField(m_uFlags, function < TEST_MAX ? function : TEST_MAX - 1, TESTFUNCTION_MASK,
                              TESTFUNCTION_POS);
    }
    // Newer files hold the function inside the flags, so it is clamped here: 0x003F becomes
    // 0x001F.
    SetFlags(m_uFlags);
}
