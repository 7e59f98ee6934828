#pragma once
// A point light limited to a cone around the world image of the model x
// axis: full intensity inside the inner angle, cut off at the outer angle.
// Angles are degrees; their cosines are cached when they are set or loaded.
#include "scenegraph/main/NiMain_PointLight.h"

class NiSpotLight : public NiPointLight
{
    NiDeclareRTTI

public:
    NiSpotLight() { SetEffectType(SPOT_LIGHT); }
    ~NiSpotLight() override = default;

    static NiObject* CreateObject(const NiMemObject* owner);

    const NiPoint3& GetWorldDirection() const { return m_kWorldDir; }
    float GetSpotAngle() const { return m_fOuterSpotAngle; }
    void SetSpotAngle(float degrees);
    float GetInnerSpotAngle() const { return m_fInnerSpotAngle; }
    void SetInnerSpotAngle(float degrees);
    float GetSpotExponent() const { return m_fSpotExponent; }
    void SetSpotExponent(float exponent)
    {
        m_fSpotExponent = exponent;
        IncRevisionID();
    }
    float GetSpotAngleCos() const { return m_fOuterSpotAngleCos; }
    float GetInnerSpotAngleCos() const { return m_fInnerSpotAngleCos; }

    // cos(pi * degrees / 180): the argument in single precision, the cosine
    // in double, the result stored as float.
    static float AngleCosine(float degrees);

    // The point-light step, then the direction: the revision rises by two.
    void UpdateWorldData() override;
    NiObject* CreateClone(NiCloningProcess& process) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;

protected:
    void CopyMembers(NiSpotLight* clone, NiCloningProcess& process);

    NiPoint3 m_kWorldDir = NiPoint3(1.0f, 0.0f, 0.0f);
    float m_fOuterSpotAngle = 0.0f;
    float m_fInnerSpotAngle = 0.0f;
    float m_fSpotExponent = 1.0f;
    // The cosines of the zero angles until an angle is set or loaded.
    float m_fOuterSpotAngleCos = 1.0f;
    float m_fInnerSpotAngleCos = 1.0f;
};

NiSmartPointer(NiSpotLight);
