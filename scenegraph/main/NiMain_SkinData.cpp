/*
 * Holds the fixed part of a skin: the bones with their weights, read from a stream or handed over
 * through SetBones. Both ways end in FindMaxVertex, whose result bounds the vertex indices for
 * deformation. GetInfluences turns the per-bone weights into a per-vertex table on first use and
 * keeps it until the bones are freed. A skin partition rides along only for files of certain
 * versions, until the skin instance takes it over.
 */
#include "scenegraph/main/NiMain_SkinData.h"

#include <cstring>

#include "scenegraph/main/NiMain_SkinPartition.h"
#include "scenegraph/main/NiMain_Stream.h"

NiImplementRTTI(NiSkinData, NiObject);

namespace
{
// A weight record in a file: u16 vertex, f32 weight.
constexpr unsigned int WEIGHT_RECORD_BYTES = 6;
// A bone record before its weights: transform (13 floats), bound (4), count.
constexpr unsigned int BONE_RECORD_BYTES = 17 * 4 + 2;
} // namespace

NiSkinData::NiSkinData()
{
    m_kRootParentToSkin.MakeIdentity();
}

NiSkinData::~NiSkinData()
{
    FreeBones();
    m_spSkinPartition = nullptr;
}

void NiSkinData::FreeInfluences() const
{
    // The nulls matter as much as the freeing: a null start table is what makes GetInfluences
    // build again. The table is a mutable cache, hence the const.
    _NiFree(m_puiInfluenceStarts);
    _NiFree(m_pkInfluences);
    m_puiInfluenceStarts = nullptr;
    m_pkInfluences = nullptr;
}

bool NiSkinData::GetInfluences(const std::uint32_t*& starts, const Influence*& influences) const
{
    // Influence stores its bone in 16 bits, which limits the table to 65535 bones. A skin over
    // that limit, or without weights, skips the build and gets false with null pointers.
    if (!m_puiInfluenceStarts && m_iMaxVertex >= 0 && m_uiBones <= 0xFFFF)
    {
        const std::uint32_t vertices = static_cast<std::uint32_t>(m_iMaxVertex) + 1;
        std::uint32_t total = 0;
        for (std::uint32_t b = 0; b < m_uiBones; ++b)
            if (m_pkBoneData[b].m_pkBoneVertData)
                total += m_pkBoneData[b].m_usVerts;
        m_puiInfluenceStarts =
            static_cast<std::uint32_t*>(_NiMalloc(sizeof(std::uint32_t) * (vertices + 1), 32, this));
        m_pkInfluences =
            static_cast<Influence*>(_NiMalloc(sizeof(Influence) * (total ? total : 1), 32, this));
        if (!m_puiInfluenceStarts || !m_pkInfluences)
        {
            FreeInfluences();
            return false;
        }
        // Count per vertex, turn the counts into starts, then place the
        // entries walking the bones in order.
        std::memset(m_puiInfluenceStarts, 0, sizeof(std::uint32_t) * (vertices + 1));
        // Counts go one slot up, so that the running sum leaves each vertex's start in its own
        // slot. With bone 0 weighting vertices 0 and 2 and bone 1 weighting vertex 2, the slots
        // hold 0, 1, 0, 2 and then become 0, 1, 1, 3: vertex 0 has entry 0, vertex 1 none, vertex
        // 2 entries 1 and 2.
        for (std::uint32_t b = 0; b < m_uiBones; ++b)
            for (std::uint16_t w = 0; m_pkBoneData[b].m_pkBoneVertData && w < m_pkBoneData[b].m_usVerts; ++w)
                ++m_puiInfluenceStarts[m_pkBoneData[b].m_pkBoneVertData[w].m_usVert + 1];
        for (std::uint32_t v = 0; v < vertices; ++v)
            m_puiInfluenceStarts[v + 1] += m_puiInfluenceStarts[v];
        // A copy of the starts serves as write positions, since placing an entry moves its
        // position on and the starts themselves must survive for the caller.
        std::uint32_t* next =
            static_cast<std::uint32_t*>(_NiMalloc(sizeof(std::uint32_t) * vertices, 32, this));
        if (!next)
        {
            FreeInfluences();
            return false;
        }
        std::memcpy(next, m_puiInfluenceStarts, sizeof(std::uint32_t) * vertices);
        for (std::uint32_t b = 0; b < m_uiBones; ++b)
            for (std::uint16_t w = 0; m_pkBoneData[b].m_pkBoneVertData && w < m_pkBoneData[b].m_usVerts; ++w)
            {
                const BoneVertData& d = m_pkBoneData[b].m_pkBoneVertData[w];
                m_pkInfluences[next[d.m_usVert]++] = Influence{static_cast<std::uint16_t>(b), d.m_fWeight};
            }
        _NiFree(next);
    }
    starts = m_puiInfluenceStarts;
    influences = m_pkInfluences;
    return m_puiInfluenceStarts != nullptr;
}

