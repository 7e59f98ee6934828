#pragma once
// NiAVObject: everything with a place in the scene: a local transform under
// its parent node, the world transform and world bound computed from it,
// render-state properties, a flags word and the update protocol of the
// graph (downward, selective and rigid passes; property and effect
// gathering).
#include <cstdint>

#include "scenegraph/main/NiMain_Bound.h"
#include "scenegraph/main/NiMain_ObjectNET.h"
#include "scenegraph/main/NiMain_Property.h"
#include "scenegraph/main/NiMain_TList.h"

class NiNode;
class NiCullingProcess;
class NiDynamicEffectState;
class NiRenderer;

class NiAVObject : public NiObjectNET
{
    NiDeclareRTTI

public:
    // Flag bits.
    static constexpr std::uint16_t APP_CULLED_MASK = 0x0001;
    static constexpr std::uint16_t SELECTIVE_UPDATE_MASK = 0x0002;
    static constexpr std::uint16_t SELECTIVE_XFORMS_MASK = 0x0004;
    static constexpr std::uint16_t SELECTIVE_PROP_CONTROLLER_MASK = 0x0008;
    static constexpr std::uint16_t SELECTIVE_RIGID_MASK = 0x0010;
    static constexpr std::uint16_t SORTING_DISABLED_MASK = 0x0040;
    static constexpr std::uint16_t ALWAYS_SELECTED_XFORMS_MASK = 0x0080;
    static constexpr std::uint16_t INITIAL_FLAGS = SELECTIVE_RIGID_MASK;

    ~NiAVObject() override;

    // --- transforms and bounds ---
    const NiMatrix3& GetRotate() const { return m_kLocal.m_Rotate; }
    void SetRotate(const NiMatrix3& r) { m_kLocal.m_Rotate = r; }
    const NiPoint3& GetTranslate() const { return m_kLocal.m_Translate; }
    void SetTranslate(const NiPoint3& t) { m_kLocal.m_Translate = t; }
    float GetScale() const { return m_kLocal.m_fScale; }
    void SetScale(float s) { m_kLocal.m_fScale = s; }
    const NiTransform& GetLocalTransform() const { return m_kLocal; }
    void SetLocalTransform(const NiTransform& t) { m_kLocal = t; }
    const NiTransform& GetWorldTransform() const { return m_kWorld; }
    // For a leaf drawn on its own for several owners, each placing it.
    void SetWorldTransform(const NiTransform& t) { m_kWorld = t; }
    const NiMatrix3& GetWorldRotate() const { return m_kWorld.m_Rotate; }
    const NiPoint3& GetWorldTranslate() const { return m_kWorld.m_Translate; }
    float GetWorldScale() const { return m_kWorld.m_fScale; }
    const NiBound& GetWorldBound() const { return m_kWorldBound; }
    void SetWorldBound(const NiBound& b) { m_kWorldBound = b; }

    NiNode* GetParent() const { return m_pkParent; }
    // Leaves the old parent (which releases its reference) and records the
    // new one; the node's attach operations place the object.
    void AttachParent(NiNode* parent);
    // Clears the parent pointer only; for the node that lets this go.
    void DetachParentPointer() { m_pkParent = nullptr; }

    std::uint16_t GetFlags() const { return m_uFlags; }
    void SetFlags(std::uint16_t flags) { m_uFlags = flags; }
    bool GetAppCulled() const { return (m_uFlags & APP_CULLED_MASK) != 0; }
    void SetAppCulled(bool culled) { SetBit(APP_CULLED_MASK, culled); }
    bool GetSelectiveUpdate() const { return (m_uFlags & SELECTIVE_UPDATE_MASK) != 0; }
    bool GetSelectiveUpdateTransforms() const { return (m_uFlags & SELECTIVE_XFORMS_MASK) != 0; }
    bool GetSelectiveUpdatePropertyControllers() const { return (m_uFlags & SELECTIVE_PROP_CONTROLLER_MASK) != 0; }
    bool GetSelectiveUpdateRigid() const { return (m_uFlags & SELECTIVE_RIGID_MASK) != 0; }
    void SetSelectiveUpdate(bool b) { SetBit(SELECTIVE_UPDATE_MASK, b); }
    void SetSelectiveUpdateTransforms(bool b) { SetBit(SELECTIVE_XFORMS_MASK, b); }
    void SetSelectiveUpdatePropertyControllers(bool b) { SetBit(SELECTIVE_PROP_CONTROLLER_MASK, b); }
    void SetSelectiveUpdateRigid(bool b) { SetBit(SELECTIVE_RIGID_MASK, b); }
    void SetAlwaysSelectedTransforms(bool b) { SetBit(ALWAYS_SELECTED_XFORMS_MASK, b); }

