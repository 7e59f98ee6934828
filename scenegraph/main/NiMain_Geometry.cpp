/*
 * Manages a drawable leaf's material instances, shared model data and skin through updates,
 * streaming and cloning. Loading takes three steps: link IDs and materials are read first, the IDs
 * then become objects, and last the skin is checked against the mesh. Cloning shares the model
 * data at once but leaves skin and materials to a second pass, when the clone map can tell which
 * objects were copied. Material instances sit in one hand-managed array, where the slots below the
 * count are in use and the active index is either NO_MATERIAL or one of those slots.
 */
#include "scenegraph/main/NiMain_Geometry.h"

#include <cstring>
#include <new>

#include "scenegraph/main/NiMain_CullingProcess.h"
#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_SkinInstance.h"
#include "scenegraph/main/NiMain_Stream.h"

NiImplementRTTI(NiGeometry, NiAVObject);

namespace
{
constexpr std::uint32_t MATERIAL_LIST_ADDED = NiStream::GetVersion(20, 2, 0, 5);
constexpr std::uint32_t SHADER_FIELDS_ADDED = NiStream::GetVersion(5, 0, 0, 21);
constexpr std::uint32_t SHADER_NAME_INDEXED = NiStream::GetVersion(20, 1, 0, 1);
constexpr std::uint32_t DEFAULT_FLAG_ADDED = NiStream::GetVersion(20, 2, 0, 7);
} // namespace

NiGeometry::NiGeometry(NiGeometryData* data) : m_spModelData(data) {}

NiGeometry::~NiGeometry()
{
    // Runs to the capacity, not the count, because GrowMaterials constructs every slot. The array
    // is raw memory, so freeing it alone would leave the references in the slots unreleased.
    for (std::uint32_t i = 0; i < m_uiMaterialCapacity; ++i)
        m_pkMaterials[i].~NiMaterialInstance();
    _NiFree(m_pkMaterials);
    m_spModelData = nullptr;
    m_spSkinInstance = nullptr;
    m_spEffectState = nullptr;
    m_spPropertyState = nullptr;
}

// ---------------------------------------------------------------- materials

std::int32_t NiGeometry::FindMaterial(const NiMaterial* material) const
{
    // Materials match by address, so two material objects with the same name count as different.
    for (std::uint32_t i = 0; i < m_uiMaterialCount; ++i)
        if (m_pkMaterials[i].GetMaterial() == material)
            return static_cast<std::int32_t>(i);
    return NO_MATERIAL;
}

// Capacity goes 0, 1, 2, 4 and so on. The array moves, so pointers from GetMaterialInstance are
// stale after a successful call.
bool NiGeometry::GrowMaterials()
{
    const std::uint32_t capacity = m_uiMaterialCapacity ? 2 * m_uiMaterialCapacity : 1;
    auto* fresh = static_cast<NiMaterialInstance*>(
        _NiMalloc(sizeof(NiMaterialInstance) * std::size_t{capacity}, 32, this));
    // Nothing has changed yet, so on failure the old array and its capacity stay valid.
    if (!fresh)
        return false;
    // Every slot is constructed, also those beyond the count: ApplyMaterial assigns to a slot,
    // which needs a live object there, and the destructor walks the full capacity.
    for (std::uint32_t i = 0; i < capacity; ++i)
        ::new (static_cast<void*>(&fresh[i])) NiMaterialInstance();
    // Copied before the old instances are destroyed, so that the materials stay referenced
    // throughout.
    for (std::uint32_t i = 0; i < m_uiMaterialCount; ++i)
        fresh[i] = m_pkMaterials[i];
    for (std::uint32_t i = 0; i < m_uiMaterialCapacity; ++i)
        m_pkMaterials[i].~NiMaterialInstance();
    _NiFree(m_pkMaterials);
    m_pkMaterials = fresh;
    m_uiMaterialCapacity = capacity;
    return true;
}

bool NiGeometry::ApplyMaterial(NiMaterial* material, std::uint32_t extraData)
{
    if (!material || FindMaterial(material) != NO_MATERIAL)
        return false;
    // Grows only when full; a failed growth leaves the list as it was.
    if (m_uiMaterialCount == m_uiMaterialCapacity && !GrowMaterials())
        return false;
    m_pkMaterials[m_uiMaterialCount++] = NiMaterialInstance(material, extraData);
    return true;
}

