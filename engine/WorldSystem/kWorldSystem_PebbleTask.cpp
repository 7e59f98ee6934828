/*
 * Sorts a world's instances into distance rings around its viewers and reports changes of ring
 * through a callback. A sweep begins with onReset, walks the sphere tree from an explicit stack,
 * takes selected instances through updateInstanceRing, then rechecks tracked entries whose ring
 * did not change in this pass. Both stages can stop when their time slice is up and resume from
 * the saved stack or map cursor. Meanwhile the pond takes scene transactions: destroyed instances
 * leave the registered tasks at once, while new and moving ones wait for update().
 */
#include "engine/WorldSystem/kWorldSystem_PebbleTask.h"

#include <algorithm>

#include "engine/Math/kMath.h"
#include "engine/WorldSystem/kWorldSystem_SphereView.h"
#include "engine/WorldSystem/kWorldSystem_ViewerSetup.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

namespace
{
float kptDistanceSquared(const kVectorF3& a, const kSphere& s)
{
    const float dx = a.x - s.x;
    const float dy = a.y - s.y;
    const float dz = a.z - s.z;
    return dx * dx + dy * dy + dz * dz;
}
} // namespace

void kSpatialQueryTask::resetQuery()
{
    m_stack.clear();
    m_stack.add(kNodeState{&m_world->getSphereView().getRoot(), OVERLAP_INTERSECTING});
}

eStageResult kSpatialQueryTask::queryTree()
{
    while (!m_stack.isEmpty())
    {
        const kNodeState state = m_stack.tail();
        m_stack.delTail();
        // The parent's overlap goes into the test and the node's own result goes on to its
        // children; a node found outside prunes its whole subtree.
        const keOverlap overlap = state.node->testNode(*this, state.overlap);
        if (overlap != OVERLAP_OUTSIDE)
            for (kSphereTreeNode& child : state.node->getChildren())
                m_stack.add(kNodeState{&child, overlap});
        if (isSliceUp())
            break;
    }
    return m_stack.isEmpty() ? STAGE_COMPLETE : STAGE_AGAIN;
}

kPebbleTask::kPebbleTask(kWorld& world) : kSpatialQueryTask(world), m_cursor(m_ringed.end())
{
    // The sweep walks the map a slice at a time while instances come and go
    // (and its own callbacks forget some): the cursor is moved past every
    // entry removed under it, and entries added go ahead of it. The checked
    // build's walk guard leaves the map alone.
    m_ringed.allowChangeDuringWalk();
}

bool kPebbleTask::touchesRing(const kSphere& sphere, std::int32_t k) const
{
    for (const kPebble& viewer : m_viewers)
    {
        if (k >= viewer.getRingCount())
            continue;
        // Squares are compared to save a root, and bare contact counts: a ring of 10 and a sphere
        // of radius 2 give a reach of 12, so a centre exactly 12 away passes with 144 <= 144.
        const float reach = viewer.getRadiuses()[k] + sphere.radius;
        if (kptDistanceSquared(viewer.getPosition(), sphere) <= reach * reach)
            return true;
    }
    return false;
}

keOverlap kPebbleTask::intersects(const kSphere& sphere) const
{
    const std::int32_t outer = m_ringCount - 1;
    keOverlap answer = OVERLAP_OUTSIDE;
    if (outer < 0)
        return answer;
    for (const kPebble& viewer : m_viewers)
    {
        if (outer >= viewer.getRingCount())
            continue;
        const float d = kMath::sqrt(kptDistanceSquared(viewer.getPosition(), sphere));
        const float r = viewer.getRadiuses()[outer];
        const float R = sphere.radius;
        // One viewer whose outer ring holds the whole sphere settles the answer; otherwise the
        // last viewer that touches it decides. With r = 10 and R = 2, a distance of 3 is inside (5
        // <= 10) and 11 is intersecting (11 <= 12).
        if (d + R <= r)
            return OVERLAP_INSIDE;
        if (d + r <= R)
            answer = OVERLAP_CONTAINS;
        else if (d <= r + R)
            answer = OVERLAP_INTERSECTING;
    }
    return answer;
}

void kPebbleTask::onInstanceSelect(kInstance& instance, keOverlap)
{
    updateInstanceRing(instance);
}

