/*
 * Holds the geometry that placed instances share, either taken from a scene-graph leaf or built
 * from a description. Both routes end with a leaf in m_geometry and its render state imported into
 * the property pool, which gets it back through releaseState. Later edits run in a fixed order:
 * updateLock opens them, the buffer getters record which arrays were asked for, and unlock copies
 * those arrays into the leaf and marks it changed. The setters work on the leaf's own state, so
 * generate calls them before the import.
 */
#include "engine/DisplaySystem/kDisplaySystem_NDLGeometryData.h"

#include <algorithm>
#include <new>

#include "engine/DisplaySystem/kDisplaySystem_NDLPropertyPool.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLTextureData.h"
#include "engine/Math/kMath.h"
#include "scenegraph/main/NiMain_Color.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_StencilProperty.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"

namespace
{
// The change bit beyond the four arrays that marks new triangles.
constexpr std::uint16_t TRIANGLES_CHANGED = 0x0010;

// Arrays handed to scene-graph vertex data, which frees them with _NiFree:
// one block, 32-byte aligned for the graphics hardware, on the owner's heap.
template <class T> T* newVertexArray(unsigned long count, const NiMemObject* owner)
{
    // Null means either no elements or no memory, so callers test the pointer before filling the
    // array.
    if (count == 0)
        return nullptr;
    void* block = _NiMalloc(count * sizeof(T), 32, owner);
    if (!block)
        return nullptr;
    T* items = static_cast<T*>(block);
    // The block is raw memory, so each element is constructed in place before use.
    for (unsigned long i = 0; i < count; ++i)
        ::new (static_cast<void*>(items + i)) T();
    return items;
}

template <class T> T* propertyOf(NiPropertyState* state, int type)
{
    // The cast is unchecked: type must be the property number that belongs to T.
    return state ? static_cast<T*>(state->GetProperty(type)) : nullptr;
}

NiTexture* textureOf(const kABCTextureData* texture)
{
    return texture ? static_cast<const kNDLTextureData*>(texture)->getTexture() : nullptr;
}
} // namespace

kNDLGeometryData::kNDLGeometryData(kNDLPropertyPool& pool) : m_bounds(kVectorF3(), kVectorF3()), m_pool(pool)
{
}

kNDLGeometryData::~kNDLGeometryData()
{
    // The state goes back to the pool, which is held by reference and so must outlive this object.
    releaseState();
    m_vertices.clear();
    m_triangles.clear();
    m_uvs.clear();
    m_colours.clear();
    m_environmentMap = nullptr;
    m_effectState = nullptr;
    m_textureEffects.Resize(0);
    m_skinPartition = nullptr;
    m_skinData = nullptr;
    m_geometry = nullptr;
}

void kNDLGeometryData::holdTextureEffects()
{
    // Starts from an empty list, so loading again does not pile up the effects of the earlier
    // leaf.
    m_textureEffects.Resize(0);
    if (!m_effectState)
        return;
    // Projected lights and projected shadows are linked lists; GetNext returns the current effect
    // and moves pos on, which is why the loop has no step of its own.
    for (const NiDynamicEffectState::ListItem* head :
         {m_effectState->GetProjLightHeadPos(), m_effectState->GetProjShadowHeadPos()})
        for (const NiDynamicEffectState::ListItem* pos = head; pos;)
            m_textureEffects.Append(static_cast<NiTextureEffect*>(NiDynamicEffectState::GetNext(pos)));
    // The environment and fog maps are single effects outside those lists, and either may be null.
    for (NiTextureEffect* map : {m_effectState->GetEnvironmentMap(), m_effectState->GetFogMap()})
        if (map)
            m_textureEffects.Append(map);
}

void kNDLGeometryData::releaseState()
{
    if (m_propertyState)
    {
        // Clearing the pointer after the release makes a second call harmless, as when the
        // destructor follows a reload.
        m_pool.releaseState(m_propertyState);
        m_propertyState = nullptr;
    }
}

