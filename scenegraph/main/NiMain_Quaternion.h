/*
 * Holds four floats with exact comparison and an identity constant.
 */
#pragma once
// Rotation quaternion, stored w first.
class NiQuaternion
{
public:
    float m_fW, m_fX, m_fY, m_fZ;

    NiQuaternion() = default;
    constexpr NiQuaternion(float w, float x, float y, float z) : m_fW(w), m_fX(x), m_fY(y), m_fZ(z) {}

    // A unit q and its negation describe the same rotation but compare unequal here.
    bool operator==(const NiQuaternion& q) const
    {
        return m_fW == q.m_fW && m_fX == q.m_fX && m_fY == q.m_fY && m_fZ == q.m_fZ;
    }

    static const NiQuaternion IDENTITY;
};
