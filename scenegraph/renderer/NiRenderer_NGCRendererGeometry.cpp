// How NiNGCRenderer draws triangle shapes and strips: model matrices, the
// render-state caches, vertex arrays copied on change into one of two
// buffers (skinned vertices deformed once a frame, normals replaced by
// reflection vectors or tangent frames when the texture pipeline asks), and
// index lists kept in display lists; and how static shapes and strips are
// baked into display lists of vertex values.
//
// Map of the file, in order:
//  - describing a geometry's segments, the model transform, a data's
//    companion and the start of a draw;
//  - shapes, strips, lines and points, and their batches;
//  - RenderTriBased: skin deformation, dynamic normals and tangent frames,
//    vertex arrays, index display lists, purging a data's companion;
//  - baked display lists: quantised formats, CreateDisplayListDirect,
//    clearing data that is not kept, precaching.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Graphics/plGraphics_State.h"
#include "platform/Matrix/plMatrix_Mtx.h"
#include "platform/Memory/plMemory_Cache.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_DitherProperty.h"
#include "scenegraph/main/NiMain_DynamicEffect.h"
#include "scenegraph/main/NiMain_FogProperty.h"
#include "scenegraph/main/NiMain_Lines.h"
#include "scenegraph/main/NiMain_Particles.h"
#include "scenegraph/main/NiMain_SkinInstance.h"
#include "scenegraph/main/NiMain_StencilProperty.h"
#include "scenegraph/main/NiMain_TextureEffect.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/main/NiMain_TriStrips.h"
#include "scenegraph/main/NiMain_WireframeProperty.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"
#include "scenegraph/renderer/NiRenderer_NGCAlphaState.h"
#include "scenegraph/renderer/NiRenderer_NGCColor.h"
#include "scenegraph/renderer/NiRenderer_NGCFogState.h"
#include "scenegraph/renderer/NiRenderer_NGCGeometryData.h"
#include "scenegraph/renderer/NiRenderer_NGCLightState.h"
#include "scenegraph/renderer/NiRenderer_NGCRenderer.h"
#include "scenegraph/renderer/NiRenderer_NGCSimpleStates.h"
#include "scenegraph/renderer/NiRenderer_NGCTexturePipeline.h"
#include "scenegraph/renderer/NiRenderer_NGCZBufferState.h"

namespace
{

// Change-mask bits of the geometry data beyond the four arrays: topology.
constexpr std::uint16_t TOPOLOGY_MASK = 0x0030;
// The first byte of a list segment holds the primitive in its upper five bits and the vertex
// format number in its lower three. UpdateDisplayList uses this mask to swap the format and keep
// the primitive: a triangle strip's 0x98 becomes 0x99 for format 1.
constexpr std::uint8_t PRIMITIVE_MASK = 0xF8;

// Makes copy `copy` of an array hold at least count items (capacity in
// vertices, per-vertex item count perVertex); false when memory runs out.
template <class T>
bool reserve(NiNGCGeometryData::DoubleBuffer<T>& buffer, unsigned int copy, std::uint16_t vertices,
             unsigned int perVertex, const NiMemObject* owner)
{
    // The test compares vertices and ignores perVertex, so memory is reused when a mesh shrinks or
    // stays the same size. The same buffer is expected to be asked for with the same perVertex.
    if (buffer.m_apData[copy] && buffer.m_ausCapacity[copy] >= vertices)
        return true;
    // The old contents are dropped rather than carried over, so a caller has to fill the whole
    // array again after a reallocation.
    _NiFree(buffer.m_apData[copy]);
    buffer.m_apData[copy] =
        static_cast<T*>(_NiMalloc(static_cast<std::size_t>(vertices) * perVertex * sizeof(T), 32, owner));
    // A failed allocation leaves a null pointer with capacity 0, so the next call tries again
    // instead of trusting a stale size.
    buffer.m_ausCapacity[copy] = buffer.m_apData[copy] ? vertices : 0;
    return buffer.m_apData[copy] != nullptr;
}

// The segments of a shape (one) or strips (one per strip) and their vertex
// counts; false when a count or an index is out of range (the mesh is then
// not drawn: counts are 16-bit and indices must name vertices).
struct Segments
{
    std::uint16_t count = 0;
    // Null for a shape, which makes Length fall back to single; for strips it points at the data's
    // own array and is not owned here.
    const std::uint16_t* lengths = nullptr;
    std::uint16_t single = 0;
    // The indices of the segments lie one after another, so a reader steps forward by Length(i) to
    // reach the next segment. Strips of 5 and 4 indices occupy entries 0 to 4 and 5 to 8.
    const std::uint16_t* indices = nullptr;

    std::uint16_t Length(unsigned int i) const { return lengths ? lengths[i] : single; }
};

// Fills out from the data's own arrays without copying, then checks the indices against the vertex
// count. A mesh with no triangles still passes; RenderTriBased makes the separate test for a
// segment of at least three indices.
bool describe(NiTriBasedGeomData* data, bool strips, Segments& out)
{
    std::uint32_t total = 0;
    if (strips)
    {
        auto* d = static_cast<NiTriStripsData*>(data);
        out.count = d->GetStripCount();
        out.lengths = d->GetStripLengths();
        out.indices = d->GetStripLists();
        if (!out.lengths || !out.indices)
            return false;
        for (unsigned int i = 0; i < out.count; ++i)
            total += out.lengths[i];
    }
    else
    {
        auto* d = static_cast<NiTriShapeData*>(data);
        total = 3u * d->GetActiveTriangleCount();
        // A shape is a single segment whose index count must fit 16 bits: 21845 triangles give
        // 65535 and pass, 21846 give 65538 and are refused before the cast below could wrap.
        if (total > 0xFFFF)
            return false;
        out.count = 1;
        out.single = static_cast<std::uint16_t>(total);
        out.indices = d->GetTriList();
        if (!out.indices)
            return false;
    }
    const std::uint16_t vertices = data->GetVertexCount();
    // Both the indexed lists and the baking code use these indices to reach into vertex arrays
    // without checking again, so this loop is what keeps those reads in range.
    for (std::uint32_t i = 0; i < total; ++i)
        if (out.indices[i] >= vertices)
            return false;
    return true;
}

} // namespace

// Gives the room to reserve for one segment, not the length finally written. With direct false
// each attribute costs a 16-bit index and quantisation has no effect; with direct true the values
// themselves are counted, at half size where quantised. Six indexed vertices with normals and one
// texture set need 12 + 35 + 12 + 12 = 71 bytes, rounded up to 96.
std::uint32_t NiNGCRenderer::CalculateDLLengthInBytes(bool direct, std::uint16_t vertices,
                                                      std::uint16_t textureSets, bool normals, bool colours,
                                                      bool textures, std::uint8_t quantisation)
{
    const std::uint32_t n = vertices;
    const std::uint32_t position = direct ? ((quantisation & 0x10) ? 6 : 12) : 2;
    const std::uint32_t normal = direct ? ((quantisation & 0x01) ? 6 : 12) : 2;
    const std::uint32_t colour = direct ? 4 : 2;
    const std::uint32_t texture = direct ? ((quantisation & 0x04) ? 4 : 8) : 2;
    std::uint32_t length = n * position + 35;
    if (normals)
        length += n * normal;
    if (colours)
        length += n * colour;
    if (textures)
        length += n * textureSets * texture;
    // Segments are packed back to back in one block aligned to 32 bytes, so rounding each size up
    // to a multiple of 32 keeps the start of the following segment aligned as well.
    return (length + 31u) & ~31u;
}

// Derives what later steps of a draw read: the model-view matrix that StartDraw loads, the camera
// axes from which particle squares are built, and the camera position in model space used for
// reflection vectors. It therefore has to run before any of them.
void NiNGCRenderer::SetModelTransform(const NiTransform& transform)
{
    const float s = transform.m_fScale;
    float model[3][4];
    for (int r = 0; r < 3; ++r)
    {
        // The uniform scale is folded into the rotation part, so the 3x4 matrix carries rotation,
        // scale and translation together.
        for (int c = 0; c < 3; ++c)
            model[r][c] = s * transform.m_Rotate.GetEntry(r, c);
        model[r][3] = transform.m_Translate[r];
    }
    pl::mtxConcat(m_afView, model, m_afModelView);
    // A vector on the left of the matrix is multiplied by the transpose of the rotation, which
    // turns a world axis into the model's own axes.
    m_kModelUp = (m_kWorldUp * transform.m_Rotate) * s;
    m_kModelRight = (m_kWorldRight * transform.m_Rotate) * s;
    NiTransform inverse;
    // A transform that cannot be inverted leaves the model-space camera position at its earlier
    // value.
    if (transform.Invert(inverse))
        m_kModelCameraPosition = inverse * m_kWorldCameraPosition;
    // The pipeline gets the environment map's world rotation when the current effects include one,
    // and null otherwise.
    const NiTextureEffect* environment = m_pkCurrEffects ? m_pkCurrEffects->GetEnvironmentMap() : nullptr;
    if (m_pkTexturePipeline)
        m_pkTexturePipeline->SetModelWorldMatrix(model,
                                                 environment ? &environment->GetWorldRotate() : nullptr);
}

