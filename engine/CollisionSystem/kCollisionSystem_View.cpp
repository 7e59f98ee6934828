/*
 * Keeps a hash space in step with the collision instances of a scene and answers contact, ray,
 * sweep and move queries from it. Transactions link, unlink or re-link geoms; the first one for a
 * collision instance creates the space, and until then queries add no results. A query has two
 * stages: the space hands candidates to a small action object, then kCollider tests the exact
 * shapes. Sweeps share member arrays as scratch, so the results of one must be read before the
 * next begins.
 */
#include "engine/CollisionSystem/kCollisionSystem_View.h"

#include "engine/Foundation/kFoundation_TypeInfo.h"

namespace
{
// Holds references to the caller's geom and results, so it must not outlive the query it is passed
// to.
class tCollideAction : public kABCGeomAction
{
public:
    tCollideAction(const kGeom& geom, ktArray<ktCollisionResult<kContactData>>& results)
        : m_geom(geom), m_results(results)
    {
    }
    void onGeom(kPlacedGeom& candidate) override
    {
        ktCollisionResult<kContactData> result;
        if (kCollider::collide(m_geom, candidate, result.data))
        {
            result.instance = candidate.owner;
            m_results.add(result);
        }
    }

private:
    const kGeom& m_geom;
    ktArray<ktCollisionResult<kContactData>>& m_results;
};

// Hits are added in the order the candidates are visited, not sorted by distance; a caller who
// wants the nearest has to search for it.
class tRayAction : public kABCGeomAction
{
public:
    tRayAction(const kVectorF3& origin, const kVectorF3& direction, float length,
               ktArray<ktCollisionResult<kRaycastData>>& results)
        : m_origin(origin), m_direction(direction), m_length(length), m_results(results)
    {
    }
    void onGeom(kPlacedGeom& candidate) override
    {
        ktCollisionResult<kRaycastData> result;
        if (kCollider::raycast(m_origin, m_direction, m_length, candidate, result.data))
        {
            result.instance = candidate.owner;
            m_results.add(result);
        }
    }

private:
    const kVectorF3& m_origin;
    const kVectorF3& m_direction;
    float m_length;
    ktArray<ktCollisionResult<kRaycastData>>& m_results;
};

// Only collects pointers, so that the exact sweep tests run after the walk of the buckets has
// ended.
class tGatherAction : public kABCGeomAction
{
public:
    explicit tGatherAction(ktArray<kPlacedGeom*>& found) : m_found(found) {}
    void onGeom(kPlacedGeom& candidate) override { m_found.add(&candidate); }

private:
    ktArray<kPlacedGeom*>& m_found;
};
} // namespace

kCollisionView::~kCollisionView()
{
    delete m_space;
}

void kCollisionView::onTransaction(const kTransaction& transaction)
{
    kCollisionInstance* instance = tessan_cast<kCollisionInstance>(&transaction.getInstance());
    if (!instance)
        return;
    if (!m_space)
        m_space = new kHashSpace();
    if (!m_space)
        return;
    const std::uint32_t changes = transaction.getChangeMask();
    const bool activeNow = instance->isActive();
    // The transaction tells that activity changed, not from what, so the old state is the opposite
    // of the present one.
    const bool wasActive = (changes & kInstance::REQUEST_ACTIVE) ? !activeNow : activeNow;
    // A geom belongs in the space only while its instance is active and has the collision
    // property. Comparing this before and after links or unlinks it once per change: an active
    // instance whose property is switched off has wasIn true and inNow false, and is removed.
    const bool inNow = activeNow && (instance->getPropertyMask() & kInstance::PROPERTY_COLLISION);
    const bool wasIn = wasActive && (transaction.getOldPropertyMask() & kInstance::PROPERTY_COLLISION);
    kPlacedGeom& geom = instance->getPlacedGeom();
    if (inNow && !wasIn)
        m_space->insert(geom);
    else if (!inNow && wasIn)
        m_space->remove(geom);
    else if (inNow && (changes & (kInstance::REQUEST_TRANSFORM | kInstance::REQUEST_RADIUS)))
        m_space->reinsert(geom);
}

void kCollisionView::onFlushed()
{
    if (m_space)
        m_space->relinkMoves();
}

bool kCollisionView::collideGeom(const kGeom& geom, kMask include, kMask exclude, kABCCollisionListener* skip,
                                 ktArray<ktCollisionResult<kContactData>>& results)
{
    if (m_space)
    {
        tCollideAction action(geom, results);
        m_space->queryGeom(geom, include, exclude, skip, action);
    }
    // The array is not emptied first, so entries from an earlier call also make this true.
    return !results.isEmpty();
}