bool NiGeometry::ApplyAndSetActiveMaterial(NiMaterial* material, std::uint32_t extraData)
{
    if (!material)
    {
        m_iActiveMaterial = NO_MATERIAL;
        return true;
    }
    const std::int32_t found = FindMaterial(material);
    // A material already applied keeps the extra data it has; the argument is used only for a new
    // instance.
    if (found != NO_MATERIAL)
    {
        m_iActiveMaterial = found;
        return true;
    }
    if (!ApplyMaterial(material, extraData))
        return false;
    // ApplyMaterial appends, so the new instance is the last one.
    m_iActiveMaterial = static_cast<std::int32_t>(m_uiMaterialCount - 1);
    return true;
}

bool NiGeometry::RemoveMaterial(NiMaterial* material)
{
    const std::int32_t i = material ? FindMaterial(material) : NO_MATERIAL;
    if (i == NO_MATERIAL)
        return false;
    // The active index is mended while the count still includes the removed instance. With three
    // instances and slot 2 active, removing slot 0 makes 0 the active index, since slot 2 is
    // copied there.
    if (m_iActiveMaterial != NO_MATERIAL)
    {
        if (m_iActiveMaterial == i)
            m_iActiveMaterial = NO_MATERIAL;
        else if (m_iActiveMaterial == static_cast<std::int32_t>(m_uiMaterialCount - 1))
            m_iActiveMaterial = i; // the last instance moves into slot i
    }
    m_pkMaterials[i].Reset();
    // Decremented first, so the count itself is the index of the last instance to copy. If i was
    // that last slot, the copy is onto itself.
    --m_uiMaterialCount;
    m_pkMaterials[i] = m_pkMaterials[m_uiMaterialCount];
    // An empty list gives up its array; with capacity back at 0, the next ApplyMaterial starts
    // again from one slot.
    if (m_uiMaterialCount == 0)
    {
        for (std::uint32_t k = 0; k < m_uiMaterialCapacity; ++k)
            m_pkMaterials[k].~NiMaterialInstance();
        _NiFree(m_pkMaterials);
        m_pkMaterials = nullptr;
        m_uiMaterialCapacity = 0;
    }
    return true;
}

void NiGeometry::SetMaterialNeedsUpdate(bool needsUpdate)
{
    for (std::uint32_t i = 0; i < m_uiMaterialCount; ++i)
        m_pkMaterials[i].SetMaterialNeedsUpdate(needsUpdate);
}

// ---------------------------------------------------------------- drawing and updates

void NiGeometry::RenderImmediate(NiRenderer* renderer)
{
    // No controller class draws anything per frame, so the chain adds nothing.
    if (renderer)
        renderer->SetCurrentStates(m_pkPropertyState, m_pkEffectState);
}

void NiGeometry::SetModelData(NiGeometryData* data)
{
    if (data)
        m_spModelData = data;
}

void NiGeometry::CalculateNormals()
{
    if (m_spModelData)
        m_spModelData->CalculateNormals();
}

void NiGeometry::CalculateConsistency(bool)
{
    if (m_spModelData)
        m_spModelData->SetConsistency(m_pkSkinInstance ? NiGeometryData::VOLATILE : NiGeometryData::STATIC);
}

void NiGeometry::OnVisible(NiCullingProcess& culler)
{
    culler.Append(*this);
}

void NiGeometry::UpdatePropertiesDownward(NiPropertyState* parentState)
{
    // The smart pointer holds the pushed state until SetPropertyState has taken its own reference;
    // the current pointer does not count.
    NiPropertyStatePtr state = PushLocalProperties(parentState, true);
    SetPropertyState(state);
    SetMaterialNeedsUpdate(true);
}

void NiGeometry::UpdateEffectsDownward(NiDynamicEffectState* state)
{
    SetEffectState(state);
    SetMaterialNeedsUpdate(true);
}