    // --- properties ---
    // At the front of the list; no duplicate or type check.
    void AttachProperty(NiProperty* property);
    void DetachAllProperties() { m_kPropertyList.RemoveAll(); }
    // The first property in list order of the type; null when none.
    NiProperty* GetProperty(int type) const;
    const NiTPointerList<NiPropertyPtr>& GetPropertyList() const { return m_kPropertyList; }

    // --- update protocol ---
    // Downward pass from here, then the ancestors' bounds follow.
    void Update(float time, bool updateControllers = true);
    void UpdateProperties();
    void UpdateEffects();
    NiPropertyStatePtr PushLocalProperties(NiPropertyState* parentState, bool copyOnChange);

    virtual void UpdateControllers(float time);
    virtual void UpdateNodeBound() {}
    virtual void ApplyTransform(const NiMatrix3&, const NiPoint3&, bool) {}
    virtual void SetMaterialNeedsUpdate(bool) {}
    virtual void SetDefaultMaterialNeedsUpdateFlag(bool) {}
    // This object when its name is the same interned string; null for the
    // null name.
    virtual NiAVObject* GetObjectByName(const NiFixedString& name);
    virtual void SetSelectiveUpdateFlags(bool& selectiveUpdate, bool selectiveUpdateTransforms, bool& rigid);
    virtual void UpdateDownwardPass(float time, bool updateControllers);
    virtual void UpdateSelectedDownwardPass(float time);
    virtual void UpdateRigidDownwardPass(float time);
    virtual void UpdatePropertiesDownward(NiPropertyState*) {}
    virtual void UpdateEffectsDownward(NiDynamicEffectState*) {}
    virtual void UpdateWorldData();
    virtual void UpdateWorldBound() {}
    virtual void OnVisible(NiCullingProcess&) {}
    virtual void PurgeRendererData(NiRenderer*) {}

    // Skipped when app culled; else handed to the culler.
    void Cull(NiCullingProcess& culler);

    bool HasTransformController() const;
    bool HasPropertyController() const;

    // Property controllers, then own controllers.
    void UpdatePropertyControllers(float time);
    void UpdateObjectControllers(float time);

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;
    void ProcessClone(NiCloningProcess& process) override;

protected:
    NiAVObject();
    void CopyMembers(NiAVObject* clone, NiCloningProcess& process);
    void SetBit(std::uint16_t mask, bool on) { m_uFlags = static_cast<std::uint16_t>(on ? (m_uFlags | mask) : (m_uFlags & ~mask)); }

    NiNode* m_pkParent = nullptr;
    NiBound m_kWorldBound;
    NiTransform m_kLocal;
    NiTransform m_kWorld;
    NiTPointerList<NiPropertyPtr> m_kPropertyList;
    // No collision class exists: the slot stays null.
    NiObjectPtr m_spCollisionObject;
    std::uint16_t m_uFlags = INITIAL_FLAGS;
};

NiSmartPointer(NiAVObject);

// A registered class name without behaviour of its own.
class NiAVObjectPalette : public NiObject
{
    NiDeclareRTTI
};

// Class records without behaviour: kind tests may name them, nothing makes
// one from a file.
class NiDefaultAVObjectPalette : public NiAVObjectPalette
{
    NiDeclareRTTI
};

// What a collision object would answer: the scene-graph object it belongs
// to. No collision class exists, so loaded objects never have one.
class NiCollisionObject : public NiObject
{
    NiDeclareRTTI

public:
    NiAVObject* GetSceneGraphObject() const { return m_pkSceneObject; }

protected:
    NiAVObject* m_pkSceneObject = nullptr;
};
