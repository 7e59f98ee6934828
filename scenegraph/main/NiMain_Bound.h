#pragma once
// Bounding sphere. A radius of 0 marks an empty bound.
#include "scenegraph/main/NiMain_Transform.h"

class NiBound
{
public:
    NiBound() : m_kCenter(NiPoint3::ZERO), m_fRadius(0.0f) {}
    NiBound(const NiPoint3& center, float radius) : m_kCenter(center), m_fRadius(radius) {}

    const NiPoint3& GetCenter() const { return m_kCenter; }
    float GetRadius() const { return m_fRadius; }
    void SetCenter(const NiPoint3& c) { m_kCenter = c; }
    void SetRadius(float r) { m_fRadius = r; }
    void SetCenterAndRadius(const NiPoint3& c, float r)
    {
        m_kCenter = c;
        m_fRadius = r;
    }

    // The sphere around the box of the points, centred on the box; a count
    // of 0 or less gives the empty bound at the origin.
    void ComputeFromData(int count, const NiPoint3* points);
    // Grows this sphere to enclose other.
    void Merge(const NiBound* other);
    // this := model carried through t.
    void Update(const NiBound& model, const NiTransform& t);

    bool operator==(const NiBound& b) const { return m_fRadius == b.m_fRadius && m_kCenter == b.m_kCenter; }
    bool operator!=(const NiBound& b) const { return !(*this == b); }

    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;

    static constexpr float ms_fTolerance = 1e-6f;

private:
    NiPoint3 m_kCenter;
    float m_fRadius;
};
