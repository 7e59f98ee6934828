#pragma once
// Collision shape elements: the shared definition of a sphere or box shape
// in a world, with the categories it belongs to (collider mask) and reacts
// to (collides-with mask). Instances of them are the placed shapes.
#include <cstdint>

#include "engine/CollisionSystem/kCollisionSystem_Geom.h"
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"

class kCollisionElement : public kElement
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 1;
    static constexpr std::int32_t MINIMUM_REVISION = 1;
    // The largest radius or half extent a stored shape may have: a shape's
    // broad-phase link block grows with the square of its size.
    static constexpr float MAX_SIZE = 4096.0f;

    kCollisionElement() = default;
    kCollisionElement(kMask collider, kMask collidesWith, kWorldComponent& component)
        : kElement(component), m_colliderMask(collider), m_collidesWithMask(collidesWith)
    {
    }

    virtual float getRadius() const = 0;
    virtual std::int32_t getType() const = 0;
    virtual void loadShape() {}
    virtual void unloadShape() {}
    virtual bool shapeLoaded() const { return true; }

    // A collision instance at transform: radius getRadius(), properties
    // collision and unticked, this element's masks.
    kInstance* createInstance(const kTransform& transform);

    kMask getColliderMask() const { return m_colliderMask; }
    kMask getCollidesWithMask() const { return m_collidesWithMask; }

    virtual void scribecall_transcribe(kScribe& scribe);

protected:
    // Loading: a size must be finite, not negative and at most MAX_SIZE;
    // otherwise the archive fails with a message naming the record.
    static bool checkSize(kScribe& scribe, const char* record, const char* field, float size);

private:
    kMask m_colliderMask = 0;
    kMask m_collidesWithMask = 0;
};

class kCollisionBox : public kCollisionElement
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kCollisionBox() = default;
    kCollisionBox(kMask collider, kMask collidesWith, kWorldComponent& component)
        : kCollisionElement(collider, collidesWith, component)
    {
    }

    float getRadius() const { return m_radius; }
    std::int32_t getType() const { return kGeom::BOX; }
    const kVectorF3& getHalfExtents() const { return m_halfExtents; }

    // Stores the half extents, takes their length as the radius, and marks
    // the element loaded.
    void loadElement(const kVectorF3& halfExtents);

    virtual void scribecall_transcribe(kScribe& scribe);
    // The stored radius is not trusted: it is recomputed from the extents.
    void scribecall_onPostLoad(kScribe& scribe);

private:
    kVectorF3 m_halfExtents;
    float m_radius = 0.0f;
};

class kCollisionSphere : public kCollisionElement
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kCollisionSphere() = default;
    kCollisionSphere(kMask collider, kMask collidesWith, kWorldComponent& component)
        : kCollisionElement(collider, collidesWith, component)
    {
    }

    float getRadius() const { return m_radius; }
    std::int32_t getType() const { return kGeom::SPHERE; }

    void loadElement(float radius);

    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe& scribe);

private:
    float m_radius = 0.0f;
};

// The mask record of archives: an object with the single field "Mask".
void transcribeMask(kScribe& scribe, const char* name, kMask& mask);

void registerFactory_kCollisionElement();
void registerFactory_kCollisionBox();
void registerFactory_kCollisionSphere();