void NiSkinData::FreeBones()
{
    FreeInfluences();
    // The weight arrays go before the block that holds their pointers.
    for (std::uint32_t i = 0; m_pkBoneData && i < m_uiBones; ++i)
        _NiFree(m_pkBoneData[i].m_pkBoneVertData);
    _NiFree(m_pkBoneData);
    m_pkBoneData = nullptr;
    m_uiBones = 0;
    m_iMaxVertex = -1;
}

void NiSkinData::SetBones(BoneData* bones, std::uint32_t count)
{
    // The old bones are freed first, so the array passed in must not be the one already held. A
    // null array counts as no bones, whatever the count.
    FreeBones();
    m_pkBoneData = bones;
    m_uiBones = bones ? count : 0;
    FindMaxVertex();
}

void NiSkinData::SetSkinPartition(NiSkinPartition* partition)
{
    m_spSkinPartition = partition;
}

void NiSkinData::FindMaxVertex()
{
    // Starting at -1 lets vertex 0 register as a maximum and keeps "no weights" apart from it. The
    // value is not updated by itself: code that changes the bones has to call this again.
    m_iMaxVertex = -1;
    for (std::uint32_t b = 0; b < m_uiBones; ++b)
    {
        const BoneData& bone = m_pkBoneData[b];
        for (std::uint16_t w = 0; bone.m_pkBoneVertData && w < bone.m_usVerts; ++w)
            if (bone.m_pkBoneVertData[w].m_usVert > m_iMaxVertex)
                m_iMaxVertex = bone.m_pkBoneVertData[w].m_usVert;
    }
}

void NiSkinData::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    m_kRootParentToSkin.LoadBinary(stream);
    std::uint32_t bones = 0;
    stream.Read(bones);
    const std::uint32_t version = stream.GetFileVersion();
    // The link is read only to be resolved later; LinkObject must test the same version range, or
    // links and reads fall out of step.
    if (version >= PARTITION_LINK_FROM && version < PARTITION_IN_INSTANCE)
        stream.ReadLinkID();
    // Files older than the flag have no such byte and are read as having weights.
    bool hasWeights = true;
    if (version >= WEIGHTS_FLAG_FROM)
        stream.ReadBool(hasWeights);
    // The count comes from the file, so it is checked before it sizes an allocation. A bone takes
    // at least 17 * 4 + 2 = 70 bytes there.
    if (stream.HasReadFailed() || !stream.CheckCount(bones, BONE_RECORD_BYTES, "skin bones"))
        return;
    if (bones)
    {
        m_pkBoneData = static_cast<BoneData*>(_NiMalloc(sizeof(BoneData) * bones, 32, this));
        if (!m_pkBoneData)
        {
            stream.SetOutOfMemory();
            return;
        }
        // The memory is raw. Constructing every bone before m_uiBones is set gives each a null
        // weight array, so FreeBones can run after a return halfway through the loop below.
        for (std::uint32_t b = 0; b < bones; ++b)
            new (&m_pkBoneData[b]) BoneData();
        m_uiBones = bones;
    }
    for (std::uint32_t b = 0; b < bones; ++b)
    {
        BoneData& bone = m_pkBoneData[b];
        bone.m_kSkinToBone.LoadBinary(stream);
        bone.m_kBound.LoadBinary(stream);
        stream.Read(bone.m_usVerts);
        // A bone may keep a non-zero m_usVerts with a null array. Loops over weights therefore
        // test the array as well as the count.
        if (!hasWeights || !bone.m_usVerts || stream.HasReadFailed())
            continue;
        if (!stream.CheckCount(bone.m_usVerts, WEIGHT_RECORD_BYTES, "skin weights"))
            return;
        bone.m_pkBoneVertData =
            static_cast<BoneVertData*>(_NiMalloc(sizeof(BoneVertData) * bone.m_usVerts, 32, this));
        if (!bone.m_pkBoneVertData)
        {
            stream.SetOutOfMemory();
            return;
        }
        for (std::uint16_t w = 0; w < bone.m_usVerts; ++w)
        {
            bone.m_pkBoneVertData[w] = BoneVertData();
            stream.Read(bone.m_pkBoneVertData[w].m_usVert);
            stream.Read(bone.m_pkBoneVertData[w].m_fWeight);
        }
    }
    // Exactly this version has one more byte at the end; it is read to leave the stream at the
    // next object.
    if (version == TRAILING_BYTE)
    {
        std::uint8_t dropped = 0;
        stream.Read(dropped);
    }
    FindMaxVertex();
}

