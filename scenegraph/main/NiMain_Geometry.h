#pragma once
// The drawable leaf of the scene graph: it refers to shared vertex data,
// keeps the render state and effects the update passes push down to it,
// the material instances applied to it and, for skinned leaves, the skin
// instance that deforms it; it hands itself to the culler when it may be
// visible and draws itself on request.
//
// Each state is held twice: a counted "held" pointer keeps it alive, a
// plain "current" pointer is what drawing reads. Update passes, loading
// and cloning set both; a renderer that shares one leaf between instances
// overwrites only the current ones just before drawing.
//
// Limitations:
// [ ] purging the skin instance with the leaf: the leaf's purge
// [ ] telling the collision object of new model data: no one does
#include <cstdint>

#include "scenegraph/main/NiMain_AVObject.h"
#include "scenegraph/main/NiMain_DynamicEffect.h"
#include "scenegraph/main/NiMain_GeometryData.h"
#include "scenegraph/main/NiMain_Material.h"
#include "scenegraph/main/NiMain_ShaderFactory.h"

// One applied material: what a renderer may cache for it and the caller's
// value stored with it.
class NiMaterialInstance : public NiMemObject
{
public:
    static constexpr std::uint32_t DEFAULT_EXTRA_DATA = 0xFFFFFFFFu;

    NiMaterialInstance() = default;
    NiMaterialInstance(NiMaterial* material, std::uint32_t extraData)
        : m_spMaterial(material), m_uiMaterialExtraData(extraData)
    {
    }

    NiMaterial* GetMaterial() const { return m_spMaterial; }
    std::uint32_t GetMaterialExtraData() const { return m_uiMaterialExtraData; }
    bool GetMaterialNeedsUpdate() const { return m_uiNeedsUpdate != 0; }
    void SetMaterialNeedsUpdate(bool b) { m_uiNeedsUpdate = b ? 1u : 0u; }
    NiShader* GetCachedShader() const { return m_spCachedShader; }
    void ClearCachedShader() { m_spCachedShader = nullptr; }
    // Empties the slot as a removal leaves it.
    void Reset()
    {
        m_spCachedShader = nullptr;
        m_spMaterial = nullptr;
        m_uiNeedsUpdate = 1;
    }

private:
    NiShaderPtr m_spCachedShader;
    NiMaterialPtr m_spMaterial;
    std::uint32_t m_uiMaterialExtraData = DEFAULT_EXTRA_DATA;
    std::uint32_t m_uiNeedsUpdate = 1;
};

class NiGeometry : public NiAVObject
{
    NiDeclareRTTI

        public :
        // Geometry types: how the platform renderer draws the leaf.
        static constexpr std::uint8_t GEOMETRY_STRIPS = 1;
    static constexpr std::uint8_t GEOMETRY_TRIANGLES = 2;
    static constexpr std::uint8_t GEOMETRY_OTHER = 0xFF;
    static constexpr std::int32_t NO_MATERIAL = -1;

    ~NiGeometry() override;

    // Makes this leaf's states the renderer's current ones and runs the
    // controllers' per-draw step; the concrete leaves then issue their draw.
    virtual void RenderImmediate(NiRenderer* renderer);
    // Null is ignored.
    virtual void SetModelData(NiGeometryData* data);
    virtual void CalculateNormals();
    // Marks the data as changing (skinned) or static; the argument is not used.
    virtual void CalculateConsistency(bool keepFlags = false);

    NiGeometryData* GetModelData() const { return m_spModelData; }
    std::uint8_t GetGeometryType() const { return m_ucGeometryType; }

