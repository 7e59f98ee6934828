#pragma once
// A rigid transform with uniform scale: a point x maps to s (R x) + t.
#include "scenegraph/main/NiMain_Matrix3.h"

class NiTransform
{
public:
    NiMatrix3 m_Rotate;
    NiPoint3 m_Translate;
    float m_fScale;

    // Leaves the fields unset, like the other value types.
    NiTransform() = default;

    void MakeIdentity()
    {
        m_Rotate = NiMatrix3::IDENTITY;
        m_Translate = NiPoint3::ZERO;
        m_fScale = 1.0f;
    }

    bool operator!=(const NiTransform& t) const
    {
        return m_Rotate != t.m_Rotate || m_Translate != t.m_Translate || m_fScale != t.m_fScale;
    }
    bool operator==(const NiTransform& t) const { return !(*this != t); }

    // this o child: rotation R Rc, translation t + s (R tc), scale s sc.
    NiTransform operator*(const NiTransform& child) const;
    // Maps a point of this transform's space into the outer space.
    NiPoint3 operator*(const NiPoint3& p) const { return m_Translate + (m_Rotate * p) * m_fScale; }

    // out := the inverse: R^T, 1/s, (1/s) R^T (-t). A zero or non-finite
    // scale has no inverse: out then gets R^T, scale 0 and translation 0
    // (everything collapses to the origin instead of spreading infinities)
    // and the answer is false.
    bool Invert(NiTransform& out) const;

    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;
};
