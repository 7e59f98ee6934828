#pragma once
// The common base of the four light classes: a dimmer and the ambient,
// diffuse and specular colours. Every setter raises the revision so that a
// renderer caching the light sees the change.
#include "scenegraph/main/NiMain_Color.h"
#include "scenegraph/main/NiMain_DynamicEffect.h"

class NiLight : public NiDynamicEffect
{
    NiDeclareRTTI

public:
    // Tells the renderer first, so it can drop what it keeps for the light.
    ~NiLight() override;

    float GetDimmer() const { return m_fDimmer; }
    void SetDimmer(float dimmer)
    {
        m_fDimmer = dimmer;
        IncRevisionID();
    }
    const NiColor& GetAmbientColor() const { return m_kAmb; }
    void SetAmbientColor(const NiColor& c)
    {
        m_kAmb = c;
        IncRevisionID();
    }
    const NiColor& GetDiffuseColor() const { return m_kDiff; }
    void SetDiffuseColor(const NiColor& c)
    {
        m_kDiff = c;
        IncRevisionID();
    }
    const NiColor& GetSpecularColor() const { return m_kSpec; }
    void SetSpecularColor(const NiColor& c)
    {
        m_kSpec = c;
        IncRevisionID();
    }

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;

protected:
    NiLight() = default;
    void CopyMembers(NiLight* clone, NiCloningProcess& process);

    float m_fDimmer = 1.0f;
    NiColor m_kAmb = NiColor(1.0f, 1.0f, 1.0f);
    NiColor m_kDiff = NiColor(1.0f, 1.0f, 1.0f);
    NiColor m_kSpec = NiColor(1.0f, 1.0f, 1.0f);
};

NiSmartPointer(NiLight);