std::int32_t kPebbleTask::getSmallestRing(const kInstance& instance) const
{
    const kSphere sphere = instance.getSphere();
    std::int32_t ring = -1;
    // Goes from the outermost ring inwards and stops at the first one not touched, which relies on
    // radii that do not shrink as k grows. With three rings, touching 2 and 1 but not 0 gives 1.
    for (std::int32_t k = m_ringCount - 1; k >= 0 && touchesRing(sphere, k); --k)
        ring = k;
    return ring;
}

std::int32_t kPebbleTask::updateInstanceRing(kInstance& instance)
{
    const std::int32_t ring = getSmallestRing(instance);
    tRingMap::iterator entry = m_ringed.find(&instance);
    if (entry == m_ringed.end())
    {
        if (ring == -1)
            return -1;
        // Entered with ring -1 so that the comparison below sees a change and the callback reports
        // the step from -1 to the first ring.
        entry = m_ringed.insert(&instance, kRingedInstance{&instance, -1, m_pass});
        if (entry == m_ringed.end())
            return ring;
    }
    kRingedInstance& tracked = entry->data();
    if (ring != tracked.ring)
    {
        const std::int32_t old = tracked.ring;
        tracked.ring = ring;
        tracked.pass = m_pass;
        onInstanceUpdate(instance, old, ring);
    }
    return ring;
}

std::int32_t kPebbleTask::getTrackedRing(kInstance& instance) const
{
    const auto entry = m_ringed.find(&instance);
    return entry == m_ringed.end() ? -1 : entry->data().ring;
}

void kPebbleTask::refreshInstance(kInstance& instance)
{
    // The task's mask holds here as in the sweep: a light's task would
    // otherwise be handed instances it cannot light (collision, light and
    // game object instances) and treat them as renderable.
    if (m_ringCount > 0 && maskInstance(instance) && touchesRing(instance.getSphere(), m_ringCount - 1))
        onInstanceSelect(instance, OVERLAP_INTERSECTING);
}

void kPebbleTask::removeInstance(kInstance& instance)
{
    tRingMap::iterator entry = m_ringed.find(&instance);
    if (entry == m_ringed.end())
        return;
    onInstanceRemove(instance, entry->data().ring);
    // The sweep goes on from the entry after the one that goes.
    if (entry == m_cursor)
        ++m_cursor;
    m_ringed.remove(entry);
}

void kPebbleTask::onReset()
{
    resetQuery();
    // A new pass number makes the existing entries count as old until their ring changes again.
    ++m_pass;
    m_cursor = m_ringed.end();
}

void kPebbleTask::onSetupStages()
{
    addStage(tStage(this, &kPebbleTask::queryStage, getHeap()));
    addStage(tStage(this, &kPebbleTask::removeOldInstances, getHeap()));
}

eStageResult kPebbleTask::removeOldInstances()
{
    // The end position also stands for a walk not yet begun, so a slice that runs out on the last
    // entry returns STAGE_COMPLETE below: STAGE_AGAIN would start the walk over.
    if (m_cursor == m_ringed.end())
        m_cursor = m_ringed.begin();
    while (m_cursor != m_ringed.end())
    {
        tRingMap::iterator entry = m_cursor;
        ++m_cursor;
        // Copied, since the update's callback may remove the entry. An instance held in ring 1
        // since pass 4 and out of reach in pass 5 gets the callback (1, -1), then is looked up
        // afresh and removed.
        const kRingedInstance tracked = entry->data();
        // The cursor is already past the entry: an update that removes
        // instances cannot leave it dangling on this one.
        if (tracked.pass != m_pass && updateInstanceRing(*tracked.instance) == -1)
        {
            tRingMap::iterator again = m_ringed.find(tracked.instance);
            if (again != m_ringed.end())
            {
                if (again == m_cursor)
                    ++m_cursor;
                m_ringed.remove(again);
            }
        }
        if (isSliceUp())
            return m_cursor == m_ringed.end() ? STAGE_COMPLETE : STAGE_AGAIN;
    }
    return STAGE_COMPLETE;
}

