#pragma once
// The six numbers of a camera's view volume: for a perspective frustum the
// side values are slopes at unit distance, for an orthographic one
// distances.
class NiFrustum
{
public:
    float m_fLeft, m_fRight, m_fTop, m_fBottom, m_fNear, m_fFar;
    bool m_bOrtho;

    // Sets only the projection kind; the caller fills the six numbers.
    explicit NiFrustum(bool ortho = false) : m_bOrtho(ortho) {}
    NiFrustum(float left, float right, float top, float bottom, float nearPlane, float farPlane, bool ortho)
        : m_fLeft(left), m_fRight(right), m_fTop(top), m_fBottom(bottom), m_fNear(nearPlane), m_fFar(farPlane),
          m_bOrtho(ortho)
    {
    }

    bool operator==(const NiFrustum& f) const
    {
        return m_fLeft == f.m_fLeft && m_fRight == f.m_fRight && m_fTop == f.m_fTop && m_fBottom == f.m_fBottom &&
               m_fNear == f.m_fNear && m_fFar == f.m_fFar && m_bOrtho == f.m_bOrtho;
    }
    bool operator!=(const NiFrustum& f) const { return !(*this == f); }
};
