#pragma once
// What skinning needs of a skinned mesh that does not change with
// animation: the transform from the skin's root parent into skin space and,
// per bone, its skin-to-bone transform, its bound in bone space and the
// vertices it moves with their weights.
//
// A file's weight records name vertices by index; the largest index is kept
// so that deformation refuses a mesh with fewer vertices than the skin
// names, instead of writing past its arrays.
#include <cstdint>

#include "scenegraph/main/NiMain_Bound.h"
#include "scenegraph/main/NiMain_Object.h"
#include "scenegraph/main/NiMain_Transform.h"

class NiSkinPartition;

class NiSkinData : public NiObject
{
    NiDeclareRTTI

        public : struct BoneVertData
    {
        std::uint16_t m_usVert = 0;
        float m_fWeight = 0.0f;
    };

    struct BoneData
    {
        NiTransform m_kSkinToBone;
        NiBound m_kBound;
        BoneVertData* m_pkBoneVertData = nullptr;
        std::uint16_t m_usVerts = 0;
    };

    // Files before this version carry the partition link here.
    static constexpr std::uint32_t PARTITION_IN_INSTANCE = 0x0A010065; // 10.1.0.101
    static constexpr std::uint32_t PARTITION_LINK_FROM = 0x04000001;   // 4.0.0.1
    static constexpr std::uint32_t WEIGHTS_FLAG_FROM = 0x0401000D;     // 4.1.0.13
    static constexpr std::uint32_t TRAILING_BYTE = 0x04010009;         // 4.1.0.9

    NiSkinData();
    ~NiSkinData() override;

    static NiObject* CreateObject(const NiMemObject* owner) { return new (owner) NiSkinData(); }

    // Takes bones (from the scene-graph allocator, each weight array too).
    void SetBones(BoneData* bones, std::uint32_t count);
    std::uint32_t GetBoneCount() const { return m_uiBones; }
    const BoneData* GetBoneData() const { return m_pkBoneData; }
    const NiTransform& GetRootParentToSkin() const { return m_kRootParentToSkin; }
    void SetRootParentToSkin(const NiTransform& t) { m_kRootParentToSkin = t; }
    NiSkinPartition* GetSkinPartition() const { return m_spSkinPartition; }
    void SetSkinPartition(NiSkinPartition* partition);
    // The largest vertex index any weight names; -1 without weights.
    std::int32_t GetMaxVertexIndex() const { return m_iMaxVertex; }

    // The same weights by vertex: vertex v's influences are entries
    // starts[v] to starts[v + 1] - 1 (v up to the largest index), bones in
    // index order and, within a bone, in stored order, so that summing them
    // in turn adds exactly what a walk bone by bone adds. Built on first
    // use; false when memory runs out.
    struct Influence
    {
        std::uint16_t m_usBone;
        float m_fWeight;
    };
    bool GetInfluences(const std::uint32_t*& starts, const Influence*& influences) const;

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;

private:
    void FreeBones();
    void FindMaxVertex();
    void FreeInfluences() const;

    NiPointer<NiSkinPartition> m_spSkinPartition;
    NiTransform m_kRootParentToSkin;
    BoneData* m_pkBoneData = nullptr;
    std::uint32_t m_uiBones = 0;
    std::int32_t m_iMaxVertex = -1;
    mutable std::uint32_t* m_puiInfluenceStarts = nullptr;
    mutable Influence* m_pkInfluences = nullptr;
};

NiSmartPointer(NiSkinData);
