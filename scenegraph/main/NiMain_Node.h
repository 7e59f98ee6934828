#pragma once
// NiNode: the interior object of the scene graph. It owns indexed child
// slots (a slot may be empty) and a list of dynamic effects shining on its
// subtree, and gives the update passes their recursion.
#include "scenegraph/main/NiMain_AVObject.h"
#include "scenegraph/main/NiMain_TArray.h"

class NiDynamicEffect;
class NiDynamicEffectState;

class NiNode : public NiAVObject
{
    NiDeclareRTTI

public:
    // numChildren slots allocated (cut to 16 bits); grow-by 1.
    explicit NiNode(unsigned int numChildren = 0);
    ~NiNode() override;

    static NiObject* CreateObject(const NiMemObject* owner);

    // Null children, this node and its ancestors are refused (the graph
    // stays a tree); so is a child for which no slot can be had.
    virtual void AttachChild(NiAVObject* child, bool firstAvailable = false);
    virtual NiAVObjectPtr DetachChild(NiAVObject* child);
    virtual NiAVObjectPtr DetachChildAt(unsigned int i);
    virtual NiAVObjectPtr SetAt(unsigned int i, NiAVObject* child);
    virtual void UpdateUpwardPass();

    NiAVObject* GetAt(unsigned int i) const
    {
        return i < m_kChildren.GetSize() ? static_cast<NiAVObject*>(m_kChildren.GetAt(static_cast<std::uint16_t>(i)))
                                         : nullptr;
    }
    // One past the highest slot in use.
    unsigned int GetArrayCount() const { return m_kChildren.GetSize(); }
    unsigned int GetChildCount() const { return m_kChildren.GetEffectiveSize(); }
    unsigned int GetAllocatedSize() const { return m_kChildren.GetAllocatedSize(); }

    void AttachEffect(NiDynamicEffect* effect);
    void DetachEffect(NiDynamicEffect* effect);
    const NiTPointerList<NiDynamicEffect*>& GetEffectList() const { return m_kEffectList; }

    NiPropertyStatePtr UpdatePropertiesUpward();
    NiPointer<NiDynamicEffectState> UpdateEffectsUpward();
    NiPointer<NiDynamicEffectState> PushLocalEffects(NiDynamicEffectState* parentState, bool copyOnChange);

    // The world bound in the node's own frame, as of the last UpdateNodeBound.
    const NiBound& GetModelBound() const { return m_kBound; }

    // Whether object is this node or lies above it.
    bool IsSelfOrAncestor(const NiAVObject* object) const;

    void UpdateControllers(float time) override;
    void UpdateNodeBound() override;
    void ApplyTransform(const NiMatrix3& m, const NiPoint3& t, bool onLocal) override;
    void SetMaterialNeedsUpdate(bool b) override;
    void SetDefaultMaterialNeedsUpdateFlag(bool b) override;
    NiAVObject* GetObjectByName(const NiFixedString& name) override;
    void SetSelectiveUpdateFlags(bool& selectiveUpdate, bool selectiveUpdateTransforms, bool& rigid) override;
    void UpdateDownwardPass(float time, bool updateControllers) override;
    void UpdateSelectedDownwardPass(float time) override;
    void UpdateRigidDownwardPass(float time) override;
    void UpdatePropertiesDownward(NiPropertyState* state) override;
    void UpdateEffectsDownward(NiDynamicEffectState* state) override;
    void UpdateWorldBound() override;
    void OnVisible(NiCullingProcess& culler) override;
    void PurgeRendererData(NiRenderer* renderer) override;

    NiObject* CreateClone(NiCloningProcess& process) override;
    void ProcessClone(NiCloningProcess& process) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;

private:
    // Merges the child's world bound into this node's (radius-0 bounds are
    // skipped; the first non-empty one is copied).
    void MergeChildBound(const NiAVObject* child);

    NiTObjectArray<NiAVObjectPtr> m_kChildren;
    NiTPointerList<NiDynamicEffect*> m_kEffectList;
    NiBound m_kBound;
};

NiSmartPointer(NiNode);

// A class record without behaviour: no loader, no objects.
class NiBSPNode : public NiNode
{
    NiDeclareRTTI
};
