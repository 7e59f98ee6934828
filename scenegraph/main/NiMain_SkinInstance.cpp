/*
 * Ties shared skin data to the nodes that act as its bones, and deforms vertices with them. Deform
 * and UpdateModelBound both go from bone space through world space back into skin space, the last
 * step coming from SkinFromWorld. Bone placement comes from the nodes, or in Deform from a private
 * transform array once AllocateBoneTransforms has made one. Loading takes three passes: LoadBinary
 * reads link numbers, LinkObject resolves them in the same order, and PostLinkObject checks the
 * bone count and adopts an older file's partition.
 */
#include "scenegraph/main/NiMain_SkinInstance.h"

#include <cstring>

#include "scenegraph/main/NiMain_Stream.h"

NiImplementRTTI(NiSkinInstance, NiObject);

NiSkinInstance::NiSkinInstance()
{
    m_kRootTransform.MakeIdentity();
}

NiSkinInstance::~NiSkinInstance()
{
    // Only the array of bone pointers is freed; the nodes are not owned through it.
    _NiFree(m_ppkBones);
    _NiFree(m_pkBoneTransforms);
    for (int i = 0; i < 2; ++i)
    {
        _NiFree(m_apkPositions[i]);
        _NiFree(m_apkNormals[i]);
    }
    m_spSkinPartition = nullptr;
    m_spSkinData = nullptr;
}

bool NiSkinInstance::SetBones(NiAVObject* const* bones, std::uint32_t count)
{
    // The old array goes before the new one is copied, so bones must not be this instance's own
    // array. A count of 0 just clears the bones and succeeds; a failed allocation leaves none.
    _NiFree(m_ppkBones);
    m_ppkBones = nullptr;
    m_uiBoneNodes = 0;
    if (!count)
        return true;
    m_ppkBones = static_cast<NiAVObject**>(_NiMalloc(sizeof(NiAVObject*) * count, 32, this));
    if (!m_ppkBones)
        return false;
    std::memcpy(static_cast<void*>(m_ppkBones), bones, sizeof(NiAVObject*) * count);
    m_uiBoneNodes = count;
    return true;
}

bool NiSkinInstance::AllocateBoneTransforms()
{
    _NiFree(m_pkBoneTransforms);
    m_pkBoneTransforms = nullptr;
    // The length comes from the skin data and is not stored, so the data has to be set first, and
    // data with more bones needs a new call.
    const std::uint32_t bones = m_spSkinData ? m_spSkinData->GetBoneCount() : 0;
    if (!bones)
        return false;
    m_pkBoneTransforms = static_cast<NiTransform*>(_NiMalloc(sizeof(NiTransform) * bones, 32, this));
    if (!m_pkBoneTransforms)
        return false;
    // Once this array exists Deform uses it in place of the nodes, so until someone fills it every
    // bone sits at the identity.
    for (std::uint32_t b = 0; b < bones; ++b)
        m_pkBoneTransforms[b].MakeIdentity();
    return true;
}

NiTransform NiSkinInstance::SkinFromWorld() const
{
    // The stored root transform counts only without a root parent; otherwise the inverse of the
    // parent's world transform overwrites it. With a parent moved to x = 10 and an identity
    // root-to-skin transform, world x = 12 becomes skin x = 2. The skin data must be set, as it is
    // used without a test.
    NiTransform p = m_kRootTransform;
    if (m_pkRootParent)
        m_pkRootParent->GetWorldTransform().Invert(p);
    return m_spSkinData->GetRootParentToSkin() * p;
}

