/*
 * Builds, streams, compares and draws polyline sets. The data object owns a flag array beside the
 * arrays of its base class; that array may be null, which saving and comparing allow for. The leaf
 * hands itself to the renderer to draw, and filters the effect state pushed down to it before
 * keeping it.
 */
#include "scenegraph/main/NiMain_Lines.h"

#include <cstring>

#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_Stream.h"

NiImplementRTTI(NiLinesData, NiGeometryData);
NiImplementRTTI(NiLines, NiGeometry);

// ---------------------------------------------------------------- data

NiLinesData::NiLinesData(std::uint16_t vertices, NiPoint3* positions, NiColorA* colours, NiPoint2* textures,
                         std::uint16_t textureSets, std::uint8_t* connections)
    : NiGeometryData(vertices, positions, nullptr, colours, textures, textureSets, 0), m_pkFlags(connections)
{
}

NiLinesData::~NiLinesData()
{
    _NiFree(m_pkFlags);
}

void NiLinesData::LoadBinary(NiStream& stream)
{
    NiGeometryData::LoadBinary(stream);
    // With no vertices nothing follows the base data, and the flags stay null. SaveBinary matches
    // this by writing no flag bytes for a count of 0.
    if (stream.HasReadFailed() || m_usVertices == 0)
        return;
    if (!stream.CheckCount(m_usVertices, 1, "line connection flags"))
        return;
    m_pkFlags = static_cast<std::uint8_t*>(_NiMalloc(m_usVertices, 32, this));
    if (!m_pkFlags)
    {
        // Reported on the stream because the flag bytes stay unread, so whatever follows them
        // would be read out of step.
        stream.SetOutOfMemory();
        return;
    }
    stream.ReadArray(m_pkFlags, m_usVertices);
}

void NiLinesData::SaveBinary(NiStream& stream)
{
    NiGeometryData::SaveBinary(stream);
    if (m_pkFlags)
    {
        stream.WriteArray(m_pkFlags, m_usVertices);
        return;
    }
    // Without flags no vertex connects; the record still holds a byte each.
    for (std::uint16_t i = 0; i < m_usVertices; ++i)
        stream.Write(std::uint8_t{0});
}

bool NiLinesData::IsEqual(NiObject* object)
{
    if (!NiGeometryData::IsEqual(object))
        return false;
    auto* other = static_cast<NiLinesData*>(object);
    // memcmp needs both arrays. Two null arrays are equal; null against an array is not, even when
    // its flags are all zero.
    if (!m_pkFlags || !other->m_pkFlags)
        return !m_pkFlags && !other->m_pkFlags;
    return std::memcmp(m_pkFlags, other->m_pkFlags, m_usVertices) == 0;
}

// ---------------------------------------------------------------- the leaf

void NiLines::RenderImmediate(NiRenderer* renderer)
{
    NiGeometry::RenderImmediate(renderer);
    if (renderer)
        renderer->RenderLines(this);
}

void NiLines::UpdateEffectsDownward(NiDynamicEffectState* state)
{
    const bool textured = state && (state->GetProjLightHeadPos() || state->GetProjShadowHeadPos() ||
                                    state->GetEnvironmentMap() || state->GetFogMap());
    if (!textured)
    {
        SetEffectState(state);
        return;
    }
    // The passed state is left unchanged. If the new one is null, the loop ends at once and the
    // leaf is left without an effect state. GetNext moves pos on, so the loop has no step of its
    // own.
    NiDynamicEffectStatePtr lit = new (static_cast<const NiMemObject*>(this)) NiDynamicEffectState();
    for (const NiDynamicEffectState::ListItem* pos = state->GetLightHeadPos(); pos && lit;)
        lit->AddEffect(NiDynamicEffectState::GetNext(pos));
    SetEffectState(lit);
}

NiObject* NiLines::CreateClone(NiCloningProcess& process)
{
    auto* clone = new (static_cast<const NiMemObject*>(this)) NiLines();
    if (clone)
        CopyMembers(clone, process);
    return clone;
}