// Fetches the renderer's record attached to the data, creating it on first use. isNew tells
// ConfigureVertexArrays to issue a sync even when no array is copied. The result can be null when
// memory runs out, which the callers test.
NiNGCGeometryData* NiNGCRenderer::Companion(NiGeometryData* data, bool& isNew)
{
    auto* companion = static_cast<NiNGCGeometryData*>(data->GetRendererData());
    isNew = companion == nullptr;
    if (isNew)
    {
        companion = new (data) NiNGCGeometryData();
        data->SetRendererData(companion);
    }
    return companion;
}

// Common opening of the shape, strip, line and particle draws. It runs before SetRenderStates, so
// the texture pipeline already has this object's matrix when its state is set.
NiNGCGeometryData* NiNGCRenderer::StartDraw(const NiGeometry* geometry, NiGeometryData* data, bool& isNew)
{
    NiNGCGeometryData* companion = Companion(data, isNew);
    if (!companion)
        return nullptr;
    // PurgeGeometryData compares this stamp with the current frame to decide whether the companion
    // may be deleted at once.
    companion->m_uiLastUsed = ms_uiFrameID;
    SetModelTransform(geometry->GetWorldTransform());
    // Positions and normals use the same matrix slot, and both loads take the matrix that
    // SetModelTransform has just computed.
    pl::gxLoadPosMtxImm(m_afModelView, pl::GX_PNMTX0);
    pl::gxLoadNrmMtxImm(m_afModelView, pl::GX_PNMTX0);
    pl::gxSetCurrentMtx(pl::GX_PNMTX0);
    return companion;
}

// Passes the current properties and effects to the state caches. It must run before
// ConfigureVertexArrays, which reads both m_bWireframe and the texture pipeline's requests for
// reflection or bump. With no current property state nothing is touched, and the previous draw's
// settings stay in force.
void NiNGCRenderer::SetRenderStates(const NiGeometry* geometry, unsigned int textureSets, bool colours,
                                    bool normals)
{
    NiPropertyState* properties = m_pkCurrProp;
    if (!properties)
        return;
    const auto* wireframe =
        static_cast<const NiWireframeProperty*>(properties->GetProperty(NiProperty::WIREFRAME));
    // The flag outlives this call: the list builders pick their primitive from it, and
    // ConfigureVertexArrays compares it with the mode the existing list was built for.
    m_bWireframe = wireframe && (wireframe->GetFlags() & 1);
    bool vertexColours = colours;
    m_pkLightState->SetState(m_pkCurrEffects, properties, vertexColours, normals,
                             geometry->GetWorldTranslate());
    // Here and in the tests below, a missing property leaves that part of the state as it was set
    // before.
    if (auto* p = static_cast<const NiAlphaProperty*>(properties->GetProperty(NiProperty::ALPHA)))
        m_pkAlphaState->SetState(p);
    if (auto* p = static_cast<const NiFogProperty*>(properties->GetProperty(NiProperty::FOG)))
        m_pkFogState->SetState(p, m_fNear, m_fFar);
    if (auto* p = static_cast<const NiDitherProperty*>(properties->GetProperty(NiProperty::DITHER)))
        m_pkDitherState->SetState(p);
    if (auto* p = static_cast<const NiStencilProperty*>(properties->GetProperty(NiProperty::STENCIL)))
        m_pkStencilState->SetState(p);
    if (auto* p = static_cast<const NiZBufferProperty*>(properties->GetProperty(NiProperty::ZBUFFER)))
        m_pkZBufferState->SetState(p);
    m_pkTexturePipeline->SetState(this, properties, m_pkCurrEffects, m_afView, textureSets);
}

void NiNGCRenderer::Do_RenderShape(NiTriShape* shape)
{
    if (NiTriShapeData* data = shape->GetShapeData())
        RenderTriBased(shape, data, false, true);
}

void NiNGCRenderer::Do_RenderTristrips(NiTriStrips* strips)
{
    if (NiTriStripsData* data = strips->GetStripsData())
        RenderTriBased(strips, data, true, true);
}

// A set flag i joins vertex i to vertex i + 1, and the last vertex joins back to vertex 0.
// Vertices are sent by index straight to the pipe, with no display list, so the flags are read
// afresh on each draw.
void NiNGCRenderer::Do_RenderLines(NiLines* lines)
{
    NiLinesData* data = lines->GetLinesData();
    const std::uint16_t n = data ? data->GetVertexCount() : 0;
    const std::uint8_t* flags = data ? data->GetFlags() : nullptr;
    if (n == 0 || !flags || !data->GetVertices())
        return;

    // One unbroken run of set flags is one strip; anything else is drawn
    // as separate segments.
    unsigned int set = 0, runs = 0, first = 0;
    for (std::uint16_t i = 0; i < n; ++i)
    {
        if (!flags[i])
            continue;
        ++set;
        // A run starts where a set flag follows a clear one or stands at vertex 0. The start of
        // the first run is remembered because it is where the single strip would begin.
        if (i == 0 || !flags[i - 1])
        {
            if (runs++ == 0)
                first = i;
        }
    }
    if (set == 0)
        return;
    // A strip sends set + 1 vertices where separate segments send 2 * set. Flags 0,1,1,0 form one
    // run and send vertices 1, 2, 3; flags 1,0,1,0 form two and send the pairs 0,1 and 2,3.
    const bool strip = runs == 1;

    bool isNew = false;
    NiNGCGeometryData* companion = StartDraw(lines, data, isNew);
    if (!companion)
        return;
    SetRenderStates(lines, data->GetTextureSets(), data->GetColors() != nullptr, false);
    bool rebuild = false, formatChanged = false;
    std::uint32_t format = 0;
    // Leaving out normals also keeps line data away from UpdateDynamicNormals, whose argument is
    // cast to triangle data. The rebuild and format results are not needed, as no list is kept for
    // lines.
    ConfigureVertexArrays(data, companion, nullptr, isNew, rebuild, formatChanged, format, ARRAYS_WITHOUT_NORMALS);

    const bool colours = data->GetColors() != nullptr;
    const std::uint16_t sets = data->GetTextures() ? data->GetTextureSets() : 0;
    pl::gxSetLineWidth(6, 0);
    // Sends one vertex with its attributes in the order position, colour, textures. The conditions
    // must match those in ConfigureVertexArrays: an attribute enabled there but not sent here, or
    // the reverse, would put the whole stream out of step.
    auto vertex = [&](unsigned int i)
    {
        // The remainder closes the loop: with n = 4, asking for vertex 4 sends vertex 0.
        const auto index = static_cast<std::uint16_t>(i % n);
        pl::gxPosition1x16(index);
        if (colours)
            pl::gxColor1x16(index);
        for (std::uint16_t t = 0; t < sets && t < 8; ++t)
            pl::gxVertexIndex(ms_aeTextureAttrs[t], index, pl::GX_INDEX16);
    };
    if (strip)
    {
        // first + set reaches n (vertex 0) when the run takes the last flag.
        pl::gxBegin(pl::GX_LINESTRIP, 0, static_cast<std::uint16_t>(set + 1));
        for (unsigned int v = first; v <= first + set; ++v)
            vertex(v);
    }
    else
    {
        pl::gxBegin(pl::GX_LINES, 0, static_cast<std::uint16_t>(2 * set));
        for (unsigned int i = 0; i < n; ++i)
            if (flags[i])
            {
                vertex(i);
                vertex(i + 1);
            }
    }
    pl::gxEnd();
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_F32, 0);
}

