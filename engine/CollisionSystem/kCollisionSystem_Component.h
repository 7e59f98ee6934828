/*
 * Passes collision requests straight to the world's view and settles what the caller gets while
 * there is none. A component built for a world asks for its view in the constructor, and a
 * default-constructed one in the post-load call, so each forwarding call checks m_view first. The
 * fallback differs by call: list queries leave their lists as they are, single-result queries
 * report no hit, and collideWorld reports true.
 */
#pragma once
// A world's collision component: the one door through which the game reaches
// collision. It owns the world's collision view and forwards every query to
// it; it also makes the world's collision shape elements.
#include <cstdint>

#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_View.h"
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/WorldSystem/kWorldSystem_WorldComponent.h"

class kCollisionComponent : public kWorldComponent
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 1;
    static constexpr std::int32_t MINIMUM_REVISION = 1;

    // For loading: the view comes with the post-load call.
    kCollisionComponent() = default;
    explicit kCollisionComponent(kWorld& world);
    ~kCollisionComponent();

    void tick(float) {}
    kABCWorldableSystem* getParentSystem() const;

    // The result lists belong to the caller. Without a view nothing is added, and the return value
    // tells whether the list already held entries from an earlier query.
    bool collideGeom(const kGeom& geom, kMask include, kMask exclude, kABCCollisionListener* skip,
                     ktArray<ktCollisionResult<kContactData>>& results)
    {
        if (m_view)
            return m_view->collideGeom(geom, include, exclude, skip, results);
        return !results.isEmpty();
    }
    void raycast(const kVectorF3& origin, const kVectorF3& direction, float length, kMask include,
                 kMask exclude, kABCCollisionListener* skip,
                 ktArray<ktCollisionResult<kRaycastData>>& results)
    {
        if (m_view)
            m_view->raycast(origin, direction, length, include, exclude, skip, results);
    }
    // The nearest hit; a miss writes a zero normal and the largest distance.
    kCollisionInstance* raycast(const kVectorF3& origin, const kVectorF3& direction, float length,
                                kMask include, kMask exclude, kABCCollisionListener* skip, kRaycastData& out);
    bool sweepGeom(const kGeom& geom, const kVectorF3& target, kMask include, kABCCollisionListener* skip,
                   ktArray<ktCollisionResult<kSweepData>>& sweeps,
                   ktArray<ktCollisionResult<kContactData>>& contacts)
    {
        if (m_view)
            return m_view->sweepGeom(geom, target, include, skip, sweeps, contacts);
        // Either list counts: entries left from before in sweeps or in contacts make this true.
        return !sweeps.isEmpty() || !contacts.isEmpty();
    }
    // Returns null without a view and then leaves out unwritten, unlike the single-result raycast,
    // which fills in a miss.
    kCollisionInstance* sweepGeom(const kGeom& geom, const kVectorF3& target, kMask include,
                                  kABCCollisionListener* skip, kSweepData& out)
    {
        return m_view ? m_view->sweepGeom(geom, target, include, skip, out) : nullptr;
    }
    // Without a view this returns false and leaves geom and target as they were.
    bool moveGeom(kGeom& geom, kVectorF3& target, const kVectorF3& moveDirection, kMask include,
                  const kVectorF3& slideDampAxis, kABCCollisionListener* skip)
    {
        return m_view && m_view->moveGeom(geom, target, moveDirection, include, slideDampAxis, skip);
    }
    void beginCollide() {}
    // A missing view counts as success, so a world without one does not report a failed pass.
    bool collideWorld() { return !m_view || m_view->collideWorld(); }
    void endCollide() {}

    kCollisionSphere* loadCollisionSphere(float radius, kMask collider, kMask collidesWith);
    kCollisionBox* loadCollisionBox(const kVectorF3& halfExtents, kMask collider, kMask collidesWith);

    // May be null, for example between default construction and the post-load call.
    kCollisionView* getView() const { return m_view; }

    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe& scribe);

private:
    void createView();

    // Owned: made by createView, then taken out of the world and deleted by the destructor.
    kCollisionView* m_view = nullptr;
};

void registerFactory_kCollisionComponent();