bool kNDLGeometryData::load(NiStream& stream, const kTokenPath&)
{
    // Set before the checks, so a file that is refused also leaves the data marked static. Each
    // refusal records its reason in m_loadError and returns before the current leaf is replaced.
    m_lockFlags |= LOCK_STATIC;
    m_loadError = "";
    if (stream.GetTopLevelObjectCount() != 1)
    {
        m_loadError.printf("%u top-level objects where a geometry file holds one node",
                           stream.GetTopLevelObjectCount());
        return false;
    }
    const unsigned int offset = stream.GetTopLevelObjectOffset(0);
    auto* node = NiDynamicCast<NiNode>(stream.GetTopLevelObjectAt(0));
    if (!node)
    {
        m_loadError.printf("the top-level object at offset %u is not a node", offset);
        return false;
    }
    // Exactly one child. A texture effect reaches geometry through a model
    // file, whose records put the effect before the geometry it falls on;
    // anything more under the node would be dropped unseen.
    if (node->GetArrayCount() != 1)
    {
        m_loadError.printf("the node at offset %u has %u children where a geometry file's node has one",
                           offset, node->GetArrayCount());
        return false;
    }
    auto* geometry = NiDynamicCast<NiTriBasedGeom>(node->GetAt(0));
    if (!geometry)
    {
        m_loadError.printf("the child of the node at offset %u is not triangle geometry", offset);
        return false;
    }
    // A geometry file carries no separate skin here, so both skin arguments are null and the
    // bounds are not widened. Precaching waits until the leaf has been taken over.
    const bool loaded = load(geometry, nullptr, nullptr);
    if (loaded)
        precacheGeometry();
    return loaded;
}

bool kNDLGeometryData::load(NiTriBasedGeom* geometry, NiSkinData* skinData, NiSkinPartition* partition)
{
    m_lockFlags |= LOCK_STATIC;
    if (!geometry)
        return false;
    // The skin members are set before generateAxisBounds runs, since it reads both to decide
    // whether to widen the box.
    m_geometry = geometry;
    m_skinData = skinData;
    m_skinPartition = partition;

    // The updates come first because the bound has to be computed with the leaf's own transform
    // still in place, and the import below reads the property state they gather.
    geometry->Update(0.0f, true);
    geometry->UpdateProperties();
    geometry->UpdateNodeBound();
    geometry->SetDefaultMaterialNeedsUpdateFlag(false);
    // The world bound of the update above stays: instances and the queue
    // read it, and the drawing pass writes the world transform itself.
    geometry->SetTranslate(NiPoint3::ZERO);
    // With translation, scale and rotation all neutral, the shared leaf carries no placement of
    // its own; each instance supplies that through its world transform.
    geometry->SetScale(1.0f);
    geometry->SetRotate(NiMatrix3::IDENTITY);

    generateAxisBounds();
    // The old state is handed back before m_propertyState is overwritten, otherwise the pool would
    // never get it back.
    releaseState();
    m_propertyState = m_pool.importState(geometry->GetPropertyState());
    m_effectState = geometry->GetEffectState();
    m_environmentMap = m_effectState ? m_effectState->GetEnvironmentMap() : nullptr;
    holdTextureEffects();
    return true;
}

