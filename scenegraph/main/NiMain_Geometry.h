#pragma once
// The drawable leaf of the scene graph as culling and sorting see it: it
// keeps the property and effect states gathered for it, hands itself to the
// culler when it may be visible, and draws itself on request. Geometry data,
// skinning and the stream record belong to the content classes built on it.
#include "scenegraph/main/NiMain_AVObject.h"
#include "scenegraph/main/NiMain_DynamicEffect.h"

class NiGeometry : public NiAVObject
{
    NiDeclareRTTI

public:
    ~NiGeometry() override = default;

    // Draws at once with the stored states.
    virtual void RenderImmediate(NiRenderer* renderer) = 0;

    // The state stored by the last property pass; null before the first.
    NiPropertyStatePtr GetPropertyState() const { return m_spPropertyState; }
    NiDynamicEffectState* GetEffectState() const { return m_spEffectState; }
    void SetPropertyState(NiPropertyState* state) { m_spPropertyState = state; }
    void SetEffectState(NiDynamicEffectState* state) { m_spEffectState = state; }

    // Appends itself to the culler's visible set.
    void OnVisible(NiCullingProcess& culler) override;
    void UpdatePropertiesDownward(NiPropertyState* state) override;
    void UpdateEffectsDownward(NiDynamicEffectState* state) override;

protected:
    NiGeometry() = default;
    void CopyMembers(NiGeometry* clone, NiCloningProcess& process);

    NiPropertyStatePtr m_spPropertyState;
    NiDynamicEffectStatePtr m_spEffectState;
};

NiSmartPointer(NiGeometry);
