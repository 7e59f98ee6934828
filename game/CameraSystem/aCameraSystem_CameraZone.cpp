/*
 * Builds camera zones from level records and computes where their camera stands. The record form
 * of initialise reads the shared items as optionals, then calls the virtual initialiseFromRecord,
 * through which each class adds its own items and reaches its checking initialise; only after that
 * is the collision box made. Zone-local points are turned into world space once, during set-up, so
 * the per-frame calls work in world units. The rail zone also keeps state between frames: its rail
 * parameter depends on where the target was before, not just on where it is now.
 */
#include "game/CameraSystem/aCameraSystem_CameraZone.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aCameraZone, kGameObject)
TESSAN_DEFINE_TYPEINFO(aCameraZone_Fixed, aCameraZone)
TESSAN_DEFINE_TYPEINFO(aCameraZone_Rail, aCameraZone)

namespace
{
bool finite(const kVectorF3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// An item as the zone checks it: absent when missing or of another kind.
template <class T> std::optional<T> readItem(const kGameObjectRecord& record, const char* item)
{
    // The reader's own error text is dropped because the zone writes one that names the level file
    // and record. An item of the wrong kind therefore ends up reported as missing.
    kString ignored;
    T value{};
    if (!aReadRecordItem(record, kToken(item), value, ignored))
        return std::nullopt;
    return value;
}
} // namespace

kCollisionComponent* aCollisionComponentOf(kiGameLevel* level)
{
    kWorld* world = level ? level->getWorld() : nullptr;
    kCollisionSystem* system = kCollisionSystem::get();
    return world && system ? world->getWorldComponentAs<kCollisionComponent>(*system) : nullptr;
}

aCameraZone::~aCameraZone()
{
    // The zone made its box, and nothing else destroys it: a zone a script
    // destroyed would otherwise leave its box in the world until the level
    // ends, met by every camera target that passes.
    if (m_collision)
    {
        m_collision->setListener(nullptr);
        m_collision->submitDestroyTransaction();
    }
}

std::ptrdiff_t aCameraZone::getThunk(const char* name) const
{
    // The listener is the second base class, so its part of the object does not start where the
    // zone does, and the caller needs the real offset. Other names are left to kGameObject.
    if (std::strcmp(name, "kABCCollisionListener") == 0)
        return interfaceOffset<kABCCollisionListener>(this);
    return kGameObject::getThunk(name);
}

bool aCameraZone::initialise(const kGameObjectRecord& record, const kGameObjectArchetype& archetype,
                             kString& err)
{
    // The base goes first because the zone's placement is read with getTransform further down.
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    kiGameLevel* level = archetype.getGameLevel();
    const aCameraZoneSource source{level ? level->getLevelFileName() : "", record.getName().str()};
    tItems items;
    items.bounds = readItem<kVectorF3>(record, "bounds");
    items.fixedLookAt = readItem<bool>(record, "fixedLookAt");
    items.lookAtPoint = readItem<kVectorF3>(record, "lookAtPoint");
    items.smoothingFactor = readItem<float>(record, "smoothingFactor");
    items.drawDistance = readItem<float>(record, "drawDistance");
    items.fovVertical = readItem<float>(record, "fovVertical");
    items.defaultFov = readItem<bool>(record, "defaultFov");
    items.keepActiveOnExit = readItem<bool>(record, "keepActiveOnExit");
    // Virtual, so a fixed or rail zone checks its own items here too. A failure returns before a
    // box exists, and m_collision stays null for the destructor.
    if (!initialiseFromRecord(items, record, source, err))
        return false;
    // Only the camera targets look for zones; the box itself reacts to
    // nothing.
    kCollisionComponent* collision = aCollisionComponentOf(level);
    kCollisionBox* box =
        collision ? collision->loadCollisionBox(m_bounds, getObjectMask().toMask(), 0) : nullptr;
    m_collision = box ? static_cast<kCollisionInstance*>(box->createInstance(getTransform())) : nullptr;
    // One test covers all three failures: no collision component, no box shape, or no instance of
    // it.
    if (!m_collision)
    {
        kString text;
        text.printf("%s: %s: Failed to create the collision element.", source.levelFile, source.record);
        err += text;
        return false;
    }
    // The listener is set before activation is submitted, so the box is not live without it.
    m_collision->setListener(this);
    m_collision->submitActivationTransaction();
    return true;
}

bool aCameraZone::initialiseFromRecord(const tItems& items, const kGameObjectRecord&,
                                       const aCameraZoneSource& source, kString& err)
{
    return initialise(items, getTransform(), source, err);
}

void aCameraZone::onPostCreate(const kGameObjectRecord& record, kString& err)
{
    kGameObject::onPostCreate(record, err);
    // Read apart from the other items because a missing priority must not fail the zone.
    readPriority(readItem<std::int32_t>(record, "priority"), err);
}

bool aCameraZone_Fixed::initialiseFromRecord(const tItems& items, const kGameObjectRecord& record,
                                             const aCameraZoneSource& source, kString& err)
{
    return initialise(items, readItem<kVectorF3>(record, "cameraPosition"), getTransform(), source, err);
}

bool aCameraZone_Rail::initialiseFromRecord(const tItems& items, const kGameObjectRecord& record,
                                            const aCameraZoneSource& source, kString& err)
{
    const std::optional<ktArray<kVectorF3>> guide = readItem<ktArray<kVectorF3>>(record, "guideLine");
    const std::optional<ktArray<kVectorF3>> spline = readItem<ktArray<kVectorF3>>(record, "railSpline");
    // An absent array is passed as null, which initialise reports as missing. The pointers refer
    // to the local optionals, so they hold only for this call; initialise copies what it keeps.
    return initialise(items, guide ? &*guide : nullptr, spline ? &*spline : nullptr,
                      readItem<float>(record, "movementThreshold"), getTransform(), source, err);
}

void aCameraZone::missing(const char* item, const aCameraZoneSource& source, kString& err)
{
    kString text;
    text.printf("%s: %s: Could not get item: %s", source.levelFile, source.record, item);
    err += text;
}

void aCameraZone::unusable(const char* item, const aCameraZoneSource& source, kString& err)
{
    kString text;
    text.printf("%s: %s: unusable value of item: %s", source.levelFile, source.record, item);
    err += text;
}

// Checks the items in a fixed order and stops at the first bad one, so err gains a single text per
// failure. Members set before that point keep their new values, so a zone that returned false must
// not be used.
bool aCameraZone::initialise(const tItems& items, const kTransform& transform,
                             const aCameraZoneSource& source, kString& err)
{
    m_zoneTransform = transform;
    // The comma operator runs missing for its text and then makes the return value false; the
    // checks below use the same form.
    if (!items.bounds)
        return missing("bounds", source, err), false;
    // Zero extents are accepted; only negative or non-finite ones are refused.
    if (!finite(*items.bounds) || items.bounds->x < 0.0f || items.bounds->y < 0.0f || items.bounds->z < 0.0f)
        return unusable("bounds", source, err), false;
    m_bounds = *items.bounds;
    if (!items.fixedLookAt)
        return missing("fixedLookAt", source, err), false;
    m_fixedLookAt = *items.fixedLookAt;
    // lookAtPoint may be absent or bad when the flag is off, since updateLookAt then returns the
    // target instead.
    if (m_fixedLookAt)
    {
        if (!items.lookAtPoint)
            return missing("lookAtPoint", source, err), false;
        if (!finite(*items.lookAtPoint))
            return unusable("lookAtPoint", source, err), false;
        m_lookAtPoint = *items.lookAtPoint * transform;
    }
    if (!items.smoothingFactor)
        return missing("smoothingFactor", source, err), false;
    // A positive factor is stored as its reciprocal, so 4 becomes 0.25. Zero and negative values
    // are kept as they are, which also avoids dividing by zero.
    m_smoothingFactor =
        *items.smoothingFactor > 0.0f ? 1.0f / *items.smoothingFactor : *items.smoothingFactor;
    if (!items.drawDistance)
        return missing("drawDistance", source, err), false;
    if (!std::isfinite(*items.drawDistance))
        return unusable("drawDistance", source, err), false;
    m_drawDistance = *items.drawDistance;
    if (!items.fovVertical)
        return missing("fovVertical", source, err), false;
    if (!std::isfinite(*items.fovVertical))
        return unusable("fovVertical", source, err), false;
    m_fovVertical = *items.fovVertical;
    if (!items.defaultFov)
        return missing("defaultFov", source, err), false;
    m_defaultFov = *items.defaultFov;
    if (!items.keepActiveOnExit)
        return missing("keepActiveOnExit", source, err), false;
    m_keepActiveOnExit = *items.keepActiveOnExit;
    return true;
}

void aCameraZone::readPriority(std::optional<std::int32_t> priority, kString& err)
{
    if (!priority)
    {
        err = "Unable to read a priority value, using 0.";
        m_priority = 0;
        return;
    }
    m_priority = *priority;
}

bool aCameraZone_Fixed::initialise(const tItems& items, const std::optional<kVectorF3>& cameraPosition,
                                   const kTransform& transform, const aCameraZoneSource& source, kString& err)
{
    // The shared items are checked first, so their errors are reported ahead of cameraPosition.
    if (!aCameraZone::initialise(items, transform, source, err))
        return false;
    if (!cameraPosition)
        return missing("cameraPosition", source, err), false;
    if (!finite(*cameraPosition))
        return unusable("cameraPosition", source, err), false;
    m_cameraPosition = *cameraPosition * transform;
    return true;
}

bool aCameraZone_Rail::initialise(const tItems& items, const ktArray<kVectorF3>* guideLine,
                                  const ktArray<kVectorF3>* railSpline,
                                  std::optional<float> movementThreshold, const kTransform& transform,
                                  const aCameraZoneSource& source, kString& err)
{
    if (!aCameraZone::initialise(items, transform, source, err))
        return false;
    if (!guideLine)
        return missing("guideLine", source, err), false;
    // The projection needs two distinct end points.
    if (guideLine->getCount() < 2)
        return unusable("guideLine", source, err), false;
    // Every point must be finite, though only the first and last are kept: the guide is the
    // straight line between them, whatever bends lie in the middle.
    for (std::int32_t i = 0; i < guideLine->getCount(); ++i)
        if (!finite((*guideLine)[i]))
            return unusable("guideLine", source, err), false;
    m_guideStart = (*guideLine)[0] * transform;
    m_guideEnd = (*guideLine)[guideLine->getCount() - 1] * transform;
    const kVectorF3 guide = m_guideEnd - m_guideStart;
    // Written as a negated comparison so that NaN is refused along with zero length. The second
    // test catches a squared length that overflows to infinity. calculateDistAlongGuideLine
    // divides by this value.
    if (!(guide.dot(guide) > 0.0f) || !std::isfinite(guide.dot(guide)))
        return unusable("guideLine", source, err), false;
    if (!railSpline)
        return missing("railSpline", source, err), false;
    if (railSpline->isEmpty())
        return unusable("railSpline", source, err), false;
    // The points are transformed before the spline is built, so its total length is in world
    // units, as the threshold division below needs.
    ktArray<kVectorF3> world;
    for (std::int32_t i = 0; i < railSpline->getCount(); ++i)
    {
        if (!finite((*railSpline)[i]))
            return unusable("railSpline", source, err), false;
        if (!world.add((*railSpline)[i] * transform))
            return unusable("railSpline", source, err), false;
    }
    if (!m_rail.create(world) || !std::isfinite(m_rail.getTotalLength()))
        return unusable("railSpline", source, err), false;
    if (!movementThreshold)
        return missing("movementThreshold", source, err), false;
    if (!std::isfinite(*movementThreshold))
        return unusable("movementThreshold", source, err), false;
    // Kept as a fraction of the rail, the unit of the rail parameter.
    const float length = m_rail.getTotalLength();
    m_movementThreshold = *movementThreshold;
    // A threshold of 5 on a rail 50 long becomes 0.1. Zero or less becomes 0, so the parameter
    // follows the projection exactly. A rail of zero length skips the division.
    if (length > 0.0f)
        m_movementThreshold = *movementThreshold > 0.0f ? *movementThreshold / length : 0.0f;
    m_railParameter = 0.0f;
    return true;
}

float aCameraZone_Rail::calculateDistAlongGuideLine(const kVectorF3& target) const
{
    // With a guide from (0,0,0) to (10,0,0), a target at (5,3,0) gives 50 / 100 = 0.5; the
    // sideways 3 has no effect. The result is not clamped: x = 15 gives 1.5.
    const kVectorF3 guide = m_guideEnd - m_guideStart;
    return (target - m_guideStart).dot(guide) / guide.dot(guide);
}

kVectorF3 aCameraZone_Rail::updatePosition(const kVectorF3& target)
{
    const float t = calculateDistAlongGuideLine(target);
    const float h = m_movementThreshold;
    // The parameter moves only once the projection is more than h away, and
    // then trails it by h.
    if (t - m_railParameter > h)
        m_railParameter = t - h;
    else if (t - m_railParameter < -h)
        m_railParameter = t + h;
    // Clamped after the trailing step, because t can lie outside 0 to 1. With h = 0.1 the rail's
    // end is reached only once t is about 1.1, when the target has passed the end of the guide
    // line.
    m_railParameter = std::min(std::max(m_railParameter, 0.0f), 1.0f);
    kVectorF3 out;
    m_rail.getPointOnSpline(m_railParameter, out);
    return out;
}