void NiGeometry::UpdateWorldBound()
{
    // Without model data the world bound keeps its last value.
    if (!m_spModelData)
        return;
    // A skinned leaf is bounded by its bones.
    if (auto* skin = NiDynamicCast<NiSkinInstance>(m_pkSkinInstance); skin && skin->GetRootParent())
    {
        // A copy, so the skin's adjustment does not alter the bound stored in model data that
        // other leaves may share. A skin without a root parent falls through to the plain bound.
        NiBound model = m_spModelData->GetBound();
        skin->UpdateModelBound(model);
        m_kWorldBound.Update(model, m_kWorld);
        return;
    }
    m_kWorldBound.Update(m_spModelData->GetBound(), m_kWorld);
}

void NiGeometry::SetSelectiveUpdateFlags(bool& selectiveUpdate, bool selectiveUpdateTransforms, bool& rigid)
{
    NiAVObject::SetSelectiveUpdateFlags(selectiveUpdate, selectiveUpdateTransforms, rigid);
    // A skinned leaf overrides what the base decided: its transforms update selectively and it is
    // not rigid. The two reference arguments carry this back to the caller.
    if (m_pkSkinInstance)
    {
        SetSelectiveUpdateTransforms(true);
        SetSelectiveUpdate(true);
        selectiveUpdate = true;
        rigid = false;
    }
}

void NiGeometry::PurgeRendererData(NiRenderer* renderer)
{
    NiAVObject::PurgeRendererData(renderer);
    if (renderer && m_spModelData)
        renderer->PurgeGeometryData(m_spModelData);
    // Cached shaders are dropped even when the renderer is null; the materials themselves stay
    // applied.
    for (std::uint32_t i = 0; i < m_uiMaterialCount; ++i)
        m_pkMaterials[i].ClearCachedShader();
}

// Bakes the transform into the vertices and leaves the local transform alone. The model data is
// changed in place, so each leaf that shares it sees the result.
void NiGeometry::ApplyTransform(const NiMatrix3& m, const NiPoint3& t, bool onLeft)
{
    if (!m_spModelData)
        return;
    NiMatrix3 a = m;
    NiPoint3 d = t;
    if (onLeft)
    {
        const NiMatrix3& r = m_kLocal.m_Rotate;
        const NiPoint3& translate = m_kLocal.m_Translate;
        const float s = m_kLocal.m_fScale;
        // Solves for the model-space change that equals applying m and t after the local
        // transform: m(sRv + T) + t = sRv' + T. This needs a pure rotation R and a scale other
        // than 0. With R and m identity, T.x = 1, s = 2 and t.x = 4, d.x is 2, and the origin goes
        // from 1 to 2 * 2 + 1 = 5.
        a = r.TransposeTimes(m * r);
        d = r.Transpose() * (m * translate + t - translate) * (1.0f / s);
    }
    const unsigned int n = m_spModelData->GetActiveVertexCount();
    if (NiPoint3* p = m_spModelData->GetVertices())
        for (unsigned int i = 0; i < n; ++i)
            p[i] = a * p[i] + d;
    NiMatrix3 inverse;
    // Normals take the inverse transpose to stay perpendicular to the surface under uneven
    // scaling: with x doubled, normal (1, 1, 0) becomes (0.5, 1, 0), still perpendicular to the
    // edge (1, -1, 0), now (2, -1, 0). A matrix without an inverse leaves them unchanged.
    if (NiPoint3* normals = m_spModelData->GetNormals(); normals && a.Inverse(inverse))
    {
        const NiMatrix3 normalMatrix = inverse.Transpose();
        for (unsigned int i = 0; i < n; ++i)
            normals[i] = normalMatrix * normals[i];
    }
    // The vertices have moved, so the stored bound is computed afresh; UpdateWorldBound starts
    // from it.
    NiBound bound;
    bound.ComputeFromData(static_cast<int>(n), m_spModelData->GetVertices());
    m_spModelData->SetBound(bound);
}

// ---------------------------------------------------------------- stream