bool NiSkinInstance::Deform(const NiPoint3* positions, const NiPoint3* normals, unsigned int count,
                            NiPoint3* outPositions, NiPoint3* outNormals, NiPoint3*, NiPoint3*,
                            unsigned int stride) const
{
    // The stride is the distance in bytes between output points; the inputs are read as packed
    // arrays. Outputs must not overlap inputs, because the bone-by-bone path clears them before it
    // reads a position.
    if (!m_spSkinData || !positions || !outPositions || stride < sizeof(NiPoint3))
        return false;
    const std::uint32_t bones = m_spSkinData->GetBoneCount();
    // A skin naming vertices the mesh does not have, or bones it cannot
    // place, is not applied.
    if (m_spSkinData->GetMaxVertexIndex() >= static_cast<std::int32_t>(count))
        return false;
    // Nodes matter only while there is no transform array. Then each bone of the skin needs one,
    // and a null among them refuses the whole mesh before any output is written.
    if (!m_pkBoneTransforms && m_uiBoneNodes < bones)
        return false;
    for (std::uint32_t b = 0; !m_pkBoneTransforms && b < bones; ++b)
        if (!m_ppkBones[b])
            return false;

    const bool withNormals = normals && outNormals;
    auto* outP = reinterpret_cast<std::uint8_t*>(outPositions);
    auto* outN = reinterpret_cast<std::uint8_t*>(outNormals);
    const NiTransform k = SkinFromWorld();
    const NiSkinData::BoneData* boneData = m_spSkinData->GetBoneData();
    // Each bone's composite matrix: M = (K·W)·B; A = M.R × M.s for
    // positions, M.R alone for normals.
    auto composite = [&](std::uint32_t b, float a[12], float r[9])
    {
        const NiTransform& world =
            m_pkBoneTransforms ? m_pkBoneTransforms[b] : m_ppkBones[b]->GetWorldTransform();
        // Applied from right to left: skin to bone, bone to world, world to skin. With k the
        // identity, a skin-to-bone shift of x = -3 and a bone at x = 5, a vertex at x = 4 goes to
        // 1 and then to 6.
        const NiTransform m = (k * world) * boneData[b].m_kSkinToBone;
        for (int i = 0; i < 3; ++i)
        {
            for (int j = 0; j < 3; ++j)
            {
                // Positions use a 3 by 4 matrix in row order with the translation in each row's
                // fourth entry. Normals use the bare rotation, so neither scale nor translation
                // reaches them.
                r[i * 3 + j] = m.m_Rotate.GetEntry(i, j);
                a[i * 4 + j] = r[i * 3 + j] * m.m_fScale;
            }
            a[i * 4 + 3] = m.m_Translate[i];
        }
    };

    // Vertex by vertex over the influences in bone order: the same sums in
    // the same order as bone by bone, without scattered writes.
    constexpr std::uint32_t MAX_BONES_AT_ONCE = 128;
    const std::uint32_t* starts = nullptr;
    const NiSkinData::Influence* influences = nullptr;
    // The limit bounds the matrices on the stack: 128 bones * 21 floats * 4 bytes = 10752 bytes.
    // Larger skins, and those for which GetInfluences answers false, take the bone-by-bone path
    // below.
    if (bones <= MAX_BONES_AT_ONCE && m_spSkinData->GetInfluences(starts, influences))
    {
        float a[MAX_BONES_AT_ONCE][12], r[MAX_BONES_AT_ONCE][9];
        for (std::uint32_t b = 0; b < bones; ++b)
            composite(b, a[b], r[b]);
        const unsigned int weighted = static_cast<unsigned int>(m_spSkinData->GetMaxVertexIndex()) + 1;
        for (unsigned int v = 0; v < count; ++v)
        {
            float x = 0.0f, y = 0.0f, z = 0.0f;
            // The start table ends at the largest weighted vertex. Beyond it the range is empty
            // and the output zero, as in the other path: with a largest index of 9 and 12
            // vertices, 10 and 11 come out as zero.
            const std::uint32_t first = v < weighted ? starts[v] : 0, last = v < weighted ? starts[v + 1] : 0;
            const NiPoint3& p = positions[v];
            for (std::uint32_t i = first; i < last; ++i)
            {
                const float* m = a[influences[i].m_usBone];
                const float w = influences[i].m_fWeight;
                // Weights are used as stored, without dividing by their sum. Two bones taking a
                // point to x = 6 and x = 10 with weights 0.75 and 0.25 give 4.5 + 2.5 = 7.
                x += w * (m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3]);
                y += w * (m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7]);
                z += w * (m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
            }
            auto* o = reinterpret_cast<float*>(outP + std::size_t{v} * stride);
            o[0] = x;
            o[1] = y;
            o[2] = z;
            if (!withNormals)
                continue;
            x = y = z = 0.0f;
            const NiPoint3& n = normals[v];
            for (std::uint32_t i = first; i < last; ++i)
            {
                const float* m = r[influences[i].m_usBone];
                const float w = influences[i].m_fWeight;
                x += w * (m[0] * n.x + m[1] * n.y + m[2] * n.z);
                y += w * (m[3] * n.x + m[4] * n.y + m[5] * n.z);
                z += w * (m[6] * n.x + m[7] * n.y + m[8] * n.z);
            }
            // The blended normal is not brought back to unit length.
            auto* on = reinterpret_cast<float*>(outN + std::size_t{v} * stride);
            on[0] = x;
            on[1] = y;
            on[2] = z;
        }
        return true;
    }

    // Bone by bone into cleared outputs.
    if (stride == sizeof(NiPoint3))
    {
        std::memset(outP, 0, std::size_t{count} * stride);
        if (withNormals)
            std::memset(outN, 0, std::size_t{count} * stride);
    }
    else
    {
        // With a wider stride the bytes between the points are not this method's to write, so only
        // the points themselves are cleared.
        for (unsigned int v = 0; v < count; ++v)
        {
            *reinterpret_cast<NiPoint3*>(outP + std::size_t{v} * stride) = NiPoint3::ZERO;
            if (withNormals)
                *reinterpret_cast<NiPoint3*>(outN + std::size_t{v} * stride) = NiPoint3::ZERO;
        }
    }
    for (std::uint32_t b = 0; b < bones; ++b)
    {
        float a[12], r[9];
        composite(b, a, r);
        const NiSkinData::BoneData& bone = boneData[b];
        for (std::uint16_t w = 0; bone.m_pkBoneVertData && w < bone.m_usVerts; ++w)
        {
            // No range check is needed here: the largest index was compared with count at the
            // start.
            const std::uint16_t v = bone.m_pkBoneVertData[w].m_usVert;
            const float weight = bone.m_pkBoneVertData[w].m_fWeight;
            const NiPoint3& p = positions[v];
            auto* o = reinterpret_cast<float*>(outP + std::size_t{v} * stride);
            o[0] += weight * (a[0] * p.x + a[1] * p.y + a[2] * p.z + a[3]);
            o[1] += weight * (a[4] * p.x + a[5] * p.y + a[6] * p.z + a[7]);
            o[2] += weight * (a[8] * p.x + a[9] * p.y + a[10] * p.z + a[11]);
            if (!withNormals)
                continue;
            const NiPoint3& n = normals[v];
            auto* on = reinterpret_cast<float*>(outN + std::size_t{v} * stride);
            on[0] += weight * (r[0] * n.x + r[1] * n.y + r[2] * n.z);
            on[1] += weight * (r[3] * n.x + r[4] * n.y + r[5] * n.z);
            on[2] += weight * (r[6] * n.x + r[7] * n.y + r[8] * n.z);
        }
    }
    return true;
}

