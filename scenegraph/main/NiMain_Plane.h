#pragma once
// The plane of points x with normal . x = constant; the normal is kept as
// given (not normalised).
#include "scenegraph/main/NiMain_Point3.h"

class NiPlane
{
public:
    NiPlane() : m_kNormal(NiPoint3::ZERO), m_fConstant(0.0f) {}
    NiPlane(const NiPoint3& normal, float constant) : m_kNormal(normal), m_fConstant(constant) {}
    NiPlane(const NiPoint3& normal, const NiPoint3& point) : m_kNormal(normal), m_fConstant(normal * point) {}

    const NiPoint3& GetNormal() const { return m_kNormal; }
    void SetNormal(const NiPoint3& normal) { m_kNormal = normal; }
    float GetConstant() const { return m_fConstant; }
    void SetConstant(float constant) { m_fConstant = constant; }
    // normal . p - constant: positive on the side the normal points to.
    float Distance(const NiPoint3& p) const { return m_kNormal * p - m_fConstant; }

    bool operator==(const NiPlane& p) const { return m_kNormal == p.m_kNormal && m_fConstant == p.m_fConstant; }
    bool operator!=(const NiPlane& p) const { return !(*this == p); }

    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;

private:
    NiPoint3 m_kNormal;
    float m_fConstant;
};