void kNDLGeometryData::generate(const kGeometryDataDesc& d)
{
    // Starts with no lock bits; LOCK_STATIC is added further down unless the description asks for
    // dynamic geometry.
    m_lockFlags = 0;
    const NiMemObject* me = owner();
    // Scene-graph vertex data counts in 16 bits.
    const auto vertexCount = static_cast<std::uint16_t>(d.vertexCount);
    // Both counts must be at most 65535. A larger one would wrap, 70000 becoming 4464.
    const auto triangleCount = static_cast<std::uint16_t>(d.triangleCount);

    NiPoint3* positions = newVertexArray<NiPoint3>(vertexCount, me);
    for (std::uint16_t i = 0; positions && i < vertexCount; ++i)
        positions[i] = NiPoint3(d.vertices[i].x, d.vertices[i].y, d.vertices[i].z);

    std::uint16_t* indices = nullptr;
    // Three 16-bit indices per triangle: 2 triangles take 12 bytes. This block is filled
    // completely below, so it needs no construction.
    if (triangleCount > 0)
        indices = static_cast<std::uint16_t*>(_NiMalloc(triangleCount * 3u * sizeof(std::uint16_t), 32, me));
    for (std::uint16_t i = 0; indices && i < triangleCount; ++i)
    {
        // Triangle i fills entries 3i to 3i + 2, so triangle 2 writes entries 6, 7 and 8.
        indices[3 * i] = d.triangles[i].index1;
        indices[3 * i + 1] = d.triangles[i].index2;
        indices[3 * i + 2] = d.triangles[i].index3;
    }

    NiPoint2* uvs = nullptr;
    std::uint16_t textureSets = 0;
    // UVs are used only when there is exactly one per vertex; 3 UVs for 4 vertices give no texture
    // set at all. Colours follow the same rule.
    if (d.uvs && d.uvCount == d.vertexCount)
    {
        uvs = newVertexArray<NiPoint2>(vertexCount, me);
        for (std::uint16_t i = 0; uvs && i < vertexCount; ++i)
            uvs[i] = NiPoint2(d.uvs[i].u, d.uvs[i].v);
        // The set count follows the allocation, so the vertex data is never told of a set whose
        // array is missing.
        textureSets = uvs ? 1 : 0;
    }

    NiColorA* colours = nullptr;
    if (d.colours && d.colourCount == d.vertexCount)
    {
        colours = newVertexArray<NiColorA>(vertexCount, me);
        for (std::uint16_t i = 0; colours && i < vertexCount; ++i)
            colours[i] = NiColorA(d.colours[i].r, d.colours[i].g, d.colours[i].b, d.colours[i].a);
    }

    // The arrays now belong to the vertex data. The null argument is the normals, which
    // CalculateNormals fills in below from the positions and triangles.
    auto* data = new (me)
        NiTriShapeData(vertexCount, positions, nullptr, colours, uvs, textureSets, 0, triangleCount, indices);
    // Dynamic data is marked volatile for the renderer because its arrays are expected to change;
    // the rest is marked static.
    if (d.dynamic)
    {
        data->SetConsistency(NiGeometryData::VOLATILE);
        data->SetKeepFlags(0x3F);
    }
    else
    {
        m_lockFlags |= LOCK_STATIC;
    }
    data->CalculateNormals();

    auto* leaf = new (me) NiTriShape(data);
    // Held by a smart pointer so the state stays alive through to the import at the end.
    NiPropertyStatePtr state = new (me) NiPropertyState();
    auto* texturing = new (me) NiTexturingProperty();
    auto* stencil = new (me) NiStencilProperty();
    stencil->SetFlags(0x4180);
    stencil->SetStencilReference(0);
    stencil->SetStencilMask(0xFFFFFFFFu);
    auto* alpha = new (me) NiAlphaProperty();
    alpha->SetFlags(0xEC);
    alpha->SetTestRef(0);
    auto* zbuffer = new (me) NiZBufferProperty();
    zbuffer->SetFlags(0xF);
    // Every property that the setters below look up is put in here; a setter that finds its
    // property missing does nothing.
    state->SetProperty(texturing);
    state->SetProperty(stencil);
    state->SetProperty(new (me) NiMaterialProperty());
    state->SetProperty(alpha);
    state->SetProperty(zbuffer);
    leaf->SetPropertyState(state);
    leaf->SetEffectState(nullptr);
    leaf->SetDefaultMaterialNeedsUpdateFlag(false);
    // Must come before setTwoSided and the setters after it, which reach the properties through
    // m_geometry by way of leafState.
    m_geometry = leaf;

    if (d.baseTexture)
        setBaseTexture(texturing, d.baseTexture);
    if (d.normalTexture)
        setNormalTexture(texturing, d.normalTexture);
    if (d.glowTexture)
        setGlowTexture(texturing, d.glowTexture);
    if (d.twoSided)
        setTwoSided();
    if (!d.zWrite)
        setNoWriteZ();
    // Opaque geometry keeps the default blend functions whatever was asked.
    if (d.alpha != 1.0f)
    {
        setAlpha(d.alpha);
        setAlphaBlendMode(d.srcBlend, d.destBlend);
    }
    const kColour& e = d.emissive;
    const kColour& black = kColour::BLACK;
    // A black emissive colour leaves the new material's own emittance as it was created.
    if (e.r != black.r || e.g != black.g || e.b != black.b || e.a != black.a)
        setEmittance(e);

    // The import comes after the last setter, so the pool is given the finished properties and not
    // the defaults.
    releaseState();
    m_propertyState = m_pool.importState(state);
    precacheGeometry();
}

