/*
 * Loads the vertex-colour property, folding the two separate 32-bit modes of files before
 * WIDE_FIELDS_BEFORE into the flags word.
 */
#include "scenegraph/main/NiMain_VertexColorProperty.h"

NiImplementRTTI(NiVertexColorProperty, NiProperty);

void NiVertexColorProperty::LoadFields(NiStream& stream)
{
    NiTFlagProperty::LoadFields(stream);
    if (stream.GetFileVersion() < WIDE_FIELDS_BEFORE)
    {
        std::uint32_t source = 0;
        std::uint32_t lighting = 0;
        // The file holds source before lighting, the reverse of their bit order.
        stream.Read(source);
        stream.Read(lighting);
        m_uFlags = PlaceField(m_uFlags, source, SOURCEMODE_MASK, SOURCEMODE_POS);
        m_uFlags = PlaceField(m_uFlags, lighting, LIGHTINGMODE_MASK, LIGHTINGMODE_POS);
    }
}
