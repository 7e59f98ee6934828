#pragma once
// A collision shape placed in a world: an instance of a sphere or box
// element carrying its world-space geom, its two masks, the listener its
// owner wants told about collisions, and the broad phase's links for it.
#include <cstddef>
#include <cstdint>

#include "engine/CollisionSystem/kCollisionSystem_Geom.h"
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"

class kCollisionInstance;
struct tGeomLink;

// How placed shapes tell their owners about collisions.
class kABCCollisionListener
{
public:
    // The engine's interface query, by which the game finds the object
    // behind a listener: the byte offset of the named interface inside the
    // object, -1 when it has none. Game objects answer it.
    virtual std::ptrdiff_t getThunk(const char* name) const = 0;
    virtual ~kABCCollisionListener() = default;
    // contact is from self's side: its normal pushes self away from other.
    virtual void onCollide(kCollisionInstance& self, kCollisionInstance& other,
                           kABCCollisionListener* otherListener, const kContactData& contact) = 0;
};

// An inclusive rectangle of grid cells.
struct tCellRect
{
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = -1;
    std::int32_t y1 = -1;
    bool operator==(const tCellRect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
    std::int64_t getCellCount() const
    {
        return (static_cast<std::int64_t>(x1) - x0 + 1) * (static_cast<std::int64_t>(y1) - y0 + 1);
    }
};

struct kPlacedGeom : kGeom
{
    tCellRect coverage;
    std::int32_t visitStamp = 0;
    std::int32_t linkCount = 0;
    tGeomLink* links = nullptr;
    // At most 411 x 411 links (the largest radius the space takes).
    std::int32_t linkCapacity : 31 = 0;
    // Its coverage holds where it moved to, and its re-link waits in the
    // space's queue of moves. A bit beside the capacity: the geom stays as
    // large as it was, and so do the instances that hold it.
    bool relinkPending : 1 = false;
    // The latest of its close pairs in the hash space, -1 for none; the rest
    // are chained through the space's pair links.
    std::int32_t pairHead = -1;
    kMask colliderMask = 0;
    kMask collidesWithMask = 0;
    kABCCollisionListener* listener = nullptr;
    kCollisionInstance* owner = nullptr;

    kMask getColliderMask() const { return colliderMask; }
    kMask getCollidesWithMask() const { return collidesWithMask; }
    void initialiseCollisionMasks(kMask collider, kMask collidesWith)
    {
        colliderMask = collider;
        collidesWithMask = collidesWith;
    }
};

static_assert(sizeof(kPlacedGeom) == 144, "the pending re-link shares the capacity's word");

class kCollisionInstance : public kInstance
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 2;
    static constexpr std::int32_t MINIMUM_REVISION = 2;

    kCollisionInstance() { m_geom.owner = this; }
    kCollisionInstance(kElement& element, const kTransform& transform, float radius, std::uint32_t properties,
                       kMask collider, kMask collidesWith);
    virtual ~kCollisionInstance() = default;

    // Rebuilds the geom from the element, the transform and the radius.
    void initialiseGeom();
    void initialiseCollisionMasks(kMask collider, kMask collidesWith)
    {
        m_geom.initialiseCollisionMasks(collider, collidesWith);
    }
    // Switches the shape in or out of the broad phase at the next commit.
    void setEnabled(bool enabled) { submitPropertyChangeTransaction(PROPERTY_COLLISION, enabled); }
    void setListener(kABCCollisionListener* listener) { m_geom.listener = listener; }
    kABCCollisionListener* getListener() const { return m_geom.listener; }

    kPlacedGeom& getPlacedGeom() { return m_geom; }
    const kPlacedGeom& getPlacedGeom() const { return m_geom; }

    // Collision shapes stay active whatever ring they are in.
    void ring(std::int32_t oldRing, std::int32_t newRing);
    void onActivate();
    void onDeactivate();
    // Moves and turns the geom; its size stays (a new scale applies only
    // when the geom is rebuilt).
    void onTransformModified();
    void onRadiusModified() {}

    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe& scribe);

private:
    kPlacedGeom m_geom;
};

void registerFactory_kCollisionInstance();