// Expands each particle into a square of four corners whose positions, normals and texture
// coordinates are written directly, while colours stay indexed. No display list is kept, because
// the corners depend on the camera as well as on the data.
void NiNGCRenderer::Do_RenderPoints(NiParticles* particles)
{
    NiParticlesData* data = particles->GetParticlesData();
    const std::uint16_t count = data ? data->GetActiveVertexCount() : 0;
    const NiPoint3* centres = data ? data->GetVertices() : nullptr;
    // Four corners a particle, in a 16-bit vertex count.
    if (count == 0 || !centres || count > 0xFFFF / 4)
        return;

    bool isNew = false;
    NiNGCGeometryData* companion = StartDraw(particles, data, isNew);
    if (!companion)
        return;
    const bool colours = data->GetColors() != nullptr;
    // One texture set and normals are announced although the data's own are not used, since the
    // loop below generates both for each corner.
    SetRenderStates(particles, 1, colours, true);
    bool rebuild = false, formatChanged = false;
    std::uint32_t format = 0;
    ConfigureVertexArrays(data, companion, nullptr, isNew, rebuild, formatChanged, format, ARRAYS_PARTICLES);

    // The squares lie in the camera's plane, seen in model space: their
    // corners step along the camera's up and right axes, and they all face
    // back along its view.
    const NiPoint3& up = m_kModelUp;
    const NiPoint3& right = m_kModelRight;
    const NiPoint3 normal = right.Cross(up);
    // Each pair gives the steps along up and right, and the row with the same number in textures
    // gives that corner's coordinates. Corner 0, down and left, gets (0,1); corner 2, up and
    // right, gets (1,0). So S grows to the right and T grows downwards.
    static constexpr float corners[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    static constexpr float textures[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    // Both modes send four vertices a particle. In wireframe they form a single line strip, so the
    // last corner of one particle is joined to the first corner of the next.
    pl::gxBegin(m_bWireframe ? pl::GX_LINESTRIP : pl::GX_QUADS, 0, static_cast<std::uint16_t>(4u * count));
    for (std::uint16_t i = 0; i < count; ++i)
    {
        const float k = data->GetHalfWidth(i);
        for (unsigned int c = 0; c < 4; ++c)
        {
            // c - k(U + R), c - k(U - R), c + k(U + R), c + k(U - R)
            const NiPoint3 p = centres[i] + up * (corners[c][0] * k) + right * (corners[c][1] * k);
            pl::gxPosition3f32(p.x, p.y, p.z);
            pl::gxNormal3f32(normal.x, normal.y, normal.z);
            // The index is the particle's, not the corner's, so all four corners share one colour.
            if (colours)
                pl::gxColor1x16(i);
            pl::gxTexCoord2f32(textures[c][0], textures[c][1]);
        }
    }
    pl::gxEnd();
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_F32, 0);
}

// Records the states for a run of shapes that share them. m_bBatch means the states have still to
// be applied; the batched draws pass it on as applyStates and then clear it.
void NiNGCRenderer::Do_BeginBatch(NiPropertyState* properties, NiDynamicEffectState* effects)
{
    SetCurrentStates(properties, effects);
    m_bBatch = true;
}

void NiNGCRenderer::EndBatch()
{
    // Clears a flag that is still set when the batch drew nothing, before the base class ends the
    // batch.
    m_bBatch = false;
    NiRenderer::EndBatch();
}

void NiNGCRenderer::Do_BatchRenderShape(NiTriShape* shape)
{
    NiTriShapeData* data = shape->GetShapeData();
    // Returning here leaves m_bBatch set, so a shape without data does not use up the one
    // application of the states; the next shape still gets it.
    if (!data || !IsDrawing())
        return;
    RenderTriBased(shape, data, false, m_bBatch);
    m_bBatch = false;
}

void NiNGCRenderer::Do_BatchRenderStrips(NiTriStrips* strips)
{
    NiTriStripsData* data = strips->GetStripsData();
    if (!data || !IsDrawing())
        return;
    RenderTriBased(strips, data, true, m_bBatch);
    m_bBatch = false;
}

// Draws one mesh through its display list. A baked mesh needs just its vertex format before the
// list is called. Otherwise the indices are checked, the vertex arrays are set, and the index list
// is rebuilt if topology, wireframe mode or format changed. applyStates is false for later members
// of a batch, which rely on the states already set.
void NiNGCRenderer::RenderTriBased(NiGeometry* geometry, NiTriBasedGeomData* data, bool strips,
                                   bool applyStates)
{
    auto* existing = static_cast<NiNGCGeometryData*>(data->GetRendererData());
    // A baked list carries its own vertices (the data may have let its
    // arrays and indices go).
    const bool baked = existing && existing->m_bBaked;
    // These checks come before StartDraw, so a mesh that cannot be drawn gets no companion and
    // loads no matrices. A baked mesh must skip them: its indices may have been released, and
    // describe would refuse it.
    if (!baked)
    {
        Segments segments;
        if (!describe(data, strips, segments))
            return;
        bool any = false;
        for (unsigned int i = 0; i < segments.count; ++i)
            any = any || segments.Length(i) >= 3;
        if (!any || !data->GetVertices())
            return;
    }

    bool isNew = false;
    NiNGCGeometryData* companion = StartDraw(geometry, data, isNew);
    if (!companion)
        return;

    if (baked)
    {
        // What the mesh contains is read from the companion's record of the bake, because the
        // data's own arrays may already have been cleared.
        if (applyStates)
            SetRenderStates(geometry, companion->m_usTextureSets, companion->m_aucAttribute[2] != 0,
                            companion->m_aucAttribute[1] != 0);
        SetBakedVertexFormat(companion);
    }
    else
    {
        if (applyStates)
            SetRenderStates(geometry, data->GetTextureSets(), data->GetColors() != nullptr,
                            data->GetNormals() != nullptr);
        bool rebuild = false, formatChanged = false;
        std::uint32_t format = 0;
        // Without a skin instance of the expected type the cast yields null, and the arrays are
        // used undeformed.
        ConfigureVertexArrays(data, companion, NiDynamicCast<NiSkinInstance>(geometry->GetSkinInstance()),
                              isNew, rebuild, formatChanged, format);
        // Must follow ConfigureVertexArrays at once: that call clears the data's change bits, so
        // its rebuild and formatChanged results are the sole record that the list is out of date.
        UpdateDisplayList(data, companion, strips, rebuild, formatChanged, format);
    }

    // Read after the update, which may have switched to the other copy.
    const unsigned int copy = companion->m_ucListCopy;
    const NiNGCGeometryData::DisplayLists& lists = companion->m_kLists;
    const std::uint8_t* list = lists.m_apucList[copy];
    // The list can be null when memory ran out while it was being built; nothing is then drawn.
    if (list)
    {
        for (unsigned int i = 0; i < lists.m_ausSegments[copy]; ++i)
        {
            if (lists.m_apuiLength[copy][i])
                pl::gxCallDisplayList(list, lists.m_apuiLength[copy][i]);
            // Steps by the room reserved, not by the bytes used. With capacities 96 and 64 the
            // second segment starts at byte 96 even if the first used 70, and a segment with
            // length 0 is skipped but still stepped over.
            list += lists.m_apuiCapacity[copy][i];
        }
    }
    // The indexed path enables positions without setting their format, so format 0 must be left at
    // three floats. A baked list may have set 16-bit positions, which would make the next indexed
    // draw misread its array.
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_F32, 0);
}

