/*
 * Builds and keeps up the world-space geom of one placed shape. The element, transform and radius
 * become a sphere or a box at construction and again after loading, because only the two masks are
 * transcribed here and the geom must be derived anew. Later moves update just the position and,
 * for a box, its axes. Activation is passed on to the element, which loads or unloads its shape.
 */
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"

#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

TESSAN_DEFINE_TYPEINFO(kCollisionInstance, kInstance)
TESSAN_DEFINE_FACTORY(kCollisionInstance, kInstance)

kCollisionInstance::kCollisionInstance(kElement& element, const kTransform& transform, float radius,
                                       std::uint32_t properties, kMask collider, kMask collidesWith)
    : kInstance(element, transform, radius, properties)
{
    m_geom.initialiseCollisionMasks(collider, collidesWith);
    m_geom.owner = this;
    initialiseGeom();
}

void kCollisionInstance::initialiseGeom()
{
    const kTransform& transform = getTransform();
    const float scale = transform.getScale();
    m_geom.centre = transform.getTranslate();
    const kCollisionBox* box = tessan_cast<kCollisionBox>(getElement());
    if (!box)
    {
        m_geom.centre.w = getRadius() * scale;
        m_geom.halfExtents = kVectorF3();
        m_geom.halfExtents.w = kGeom::SPHERE_FLOAT;
        return;
    }
    m_geom.halfExtents = box->getHalfExtents() * scale;
    // The bounding radius of a box is its half diagonal, not the instance's radius: scaled half
    // extents of 3, 4 and 12 give 13.
    m_geom.centre.w = m_geom.halfExtents.length();
    m_geom.halfExtents.w = kGeom::BOX_FLOAT;
    m_geom.basis.set(transform.getRotate());
}

void kCollisionInstance::ring(std::int32_t, std::int32_t)
{
    submitActivationTransaction();
}

void kCollisionInstance::onActivate()
{
    if (kCollisionElement* element = tessan_cast<kCollisionElement>(getElement()))
        element->loadShape();
}

void kCollisionInstance::onDeactivate()
{
    if (kCollisionElement* element = tessan_cast<kCollisionElement>(getElement()))
        element->unloadShape();
}

void kCollisionInstance::onTransformModified()
{
    // The radius shares the centre's vector as its w, so it is saved across the assignment of the
    // new translation.
    const float radius = m_geom.centre.w;
    m_geom.centre = getTransform().getTranslate();
    m_geom.centre.w = radius;
    if (m_geom.getGeomType() == kGeom::BOX)
        m_geom.basis.set(getTransform().getRotate());
}

void kCollisionInstance::scribecall_transcribe(kScribe& scribe)
{
    kInstance::scribecall_transcribe(scribe);
    const std::int32_t revision =
        scribe.transcribeRevision("kCollisionInstance", CURRENT_REVISION, MINIMUM_REVISION);
    // Any revision but 2 leaves the masks as they were.
    if (revision < MINIMUM_REVISION || revision > CURRENT_REVISION)
        return;
    transcribeMask(scribe, "ColliderMask", m_geom.colliderMask);
    transcribeMask(scribe, "CollidesWithMask", m_geom.collidesWithMask);
}

void kCollisionInstance::scribecall_onPostLoad(kScribe& scribe)
{
    kInstance::scribecall_onPostLoad(scribe);
    initialiseGeom();
}
