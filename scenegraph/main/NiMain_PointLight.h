#pragma once
// Light from the world position of the object, weakened with distance d by
// 1 / (constant + linear d + quadratic d^2).
#include "scenegraph/main/NiMain_Light.h"

class NiPointLight : public NiLight
{
    NiDeclareRTTI

public:
    NiPointLight() { SetEffectType(POINT_LIGHT); }
    ~NiPointLight() override = default;

    static NiObject* CreateObject(const NiMemObject* owner);

    float GetConstantAttenuation() const { return m_fAtten0; }
    void SetConstantAttenuation(float a)
    {
        m_fAtten0 = a;
        IncRevisionID();
    }
    float GetLinearAttenuation() const { return m_fAtten1; }
    void SetLinearAttenuation(float a)
    {
        m_fAtten1 = a;
        IncRevisionID();
    }
    float GetQuadraticAttenuation() const { return m_fAtten2; }
    void SetQuadraticAttenuation(float a)
    {
        m_fAtten2 = a;
        IncRevisionID();
    }
    // The light's position is its world translation.
    const NiPoint3& GetWorldLocation() const { return m_kWorld.m_Translate; }

    // The position moves with the world transform: the revision rises.
    void UpdateWorldData() override;
    NiObject* CreateClone(NiCloningProcess& process) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;

protected:
    void CopyMembers(NiPointLight* clone, NiCloningProcess& process);

    float m_fAtten0 = 0.0f;
    float m_fAtten1 = 1.0f;
    float m_fAtten2 = 0.0f;
};

NiSmartPointer(NiPointLight);