NiPropertyState* kNDLGeometryData::leafState() const
{
    // This is the leaf's own state, not the pooled m_propertyState. Null without a leaf, which
    // propertyOf passes on as a missing property.
    return m_geometry ? static_cast<NiPropertyState*>(m_geometry->GetPropertyState()) : nullptr;
}

void kNDLGeometryData::setBaseTexture(NiTexturingProperty* texturing, const kABCTextureData* texture)
{
    // The map is created only when the slot is empty; an existing one keeps its settings and
    // changes texture only.
    if (!texturing->GetMap(NiTexturingProperty::BASE_INDEX))
        texturing->SetMap(NiTexturingProperty::BASE_INDEX, new (owner()) NiTexturingProperty::Map());
    if (NiTexturingProperty::Map* base = texturing->GetMap(NiTexturingProperty::BASE_INDEX))
        base->SetTexture(textureOf(texture));
}

void kNDLGeometryData::setMultiMap(NiTexturingProperty* texturing, unsigned int slot,
                                   const kABCTextureData* texture)
{
    // A map already in the slot takes the new texture and keeps its coordinate set, wrapping and
    // filter. Only a new map gets set 0, wrapping on both axes and bilinear filtering.
    if (NiTexturingProperty::Map* map = texturing->GetMap(slot))
    {
        map->SetTexture(textureOf(texture));
        return;
    }
    auto* map =
        new (owner()) NiTexturingProperty::Map(textureOf(texture), 0, NiTexturingProperty::WRAP_S_WRAP_T,
                                               NiTexturingProperty::FILTER_BILERP, nullptr);
    texturing->SetMap(slot, map);
    texturing->SetMultiTexture(map);
}

void kNDLGeometryData::setNormalTexture(NiTexturingProperty* texturing, const kABCTextureData* texture)
{
    setMultiMap(texturing, NiTexturingProperty::NORMAL_INDEX, texture);
}

void kNDLGeometryData::setGlowTexture(NiTexturingProperty* texturing, const kABCTextureData* texture)
{
    setMultiMap(texturing, NiTexturingProperty::GLOW_INDEX, texture);
}

void kNDLGeometryData::setTwoSided()
{
    if (auto* stencil = propertyOf<NiStencilProperty>(leafState(), NiProperty::STENCIL))
        stencil->SetDrawMode(NiStencilProperty::DRAW_BOTH);
}

void kNDLGeometryData::setNoWriteZ()
{
    if (auto* z = propertyOf<NiZBufferProperty>(leafState(), NiProperty::ZBUFFER))
        z->SetZBufferWrite(false);
}

void kNDLGeometryData::setAlpha(float a)
{
    // Blending is turned on whatever the alpha, even 1, so the caller decides whether the geometry
    // is translucent; generate calls this only when alpha is not 1.
    if (auto* material = propertyOf<NiMaterialProperty>(leafState(), NiProperty::MATERIAL))
    {
        material->SetAlpha(a);
        material->IncRevisionID();
    }
    if (auto* alpha = propertyOf<NiAlphaProperty>(leafState(), NiProperty::ALPHA))
        alpha->SetAlphaBlending(true);
}

void kNDLGeometryData::setAlphaBlendMode(keAlphaBlendMode source, keAlphaBlendMode destination)
{
    auto* alpha = propertyOf<NiAlphaProperty>(leafState(), NiProperty::ALPHA);
    if (!alpha)
        return;
    // The cast keeps the number, so the engine's modes and the scene graph's must agree value for
    // value. A mode outside the range ALPHA_ONE to ALPHA_INV_DEST_ALPHA becomes ALPHA_ONE.
    auto function = [](keAlphaBlendMode m)
    {
        return static_cast<NiAlphaProperty::AlphaFunction>(
            m >= ALPHA_ONE && m <= ALPHA_INV_DEST_ALPHA ? m : ALPHA_ONE);
    };
    alpha->SetAlphaBlending(true);
    alpha->SetSrcBlendMode(function(source));
    alpha->SetDestBlendMode(function(destination));
}

void kNDLGeometryData::setEmittance(const kColour& c)
{
    // Only red, green and blue are used; the alpha of c is dropped. The revision is raised so that
    // the change to the material can be noticed.
    if (auto* material = propertyOf<NiMaterialProperty>(leafState(), NiProperty::MATERIAL))
    {
        material->SetEmittance(NiColor(c.r, c.g, c.b));
        material->IncRevisionID();
    }
}