void kPebbleTask::stopTask()
{
    // The callbacks need the entries, so they run before the map is cleared; the cursor is then
    // reset because clearing invalidates it.
    for (tRingMap::iterator entry = m_ringed.begin(); entry != m_ringed.end(); ++entry)
        onInstanceUpdate(*entry->data().instance, entry->data().ring, -1);
    m_ringed.clear();
    m_cursor = m_ringed.end();
    clearStack();
    kManagedTask::stopTask();
}

void kMainPebbleTask::onInstanceUpdate(kInstance& instance, std::int32_t oldRing, std::int32_t newRing)
{
    instance.ring(oldRing, newRing);
}

void kMainPebbleTask::setViewers(const kViewerSetup& setup)
{
    m_viewers.clear();
    // Read once before the loop, so a count set by the first pebble does not filter later ones in
    // the same call: from 0, pebbles with 3 and 2 radii are both copied.
    const std::int32_t accepted = m_ringCount;
    for (std::uint32_t i = 0; i < setup.getViewerCount(); ++i)
    {
        const kPebble& pebble = *setup.getPebble(i);
        if (accepted != 0 && pebble.getRingCount() != accepted)
            continue;
        if (m_viewers.add(pebble))
            m_ringCount = pebble.getRingCount();
    }
}

void kMainPebbleTask::setViewerPosition(std::int32_t viewer, const kVectorF3& position)
{
    if (viewer >= 0 && viewer < m_viewers.getCount())
        m_viewers[viewer].setPosition(position);
}

kVectorF3 kMainPebbleTask::getViewerPosition(std::int32_t viewer) const
{
    if (viewer >= 0 && viewer < m_viewers.getCount())
        return m_viewers[viewer].getPosition();
    return kVectorF3(0, 0, 0);
}

const kPebble* kMainPebbleTask::getViewerPebble(std::int32_t viewer) const
{
    if (viewer >= 0 && viewer < m_viewers.getCount())
        return &m_viewers[viewer];
    return nullptr;
}

void kPond::onTransaction(const kTransaction& transaction)
{
    // Most transactions are moves of instances that are not moving ones:
    // they leave the pond alone and are answered without a frame.
    kInstance& instance = transaction.getInstance();
    const std::uint32_t changes = transaction.getChangeMask();
    const bool moved = (changes & (kInstance::REQUEST_TRANSFORM | kInstance::REQUEST_RADIUS)) &&
                       (instance.getPropertyMask() & kInstance::PROPERTY_MOVING);
    if (moved || (changes & (kInstance::REQUEST_INSERT | kInstance::REQUEST_DESTROY)))
        noteTransaction(instance, changes, moved);
}

void kPond::noteTransaction(kInstance& instance, std::uint32_t changes, bool moved)
{
    // A destroy wins over an insert or move in the same transaction, which then queues nothing for
    // refresh.
    if (changes & kInstance::REQUEST_DESTROY)
    {
        for (kPebbleTask* task : m_tasks)
            task->removeInstance(instance);
        // Without room to note it, it leaves the list at once.
        if (!m_refresh.isEmpty() && !m_gone.add(&instance))
            m_refresh.del(&instance);
        return;
    }
    dropGone();
    if (changes & kInstance::REQUEST_INSERT)
        m_refresh.add(&instance);
    if (moved)
        m_refresh.add(&instance);
}

void kPond::dropGone() const
{
    if (m_gone.isEmpty())
        return;
    // Sorting the addresses lets each list entry be checked by binary search, and survivors shift
    // down in place: A, B, C, D with B and D gone becomes A, C with a count of 2.
    std::sort(m_gone.begin(), m_gone.end());
    kInstance** kept = m_refresh.begin();
    for (kInstance* instance : m_refresh)
        if (!std::binary_search(m_gone.begin(), m_gone.end(), instance))
            *kept++ = instance;
    m_refresh.setCount(static_cast<std::int32_t>(kept - m_refresh.begin()));
    m_gone.clear();
}

std::int32_t kPond::getRefreshCount() const
{
    dropGone();
    return m_refresh.getCount();
}

void kPond::update()
{
    dropGone();
    for (kInstance* instance : m_refresh)
        refreshInstance(*instance);
    m_refresh.clear();
}

void kPond::refreshInstance(kInstance& instance)
{
    for (kPebbleTask* task : m_tasks)
        task->refreshInstance(instance);
}