// Deforms the mesh's vertices into buffers held by the skin instance and points positions and
// normals at them. On failure it returns false and leaves both pointers alone, so the caller goes
// on with the undeformed arrays.
bool NiNGCRenderer::DeformSkinInstance(NiGeometryData* data, NiSkinInstance* skin, const NiPoint3*& positions,
                                       const NiPoint3*& normals)
{
    const unsigned int count = data->GetVertexCount();
    // A second draw of the same data in one frame reuses the result. The data is compared too,
    // because one skin instance may be asked to deform another mesh within the frame.
    if (skin->m_uiDeformFrame != ms_uiFrameID || skin->m_pvDeformData != data)
    {
        skin->m_uiDeformFrame = ms_uiFrameID;
        skin->m_pvDeformData = data;
        // Switching buffers leaves the arrays of the previous deformation as they were, since
        // commands already issued may still refer to them.
        skin->m_ucCurrent ^= 1;
        const unsigned int c = skin->m_ucCurrent;
        // Both buffers go together because they share one size. A smaller mesh keeps the larger
        // buffers, so the size grows but does not shrink here.
        if (count > skin->m_uiDeformVertices)
        {
            for (int i = 0; i < 2; ++i)
            {
                _NiFree(skin->m_apkPositions[i]);
                _NiFree(skin->m_apkNormals[i]);
                skin->m_apkPositions[i] = nullptr;
                skin->m_apkNormals[i] = nullptr;
            }
            skin->m_uiDeformVertices = count;
        }
        // Sized by the recorded maximum rather than count: the other buffer is allocated on a
        // later call, perhaps for a smaller mesh, and must still match m_uiDeformVertices.
        const std::size_t bytes = std::size_t{skin->m_uiDeformVertices} * sizeof(NiPoint3);
        if (!skin->m_apkPositions[c])
            skin->m_apkPositions[c] = static_cast<NiPoint3*>(_NiMalloc(bytes, 32, skin));
        if (data->GetNormals() && !skin->m_apkNormals[c])
            skin->m_apkNormals[c] = static_cast<NiPoint3*>(_NiMalloc(bytes, 32, skin));
        // A skin that does not fit the mesh, or buffers that could not be
        // had, leave it undeformed.
        if (!skin->m_apkPositions[c] || (data->GetNormals() && !skin->m_apkNormals[c]) ||
            !skin->Deform(data->GetVertices(), data->GetNormals(), count, skin->m_apkPositions[c],
                          skin->m_apkNormals[c], nullptr, nullptr, sizeof(NiPoint3)))
        {
            // Undoes the stamp set above; otherwise the next draw in this frame would take the
            // failed buffers for a finished deformation.
            skin->m_uiDeformFrame = ms_uiFrameID - 1;
            skin->m_pvDeformData = nullptr;
            return false;
        }
    }
    positions = skin->m_apkPositions[skin->m_ucCurrent];
    if (data->GetNormals())
        normals = skin->m_apkNormals[skin->m_ucCurrent];
    return true;
}

// Supplies three vectors a vertex, starting with the normal, for reflection or bump mapping. True
// means frames points at them and format 1 is to be used; false means the caller should send plain
// normals. formatChanged is raised on the first use, so that an existing index list is converted.
bool NiNGCRenderer::UpdateDynamicNormals(NiTriBasedGeomData* data, NiNGCGeometryData* companion,
                                         const NiPoint3* positions, const NiPoint3* normals, bool skinned,
                                         bool& formatChanged, const NiPoint3*& frames)
{
    const bool reflect = m_pkTexturePipeline && m_pkTexturePipeline->GetEnvironmentSphere();
    const bool bump = m_pkTexturePipeline && m_pkTexturePipeline->GetEmbossBump();
    if (!reflect && !bump && !companion->m_bTangentFramesInUse)
        return false;
    const std::uint16_t vertices = data->GetVertexCount();
    auto& buffer = companion->m_kTangentFrames;
    // A copy can be used again if it exists, was completely computed and has room for the present
    // vertex count.
    const auto kept = [&](unsigned int c)
    {
        return buffer.m_apData[c] && companion->m_abTangentFramesComputed[c] &&
               buffer.m_ausCapacity[c] >= vertices;
    };
    // Frames once in use stay in use (the display list is built for them).
    // With nothing asking for new ones and nothing moving, the copy last
    // computed is drawn again: a new copy would hold nothing written.
    if (!reflect && !bump && !skinned && kept(companion->m_ucTangentCopy))
    {
        frames = reinterpret_cast<const NiPoint3*>(buffer.m_apData[companion->m_ucTangentCopy]);
        return true;
    }
    // The copy changes at most once a frame while it has memory, so repeated draws of this data in
    // one frame share the vectors computed first. Clearing the flag marks the new copy as not yet
    // filled.
    if (companion->m_uiTangentFrame != ms_uiFrameID || !buffer.m_apData[companion->m_ucTangentCopy])
    {
        companion->m_uiTangentFrame = ms_uiFrameID;
        companion->m_ucTangentCopy ^= 1;
        companion->m_abTangentFramesComputed[companion->m_ucTangentCopy] = false;
    }
    const unsigned int copy = companion->m_ucTangentCopy;
    if (!reserve(buffer, copy, vertices, 9, companion))
        return false;
    auto* frame = reinterpret_cast<NiPoint3*>(buffer.m_apData[copy]);
    if (!companion->m_abTangentFramesComputed[copy])
    {
        // Reflection takes precedence: when the pipeline asks for both, the bump frames are not
        // computed.
        if (reflect)
        {
            // The eye direction reflected about the normal.
            for (std::uint16_t v = 0; v < vertices; ++v)
            {
                const NiPoint3& n = normals[v];
                const NiPoint3 d = m_kModelCameraPosition - positions[v];
                // This is r = 2(d.n)n - d, which keeps the length of d and expects a unit normal.
                // For n = (0,0,1) and d = (1,0,1), m is 2 and the result is (-1,0,1).
                const float m = 2.0f * (d * n);
                frame[3 * v] = n;
                frame[3 * v + 1] = n * m - d;
            }
        }
        else if (bump)
        {
            // Works from the positions and normals passed in, so a skinned mesh gets frames for
            // its deformed pose. The texture set decides the direction of the tangents.
            CalculateNBTArray(frame, data, positions, normals, m_pkTexturePipeline->GetEmbossTextureSet());
            const float scale = m_pkTexturePipeline->GetBumpScale();
            for (unsigned int i = 0; i < 3u * vertices; ++i)
                frame[i] *= scale;
        }
        else
        {
            // The last computed frames carried into this copy, the skinned
            // normals put into them; with none kept, the normals alone.
            const unsigned int last = copy ^ 1u;
            if (kept(last))
                std::memcpy(frame, buffer.m_apData[last], std::size_t{vertices} * 9u * sizeof(float));
            else
                for (unsigned int i = 0; i < 3u * vertices; ++i)
                    frame[i] = NiPoint3::ZERO;
            if (skinned || !kept(last))
                for (std::uint16_t v = 0; v < vertices; ++v)
                    frame[3 * v] = normals[v];
        }
        companion->m_abTangentFramesComputed[copy] = true;
    }
    // The flag is not lowered again in this function. From here on the list refers to three-vector
    // normals, which is why later draws without reflection or bump must still supply frames.
    if (!companion->m_bTangentFramesInUse)
    {
        companion->m_bTangentFramesInUse = true;
        formatChanged = true;
    }
    frames = frame;
    return true;
}

// Visits each triangle once from each of its corners, adds that corner's vectors to the vertex and
// normalises the sums at the end. A vertex shared by several triangles thus ends with a blend of
// their directions.
void NiNGCRenderer::CalculateNBTArray(NiPoint3* frames, NiTriBasedGeomData* data, const NiPoint3* positions,
                                      const NiPoint3* normals, unsigned int textureSet)
{
    const std::uint16_t vertices = data->GetVertexCount();
    // FindNBT adds to what it finds, so the sums have to start at zero.
    for (unsigned int i = 0; i < 3u * vertices; ++i)
        frames[i] = NiPoint3::ZERO;
    const NiPoint2* uv = data->GetTextureSet(static_cast<std::uint16_t>(textureSet));
    const std::uint16_t triangles = data->GetActiveTriangleCount();
    for (std::uint16_t t = 0; t < triangles; ++t)
    {
        std::uint16_t corner[3];
        data->GetTriangleIndices(t, corner[0], corner[1], corner[2]);
        if (corner[0] >= vertices || corner[1] >= vertices || corner[2] >= vertices)
            continue;
        for (int k = 0; k < 3; ++k)
        {
            // Taking the corners in rotation keeps the triangle's winding: for k = 1 the order is
            // 1, 2, 0.
            const std::uint16_t i0 = corner[k], i1 = corner[(k + 1) % 3], i2 = corner[(k + 2) % 3];
            const NiPoint2 none(0.0f, 0.0f);
            // Without texture coordinates all three points get (0,0). FindNBT then sees no change
            // in U and takes the triangle's edge as the tangent.
            FindNBT(&frames[3 * i0], positions[i0], positions[i1], positions[i2], uv ? uv[i0] : none,
                    uv ? uv[i1] : none, uv ? uv[i2] : none, normals[i0]);
        }
    }
    NiPoint3::UnitizeVectors(frames, 3u * vertices, sizeof(NiPoint3));
}

