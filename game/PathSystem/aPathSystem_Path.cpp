/*
 * Answers where a route's waypoints lie in the world and steps walkers along them. A path gets its
 * route from initialise or setRoute, and createIterator then hands out walkers that copy its
 * circular flag and waypoint count. A walker's frame is update with its position, then
 * incrementWaypoint if that returned true. Destination and arrival are asked of the path through
 * the handle at each call, and the path answers from a world-space cache that getWaypointPosition
 * refills.
 */
#include "game/PathSystem/aPathSystem_Path.h"

#include <cstring>

#include "engine/External/kExternal_System.h"
#include "engine/Math/kMath.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aPath, kGameObject)

const kToken aPath::DDFVALUE_PATH_IS_CIRCULAR("pathIsCircular");
const kToken aPath::DDFVALUE_WAYPOINT_DISTANCE_TOLERANCE("waypointDistanceTolerance");
const kToken aPath::DDFVALUE_WAYPOINTS("waypoints");
bool aPath::s_drawPath = false;

// The period is the number of steps after which the indices repeat: 4 waypoints give 4 on a
// circular path (0 1 2 3) and 6 on an open one (0 1 2 3 2 1).
aPathIterator::aPathIterator(const aPath& path_, bool circular_, std::int32_t count_)
    : circular(circular_), count(count_), period(circular_ ? count_ : 2 * count_ - 2),
      m_path(const_cast<aPath*>(&path_))
{
    processResetMessage();
}

const aPath* aPathIterator::getPath() const
{
    // Only the path made this iterator, and the handle never names another
    // object: the cast is exact.
    return static_cast<const aPath*>(m_path.get());
}

void aPathIterator::processResetMessage()
{
    current = previous = stepCounter = 0;
    direction = 1;
    changed = endReached = false;
}

bool aPathIterator::update(const kVectorF3& position)
{
    // The flags describe a single step, so they last from incrementWaypoint until the next update.
    changed = endReached = false;
    return atDestination(position);
}

void aPathIterator::incrementWaypoint()
{
    stepCounter += direction;
    std::int32_t index = 0;
    // An open path of one waypoint has no period: its walker stays put.
    if (period > 0)
    {
        // The remainder takes the sign of the counter, so walking backwards past 0 needs the
        // period added. On an open path of 4, counter 4 gives index 6 - 4 = 2, and counter -1
        // gives r = 5 and index 1.
        std::int32_t r = stepCounter % period;
        if (r < 0)
            r += period;
        index = r < count ? r : period - r;
    }
    changed = index != current;
    const aPath* path = getPath();
    const std::int32_t last = (path ? path->getWaypointCount() : count) - 1;
    // Tested against the waypoint being left, so it must run before current is overwritten: the
    // flag comes up on the step away from an end, not on arrival there.
    endReached = (current == 0 && direction == -1) || (current == last && direction == 1);
    previous = current;
    current = index;
}

void aPathIterator::setWaypoint(std::int32_t index)
{
    // The counter is set as well because incrementWaypoint derives the next index from it, not
    // from current.
    current = previous = stepCounter = index;
}

void aPathIterator::setClosestWaypoint(const kVectorF3& position)
{
    if (const aPath* path = getPath())
        setWaypoint(path->getClosestWaypoint(position));
}

kVectorF3 aPathIterator::getDestination() const
{
    const aPath* path = getPath();
    return path ? path->getWaypointPosition(current) : kVectorF3(0.0f, 0.0f, 0.0f);
}

bool aPathIterator::atDestination(const kVectorF3& position) const
{
    const aPath* path = getPath();
    return path && path->isCloseEnoughToWaypoint(position, current);
}

bool aPath::initialise(const kGameObjectRecord& record, const kGameObjectArchetype& archetype, kString& err)
{
    if (!kGameObject::initialise(record, archetype, err) ||
        !aReadRecordItem(record, DDFVALUE_PATH_IS_CIRCULAR, m_circular, err) ||
        !aReadRecordItem(record, DDFVALUE_WAYPOINT_DISTANCE_TOLERANCE, m_tolerance, err) ||
        !aReadRecordItem(record, DDFVALUE_WAYPOINTS, m_waypoints, err))
        return false;
    if (m_waypoints.getCount() == 0)
        return false;
    resetWorldWaypoints();
    // Separate statements fix the order of the three draws; as constructor arguments their order
    // would be unspecified.
    const float blue = static_cast<float>(kSystem::rand()) / 32767.0f;
    const float green = static_cast<float>(kSystem::rand()) / 32767.0f;
    const float red = static_cast<float>(kSystem::rand()) / 32767.0f;
    m_debugColour = kColour(red, green, blue, 1.0f);
    return true;
}

bool aPath::setRoute(bool circular, const kVectorF3& tolerance, const ktArray<kVectorF3>& waypoints)
{
    m_circular = circular;
    m_tolerance = tolerance;
    m_waypoints = waypoints;
    resetWorldWaypoints();
    // A copy that came out short is reported here, after the flag and tolerance have already been
    // replaced.
    return m_waypoints.getCount() == waypoints.getCount();
}

void aPath::resetWorldWaypoints()
{
    m_worldValid = false;
    // An empty cache differs in count from the route, which is how getWaypointPosition knows to do
    // without it.
    if (!m_worldWaypoints.setCount(m_waypoints.getCount()))
        m_worldWaypoints.clear();
}

aPathIterator* aPath::createIterator() const
{
    return new (getHeap()) aPathIterator(*this, m_circular, m_waypoints.getCount());
}

void aPath::releaseIterator(aPathIterator& iterator)
{
    delete &iterator;
}

kVectorF3 aPath::getWaypointPosition(std::int32_t index) const
{
    if (index < 0 || index >= m_waypoints.getCount())
        return kVectorF3();
    if (m_worldWaypoints.getCount() != m_waypoints.getCount())
        return m_waypoints[index] * m_transform;
    // Equal values with different bits, such as 0 and -0, merely cost one more refill.
    if (!m_worldValid || std::memcmp(&m_worldTransform, &m_transform, sizeof(kTransform)) != 0)
    {
        for (std::int32_t i = 0; i < m_waypoints.getCount(); ++i)
            m_worldWaypoints[i] = m_waypoints[i] * m_transform;
        m_worldTransform = m_transform;
        m_worldValid = true;
    }
    return m_worldWaypoints[index];
}

bool aPath::isCloseEnoughToWaypoint(const kVectorF3& position, std::int32_t index) const
{
    return isCloseEnoughToPosition(position, getWaypointPosition(index));
}

bool aPath::isCloseEnoughToPosition(const kVectorF3& position, const kVectorF3& w) const
{
    // The comparison is strict, so a tolerance of 0 on an axis is never met.
    return kMath::fabsf(position.x - w.x) < m_tolerance.x && kMath::fabsf(position.y - w.y) < m_tolerance.y &&
           kMath::fabsf(position.z - w.z) < m_tolerance.z;
}

std::int32_t aPath::getClosestWaypoint(const kVectorF3& position) const
{
    std::int32_t best = 0;
    float bestDistance = kMath::K_FLOAT_MAX;
    for (std::int32_t i = 0; i < m_waypoints.getCount(); ++i)
    {
        const float distance = (getWaypointPosition(i) - position).squaredLength();
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}
