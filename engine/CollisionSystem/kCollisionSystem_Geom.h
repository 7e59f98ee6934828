#pragma once
// kGeom: a collision shape, a sphere or an axis-aligned box, placed by its
// centre. The box stands in for the level's solid geometry until meshes
// exist; callers only build spheres.
#include "engine/Math/kMath_Vector.h"

class kGeom
{
public:
    enum keShape
    {
        SPHERE,
        BOX,
    };

    kGeom() = default;
    kGeom(const kVectorF3& centre, float radius) : m_shape(SPHERE), m_centre(centre), m_radius(radius) {}
    static kGeom box(const kVectorF3& centre, const kVectorF3& halfExtents)
    {
        kGeom g;
        g.m_shape = BOX;
        g.m_centre = centre;
        g.m_half = halfExtents;
        return g;
    }

    keShape getShape() const { return m_shape; }
    const kVectorF3& getCentre() const { return m_centre; }
    void setCentre(const kVectorF3& centre) { m_centre = centre; }
    float getRadius() const { return m_radius; }
    const kVectorF3& getHalfExtents() const { return m_half; }

    bool intersectsSphere(const kVectorF3& centre, float radius) const;
    // The nearest point of the shape to p (p itself when inside).
    kVectorF3 closestPoint(const kVectorF3& p) const;

private:
    keShape m_shape = SPHERE;
    kVectorF3 m_centre;
    float m_radius = 0.0f;
    kVectorF3 m_half;
};