// Finds the direction in which U grows while V stays constant, by solving for weights b and a on
// the two edges from p0. With texture points (0,0), (1,1), (0,1), det is -1, a is -1 and b is 1,
// so the tangent is the first edge minus the second.
void NiNGCRenderer::FindNBT(NiPoint3* frame, const NiPoint3& p0, const NiPoint3& p1, const NiPoint3& p2,
                            const NiPoint2& uv0, const NiPoint2& uv1, const NiPoint2& uv2,
                            const NiPoint3& normal)
{
    const NiPoint3 e1 = p1 - p0;
    const float du = uv1.x - uv0.x;
    NiPoint3 tangent = e1;
    // b is divided by du, so an edge along which U does not change cannot be solved this way, and
    // the edge itself serves as the tangent.
    if (du != 0.0f)
    {
        const float det = (uv2.x - uv0.x) * (uv1.y - uv0.y) - du * (uv2.y - uv0.y);
        // The three texture points lie on a line and define no direction. The triangle then
        // contributes its normal and leaves the tangent sums to its neighbours.
        if (det == 0.0f)
        {
            frame[0] += normal;
            return;
        }
        const float a = (uv1.y - uv0.y) / det;
        const float b = (1.0f - a * (uv2.x - uv0.x)) / du;
        tangent = e1 * b + (p2 - p0) * a;
    }
    frame[0] += normal;
    frame[1] += tangent;
    // The third vector is the negated cross product: a normal (0,0,1) with tangent (1,0,0) adds
    // (0,-1,0).
    frame[2] -= normal.Cross(tangent);
}

// Describes the vertex layout and points the hardware at the arrays, first copying whatever the
// data marks as changed. It uses up the data's change bits, so its outputs must be acted on by the
// same draw. The attributes enabled here must agree with those the draw routines and
// UpdateDisplayList send.
void NiNGCRenderer::ConfigureVertexArrays(NiGeometryData* data, NiNGCGeometryData* companion,
                                          NiSkinInstance* skin, bool isNew, bool& rebuild,
                                          bool& formatChanged, std::uint32_t& format, VertexArrays arrays)
{
    // Array contents may have changed at an address used before, so vertices cached from an
    // earlier draw must not be reused. Clearing the descriptors removes attributes enabled by the
    // previous mesh.
    pl::gxInvalidateVtxCache();
    pl::gxClearVtxDesc();
    rebuild = false;
    formatChanged = false;
    format = 0;
    const std::uint16_t vertices = data->GetVertexCount();
    const std::uint16_t changes = data->GetRevisionID();
    bool synced = isNew;

    // One array: copied into the other buffer when changed, else the
    // current copy when there is one, else the application's array.
    // Skinned data draws the instance's deformed arrays (double-buffered
    // by the instance itself).
    const NiPoint3* sourcePositions = data->GetVertices();
    const NiPoint3* sourceNormals = data->GetNormals();
    // On success both source pointers now refer to the deformed arrays, and the normal and tangent
    // code below works from those.
    const bool skinned = skin && DeformSkinInstance(data, skin, sourcePositions, sourceNormals);
    if (skinned)
        synced = true;

    auto place = [&](auto& buffer, std::uint8_t& current, const float* source, unsigned int perVertex,
                     std::uint16_t changedBit) -> const void*
    {
        using T = std::remove_reference_t<decltype(*buffer.m_apData[0])>;
        if (changes & changedBit)
        {
            // The new values go into the other copy, so an array that earlier draw commands refer
            // to is not overwritten by this change.
            current ^= 1;
            // With no memory for a copy, the source array is drawn directly.
            if (!reserve(buffer, current, vertices, perVertex, companion))
                return source;
            std::memcpy(buffer.m_apData[current], source,
                        static_cast<std::size_t>(vertices) * perVertex * sizeof(T));
            synced = true;
            // The store pushes the values from the processor cache to memory, where the graphics
            // hardware reads them, without waiting. The single ppcSync at the end does the waiting
            // for all the arrays.
            pl::dcStoreRangeNoSync(buffer.m_apData[current], vertices * perVertex * sizeof(T));
            return buffer.m_apData[current];
        }
        // A copy kept from an earlier change holds an old pose of a skinned mesh, so skinned data
        // falls through to this frame's deformed array.
        if (buffer.m_apData[current] && !skinned)
            return buffer.m_apData[current];
        return source;
    };

    const bool particles = arrays == ARRAYS_PARTICLES;
    // Particle corners are computed in Do_RenderPoints and written as values, so positions and
    // normals need no array.
    if (particles)
    {
        pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_DIRECT);
        pl::gxSetVtxDesc(pl::GX_VA_NRM, pl::GX_DIRECT);
        pl::gxSetVtxAttrFmt(0, pl::GX_VA_NRM, pl::GX_NRM_XYZ, pl::GX_F32, 0);
    }
    else
    {
        const void* positions = place(companion->m_kPositions, companion->m_aucAttribute[0],
                                      &sourcePositions->x, 3, NiGeometryData::VERTEX_MASK);
        pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_INDEX16);
        // The stride is 12 bytes, three floats to a position.
        pl::gxSetArray(pl::GX_VA_POS, positions, 12);
    }

    if (arrays == ARRAYS_WITH_NORMALS && data->GetNormals())
    {
        const NiPoint3* frames = nullptr;
        if (UpdateDynamicNormals(static_cast<NiTriBasedGeomData*>(data), companion, sourcePositions,
                                 sourceNormals, skinned, formatChanged, frames))
        {
            // Normal, tangent and binormal a vertex, through format 1.
            format = 1;
            synced = true;
            pl::gxSetVtxDesc(pl::GX_VA_NBT, pl::GX_INDEX16);
            // One index selects a block of nine floats, 36 bytes. Because it takes the place of a
            // single normal index, switching to frames does not alter the length of the index
            // list.
            pl::gxSetArray(pl::GX_VA_NBT, frames, 36);
        }
        else
        {
            const void* normals = place(companion->m_kNormals, companion->m_aucAttribute[1],
                                        &sourceNormals->x, 3, NiGeometryData::NORMAL_MASK);
            pl::gxSetVtxDesc(pl::GX_VA_NRM, pl::GX_INDEX16);
            pl::gxSetVtxAttrFmt(0, pl::GX_VA_NRM, pl::GX_NRM_XYZ, pl::GX_F32, 0);
            pl::gxSetArray(pl::GX_VA_NRM, normals, 12);
        }
    }

    // Colours go through a companion copy even when unchanged, because the float colours have to
    // be packed into four bytes each. That is why a missing or too small buffer forces a
    // conversion, unlike the other arrays, which can be drawn from the source.
    if (const NiColorA* colours = data->GetColors())
    {
        auto& buffer = companion->m_kColours;
        std::uint8_t& current = companion->m_aucAttribute[2];
        bool convert = false;
        if (changes & NiGeometryData::COLOR_MASK)
        {
            current ^= 1;
            convert = true;
        }
        if (!buffer.m_apData[current] || buffer.m_ausCapacity[current] < vertices)
            convert = true;
        if (convert && reserve(buffer, current, vertices, 1, companion))
        {
            for (std::uint16_t i = 0; i < vertices; ++i)
                buffer.m_apData[current][i] = NiNGCPackRGBA8(colours[i]);
            synced = true;
            pl::dcStoreRangeNoSync(buffer.m_apData[current], vertices * 4u);
        }
        pl::gxSetVtxDesc(pl::GX_VA_CLR0, pl::GX_INDEX16);
        pl::gxSetArray(pl::GX_VA_CLR0, buffer.m_apData[current], 4);
    }

    const std::uint16_t sets = particles ? 0 : data->GetTextures() ? data->GetTextureSets() : 0;
    if (particles)
    {
        pl::gxSetVtxDesc(pl::GX_VA_TEX0, pl::GX_DIRECT);
        pl::gxSetVtxAttrFmt(0, pl::GX_VA_TEX0, pl::GX_TEX_ST, pl::GX_F32, 0);
    }
    if (sets)
    {
        auto& buffer = companion->m_kTextures;
        std::uint8_t& current = companion->m_aucAttribute[3];
        const float* base = &data->GetTextures()->x;
        if (changes & NiGeometryData::TEXTURE_MASK)
        {
            current ^= 1;
            if (reserve(buffer, current, static_cast<std::uint16_t>(vertices), 2u * sets, companion))
            {
                std::memcpy(buffer.m_apData[current], base, static_cast<std::size_t>(vertices) * sets * 8u);
                synced = true;
                pl::dcStoreRangeNoSync(buffer.m_apData[current], vertices * sets * 8u);
            }
        }
        if (buffer.m_apData[current])
            base = buffer.m_apData[current];
        // The sets lie one after another, each with one pair for every vertex: with 100 vertices,
        // set 1 starts at float 200. The stride of 8 bytes is one pair, and at most eight sets are
        // enabled.
        for (std::uint16_t i = 0; i < sets && i < 8; ++i)
        {
            const std::uint32_t attr = ms_aeTextureAttrs[i];
            pl::gxSetVtxDesc(attr, pl::GX_INDEX16);
            pl::gxSetVtxAttrFmt(0, attr, pl::GX_TEX_ST, pl::GX_F32, 0);
            pl::gxSetArray(attr, base + static_cast<std::size_t>(i) * vertices * 2u, 8);
        }
    }

    // Read from the local copy of the change bits before they are cleared. Changed positions,
    // normals or colours alone do not ask for a rebuild, since the list holds indices and not
    // values.
    rebuild = (changes & TOPOLOGY_MASK) != 0;
    data->ClearRevisionID();
    // The primitive is written into the list, so a list of triangles cannot be used for wireframe
    // or the other way round.
    if (companion->m_bListWireframe != m_bWireframe)
    {
        rebuild = true;
        companion->m_bListWireframe = m_bWireframe;
    }
    if (synced)
        pl::ppcSync();
}

