#pragma once
// aPath: a route of waypoints placed in a level, walked by computer and
// scripted controllers through an aPathIterator. A circular path goes from
// its last waypoint back to its first; on an open one the walker turns round
// at each end.
// Limitations:
// [ ] debug drawing: the debug switch is kept, nothing is drawn
#include <cstdint>

#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

class aPath;

// One walker's place on a path. Users read current, changed and endReached
// and write direction. The path is held by handle: a script may destroy it
// while walkers hold iterators on it, and from then on the iterator walks
// nothing (no destination is reached, the closest waypoint stays put).
class aPathIterator : public kPooledObject
{
public:
    aPathIterator(const aPath& path, bool circular, std::int32_t count);

    // The path walked, null once it was destroyed.
    const aPath* getPath() const;

    // First waypoint, forwards, no flags.
    void processResetMessage();
    // Clears the flags; whether position is at the destination. Callers
    // step with incrementWaypoint when it is.
    bool update(const kVectorF3& position);
    // One step in direction: circular paths wrap, open ones reflect at
    // their ends.
    void incrementWaypoint();
    // Destination, previous waypoint and step counter all become index.
    void setWaypoint(std::int32_t index);
    void setClosestWaypoint(const kVectorF3& position);
    // The current waypoint in world space; (0, 0, 0) without a path.
    kVectorF3 getDestination() const;
    bool atDestination(const kVectorF3& position) const;

    std::int32_t current = 0;
    // The waypoint left by the last step: the last one reached.
    std::int32_t previous = 0;
    std::int32_t stepCounter = 0;
    std::int32_t direction = 1;
    bool circular;
    std::int32_t count;
    std::int32_t period;
    bool changed = false;
    bool endReached = false;

private:
    kGameObjectHandle m_path;
};

class aPath : public kGameObject
{
    TESSAN_DECLARE_TYPEINFO();

public:
    static const kToken DDFVALUE_PATH_IS_CIRCULAR;
    static const kToken DDFVALUE_WAYPOINT_DISTANCE_TOLERANCE;
    static const kToken DDFVALUE_WAYPOINTS;

    // The base items, then "pathIsCircular", "waypointDistanceTolerance" and
    // "waypoints" from the object record. False with err set at the first
    // missing item; false with err empty for a path without waypoints.
    bool initialise(const kGameObjectRecord& record, const kGameObjectArchetype& archetype, kString& err);

    // Waypoints are in the path's own space; a position counts as at a
    // waypoint when it lies strictly within tolerance on every axis.
    bool setRoute(bool circular, const kVectorF3& tolerance, const ktArray<kVectorF3>& waypoints);

    // A new iterator on this path's heap, or null; given back with
    // releaseIterator, which needs no path: at a level's end the path may
    // be destroyed before the walkers that hold its iterators.
    aPathIterator* createIterator() const;
    static void releaseIterator(aPathIterator& iterator);

    // World space; (0, 0, 0) past the last waypoint. index >= 0.
    kVectorF3 getWaypointPosition(std::int32_t index) const;
    bool isCloseEnoughToWaypoint(const kVectorF3& position, std::int32_t index) const;
    // The same test against a waypoint position already in world space.
    bool isCloseEnoughToPosition(const kVectorF3& position, const kVectorF3& waypoint) const;
    // The nearest waypoint; the lowest index among equally near ones.
    std::int32_t getClosestWaypoint(const kVectorF3& position) const;

    bool isCircular() const { return m_circular; }
    std::int32_t getWaypointCount() const { return m_waypoints.getCount(); }

    static void DEBUGshouldDrawPath(bool on) { s_drawPath = on; }
    static bool DEBUGisDrawingPath() { return s_drawPath; }

private:
    // Sizes the world-space copy of the route after the route changed.
    void resetWorldWaypoints();

    bool m_circular = false;
    kVectorF3 m_tolerance;
    ktArray<kVectorF3> m_waypoints;
    // The waypoints in world space for m_worldTransform: every walker asks
    // for its destination several times a frame and paths rarely move, so
    // they are transformed again only when the path's transform differs (bit
    // for bit) from the one they were made with. Empty when it could not be
    // allocated; the positions are then transformed at each request.
    mutable ktArray<kVectorF3> m_worldWaypoints;
    mutable kTransform m_worldTransform;
    mutable bool m_worldValid = false;
    kColour m_debugColour;

    static bool s_drawPath;
};