void kNDLGeometryData::generateAxisBounds()
{
    // The fallback is a point at the origin, kept when there is no leaf, no vertex array or no
    // vertices.
    m_bounds = kAABB(kVectorF3(), kVectorF3());
    NiGeometryData* data = m_geometry ? m_geometry->GetModelData() : nullptr;
    if (!data || !data->GetVertices() || data->GetVertexCount() == 0)
        return;
    const float big = kMath::K_FLOAT_MAX;
    // An inside-out box, so the first point sets both corners: after (2, 0, 0) alone, min and max
    // are both (2, 0, 0).
    m_bounds = kAABB(kVectorF3(big, big, big), kVectorF3(-big, -big, -big));
    const NiPoint3* p = data->GetVertices();
    for (std::uint16_t i = 0; i < data->GetVertexCount(); ++i)
        m_bounds.expandByPoint(kVectorF3(p[i].x, p[i].y, p[i].z));
    if (m_skinData && m_skinPartition)
    {
        // A deforming skin stays within its rest box widened by half its
        // extent on every side.
        const kVectorF3 half((m_bounds.max.x - m_bounds.min.x) * 0.5f,
                             (m_bounds.max.y - m_bounds.min.y) * 0.5f,
                             (m_bounds.max.z - m_bounds.min.z) * 0.5f);
        m_bounds.min = kVectorF3(m_bounds.min.x - half.x, m_bounds.min.y - half.y, m_bounds.min.z - half.z);
        m_bounds.max = kVectorF3(m_bounds.max.x + half.x, m_bounds.max.y + half.y, m_bounds.max.z + half.z);
    }
}

bool kNDLGeometryData::updateLock()
{
    // Refused when a state bit is already set or there is no leaf. The caller must check the
    // result, since LOCK_UPDATE is what makes unlock copy anything.
    if ((m_lockFlags & LOCK_STATE_MASK) || !m_geometry)
        return false;
    m_lockFlags |= LOCK_UPDATE;
    return true;
}

ktBuffer<kVectorF3, 64>& kNDLGeometryData::getVertices()
{
    // The flag tells unlock to copy this buffer back. Nothing here reads the leaf's positions into
    // it, so the caller should write every entry: all of them go back, including those left
    // untouched.
    m_lockFlags |= LOCK_VERTICES;
    NiGeometryData* data = m_geometry ? m_geometry->GetModelData() : nullptr;
    m_vertices.expandCount(data ? data->GetVertexCount() : 0);
    return m_vertices;
}

ktBuffer<kTriangleI3, 64>& kNDLGeometryData::getTriangles()
{
    m_lockFlags |= LOCK_TRIANGLES;
    // The cast relies on the leaf being triangle geometry, which both load and generate see to.
    auto* data = m_geometry ? static_cast<NiTriBasedGeomData*>(m_geometry->GetModelData()) : nullptr;
    m_triangles.expandCount(data ? data->GetTriangleCount() : 0);
    return m_triangles;
}

ktBuffer<kUVCoordF2, 64>& kNDLGeometryData::getUVs()
{
    m_lockFlags |= LOCK_UVS;
    NiGeometryData* data = m_geometry ? m_geometry->GetModelData() : nullptr;
    // Sized to nothing when the leaf has no first texture set; a lock cannot add UVs to geometry
    // made without them.
    m_uvs.expandCount(data && data->GetTextureSet(0) ? data->GetVertexCount() : 0);
    return m_uvs;
}

ktBuffer<kColour, 64>& kNDLGeometryData::getColours()
{
    m_lockFlags |= LOCK_COLOURS;
    NiGeometryData* data = m_geometry ? m_geometry->GetModelData() : nullptr;
    // As with UVs, colours can be changed only where the leaf already has a colour array.
    m_colours.expandCount(data && data->GetColors() ? data->GetVertexCount() : 0);
    return m_colours;
}

void kNDLGeometryData::updateVertices(NiGeometryData* data)
{
    NiPoint3* p = data->GetVertices();
    // The smaller count wins, so neither the buffer nor the leaf's array is overrun; a leaf
    // without positions gives 0 and the loop is skipped.
    const std::uint32_t n = p ? std::min<std::uint32_t>(m_vertices.getCount(), data->GetVertexCount()) : 0;
    for (std::uint32_t i = 0; i < n; ++i)
        p[i] = NiPoint3(m_vertices[i].x, m_vertices[i].y, m_vertices[i].z);
}