    // --- states: new references to the current ones ---
    NiPropertyStatePtr GetPropertyState() const { return m_pkPropertyState; }
    NiDynamicEffectStatePtr GetEffectState() const { return m_pkEffectState; }
    // The current ones without counting, for drawing.
    NiPropertyState* GetCurrentPropertyState() const { return m_pkPropertyState; }
    NiDynamicEffectState* GetCurrentEffectState() const { return m_pkEffectState; }
    // Sets held and current.
    void SetPropertyState(NiPropertyState* state)
    {
        m_spPropertyState = state;
        m_pkPropertyState = state;
    }
    void SetEffectState(NiDynamicEffectState* state)
    {
        m_spEffectState = state;
        m_pkEffectState = state;
    }
    // Only the current ones (a shared leaf drawn for several instances).
    void SetCurrentStates(NiPropertyState* properties, NiDynamicEffectState* effects)
    {
        m_pkPropertyState = properties;
        m_pkEffectState = effects;
    }
    NiObject* GetSkinInstance() const { return m_pkSkinInstance; }
    void SetSkinInstance(NiObject* skin)
    {
        m_spSkinInstance = skin;
        m_pkSkinInstance = skin;
    }

    // --- material instances ---
    // False for null or a material already applied.
    bool ApplyMaterial(NiMaterial* material,
                       std::uint32_t extraData = NiMaterialInstance::DEFAULT_EXTRA_DATA);
    // Makes the material active, applying it first when new; null makes
    // none active. False only when memory runs out.
    bool ApplyAndSetActiveMaterial(NiMaterial* material,
                                   std::uint32_t extraData = NiMaterialInstance::DEFAULT_EXTRA_DATA);
    // The last instance fills the gap (order is not kept).
    bool RemoveMaterial(NiMaterial* material);
    std::uint32_t GetMaterialCount() const { return m_uiMaterialCount; }
    std::uint32_t GetMaterialCapacity() const { return m_uiMaterialCapacity; }
    NiMaterialInstance* GetMaterialInstance(std::uint32_t i) const { return &m_pkMaterials[i]; }
    std::int32_t GetActiveMaterialIndex() const { return m_iActiveMaterial; }
    NiMaterial* GetActiveMaterial() const
    {
        return m_iActiveMaterial >= 0 ? m_pkMaterials[m_iActiveMaterial].GetMaterial() : nullptr;
    }
    bool GetDefaultMaterialNeedsUpdateFlag() const { return m_bDefaultMaterialDirtyFlag; }
    void SetMaterialNeedsUpdate(bool needsUpdate) override;
    void SetDefaultMaterialNeedsUpdateFlag(bool flag) override { m_bDefaultMaterialDirtyFlag = flag; }

    // --- scene-graph protocol ---
    void ApplyTransform(const NiMatrix3& m, const NiPoint3& t, bool onLeft) override;
    void SetSelectiveUpdateFlags(bool& selectiveUpdate, bool selectiveUpdateTransforms, bool& rigid) override;
    void UpdatePropertiesDownward(NiPropertyState* parentState) override;
    void UpdateEffectsDownward(NiDynamicEffectState* state) override;
    void UpdateWorldBound() override;
    // Appends itself to the culler's visible set (or hands itself to the
    // culler's own append).
    void OnVisible(NiCullingProcess& culler) override;
    void PurgeRendererData(NiRenderer* renderer) override;

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    // Refuses a skin whose weights name vertices the model data lacks.
    void PostLinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;
    void ProcessClone(NiCloningProcess& process) override;

protected:
    explicit NiGeometry(NiGeometryData* data = nullptr);
    void CopyMembers(NiGeometry* clone, NiCloningProcess& process);
    // Doubles the instance array (1 when empty); false when memory runs out.
    bool GrowMaterials();
    std::int32_t FindMaterial(const NiMaterial* material) const;

    NiPropertyStatePtr m_spPropertyState;
    NiPropertyState* m_pkPropertyState = nullptr;
    NiDynamicEffectStatePtr m_spEffectState;
    NiDynamicEffectState* m_pkEffectState = nullptr;
    NiGeometryDataPtr m_spModelData;
    NiObjectPtr m_spSkinInstance;
    NiObject* m_pkSkinInstance = nullptr;
    NiMaterialInstance* m_pkMaterials = nullptr;
    std::uint32_t m_uiMaterialCapacity = 0;
    std::uint32_t m_uiMaterialCount = 0;
    std::int32_t m_iActiveMaterial = NO_MATERIAL;
    bool m_bDefaultMaterialDirtyFlag = true;
    std::uint8_t m_ucGeometryType = GEOMETRY_OTHER;
};

NiSmartPointer(NiGeometry);
