/*
 * Builds, stores and checks the sphere and box shapes that collision instances share. A shape gets
 * its size either from loadElement or from an archive; both ways end with the ELEMENT_LOADED flag
 * set. Reading goes through the base class first, then the class's own revision and fields, and
 * the post-load call finishes the shape. Sizes are checked only while reading an archive, so
 * direct callers of loadElement must pass sensible ones.
 */
#include "engine/CollisionSystem/kCollisionSystem_Element.h"

#include <cmath>

#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

TESSAN_DEFINE_TYPEINFO(kCollisionElement, kElement)
TESSAN_DEFINE_ABSTRACT_FACTORY(kCollisionElement, kElement)

TESSAN_DEFINE_TYPEINFO(kCollisionBox, kCollisionElement)
TESSAN_DEFINE_FACTORY(kCollisionBox, kCollisionElement)

TESSAN_DEFINE_TYPEINFO(kCollisionSphere, kCollisionElement)
TESSAN_DEFINE_FACTORY(kCollisionSphere, kCollisionElement)

void transcribeMask(kScribe& scribe, const char* name, kMask& mask)
{
    scribe.transcribeSection(name, [&] { scribe.transcribe("Mask", mask); });
}

kInstance* kCollisionElement::createInstance(const kTransform& transform)
{
    // getRadius is virtual, so a sphere passes its own radius and a box its half diagonal.
    return admit(new kCollisionInstance(*this, transform, getRadius(),
                                        kInstance::PROPERTY_COLLISION | kInstance::PROPERTY_UNTICKED,
                                        m_colliderMask, m_collidesWithMask));
}

void kCollisionElement::scribecall_transcribe(kScribe& scribe)
{
    kElement::scribecall_transcribe(scribe);
    const std::int32_t revision =
        scribe.transcribeRevision("kCollisionElement", CURRENT_REVISION, MINIMUM_REVISION);
    // With a revision outside the supported range the fields are not touched and the masks keep
    // their values.
    if (revision < MINIMUM_REVISION || revision > CURRENT_REVISION)
        return;
    transcribeMask(scribe, "ColliderMask", m_colliderMask);
    transcribeMask(scribe, "CollidesWithMask", m_collidesWithMask);
}

bool kCollisionElement::checkSize(kScribe& scribe, const char* record, const char* field, float size)
{
    // Writing needs no check, and after an earlier failure a second message is not raised.
    if (!scribe.isReading() || scribe.failed())
        return true;
    // Both ends are allowed: 0 and 4096 pass, while -1, 4097, infinity and NaN fail.
    if (std::isfinite(size) && size >= 0.0f && size <= MAX_SIZE)
        return true;
    kString message;
    message.printf("%s \"%s\": size %g is not a finite value in 0..%g", record, field,
                   static_cast<double>(size), static_cast<double>(MAX_SIZE));
    scribe.flagFailure(message);
    return false;
}

void kCollisionBox::loadElement(const kVectorF3& halfExtents)
{
    m_halfExtents = halfExtents;
    // A vector taken from a kGeom carries a shape tag in w; clear it so that only sizes are
    // stored.
    m_halfExtents.w = 0.0f;
    // The radius reaches the corners: half extents (3, 4, 12) give 13.
    m_radius = m_halfExtents.length();
    setStateFlags(ELEMENT_LOADED);
}

void kCollisionBox::scribecall_transcribe(kScribe& scribe)
{
    kCollisionElement::scribecall_transcribe(scribe);
    const std::int32_t revision =
        scribe.transcribeRevision("kCollisionBox", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision < MINIMUM_REVISION || revision > CURRENT_REVISION)
        return;
    scribe.transcribe("Extents", m_halfExtents);
    scribe.transcribe("Radius", m_radius);
    const char* const fields[3] = {"Extents X", "Extents Y", "Extents Z"};
    const float sizes[3] = {m_halfExtents.x, m_halfExtents.y, m_halfExtents.z};
    // Stops at the first bad extent. The limit holds for each extent alone, so a box of three
    // extents of 4096 passes although its radius is about 7094.
    for (std::int32_t i = 0; i < 3; ++i)
        if (!checkSize(scribe, "kCollisionBox", fields[i], sizes[i]))
            return;
}

void kCollisionBox::scribecall_onPostLoad(kScribe& scribe)
{
    kCollisionElement::scribecall_onPostLoad(scribe);
    loadElement(m_halfExtents);
}

void kCollisionSphere::loadElement(float radius)
{
    m_radius = radius;
    setStateFlags(ELEMENT_LOADED);
}

void kCollisionSphere::scribecall_transcribe(kScribe& scribe)
{
    kCollisionElement::scribecall_transcribe(scribe);
    const std::int32_t revision =
        scribe.transcribeRevision("kCollisionSphere", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision < MINIMUM_REVISION || revision > CURRENT_REVISION)
        return;
    scribe.transcribe("SphereRadius", m_radius);
    // Unlike a box's radius, this one is used as read, so it is checked itself.
    checkSize(scribe, "kCollisionSphere", "SphereRadius", m_radius);
}

void kCollisionSphere::scribecall_onPostLoad(kScribe& scribe)
{
    kCollisionElement::scribecall_onPostLoad(scribe);
    // The radius is already in place from the archive; only the flag is left to set.
    setStateFlags(ELEMENT_LOADED);
}