void kNDLGeometryData::updateTriangles(NiGeometryData* data)
{
    // Generated leaves are triangle lists; others keep their own indices.
    auto* shape = NiDynamicCast<NiTriShapeData>(data);
    std::uint16_t* list = shape ? shape->GetTriList() : nullptr;
    if (!list)
        return;
    // The index list's own length is a third limit, counted in whole triangles: 36 indices allow
    // 12.
    const std::uint32_t n = std::min<std::uint32_t>(
        {m_triangles.getCount(), shape->GetTriangleCount(), shape->GetTriListLength() / 3u});
    for (std::uint32_t i = 0; i < n; ++i)
    {
        list[3 * i] = m_triangles[i].index1;
        list[3 * i + 1] = m_triangles[i].index2;
        list[3 * i + 2] = m_triangles[i].index3;
    }
}

void kNDLGeometryData::updateUVCoords(NiGeometryData* data)
{
    // Only the first texture set is written; further sets keep their coordinates.
    NiPoint2* t = data->GetTextureSet(0);
    const std::uint32_t n = t ? std::min<std::uint32_t>(m_uvs.getCount(), data->GetVertexCount()) : 0;
    for (std::uint32_t i = 0; i < n; ++i)
        t[i] = NiPoint2(m_uvs[i].u, m_uvs[i].v);
}

void kNDLGeometryData::updateColors(NiGeometryData* data)
{
    NiColorA* c = data->GetColors();
    // Writes into the existing array and never grows it, so the leaf's vertex count stays as it
    // was.
    const std::uint32_t n = c ? std::min<std::uint32_t>(m_colours.getCount(), data->GetVertexCount()) : 0;
    for (std::uint32_t i = 0; i < n; ++i)
        c[i] = NiColorA(m_colours[i].r, m_colours[i].g, m_colours[i].b, m_colours[i].a);
}

bool kNDLGeometryData::unlock(bool recalculateNormals)
{
    // False means that no lock was held.
    if (!(m_lockFlags & LOCK_STATE_MASK))
        return false;
    // A state bit without LOCK_UPDATE means no edit was opened: the call succeeds, copies nothing
    // and leaves the flags alone.
    if (!(m_lockFlags & LOCK_UPDATE))
        return true;
    NiGeometryData* data = m_geometry ? m_geometry->GetModelData() : nullptr;
    // An update lock under which no buffer was asked for skips all this, normals included, and is
    // simply closed below.
    if ((m_lockFlags & LOCK_HANDED_OUT_MASK) && data)
    {
        // Gathers one bit per array touched, so the renderer is told of just those; a lock that
        // asked for vertices and recalculates normals reports VERTEX_MASK and NORMAL_MASK
        // together.
        std::uint16_t changes = 0;
        if (m_lockFlags & LOCK_VERTICES)
        {
            updateVertices(data);
            changes |= NiGeometryData::VERTEX_MASK;
        }
        if (m_lockFlags & LOCK_TRIANGLES)
        {
            // The topology bit: without it the renderer keeps drawing the
            // index list it built from the old triangles.
            updateTriangles(data);
            changes |= TRIANGLES_CHANGED;
        }
        if (m_lockFlags & LOCK_UVS)
        {
            updateUVCoords(data);
            changes |= NiGeometryData::TEXTURE_MASK;
        }
        if (m_lockFlags & LOCK_COLOURS)
        {
            updateColors(data);
            changes |= NiGeometryData::COLOR_MASK;
        }
        // Has to follow the vertex and triangle copies, because the normals are worked out from
        // the leaf's new arrays.
        if (recalculateNormals)
        {
            data->CalculateNormals();
            changes |= NiGeometryData::NORMAL_MASK;
        }
        // The buffers serve a single lock; the next getter call sizes them again.
        m_vertices.clear();
        m_triangles.clear();
        m_uvs.clear();
        m_colours.clear();
        // Comes last, once every array holds its final contents.
        data->MarkAsChanged(changes);
    }
    // Closes the lock and forgets which buffers were handed out, also when the leaf had no data to
    // copy into.
    m_lockFlags = 0;
    return true;
}