void NiGeometry::LoadBinary(NiStream& stream)
{
    NiAVObject::LoadBinary(stream);
    const std::uint32_t version = stream.GetFileVersion();
    // Only the IDs are taken here. LinkObject must fetch the objects in this same order: model
    // data, then skin.
    stream.ReadLinkID(); // model data
    stream.ReadLinkID(); // skin instance
    if (version >= MATERIAL_LIST_ADDED)
    {
        std::uint32_t count = 0;
        stream.Read(count);
        if (!stream.CheckCount(count, 8, "materials"))
            return;
        for (std::uint32_t i = 0; i < count && !stream.HasReadFailed(); ++i)
        {
            NiFixedString name;
            std::uint32_t extra = 0;
            stream.LoadFixedString(name);
            stream.Read(extra);
            // A material nothing can make is skipped: the leaf loads without
            // it. Held here so that one made but not applied is freed.
            NiMaterialPtr material = NiMaterialLibrary::CreateMaterial(name);
            ApplyMaterial(material, extra);
        }
        std::int32_t active = NO_MATERIAL;
        stream.Read(active);
        // Checked against the instances applied, not the count in the file, because skipped or
        // repeated materials shorten the list. If three are listed, one is skipped and the file
        // says 2, no material is active.
        m_iActiveMaterial =
            (count == 0 || active < 0 || static_cast<std::uint32_t>(active) >= m_uiMaterialCount)
                ? NO_MATERIAL
                : active;
    }
    else if (version >= SHADER_FIELDS_ADDED)
    {
        std::uint8_t hasShader = 0;
        stream.Read(hasShader);
        // The single shader of these files becomes the active material, with its implementation
        // number as the extra data.
        if (hasShader)
        {
            NiFixedString name;
            if (version >= SHADER_NAME_INDEXED)
                stream.LoadFixedString(name);
            else
                stream.LoadCStringAsFixedString(name);
            std::uint32_t implementation = 0;
            stream.Read(implementation);
            if (!stream.HasReadFailed())
            {
                NiMaterialPtr material = NiSingleShaderMaterial::Create(stream.GetOwner(), name, true);
                ApplyAndSetActiveMaterial(material, implementation);
            }
        }
    }
    // Older files lack the byte, and the flag keeps the value it had.
    if (version >= DEFAULT_FLAG_ADDED)
    {
        std::uint8_t flag = 0;
        stream.Read(flag);
        m_bDefaultMaterialDirtyFlag = flag != 0;
    }
}

void NiGeometry::PostLinkObject(NiStream& stream)
{
    NiAVObject::PostLinkObject(stream);
    auto* skin = NiDynamicCast<NiSkinInstance>(m_pkSkinInstance);
    const NiSkinData* data = skin ? skin->GetSkinData() : nullptr;
    // Waits until linking is done, as the weights and the vertex count come from other objects.
    // Indices start at 0, so a mesh of 100 vertices accepts at most 99.
    if (data && m_spModelData &&
        data->GetMaxVertexIndex() >= static_cast<std::int32_t>(m_spModelData->GetVertexCount()))
        stream.SetCorrupt("skin weights name vertex %d of a mesh of %u", data->GetMaxVertexIndex(),
                          static_cast<unsigned int>(m_spModelData->GetVertexCount()));
}

void NiGeometry::LinkObject(NiStream& stream)
{
    NiAVObject::LinkObject(stream);
    // An object of another type becomes null here, and the leaf then has no model data.
    m_spModelData = NiDynamicCast<NiGeometryData>(stream.GetObjectFromLinkID());
    // Only a skin instance may sit here: any other object a file links (the
    // leaf's own parent, the leaf itself) could close a reference cycle.
    NiObject* skin = stream.GetObjectFromLinkID();
    SetSkinInstance(skin && std::strcmp(skin->GetRTTI()->GetName(), "NiSkinInstance") == 0 ? skin : nullptr);
}

bool NiGeometry::RegisterStreamables(NiStream& stream)
{
    // When the base returns false, the linked objects and names are not visited.
    if (!NiAVObject::RegisterStreamables(stream))
        return false;
    if (m_spModelData)
        m_spModelData->RegisterStreamables(stream);
    if (m_spSkinInstance)
        m_spSkinInstance->RegisterStreamables(stream);
    // SaveBinary writes materials by name through the fixed strings, so the same names are
    // registered here.
    for (std::uint32_t i = 0; i < m_uiMaterialCount; ++i)
        stream.RegisterFixedString(m_pkMaterials[i].GetMaterial()->GetName());
    return true;
}

