/*
 * Handles the flags word of property records and fills property states. For old files LoadBinary
 * parks the word in the stream and LoadFlags picks it up there; for newer files LoadFlags reads
 * the word from the class's own record. A property state starts with the default of each type, and
 * SetProperty then replaces one slot at a time.
 */
#include "scenegraph/main/NiMain_Property.h"

#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_DitherProperty.h"
#include "scenegraph/main/NiMain_FogProperty.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_RendererSpecificProperty.h"
#include "scenegraph/main/NiMain_ShadeProperty.h"
#include "scenegraph/main/NiMain_SpecularProperty.h"
#include "scenegraph/main/NiMain_StencilProperty.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_VertexColorProperty.h"
#include "scenegraph/main/NiMain_WireframeProperty.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"

NiImplementRTTI(NiProperty, NiObjectNET);

void NiProperty::Update(float time)
{
    // GetNext is called after Update returns, so a controller must survive its own update.
    for (NiTimeController* c = GetControllers(); c; c = c->GetNext())
        c->Update(time);
}

void NiProperty::LoadBinary(NiStream& stream)
{
    NiObjectNET::LoadBinary(stream);
    if (stream.GetFileVersion() < OLD_FLAGS_BEFORE)
    {
        std::uint16_t flags = 0;
        stream.Read(flags);
        stream.SetPropertyFlags(flags);
    }
}

std::uint16_t NiProperty::LoadFlags(NiStream& stream, std::uint16_t oldMask)
{
    // Nothing is read in this case: LoadBinary has already consumed the word, so it must run first
    // for the same record. A word of 0x0013 with an oldMask of 0x0001 gives 0x0001.
    if (stream.GetFileVersion() < OLD_FLAGS_BEFORE)
        return static_cast<std::uint16_t>(stream.GetPropertyFlags() & oldMask);
    std::uint16_t flags = 0;
    stream.Read(flags);
    return flags;
}

NiProperty* NiProperty::GetDefault(int type)
{
    switch (type)
    {
    case ALPHA:
        return NiAlphaProperty::ms_spDefault;
    case DITHER:
        return NiDitherProperty::ms_spDefault;
    case FOG:
        return NiFogProperty::ms_spDefault;
    case MATERIAL:
        return NiMaterialProperty::ms_spDefault;
    case REND_SPEC:
        return NiRendererSpecificProperty::ms_spDefault;
    case SHADE:
        return NiShadeProperty::ms_spDefault;
    case SPECULAR:
        return NiSpecularProperty::ms_spDefault;
    case STENCIL:
        return NiStencilProperty::ms_spDefault;
    case TEXTURING:
        return NiTexturingProperty::ms_spDefault;
    case VERTEX_COLOR:
        return NiVertexColorProperty::ms_spDefault;
    case WIREFRAME:
        return NiWireframeProperty::ms_spDefault;
    case ZBUFFER:
        return NiZBufferProperty::ms_spDefault;
    default:
        return nullptr;
    }
}

NiPropertyState::NiPropertyState()
{
    // A state built while a default is null keeps null in that slot.
    for (int i = 0; i < NiProperty::MAX_TYPES; ++i)
        m_aspProps[i] = NiProperty::GetDefault(i);
}

// The base is default-constructed, not copied, so the new state takes over nothing from the
// other's base part; the slots of both point to the same property objects.
NiPropertyState::NiPropertyState(const NiPropertyState& other) : NiRefObject()
{
    for (int i = 0; i < NiProperty::MAX_TYPES; ++i)
        m_aspProps[i] = other.m_aspProps[i];
}

void NiPropertyState::SetProperty(NiProperty* property)
{
    // A null property leaves the state unchanged; it does not clear a slot.
    if (!property)
        return;
    const int type = property->Type();
    if (type >= 0 && type < NiProperty::MAX_TYPES)
        m_aspProps[type] = property;
}