void kCollisionView::raycast(const kVectorF3& origin, const kVectorF3& direction, float length, kMask include,
                             kMask exclude, kABCCollisionListener* skip,
                             ktArray<ktCollisionResult<kRaycastData>>& results)
{
    if (!m_space)
        return;
    // The space walks only the horizontal track of the ray; height is left to the exact test of
    // each candidate.
    const kVectorF3 end = origin + direction * length;
    tRayAction action(origin, direction, length, results);
    m_space->raycast(origin.x, origin.y, end.x, end.y, include, exclude, skip, action);
}

kCollisionInstance* kCollisionView::raycast(const kVectorF3& origin, const kVectorF3& direction, float length,
                                            kMask include, kMask exclude, kABCCollisionListener* skip,
                                            kRaycastData& out)
{
    ktArray<ktCollisionResult<kRaycastData>> hits;
    raycast(origin, direction, length, include, exclude, skip, hits);
    const ktCollisionResult<kRaycastData>* nearest = nullptr;
    // The strict comparison keeps the first hit found when distances are equal.
    for (const ktCollisionResult<kRaycastData>& hit : hits)
        if (!nearest || hit.data.distance < nearest->data.distance)
            nearest = &hit;
    if (!nearest)
    {
        out.normal = kVectorF3();
        out.distance = kMath::K_FLOAT_MAX;
        return nullptr;
    }
    out = nearest->data;
    return nearest->instance;
}

bool kCollisionView::sweepGeom(const kGeom& geom, const kVectorF3& target, kMask include,
                               kABCCollisionListener* skip, ktArray<ktCollisionResult<kSweepData>>& sweeps,
                               ktArray<ktCollisionResult<kContactData>>& contacts)
{
    if (m_space)
    {
        const kVectorF3 motion = target - geom.centre;
        const float r = geom.getRadius();
        m_candidates.setCount(0);
        tGatherAction gather(m_candidates);
        // The rectangle covers the whole path: centred halfway, and wider than the radius by half
        // the motion. A radius of 2 moving from x = 0 to 10 gives centre 5 and half width 7, so -2
        // to 12. The absolute value keeps the half width positive for motion towards lower
        // coordinates.
        m_space->queryRectangle((geom.centre.x + target.x) * 0.5f, (geom.centre.y + target.y) * 0.5f,
                                r + kMath::fabsf(motion.x) * 0.5f, r + kMath::fabsf(motion.y) * 0.5f, include,
                                0, skip, gather);
        for (kPlacedGeom* candidate : m_candidates)
        {
            kSweepData data;
            if (!kCollider::sweep(geom, motion, *candidate, kVectorF3(), 1.0f, data))
                continue;
            // A candidate with time 0 never joins the sweeps, so one that yields no real contact
            // does not block the motion.
            if (data.time == 0.0f)
            {
                // A touch at the start counts only as a real contact.
                ktCollisionResult<kContactData> contact;
                if (kCollider::collide(geom, *candidate, contact.data))
                {
                    contact.instance = candidate->owner;
                    contacts.add(contact);
                }
                continue;
            }
            ktCollisionResult<kSweepData> sweep;
            sweep.data = data;
            sweep.instance = candidate->owner;
            sweeps.add(sweep);
        }
    }
    return !sweeps.isEmpty() || !contacts.isEmpty();
}

kCollisionInstance* kCollisionView::sweepGeom(const kGeom& geom, const kVectorF3& target, kMask include,
                                              kABCCollisionListener* skip, kSweepData& out)
{
    ktArray<ktCollisionResult<kSweepData>>& sweeps = m_sweeps;
    ktArray<ktCollisionResult<kContactData>>& contacts = m_contacts;
    sweeps.setCount(0);
    contacts.setCount(0);
    sweepGeom(geom, target, include, skip, sweeps, contacts);
    // A contact at the start outranks every sweep, and the first one found is taken, not the
    // deepest.
    if (!contacts.isEmpty())
    {
        out.normal = contacts[0].data.normal;
        out.time = 0.0f;
        return contacts[0].instance;
    }
    const ktCollisionResult<kSweepData>* first = nullptr;
    for (const ktCollisionResult<kSweepData>& sweep : sweeps)
        if (!first || sweep.data.time < first->data.time)
            first = &sweep;
    // With nothing hit, out is left unchanged; the caller must test the returned pointer before
    // reading it.
    if (!first)
        return nullptr;
    out = first->data;
    return first->instance;
}

