#pragma once
// Binds skin data to the bones that move it and deforms the mesh's
// vertices on the processor. Streamed instances find their root parent and
// bones by link; instances made by the display renderer have neither and
// get their bone transforms written into the instance every frame.
//
// The instance keeps two pairs of deformed arrays for the renderer, which
// deforms at most once per frame into the pair not drawn last.
#include <cstdint>

#include "scenegraph/main/NiMain_AVObject.h"
#include "scenegraph/main/NiMain_SkinData.h"
#include "scenegraph/main/NiMain_SkinPartition.h"

class NiSkinInstance : public NiObject
{
    NiDeclareRTTI

        public : NiSkinInstance();
    ~NiSkinInstance() override;

    static NiObject* CreateObject(const NiMemObject* owner) { return new (owner) NiSkinInstance(); }

    NiSkinData* GetSkinData() const { return m_spSkinData; }
    void SetSkinData(NiSkinData* data) { m_spSkinData = data; }
    NiSkinPartition* GetSkinPartition() const { return m_spSkinPartition; }
    void SetSkinPartition(NiSkinPartition* partition) { m_spSkinPartition = partition; }
    NiAVObject* GetRootParent() const { return m_pkRootParent; }
    void SetRootParent(NiAVObject* root) { m_pkRootParent = root; }
    NiAVObject* const* GetBones() const { return m_ppkBones; }
    // The bone nodes (as many as the skin data has bones; not counted).
    bool SetBones(NiAVObject* const* bones, std::uint32_t count);
    // World transforms that replace the bone nodes' (one per bone), owned.
    NiTransform* GetBoneTransforms() const { return m_pkBoneTransforms; }
    bool AllocateBoneTransforms();
    const NiTransform& GetRootTransform() const { return m_kRootTransform; }
    void SetRootTransform(const NiTransform& t) { m_kRootTransform = t; }

    // Skinned positions (and normals, when both normal pointers are given)
    // of count vertices; outputs addressed stride bytes apart; binormals and
    // tangents are left alone. Nothing is written (false) when the skin names
    // a vertex at or past count, or a bone has neither node nor transform.
    bool Deform(const NiPoint3* positions, const NiPoint3* normals, unsigned int count,
                NiPoint3* outPositions, NiPoint3* outNormals, NiPoint3* outBinormals, NiPoint3* outTangents,
                unsigned int stride) const;
    // The skinned mesh's bound in the geometry's model space (needs the root
    // parent and the bone nodes).
    void UpdateModelBound(NiBound& bound) const;

    // --- the renderer's double buffer ---
    std::uint32_t m_uiDeformFrame = 0xFFFFFFFFu;
    NiPoint3* m_apkPositions[2] = {nullptr, nullptr};
    NiPoint3* m_apkNormals[2] = {nullptr, nullptr};
    // The vertices the two buffers hold room for, and the data deformed
    // last: a skin linked by several shapes (a file may do that) deforms
    // each in turn and never writes past its buffers.
    std::uint32_t m_uiDeformVertices = 0;
    const void* m_pvDeformData = nullptr;
    std::uint8_t m_ucCurrent = 0;

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void PostLinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;
    NiObject* CreateClone(NiCloningProcess& process) override;

private:
    // K = S·P: root-parent-to-skin after the inverse root parent (or the
    // root transform).
    NiTransform SkinFromWorld() const;

    NiSkinDataPtr m_spSkinData;
    NiSkinPartitionPtr m_spSkinPartition;
    NiAVObject* m_pkRootParent = nullptr;
    NiAVObject** m_ppkBones = nullptr;
    std::uint32_t m_uiBoneNodes = 0;
    NiTransform* m_pkBoneTransforms = nullptr;
    NiTransform m_kRootTransform;
};

NiSmartPointer(NiSkinInstance);