// Keeps the index list in step with topology, wireframe mode and vertex format. A pure change of
// format is handled by patching a copy, a rebuild goes into the other copy, and a first build
// fills the current one. With nothing changed it returns at once, as for most draws of a steady
// mesh.
void NiNGCRenderer::UpdateDisplayList(NiTriBasedGeomData* data, NiNGCGeometryData* companion, bool strips,
                                      bool rebuild, bool formatChanged, std::uint32_t format)
{
    NiNGCGeometryData::DisplayLists& lists = companion->m_kLists;
    unsigned int copy = companion->m_ucListCopy;
    if (lists.m_apucList[copy] && !rebuild && !formatChanged)
        return;

    // A rebuild writes the right format anyway, so patching is worthwhile only when the indices
    // are unchanged and a list exists to copy.
    if (formatChanged && !rebuild && lists.m_apucList[copy])
    {
        // Same indices in another vertex format: a copy with each segment's
        // primitive command patched.
        const unsigned int other = copy ^ 1u;
        const std::uint16_t n = lists.m_ausSegments[copy];
        std::uint32_t total = 0;
        for (unsigned int i = 0; i < n; ++i)
            total += lists.m_apuiCapacity[copy][i];
        if (!companion->AllocateLists(other, n))
            return;
        lists.m_apucList[other] = static_cast<std::uint8_t*>(_NiMalloc(total, 32, companion));
        if (!lists.m_apucList[other])
            return;
        std::memcpy(lists.m_apucList[other], lists.m_apucList[copy], total);
        std::uint8_t* segment = lists.m_apucList[other];
        for (unsigned int i = 0; i < n; ++i)
        {
            lists.m_apuiLength[other][i] = lists.m_apuiLength[copy][i];
            lists.m_apuiCapacity[other][i] = lists.m_apuiCapacity[copy][i];
            // The format number sits in the segment's first byte, and the rest can be copied as it
            // is because a frame and a plain normal both take one 16-bit index.
            segment[0] = static_cast<std::uint8_t>((segment[0] & PRIMITIVE_MASK) | format);
            segment += lists.m_apuiCapacity[copy][i];
        }
        // The bytes were written through the processor cache and have to reach memory before the
        // hardware reads the list.
        pl::dcFlushRange(lists.m_apucList[other], total);
        // Switched last, so a failed allocation above leaves the old list current.
        companion->m_ucListCopy = static_cast<std::uint8_t>(other);
        return;
    }

    if (rebuild)
    {
        // The list in use up to now stays whole while the new one is written.
        copy ^= 1u;
        companion->m_ucListCopy = static_cast<std::uint8_t>(copy);
    }
    Segments segments;
    if (!describe(data, strips, segments))
        return;
    const bool normals = data->GetNormals() != nullptr;
    const bool colours = data->GetColors() != nullptr;
    const std::uint16_t sets = data->GetTextures() ? data->GetTextureSets() : 0;

    std::uint32_t total = 0;
    for (unsigned int i = 0; i < segments.count; ++i)
        total += CalculateDLLengthInBytes(false, segments.Length(i), sets, normals, colours, sets != 0, 0);
    std::uint32_t held = 0;
    // Capacities are comparable only when the number of segments matches. A list with enough room
    // in all is then refilled in place without a new allocation.
    if (lists.m_apucList[copy] && lists.m_ausSegments[copy] == segments.count)
        for (unsigned int i = 0; i < segments.count; ++i)
            held += lists.m_apuiCapacity[copy][i];
    if (!lists.m_apucList[copy] || held < total || lists.m_ausSegments[copy] != segments.count)
    {
        if (!companion->AllocateLists(copy, segments.count))
            return;
        lists.m_apucList[copy] = static_cast<std::uint8_t*>(_NiMalloc(total, 32, companion));
        if (!lists.m_apucList[copy])
            return;
        // The list is written through the gather pipe, which bypasses the cache. Lines still
        // cached for this memory could otherwise be written back over it.
        pl::dcInvalidateRange(lists.m_apucList[copy], total);
    }

    const std::uint32_t primitive =
        m_bWireframe ? pl::GX_LINESTRIP : (strips ? pl::GX_TRIANGLESTRIP : pl::GX_TRIANGLES);
    std::uint8_t* segment = lists.m_apucList[copy];
    const std::uint16_t* index = segments.indices;
    for (unsigned int s = 0; s < segments.count; ++s)
    {
        const std::uint16_t n = segments.Length(s);
        const std::uint32_t size = CalculateDLLengthInBytes(false, n, sets, normals, colours, sets != 0, 0);
        // Recorded for short segments too, since RenderTriBased and the patching code step through
        // the list by these capacities.
        lists.m_apuiCapacity[copy][s] = size;
        lists.m_apuiLength[copy][s] = 0;
        if (n >= 3)
        {
            pl::gxBeginDisplayList(segment, size);
            pl::gxResetWriteGatherPipe();
            pl::gxBegin(primitive, format, n);
            // Attributes are sent in the same order and under the same conditions as
            // ConfigureVertexArrays enables them; a mismatch would shift the data that follows.
            for (std::uint16_t v = 0; v < n; ++v)
            {
                const std::uint16_t i = index[v];
                pl::gxPosition1x16(i);
                if (normals)
                    pl::gxVertexIndex(format ? pl::GX_VA_NBT : pl::GX_VA_NRM, i, pl::GX_INDEX16);
                if (colours)
                    pl::gxColor1x16(i);
                for (std::uint16_t t = 0; t < sets && t < 8; ++t)
                    pl::gxVertexIndex(ms_aeTextureAttrs[t], i, pl::GX_INDEX16);
            }
            pl::gxEnd();
            lists.m_apuiLength[copy][s] = pl::gxEndDisplayList();
        }
        index += n;
        segment += size;
    }
    pl::dcFlushRange(lists.m_apucList[copy], total);
}

// Detaches the renderer's record from geometry data. The arrays are handed over while the
// companion is still attached, and the link is cleared before the companion is queued or deleted,
// so the data does not keep a dangling pointer.
void NiNGCRenderer::PurgeGeometryData(NiGeometryData* data)
{
    auto* companion = static_cast<NiNGCGeometryData*>(data ? data->GetRendererData() : nullptr);
    if (!companion)
        return;
    data->HandOverArrays(companion->m_pkAdoptedPositions, companion->m_pkAdoptedNormals,
                         companion->m_pkAdoptedColours, companion->m_pkAdoptedTextures);
    data->SetRendererData(nullptr);
    // Commands from recent frames may still refer to the companion's lists and arrays, so one used
    // within the grace period is queued. An older one, or any when there is no queue, is deleted
    // at once.
    if (ms_pkPurgedGeometry && ms_uiFrameID - companion->m_uiLastUsed < PURGE_GRACE_FRAMES)
        ms_pkPurgedGeometry->AppendToFirstFree(companion);
    else
        delete companion;
}

// ---------------------------------------------------------------------------
// Baked display lists.