// Writes one layout whatever the version: fields and order match the newest branches of
// LoadBinary.
void NiGeometry::SaveBinary(NiStream& stream)
{
    NiAVObject::SaveBinary(stream);
    stream.SaveLinkID(m_spModelData);
    stream.SaveLinkID(m_spSkinInstance);
    stream.Write(m_uiMaterialCount);
    for (std::uint32_t i = 0; i < m_uiMaterialCount; ++i)
    {
        stream.SaveFixedString(m_pkMaterials[i].GetMaterial()->GetName());
        stream.Write(m_pkMaterials[i].GetMaterialExtraData());
    }
    stream.Write(m_iActiveMaterial);
    stream.Write(static_cast<std::uint8_t>(m_bDefaultMaterialDirtyFlag ? 1 : 0));
}

bool NiGeometry::IsEqual(NiObject* object)
{
    if (!NiAVObject::IsEqual(object))
        return false;
    auto* other = static_cast<NiGeometry*>(object);
    // Two missing skins are equal and one missing skin is a difference; only when both exist are
    // they compared in depth. Model data follows the same rule below.
    if (!m_pkSkinInstance || !other->m_pkSkinInstance)
    {
        if (m_pkSkinInstance || other->m_pkSkinInstance)
            return false;
    }
    else if (!m_pkSkinInstance->IsEqual(other->m_pkSkinInstance))
    {
        return false;
    }
    if (m_bDefaultMaterialDirtyFlag != other->m_bDefaultMaterialDirtyFlag)
        return false;
    if (!m_spModelData || !other->m_spModelData)
        return !m_spModelData && !other->m_spModelData;
    return m_spModelData->IsEqual(other->m_spModelData);
}

// ---------------------------------------------------------------- cloning

void NiGeometry::CopyMembers(NiGeometry* clone, NiCloningProcess& process)
{
    NiAVObject::CopyMembers(clone, process);
    // The clone refers to the same model data. Skin and materials are not set here but in
    // ProcessClone.
    clone->SetModelData(m_spModelData);
    clone->SetDefaultMaterialNeedsUpdateFlag(m_bDefaultMaterialDirtyFlag);
    clone->m_ucGeometryType = m_ucGeometryType;
}

void NiGeometry::ProcessClone(NiCloningProcess& process)
{
    NiAVObject::ProcessClone(process);
    NiObject* found = nullptr;
    // Without a clone on record for this leaf there is nothing to complete.
    if (!process.m_pkCloneMap || !process.m_pkCloneMap->Lookup(this, found) || !found)
        return;
    auto* clone = static_cast<NiGeometry*>(found);
    // A skin instance is copied when its root or a bone was cloned, else
    // shared. Leaves that share one skin share its one copy: the first leaf
    // makes it (and gives the skin its second pass), the others find it in
    // the clone map.
    if (m_pkSkinInstance)
    {
        NiObject* skin = m_pkSkinInstance->CreateSharedClone(process);
        bool processed = false;
        // The process map tells whether the skin has had its second pass; without a map the pass
        // is run.
        if (!process.m_pkProcessMap || !process.m_pkProcessMap->Lookup(m_pkSkinInstance, processed))
            m_pkSkinInstance->ProcessClone(process);
        clone->SetSkinInstance(skin ? skin : m_pkSkinInstance);
    }
    // The clone gets its own instances of the same materials with the same extra data; cached
    // shaders are not carried over.
    for (std::uint32_t i = 0; i < m_uiMaterialCount; ++i)
        clone->ApplyMaterial(m_pkMaterials[i].GetMaterial(), m_pkMaterials[i].GetMaterialExtraData());
    // Looked up by material, not copied as an index: if an instance could not be applied to the
    // clone, slots may differ, and a missing active material gives NO_MATERIAL.
    clone->m_iActiveMaterial =
        m_iActiveMaterial >= 0 ? clone->FindMaterial(GetActiveMaterial()) : NO_MATERIAL;
}