void NiSkinInstance::UpdateModelBound(NiBound& bound) const
{
    // On each early return the caller's bound stays as it was. The transform array does not serve
    // here; the bones must be nodes.
    if (!m_spSkinData || !m_pkRootParent || !m_ppkBones)
        return;
    const std::uint32_t bones = m_spSkinData->GetBoneCount();
    if (!bones || m_uiBoneNodes < bones || !m_ppkBones[0])
        return;
    const NiSkinData::BoneData* boneData = m_spSkinData->GetBoneData();
    NiBound merged;
    // Bone 0 seeds the merged bound whatever its flags, so there is a starting sphere to merge
    // into.
    merged.Update(boneData[0].m_kBound, m_ppkBones[0]->GetWorldTransform());
    for (std::uint32_t b = 1; b < bones; ++b)
    {
        const NiAVObject* node = m_ppkBones[b];
        // A later bone widens the bound only if its node has at least one of the selective-update
        // bits set.
        if (!node || !(node->GetFlags() & NiAVObject::SELECTIVE_UPDATE_MASK))
            continue;
        NiBound one;
        one.Update(boneData[b].m_kBound, node->GetWorldTransform());
        merged.Merge(&one);
    }
    // The merging was done in world space; the result is stored in skin space.
    bound.Update(merged, SkinFromWorld());
}

void NiSkinInstance::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    stream.ReadLinkID(); // skin data
    if (stream.GetFileVersion() >= NiSkinData::PARTITION_IN_INSTANCE)
        stream.ReadLinkID();
    stream.ReadLinkID(); // root parent
    // The count is provisional: LinkObject resets it and sets it again only once the array exists.
    m_uiBoneNodes = stream.ReadMultipleLinkIDs();
}

void NiSkinInstance::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    // Links come back in the order LoadBinary read them: data, partition if the version has one,
    // root parent, bones. A change to one method needs the same change in the other.
    m_spSkinData = NiDynamicCast<NiSkinData>(stream.GetObjectFromLinkID());
    if (stream.GetFileVersion() >= NiSkinData::PARTITION_IN_INSTANCE)
        m_spSkinPartition = NiDynamicCast<NiSkinPartition>(stream.GetObjectFromLinkID());
    m_pkRootParent = NiDynamicCast<NiAVObject>(stream.GetObjectFromLinkID());
    const unsigned int count = stream.GetNumberOfLinkIDs();
    m_uiBoneNodes = 0;
    if (count)
    {
        m_ppkBones = static_cast<NiAVObject**>(_NiMalloc(sizeof(NiAVObject*) * count, 32, this));
        if (!m_ppkBones)
        {
            stream.SetOutOfMemory();
            return;
        }
        m_uiBoneNodes = count;
    }
    // A link to something that is not a NiAVObject becomes a null bone. Loading accepts it, while
    // Deform refuses to work from it.
    for (unsigned int b = 0; b < count; ++b)
        m_ppkBones[b] = NiDynamicCast<NiAVObject>(stream.GetObjectFromLinkID());
}