void NiSkinData::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    const std::uint32_t version = stream.GetFileVersion();
    // The partition stays here only until NiSkinInstance::PostLinkObject moves it to the instance.
    if (version >= PARTITION_LINK_FROM && version < PARTITION_IN_INSTANCE)
        m_spSkinPartition = NiDynamicCast<NiSkinPartition>(stream.GetObjectFromLinkID());
}

bool NiSkinData::RegisterStreamables(NiStream& stream)
{
    return NiObject::RegisterStreamables(stream);
}

void NiSkinData::SaveBinary(NiStream& stream)
{
    // The layout written has the weights flag but no partition link, which is how LoadBinary reads
    // files from PARTITION_IN_INSTANCE on.
    NiObject::SaveBinary(stream);
    m_kRootParentToSkin.SaveBinary(stream);
    stream.Write(m_uiBones);
    const bool weights = m_uiBones && m_pkBoneData[0].m_pkBoneVertData;
    stream.WriteBool(weights);
    for (std::uint32_t b = 0; b < m_uiBones; ++b)
    {
        const BoneData& bone = m_pkBoneData[b];
        bone.m_kSkinToBone.SaveBinary(stream);
        bone.m_kBound.SaveBinary(stream);
        // Among bones with weights, one without its array saves no records,
        // and its count says so.
        const bool records = weights && bone.m_pkBoneVertData;
        // In a skin saved without weights the count is kept as it is, because the loader then
        // expects no records whatever the count says.
        const std::uint16_t count = (weights && !records) ? 0 : bone.m_usVerts;
        stream.Write(count);
        if (!records)
            continue;
        for (std::uint16_t w = 0; w < count; ++w)
        {
            stream.Write(bone.m_pkBoneVertData[w].m_usVert);
            stream.Write(bone.m_pkBoneVertData[w].m_fWeight);
        }
    }
}

bool NiSkinData::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
        return false;
    // The unchecked cast leans on the base comparison having turned away other classes.
    auto* other = static_cast<NiSkinData*>(object);
    if (m_kRootParentToSkin != other->m_kRootParentToSkin || m_uiBones != other->m_uiBones)
        return false;
    for (std::uint32_t b = 0; b < m_uiBones; ++b)
    {
        const BoneData& x = m_pkBoneData[b];
        const BoneData& y = other->m_pkBoneData[b];
        if (x.m_kSkinToBone != y.m_kSkinToBone || !(x.m_kBound == y.m_kBound) || x.m_usVerts != y.m_usVerts)
            return false;
        // Bones loaded without weights compare equal only to bones without.
        if (!x.m_pkBoneVertData || !y.m_pkBoneVertData)
        {
            if (x.m_pkBoneVertData || y.m_pkBoneVertData)
                return false;
            continue;
        }
        // Weights are compared in stored order and exactly, so the same weights in another order
        // make the skins unequal. The largest index and the influence table are derived and need
        // no comparison.
        for (std::uint16_t w = 0; w < x.m_usVerts; ++w)
            if (x.m_pkBoneVertData[w].m_usVert != y.m_pkBoneVertData[w].m_usVert ||
                x.m_pkBoneVertData[w].m_fWeight != y.m_pkBoneVertData[w].m_fWeight)
                return false;
    }
    return true;
}