namespace
{

// These three bits are also tested as literals in CalculateDLLengthInBytes; the two places must
// agree or a list would be given the wrong room.
constexpr std::uint8_t QUANTISE_POSITIONS = 0x10;
constexpr std::uint8_t QUANTISE_NORMALS = 0x01;
constexpr std::uint8_t QUANTISE_TEXTURES = 0x04;
// One sign bit, one integer bit and 14 fraction bits cover -2 up to just below 2; a component of
// 1.0 is stored as 16384.
constexpr int NORMAL_FRACTION_BITS = 14;
// Covers -8 up to just below 8 in steps of 1/4096; a coordinate of 1.0 is stored as 4096.
constexpr int TEXTURE_FRACTION_BITS = 12;
// A bit of the data's keep flags, unrelated to QUANTISE_POSITIONS, which has the same value but
// belongs to the compress flags.
constexpr std::uint8_t KEEP_INDICES = 0x10;

// A value as a signed 16-bit number with that many fraction bits, rounded
// to nearest and saturated.
double quantised(float value, int fractionBits)
{
    const double q = std::nearbyint(static_cast<double>(value) * static_cast<double>(1 << fractionBits));
    // Saturation matters at the upper edge even for values that pass fits: 7.9999 with 12 bits is
    // 32767.59, which rounds to 32768 and is held at 32767.
    return q < -32768.0 ? -32768.0 : (q > 32767.0 ? 32767.0 : q);
}

// Whether every value fits 16 bits with that many fraction bits.
bool fits(float value, int fractionBits)
{
    const double limit = 32768.0 / static_cast<double>(1 << fractionBits);
    // The upper bound is excluded because 32768 has no signed 16-bit form. A value that is not a
    // number fails both comparisons and so counts as not fitting.
    return value >= -limit && value < limit;
}

// The number of bits up to the highest one set: 0 gives 0, 5 gives 3 and 100 gives 7.
unsigned int bitCount(std::uint32_t value)
{
    unsigned int n = 0;
    for (; value; value >>= 1)
        ++n;
    return n;
}

} // namespace

// Rebuilds the vertex layout of a baked list from the companion alone. It serves both the baking
// and each later draw, so the values are written and read in the same format. For baked data the
// m_aucAttribute entries say whether an attribute is present; for other data they select the
// current copy of an array.
void NiNGCRenderer::SetBakedVertexFormat(const NiNGCGeometryData* companion)
{
    const std::uint8_t q = companion->m_ucQuantisation;
    pl::gxClearVtxDesc();
    pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_DIRECT);
    if (q & QUANTISE_POSITIONS)
        pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_S16,
                            companion->m_ucPositionFractionBits);
    else
        pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_F32, 0);
    if (companion->m_aucAttribute[1])
    {
        pl::gxSetVtxDesc(pl::GX_VA_NRM, pl::GX_DIRECT);
        if (q & QUANTISE_NORMALS)
            pl::gxSetVtxAttrFmt(0, pl::GX_VA_NRM, pl::GX_NRM_XYZ, pl::GX_S16, NORMAL_FRACTION_BITS);
        else
            pl::gxSetVtxAttrFmt(0, pl::GX_VA_NRM, pl::GX_NRM_XYZ, pl::GX_F32, 0);
    }
    if (companion->m_aucAttribute[2])
        pl::gxSetVtxDesc(pl::GX_VA_CLR0, pl::GX_DIRECT);
    for (std::uint16_t k = 0; k < companion->m_usTextureSets && k < 8; ++k)
    {
        const std::uint32_t attr = ms_aeTextureAttrs[k];
        pl::gxSetVtxDesc(attr, pl::GX_DIRECT);
        // Sets that did not fit 16 bits keep floats, so two texture sets of one list may have
        // different formats.
        if ((q & QUANTISE_TEXTURES) && !(companion->m_ucFloatTextureSets & (1u << k)))
            pl::gxSetVtxAttrFmt(0, attr, pl::GX_TEX_ST, pl::GX_S16, TEXTURE_FRACTION_BITS);
        else
            pl::gxSetVtxAttrFmt(0, attr, pl::GX_TEX_ST, pl::GX_F32, 0);
    }
}