// Does one step of a slide: moves the geom as far as it can go and, after a sweep hit, rewrites
// target to where the rest of the motion should lead. A caller can repeat the call with the new
// target; false means the target was reached without a touch.
bool kCollisionView::moveGeom(kGeom& geom, kVectorF3& target, const kVectorF3& moveDirection, kMask include,
                              const kVectorF3& slideDampAxis, kABCCollisionListener* skip)
{
    kVectorF3 position = geom.centre;
    ktArray<ktCollisionResult<kSweepData>>& sweeps = m_sweeps;
    ktArray<ktCollisionResult<kContactData>>& contacts = m_contacts;
    sweeps.setCount(0);
    contacts.setCount(0);
    sweepGeom(geom, target, include, skip, sweeps, contacts);
    bool touched = true;
    if (!contacts.isEmpty())
    {
        // Starting inside: out of each shape by its depth and the skin; no progress this call.
        for (const ktCollisionResult<kContactData>& contact : contacts)
            position += contact.data.normal * (contact.data.depth + SKIN);
    }
    else if (sweeps.isEmpty())
    {
        position = target;
        touched = false;
    }
    else
    {
        const ktCollisionResult<kSweepData>* first = &sweeps[0];
        for (const ktCollisionResult<kSweepData>& sweep : sweeps)
            if (sweep.data.time < first->data.time)
                first = &sweep;
        const kVectorF3 n = first->data.normal;
        // Stops at the hit and backs off by SKIN along the normal, so that the next sweep does not
        // begin in touch with the same surface.
        position = position + (target - position) * first->data.time + n * SKIN;
        const kVectorF3 rest = target - position;
        // Takes out the part of the remaining motion that runs along the normal: a rest of (10,
        // -5, 0) against the normal (0, 1, 0) leaves (10, 0, 0).
        const kVectorF3 slide = rest - n * rest.dot(n);
        // A slide that no longer leads forward along moveDirection is given up, and the target
        // becomes the position reached.
        if (slide.dot(moveDirection) > 0.0f)
        {
            const float sq = slide.squaredLength();
            // A slide too short to normalise gets a zero direction, which avoids a division by
            // zero and leaves it undamped.
            const kVectorF3 s = sq < kMath::K_ZERO_MARGIN ? kVectorF3() : slide * (1.0f / kMath::sqrt(sq));
            const float along = s.dot(slideDampAxis);
            // Only a slide towards the damping axis is shortened. With a unit axis, a slide
            // straight along it is cancelled (k = 0), one at 60 degrees is halved, and one across
            // or against it keeps its full length.
            const float k = 1.0f - (along > 0.0f ? along : 0.0f);
            target = position + slide * k;
        }
        else
        {
            target = position;
        }
    }
    // Set one by one, because the w of centre holds the radius and must survive the move.
    geom.centre.x = position.x;
    geom.centre.y = position.y;
    geom.centre.z = position.z;
    return touched;
}

// Returns true when nothing collided, which includes a view that has no space yet.
bool kCollisionView::collideWorld()
{
    if (!m_space)
        return true;
    // Every pair is tested before any listener hears: listeners may submit
    // changes, which must not disturb the pass.
    ktArray<tCollision> collisions;
    // The pairs' geoms lie anywhere in memory: those some pairs ahead are
    // fetched while these are tested, far enough ahead for a miss to memory.
    constexpr std::int32_t LEAD = 32;
    // Fetching the list also re-links the queued moves, so the pairs match the latest positions
    // before the count is taken.
    const ktArray<kHashSpace::tClosePair>& pairs = m_space->getClosePairsWithGaps();
    const std::int32_t count = pairs.getCount();
    for (std::int32_t i = 0; i < count; ++i)
    {
        if (i + LEAD < count)
        {
            // A dropped pair may pass null here; a prefetch is only a hint and does not fault.
            __builtin_prefetch(pairs[i + LEAD].first);
            __builtin_prefetch(pairs[i + LEAD].second);
        }
        const kHashSpace::tClosePair& pair = pairs[i];
        if (!pair.first || !pair.second)
            continue; // dropped since the list was last closed up
        tCollision collision{pair.first, pair.second, kContactData()};
        if (kCollider::collide(*pair.first, *pair.second, collision.contact))
            collisions.add(collision);
    }
    for (const tCollision& c : collisions)
    {
        kPlacedGeom& a = *c.first;
        kPlacedGeom& b = *c.second;
        // Each side is told by its own mask, so a collision can be heard by one side alone: if a
        // collides with b's mask but b does not collide with a's, only a's listener is called.
        if (a.listener && (a.collidesWithMask & b.colliderMask) != 0)
            a.listener->onCollide(*a.owner, *b.owner, b.listener, c.contact);
        if (b.listener && (b.collidesWithMask & a.colliderMask) != 0)
        {
            // The contact's normal pushes a away from b, so b gets a copy with the normal turned
            // round.
            kContactData reversed = c.contact;
            reversed.normal.negate();
            b.listener->onCollide(*b.owner, *a.owner, a.listener, reversed);
        }
    }
    return collisions.isEmpty();
}