void NiSkinInstance::PostLinkObject(NiStream& stream)
{
    NiObject::PostLinkObject(stream);
    // Every bone of the skin needs its node.
    if (m_spSkinData && m_uiBoneNodes < m_spSkinData->GetBoneCount())
    {
        stream.SetCorrupt("skin of %u bones with %u bone links", m_spSkinData->GetBoneCount(), m_uiBoneNodes);
        return;
    }
    // In older files the partition hangs on the skin data. The instance takes its reference before
    // the data lets go, so the partition is held throughout.
    if (stream.GetFileVersion() < NiSkinData::PARTITION_IN_INSTANCE && m_spSkinData)
    {
        m_spSkinPartition = m_spSkinData->GetSkinPartition();
        m_spSkinData->SetSkinPartition(nullptr);
    }
}

bool NiSkinInstance::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
        return false;
    // Everything SaveBinary links to is registered here; a link added there needs its call here
    // too.
    if (m_spSkinData)
        m_spSkinData->RegisterStreamables(stream);
    if (m_spSkinPartition)
        m_spSkinPartition->RegisterStreamables(stream);
    if (m_pkRootParent)
        m_pkRootParent->RegisterStreamables(stream);
    for (std::uint32_t b = 0; b < m_uiBoneNodes; ++b)
        if (m_ppkBones[b])
            m_ppkBones[b]->RegisterStreamables(stream);
    return true;
}

void NiSkinInstance::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.SaveLinkID(m_spSkinData);
    stream.SaveLinkID(m_spSkinPartition);
    stream.SaveLinkID(m_pkRootParent);
    // The skin's bone count is written rather than the node count, so that the check in
    // PostLinkObject passes on reloading. A skin of 4 bones with 2 nodes writes 4, two links and
    // two nulls; with 6 nodes it writes the first 4.
    const std::uint32_t bones = m_spSkinData ? m_spSkinData->GetBoneCount() : m_uiBoneNodes;
    stream.Write(bones);
    for (std::uint32_t b = 0; b < bones; ++b)
        stream.SaveLinkID(b < m_uiBoneNodes ? m_ppkBones[b] : nullptr);
}

bool NiSkinInstance::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
        return false;
    auto* other = static_cast<NiSkinInstance*>(object);
    // Data and partition are compared by content, and a missing one equals only a missing one.
    // Root parent and bone nodes take no part in the comparison.
    if (!m_spSkinData || !other->m_spSkinData)
    {
        if (m_spSkinData || other->m_spSkinData)
            return false;
    }
    else if (!m_spSkinData->IsEqual(other->m_spSkinData))
        return false;
    if (!m_spSkinPartition || !other->m_spSkinPartition)
        return !m_spSkinPartition && !other->m_spSkinPartition;
    return m_spSkinPartition->IsEqual(other->m_spSkinPartition);
}

NiObject* NiSkinInstance::CreateClone(NiCloningProcess& process)
{
    auto cloneOf = [&process](NiAVObject* node) -> NiAVObject*
    {
        NiObject* clone = nullptr;
        // Only nodes already in the clone map at this moment are found, so the result depends on
        // what has been cloned before the call.
        if (node && process.m_pkCloneMap && process.m_pkCloneMap->Lookup(node, clone))
            return static_cast<NiAVObject*>(clone);
        return nullptr;
    };
    bool any = cloneOf(m_pkRootParent) != nullptr;
    for (std::uint32_t b = 0; !any && b < m_uiBoneNodes; ++b)
        any = cloneOf(m_ppkBones[b]) != nullptr;
    // If neither the root parent nor a bone was cloned, the copy would follow the same nodes, so
    // this instance is shared instead.
    if (!any)
        return this;
    auto* clone = new (static_cast<const NiMemObject*>(this)) NiSkinInstance();
    if (!clone)
        return nullptr;
    NiObject::CopyMembers(clone, process);
    // Skin data and partition are shared between the copies, not duplicated.
    clone->m_spSkinData = m_spSkinData;
    clone->m_spSkinPartition = m_spSkinPartition;
    NiAVObject* root = cloneOf(m_pkRootParent);
    clone->m_pkRootParent = root ? root : m_pkRootParent;
    // The original bones are copied first and then replaced where a clone exists: from A, B and C
    // with only B cloned, the copy follows A, the clone of B, and C.
    if (m_uiBoneNodes && clone->SetBones(m_ppkBones, m_uiBoneNodes))
        for (std::uint32_t b = 0; b < m_uiBoneNodes; ++b)
            if (NiAVObject* bone = cloneOf(m_ppkBones[b]))
                clone->m_ppkBones[b] = bone;
    return clone;
}