// Writes the vertex values themselves into list copy 0, choosing for each attribute between floats
// and 16-bit numbers. It first settles the formats, then sizes and allocates the list, then writes
// the segments. True means the companion can draw the mesh without the data's arrays; callers must
// not release those arrays on false.
bool NiNGCRenderer::CreateDisplayListDirect(NiTriBasedGeomData* data, NiNGCGeometryData* companion,
                                            bool strips, unsigned int textureMask)
{
    Segments segments;
    if (!describe(data, strips, segments))
        return false;
    companion->FreeLists(0);
    companion->FreeLists(1);
    companion->m_ucListCopy = 0;

    const NiPoint3* positions = data->GetVertices();
    const NiPoint3* normals = data->GetNormals();
    const NiColorA* colours = data->GetColors();
    const NiPoint2* textures = data->GetTextures();
    const std::uint16_t vertices = data->GetVertexCount();
    const std::uint16_t sets = textures ? std::min<std::uint16_t>(data->GetTextureSets(), 8) : 0;
    companion->m_aucAttribute[0] = 1;
    companion->m_aucAttribute[1] = normals ? 1 : 0;
    companion->m_aucAttribute[2] = colours ? 1 : 0;
    companion->m_aucAttribute[3] = 0;
    companion->m_usTextureSets = sets;

    // The data's flags are requests. Bits are dropped below when an attribute is absent or its
    // values do not fit, so the final q describes what is really written.
    std::uint8_t q = data->GetCompressFlags() & (QUANTISE_POSITIONS | QUANTISE_NORMALS | QUANTISE_TEXTURES);
    // Stays 255 when positions are floats; SetBakedVertexFormat reads the value only if the
    // position bit is set.
    std::uint8_t fraction = 255;
    if (q & QUANTISE_POSITIONS)
    {
        float m = 0.0f;
        for (std::uint16_t i = 0; i < vertices; ++i)
            for (int c = 0; c < 3; ++c)
                m = std::max(m, std::fabs(positions[i][c]));
        // The headroom lowers the largest size accepted, halving the limit for each step.
        // Coordinates beyond it stay floats, which also keeps the bit count below from exceeding
        // 15.
        if (!(m <= static_cast<float>(0x7FFF >> m_ucQuantisationHeadroom)))
            q = static_cast<std::uint8_t>(q & ~QUANTISE_POSITIONS);
        else
            fraction = static_cast<std::uint8_t>(15 - bitCount(static_cast<std::uint32_t>(m)));
    }
    if ((q & QUANTISE_NORMALS) && normals)
    {
        // Unit normals always fit; anything longer stays float.
        for (std::uint16_t i = 0; i < vertices && (q & QUANTISE_NORMALS); ++i)
            for (int c = 0; c < 3; ++c)
                if (!fits(normals[i][c], NORMAL_FRACTION_BITS))
                    q = static_cast<std::uint8_t>(q & ~QUANTISE_NORMALS);
    }
    if (!normals)
        q = static_cast<std::uint8_t>(q & ~QUANTISE_NORMALS);

    // Each masked set is moved by the integer part of its centre, over the
    // vertices drawn; a set whose values still do not fit 16 bits with 12
    // fraction bits is kept as floats rather than wrapped.
    std::uint32_t total = 0;
    for (unsigned int s = 0; s < segments.count; ++s)
        total += segments.Length(s);
    float offsetS[8] = {}, offsetT[8] = {};
    std::uint8_t floatSets = 0;
    for (std::uint16_t k = 0; k < sets; ++k)
    {
        const NiPoint2* set = textures + static_cast<std::size_t>(k) * vertices;
        if (textureMask & (1u << k) && total)
        {
            float minS = set[segments.indices[0]].x, maxS = minS;
            float minT = set[segments.indices[0]].y, maxT = minT;
            for (std::uint32_t j = 1; j < total; ++j)
            {
                const NiPoint2& uv = set[segments.indices[j]];
                minS = std::min(minS, uv.x);
                maxS = std::max(maxS, uv.x);
                minT = std::min(minT, uv.y);
                maxT = std::max(maxT, uv.y);
            }
            // The offset is a whole number, so a repeating texture looks the same after the shift.
            // U running from 10.25 to 12.25 has its centre at 11.25, is moved by 11 and becomes
            // -0.75 to 1.25, well inside the range of 8.
            offsetS[k] = std::trunc(0.5f * (minS + maxS));
            offsetT[k] = std::trunc(0.5f * (minT + maxT));
        }
        // Sets outside the mask are tested as well, with an offset of 0: a coordinate of 9.0 there
        // makes the whole set float.
        if (q & QUANTISE_TEXTURES)
            for (std::uint32_t j = 0; j < total; ++j)
            {
                const NiPoint2& uv = set[segments.indices[j]];
                if (!fits(uv.x - offsetS[k], TEXTURE_FRACTION_BITS) ||
                    !fits(uv.y - offsetT[k], TEXTURE_FRACTION_BITS))
                {
                    floatSets = static_cast<std::uint8_t>(floatSets | (1u << k));
                    break;
                }
            }
    }
    if (!sets)
        q = static_cast<std::uint8_t>(q & ~QUANTISE_TEXTURES);
    // Stored before SetBakedVertexFormat is called below, since that call reads its formats from
    // the companion.
    companion->m_ucPositionFractionBits = fraction;
    companion->m_ucQuantisation = q;
    companion->m_ucFloatTextureSets = floatSets;

    // Float sets take the float size; the other quantised ones are counted
    // as floats too, which only leaves room to spare.
    const std::uint8_t sizing = floatSets ? static_cast<std::uint8_t>(q & ~QUANTISE_TEXTURES) : q;
    if (!companion->AllocateLists(0, segments.count))
        return false;
    std::uint32_t bytes = 0;
    for (unsigned int s = 0; s < segments.count; ++s)
    {
        companion->m_kLists.m_apuiCapacity[0][s] = CalculateDLLengthInBytes(
            true, segments.Length(s), sets, normals != nullptr, colours != nullptr, sets != 0, sizing);
        bytes += companion->m_kLists.m_apuiCapacity[0][s];
    }
    std::uint8_t* list = static_cast<std::uint8_t*>(_NiMalloc(bytes, 32, companion));
    companion->m_kLists.m_apucList[0] = list;
    if (!list)
        return false;
    pl::dcInvalidateRange(list, bytes);

    // The format has to be in place while the vertices are written, because it determines how many
    // bytes each value takes.
    SetBakedVertexFormat(companion);
    const std::uint32_t primitive =
        m_bWireframe ? pl::GX_LINESTRIP : (strips ? pl::GX_TRIANGLESTRIP : pl::GX_TRIANGLES);
    const std::uint16_t* index = segments.indices;
    std::uint8_t* segment = list;
    for (unsigned int s = 0; s < segments.count; ++s)
    {
        const std::uint16_t n = segments.Length(s);
        const std::uint32_t size = companion->m_kLists.m_apuiCapacity[0][s];
        if (n >= 3)
        {
            pl::gxBeginDisplayList(segment, size);
            pl::gxResetWriteGatherPipe();
            // Format 0 is the one SetBakedVertexFormat configures; baked lists hold plain normals
            // and do not use format 1.
            pl::gxBegin(primitive, 0, n);
            for (std::uint16_t v = 0; v < n; ++v)
            {
                const std::uint16_t i = index[v];
                const NiPoint3& p = positions[i];
                if (q & QUANTISE_POSITIONS)
                {
                    const double values[3] = {quantised(p.x, fraction), quantised(p.y, fraction),
                                              quantised(p.z, fraction)};
                    pl::gxVertexValues(pl::GX_VA_POS, values, 3, pl::GX_S16);
                }
                else
                    pl::gxPosition3f32(p.x, p.y, p.z);
                if (normals)
                {
                    const NiPoint3& nv = normals[i];
                    if (q & QUANTISE_NORMALS)
                    {
                        const double values[3] = {quantised(nv.x, NORMAL_FRACTION_BITS),
                                                  quantised(nv.y, NORMAL_FRACTION_BITS),
                                                  quantised(nv.z, NORMAL_FRACTION_BITS)};
                        pl::gxVertexValues(pl::GX_VA_NRM, values, 3, pl::GX_S16);
                    }
                    else
                        pl::gxNormal3f32(nv.x, nv.y, nv.z);
                }
                if (colours)
                    pl::gxColor1u32(NiNGCPackRGBA8(colours[i]));
                for (std::uint16_t k = 0; k < sets; ++k)
                {
                    const NiPoint2& uv = textures[static_cast<std::size_t>(k) * vertices + i];
                    // The offset is taken off float sets as well, so a masked set is shifted in
                    // the same way whichever format it ends in.
                    const float us = uv.x - offsetS[k], ut = uv.y - offsetT[k];
                    if ((q & QUANTISE_TEXTURES) && !(floatSets & (1u << k)))
                    {
                        const double values[2] = {quantised(us, TEXTURE_FRACTION_BITS),
                                                  quantised(ut, TEXTURE_FRACTION_BITS)};
                        pl::gxVertexValues(ms_aeTextureAttrs[k], values, 2, pl::GX_S16);
                    }
                    else
                    {
                        const double values[2] = {us, ut};
                        pl::gxVertexValues(ms_aeTextureAttrs[k], values, 2, pl::GX_F32);
                    }
                }
            }
            pl::gxEnd();
            companion->m_kLists.m_apuiLength[0][s] = pl::gxEndDisplayList();
        }
        // Indices and room are stepped over for short segments too, which keeps the following
        // segments lined up with their capacities.
        index += n;
        segment += size;
    }
    pl::dcFlushRange(list, bytes);
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_F32, 0);
    // Set last, when the list is complete. From now on RenderTriBased skips the index checks and
    // array setup and relies on the companion's record.
    companion->m_bBaked = true;
    return true;
}

// Replaces the data's vertex arrays with those its keep flags name and null for the rest: flags of
// 0x05 keep positions and colours. The vertex count falls to 0 when none is kept. Indices are
// dealt with separately by PrecacheGeometry.
void NiNGCRenderer::ClearUnkeptData(NiTriBasedGeomData* data)
{
    const std::uint8_t keep = data->GetKeepFlags();
    NiPoint3* positions = (keep & 0x01) ? data->GetVertices() : nullptr;
    NiPoint3* normals = (keep & 0x02) ? data->GetNormals() : nullptr;
    NiColorA* colours = (keep & 0x04) ? data->GetColors() : nullptr;
    NiPoint2* textures = (keep & 0x08) ? data->GetTextures() : nullptr;
    const bool any = positions || normals || colours || textures;
    data->NiGeometryData::Replace(any ? data->GetVertexCount() : 0, positions, normals, colours, textures,
                                  textures ? data->GetTextureSets() : 0,
                                  static_cast<std::uint16_t>(data->GetDataFlags() & 0xF000));
}

// Bakes a mesh ahead of drawing if its vertices will not change, then releases what the data need
// not keep. False means the mesh was not baked, and its arrays are left in place for the ordinary
// path.
bool NiNGCRenderer::PrecacheGeometry(NiGeometry* geometry, unsigned int textureMask, unsigned int,
                                     unsigned int)
{
    if (!geometry)
        return false;
    NiGeometryData* model = geometry->GetModelData();
    auto* shape = NiDynamicCast<NiTriShapeData>(model);
    auto* strips = NiDynamicCast<NiTriStripsData>(model);
    if (!shape && !strips)
        return false;
    // A baked list holds fixed values, so data that may change and skinned meshes, whose vertices
    // are recomputed each frame, must stay on the indexed path.
    if (model->GetConsistency() != NiGeometryData::STATIC || !model->GetVertices() ||
        geometry->GetSkinInstance())
        return false;
    if (const NiPropertyState* properties = geometry->GetCurrentPropertyState())
    {
        const auto* texturing =
            static_cast<const NiTexturingProperty*>(properties->GetProperty(NiProperty::TEXTURING));
        // Bump and environment maps may need tangent frames or reflection vectors computed while
        // drawing, and a baked list has no place for them.
        if (texturing && texturing->GetMap(NiTexturingProperty::BUMP_INDEX))
            return false;
    }
    if (const NiDynamicEffectState* effects = geometry->GetCurrentEffectState())
        if (effects->GetEnvironmentMap())
            return false;

    auto* data = static_cast<NiTriBasedGeomData*>(model);
    bool isNew = false;
    NiNGCGeometryData* companion = Companion(data, isNew);
    if (!companion)
        return false;
    // Counts as a use, so a purge soon after precaching also respects the grace period.
    companion->m_uiLastUsed = ms_uiFrameID;
    if (!CreateDisplayListDirect(data, companion, strips != nullptr, textureMask))
        return false;
    // Reached only after a successful bake, because the list must already hold the values before
    // their source is released.
    ClearUnkeptData(data);
    // The triangle or strip count and the strip lengths are passed back, and the index pointer
    // becomes null. Drawing still works because a baked mesh is not passed to describe.
    if (!(data->GetKeepFlags() & KEEP_INDICES))
    {
        if (shape)
            shape->Replace(shape->GetTriangleCount(), nullptr);
        else
            strips->Replace(strips->GetStripCount(), const_cast<std::uint16_t*>(strips->GetStripLengths()),
                            nullptr);
    }
    return true;
}
