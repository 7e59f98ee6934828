/*
 * Turns one NPC's surroundings into state-machine input once per frame. After the base
 * controller's step, tick reads the patrol path, then the players, then the distance and facing to
 * the focus target, and last picks that target anew and asks for the turn. The steps pass data
 * through members: the path and player steps store the positions that the turn step takes as its
 * target. Values are compared with "last" members so that just changes are written, and reset has
 * to restore those members along with the variables. Items must be read by initialise before
 * onPostCreate can look up the patrol path.
 */
#include "game/NPCSystem/aNPCSystem_NPCController.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/External/kExternal_System.h"
#include "engine/Math/kMath.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerInterface.h"
#include "game/PathSystem/aPathSystem_Path.h"
#include "game/UtilitySystem/aUtilitySystem_MathsUtil.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

// This name is used twice: as the record item initialise reads and as the variable reset writes
// for the state machine.
const kToken aNPCController::DDFVALUE_AWARENESS_RADIUS("awarenessRadius");
const kToken aNPCController::DDFVALUE_DRIFT_SPEED("driftSpeed");
const kToken aNPCController::DDFVALUE_FOLLOWS_PATH_FORWARDS_INITIALLY("followsPathForwardsInitially");
const kToken aNPCController::DDFVALUE_START_WAYPOINT("startWaypoint");
const kToken aNPCController::DDFVALUE_PATROL_PATH("patrolPath");

const kToken aNPCController::FOCUS_NONE("none");
const kToken aNPCController::FOCUS_PLAYER("player");
const kToken aNPCController::FOCUS_NEXT_WAYPOINT("nextWaypoint");
const kToken aNPCController::FOCUS_RANDOM_DIRECTION("randomDirection");
const kToken aNPCController::FOCUS_CODE_SET_TARGET("codeSetTarget");

namespace
{
const kToken VARIABLE_CLOSEST_PLAYER_IN_CONSTRAINTS("closestPlayerInConstraints");
const kToken VARIABLE_CLOSEST_PLAYER_DISTANCE("closestPlayerDistanceFromMe");
const kToken VARIABLE_TARGET_DISTANCE("targetDistanceFromMe");
const kToken VARIABLE_FACING("facing");
const kToken VARIABLE_NEXT_WAYPOINT_AVAILABLE("nextWaypointAvailable");
const kToken COMMAND_PLAY_LOOPING_SOUND("controller_playLoopingSound");
const kToken COMMAND_SET_FORCE("controller_setForce");
const kToken COMMAND_SET_AFFECT_BY_FORCE("controller_setAffectByForce");
const kToken MESSAGE_ENGAGING("message_enemyEngagingPlayer");
const kToken MESSAGE_DISENGAGING("message_enemyDisengagingPlayer");
const kToken EVENT_ENGAGING("event_enemyEngagingPlayer");
const kToken EVENT_DISENGAGING("event_enemyDisengagingPlayer");

// Avatars face along their local -y.
const kVectorF3 FORWARD_AXIS(0.0f, -1.0f, 0.0f);

// Wraps a single value in the argument list that addCommand takes, so a command can be written as
// one expression.
template <class T> kMessageVariantArray oneArgument(const T& value)
{
    kMessageVariantArray args;
    args.add(value);
    return args;
}

// Whether the two vectors hold the same x, y and z, bit for bit (w is
// not part of a direction).
bool sameBits(const kVectorF3& a, const kVectorF3& b)
{
    // Needs x, y and z to lie next to each other in memory. Comparing bits makes 0.0 and -0.0
    // differ, which merely costs a fresh measurement.
    return std::memcmp(&a.x, &b.x, 3 * sizeof(float)) == 0;
}

// Whether heading (whose direction in the plane is the unit vector along,
// or zero when unknown) and the heading of offset normalised are at most
// FACING_TOLERANCE apart, compared without wrapping. The arctangent is the
// frame's dearest step, and the answer needs it only near the tolerance:
// the angle between the two directions decides when it is clearly above
// the tolerance (the unwrapped difference is never smaller), or clearly
// below it where the difference cannot cross the +-pi seam. The exact
// headings decide the rest, and every offset whose normalisation zeroes or
// could distort its direction.
bool facesDirection(float heading, float alongX, float alongY, const kVectorF3& offset)
{
    // cos^2 of 0.199 and 0.201 rad, a margin far above the rounding here.
    constexpr float WITHIN_SQUARED = 0.96091899f;
    // Both limits are compared with squares to avoid a root. For a heading along (1, 0), offset
    // (10, 1) gives 100 against 0.9609 * 101 = 97.05, so it is within; offset (10, 3) gives 100
    // against 0.9601 * 109 = 104.7, so it is beyond; offset (10, 2.02) falls between the limits
    // and goes to the arctangent.
    constexpr float BEYOND_SQUARED = 0.96014016f;
    // Headings further than the tolerance from the seam.
    constexpr float SEAM_FREE = 2.93f;
    const float planar = offset.x * offset.x + offset.y * offset.y;
    // The upper bound also turns away a squared length that overflowed to infinity or is not a
    // number, as neither compares as at most the largest float.
    if ((alongX != 0.0f || alongY != 0.0f) && planar >= kMath::K_ZERO_MARGIN &&
        offset.squaredLength() <= kMath::K_FLOAT_MAX)
    {
        const float along = alongX * offset.x + alongY * offset.y;
        // The sign has to be tested before squaring, since a target straight behind would
        // otherwise have the same square as one straight ahead.
        if (along <= 0.0f || along * along <= BEYOND_SQUARED * planar)
            return false;
        // Near the seam a small angle is not enough: heading 3.1 and target heading -3.1 are about
        // 0.08 rad apart, yet their unwrapped difference is 6.2 and the answer is false. Such
        // headings are left to the exact comparison.
        if (along * along >= WITHIN_SQUARED * planar && kMath::fabsf(heading) <= SEAM_FREE)
            return true;
    }
    const kVectorF3 toTarget = offset.normalized();
    return kMath::fabsf(heading - std::atan2(toTarget.y, toTarget.x)) <= aNPCController::FACING_TOLERANCE;
}

// A random fraction, at least 0.01.
float randomFraction()
{
    return std::max(static_cast<float>(kSystem::rand()) / 32767.0f, 0.01f);
}
} // namespace

// Matches the NONE that m_focusKind starts with, so name and kind agree before the first setFocus.
aNPCController::aNPCController() : m_focus(FOCUS_NONE) {}

// Closes an engagement that is still open, so listeners get a disengaging message for the engaging
// one they heard. The level, when set, must still exist at this point.
aNPCController::~aNPCController()
{
    // The player's engaged flag is left alone: the player may be gone too.
    if (m_engaged)
        announceEngagement(false);
}

bool aNPCController::initialise(const kGameObjectRecord& record, aControllerCommandStructure& commands,
                                kString& err)
{
    if (!aComputerAvatarController::initialise(commands, err))
        return false;
    // Reading stops at the first failure, which leaves the later items at their defaults and skips
    // the reset below.
    if (!aReadRecordItem(record, DDFVALUE_AWARENESS_RADIUS, m_awarenessRadius, err) ||
        !aReadRecordItem(record, DDFVALUE_DRIFT_SPEED, m_driftSpeed, err) ||
        !aReadRecordItem(record, DDFVALUE_FOLLOWS_PATH_FORWARDS_INITIALLY, m_followsPathForwardsInitially,
                         err) ||
        !aReadRecordItem(record, DDFVALUE_START_WAYPOINT, m_startWaypoint, err) ||
        !aReadRecordItem(record, DDFVALUE_PATROL_PATH, m_patrolPathName, err))
        return false;
    reset(false, commands);
    return true;
}

void aNPCController::processResetMessage(bool keep, aControllerCommandStructure& record)
{
    // The same keep flag goes to both: when it is true, the reset below leaves the patrol at its
    // present waypoint and direction.
    aComputerAvatarController::processResetMessage(keep, record);
    reset(keep, record);
}

void aNPCController::onPostCreate(const kGameObjectManager& manager, kiGameLevel& level,
                                  kCollisionComponent& collision, float radius)
{
    aComputerAvatarController::onPostCreate(manager, level, collision, radius);
    // The name is the one initialise read from the record, so initialise has to come first.
    setPatrolPath(m_patrolPathName);
}

void aNPCController::reset(bool keep, aControllerCommandStructure& record)
{
    record.addVariableChange(DDFVALUE_AWARENESS_RADIUS, m_awarenessRadius);
    // Each focus name becomes a variable whose value is that same name.
    for (const kToken* focus :
         {&FOCUS_NONE, &FOCUS_PLAYER, &FOCUS_NEXT_WAYPOINT, &FOCUS_RANDOM_DIRECTION, &FOCUS_CODE_SET_TARGET})
        record.addVariableChange(*focus, *focus);
    // Without a constraint updatePlayerInformation never writes this variable, so its value has to
    // be given here.
    if (!m_constraint.get())
        record.addVariableChange(VARIABLE_CLOSEST_PLAYER_IN_CONSTRAINTS, true);
    m_randomDirection = m_targetPosition = m_closestPlayerPosition = kVectorF3(0.0f, 0.0f, 0.0f);
    if (!keep && pathIsValid())
    {
        // A start waypoint outside the route would read past its waypoints.
        const std::int32_t last = std::max(getPatrolPath()->getWaypointCount() - 1, 0);
        // With 5 waypoints a start of 9 becomes 4. With none, the count less one would be -1;
        // raising it to 0 keeps the clamp's bounds in order.
        m_pathIterator->setWaypoint(std::clamp(m_startWaypoint, 0, last));
        m_pathIterator->direction = m_followsPathForwardsInitially ? 1 : -1;
    }
    // Name and kind must change together: getFocus returns the name, while the per-frame steps
    // look at the kind alone.
    m_focus = FOCUS_NONE;
    m_focusKind = tFocus::NONE;
    m_codeSetTarget = kVectorF3(0.0f, 0.0f, 0.0f);
    // The cached facing measurement is deliberately absent from this list: it depends on rotation
    // and offset alone, so it stays valid across a reset.
    m_snap = m_drifting = m_lastNextWaypointAvailable = m_lastFacing = m_lastInConstraints = m_inRange =
        false;
    m_lastClosestDistanceSquared = m_lastTargetDistanceSquared = kMath::K_FLOAT_MAX;
    // A player still in range after the reset is announced as engaged again by the next tick,
    // because m_engaged is false by then.
    if (m_engaged)
    {
        announceEngagement(false);
        m_engaged = false;
    }
    // These equal the "last" distances set above, so the first real measurement differs by far
    // more than the report step and is written at once.
    record.addVariableChange(VARIABLE_CLOSEST_PLAYER_DISTANCE, kMath::K_FLOAT_MAX);
    record.addVariableChange(VARIABLE_TARGET_DISTANCE, kMath::K_FLOAT_MAX);
}

void aNPCController::updatePathInformation(aControllerCommandStructure& record)
{
    const kVectorF3 position = m_avatarTransform.getTranslate();
    // Stored in a member because faceTarget uses it later in the same frame when the focus is the
    // next waypoint.
    m_waypointDestination = m_pathIterator->getDestination();
    // Without a step this frame the base has just found the NPC away from
    // this same destination.
    const bool atDestination =
        m_reachedWaypoint && getPatrolPath()->isCloseEnoughToPosition(position, m_waypointDestination);
    const bool moved = m_pathIterator->changed;
    // False just when the NPC stands at its destination and the iterator did not step on, which
    // means the route has no further waypoint to offer.
    const bool nextAvailable = moved || !atDestination;
    if (m_drifting)
    {
        if (nextAvailable)
        {
            // The force has the drift speed as its length whatever the distance: from (0, 0, 0) to
            // (3, 4, 0) at speed 2 it is (1.2, 1.6, 0).
            record.addCommand(COMMAND_SET_FORCE,
                              oneArgument((m_waypointDestination - position).normalized() * m_driftSpeed));
        }
        else
        {
            // Nowhere left to drift to: the drift ends itself.
            record.addCommand(COMMAND_SET_FORCE, oneArgument(kVectorF3(0.0f, 0.0f, 0.0f)));
            record.addCommand(COMMAND_SET_AFFECT_BY_FORCE, oneArgument(false));
            // Clearing the flag makes the two stopping commands go out once rather than in each
            // frame spent at the end of the route.
            m_drifting = false;
        }
    }
    if (nextAvailable != m_lastNextWaypointAvailable)
    {
        record.addVariableChange(VARIABLE_NEXT_WAYPOINT_AVAILABLE, nextAvailable);
        m_lastNextWaypointAvailable = nextAvailable;
    }
    // No event is sent when the NPC is already close enough to the new destination as well.
    if (moved && !atDestination)
        record.addEvent(WAYPOINT_REACHED_EVENT);
}

inline aiPlayer* aNPCController::playerInterface(std::int32_t slot, kGameObject& object)
{
    if (slot < CACHED_PLAYER_SLOTS)
    {
        const tPlayerSlot& cached = m_playerSlots[slot];
        // A null player is a valid cached answer too, for an object without the interface. An
        // unused slot never matches, since its object is null. The type check catches an object of
        // another class created at an old address.
        if (cached.object == &object && cached.type == &typeid(object))
            return cached.player;
    }
    return lookUpPlayerInterface(slot, object);
}

inline bool aNPCController::counts(aiPlayer* player)
{
    // Accepts null, so callers can pass on a failed lookup without testing it first.
    return player && !player->isPlayerDead() && player->isPlayerVisibleToEnemies();
}

// Requires count to be at most CACHED_PLAYER_SLOTS, the size of the local distance array; the
// caller checks this. When no player counts, distanceSquared and m_closestPlayerPosition keep
// their former values.
inline aiPlayer* aNPCController::closestInSeats(const kGameObjectHandle* seats, std::int32_t count,
                                                const kVectorF3& position, float& distanceSquared)
{
    // Every seat's squared distance first (an empty seat is never closer
    // than the largest float); then the seats are asked whether their
    // player counts nearest first, the earlier seat first among equals, and
    // the first that counts is the answer. That is the player a pass over
    // the seats keeping each strictly closer one that counts would choose,
    // but only the winner and the seats nearer than it are asked.
    float d[CACHED_PLAYER_SLOTS];
    for (std::int32_t i = 0; i < count; ++i)
    {
        const kGameObject* seat = seats[i].get();
        d[i] = seat ? (seat->getPosition() - position).squaredLength() : kMath::K_FLOAT_MAX;
    }
    // With squared distances 9, 4 and 4 the seats are asked in the order 1, 2, 0. Each refusal
    // strikes out one seat, so the loop ends after at most count refusals.
    for (;;)
    {
        std::int32_t nearest = -1;
        float least = kMath::K_FLOAT_MAX;
        for (std::int32_t i = 0; i < count; ++i)
            if (d[i] < least)
            {
                least = d[i];
                nearest = i;
            }
        if (nearest < 0)
            return nullptr;
        kGameObject* object = seats[nearest].get();
        if (aiPlayer* player = object ? playerInterface(nearest, *object) : nullptr; counts(player))
        {
            distanceSquared = least;
            m_closestPlayerPosition = object->getPosition();
            return player;
        }
        d[nearest] = kMath::K_FLOAT_MAX;
    }
}

// Here distanceSquared is also an input, the bound a player has to beat, so the caller must start
// it at the largest float. It works for any number of seats, but those past the cached slots are
// searched anew each time they are asked.
aiPlayer* aNPCController::closestBySeat(const kVectorF3& position, float& distanceSquared)
{
    aiPlayer* closest = nullptr;
    const std::int32_t count = m_level->getLogicalPlayerCount();
    for (std::int32_t i = 0; i < count; ++i)
    {
        kGameObject* object = m_level->getLogicalPlayer(i);
        if (!object)
            continue;
        const kVectorF3 at = object->getPosition();
        const float d = (at - position).squaredLength();
        // Only a strictly closer player can be chosen, so no other is asked
        // whether it counts.
        if (!(d < distanceSquared))
            continue;
        aiPlayer* player = playerInterface(i, *object);
        if (!counts(player))
            continue;
        distanceSquared = d;
        closest = player;
        m_closestPlayerPosition = at;
    }
    return closest;
}

inline void aNPCController::updatePlayerInformation(aControllerCommandStructure& record)
{
    const kVectorF3 position = m_avatarTransform.getTranslate();
    // Stays at this value when no player counts, which then reads as out of range and ends an
    // engagement.
    float distanceSquared = kMath::K_FLOAT_MAX;
    aiPlayer* closest = nullptr;
    if (m_level)
    {
        std::int32_t seats = 0;
        const kGameObjectHandle* array = m_level->getLogicalPlayerArray(seats);
        if (array && seats <= CACHED_PLAYER_SLOTS)
            closest = closestInSeats(array, seats, position, distanceSquared);
        else
            closest = closestBySeat(position, distanceSquared);
    }
    reportDistance(VARIABLE_CLOSEST_PLAYER_DISTANCE, distanceSquared, m_lastClosestDistanceSquared, record);
    // Squares are compared to save a root, and the edge belongs to the range: with a radius of 10,
    // a squared distance of 100 is still inside.
    m_inRange = distanceSquared <= m_awarenessRadius * m_awarenessRadius;
    if (m_constraint.isSet())
    {
        // Once a script destroyed the constraint, the NPC has none: every
        // player counts as inside, as a reset without one says.
        const kiConstraint* constraint = m_constraint.get();
        // The position tested is that of the last player found, which stays in place while none
        // counts.
        const bool inside = !constraint || constraint->isPositionWithinConstraints(m_closestPlayerPosition);
        if (!constraint)
            m_constraint.reset();
        if (inside != m_lastInConstraints)
        {
            record.addVariableChange(VARIABLE_CLOSEST_PLAYER_IN_CONSTRAINTS, inside);
            m_lastInConstraints = inside;
        }
    }
    // Sound, announcement and player flag follow the change of state, not the state, so each goes
    // out once per transition. The player can be null here, as an engagement also ends when nobody
    // counts any more.
    if (m_inRange != m_engaged)
    {
        record.addCommand(COMMAND_PLAY_LOOPING_SOUND, oneArgument(m_inRange));
        announceEngagement(m_inRange);
        if (closest)
            closest->setIsEngagedByEnemy(m_inRange);
        m_engaged = m_inRange;
    }
}

aiPlayer* aNPCController::lookUpPlayerInterface(std::int32_t slot, kGameObject& object)
{
    aiPlayer* player = aiPlayer::fromObject(&object);
    // A null result is stored as well, so an object without the interface is not searched again in
    // each frame.
    if (slot < CACHED_PLAYER_SLOTS)
        m_playerSlots[slot] = tPlayerSlot{&object, &typeid(object), player};
    return player;
}

aNPCController::tFocus aNPCController::focusKind(const kToken& name)
{
    if (name == FOCUS_NONE)
        return tFocus::NONE;
    if (name == FOCUS_PLAYER)
        return tFocus::PLAYER;
    if (name == FOCUS_NEXT_WAYPOINT)
        return tFocus::NEXT_WAYPOINT;
    if (name == FOCUS_RANDOM_DIRECTION)
        return tFocus::RANDOM_DIRECTION;
    if (name == FOCUS_CODE_SET_TARGET)
        return tFocus::CODE_SET_TARGET;
    // An unknown name is accepted as a focus, but faceTarget requests no turn for it.
    return tFocus::OTHER;
}

inline void aNPCController::updateTargetDistance(aControllerCommandStructure& record)
{
    // Without a focus the largest float stands for "no target", so dropping a focus is itself
    // reported as a very large distance.
    const float distanceSquared = m_focusKind == tFocus::NONE
                                      ? kMath::K_FLOAT_MAX
                                      : (m_targetPosition - m_avatarTransform.getTranslate()).squaredLength();
    reportDistance(VARIABLE_TARGET_DISTANCE, distanceSquared, m_lastTargetDistanceSquared, record);
}

void aNPCController::measureFacing(const kVectorF3& offset)
{
    const kQuatF4& rotation = m_avatarTransform.rotation;
    // The heading depends on the rotation alone, so a target that moves around an NPC that does
    // not turn costs no new arctangent for it.
    if (!m_facingKnown || std::memcmp(&rotation, &m_facingRotation, sizeof rotation) != 0)
    {
        const kVectorF3 forward = rotation.rotate(FORWARD_AXIS);
        m_heading = std::atan2(forward.y, forward.x);
        // The heading's direction, unless the NPC leans too far for it.
        const float planar = forward.x * forward.x + forward.y * forward.y;
        // The limit 0.25 means at least half of the unit forward vector lies in the plane, a lean
        // of up to 60 degrees. A forward of (0, -0.6, 0.8) has planar 0.36 and gives the direction
        // (0, -1). Below the limit the zero scale yields a zero direction, which sends
        // facesDirection to its exact comparison.
        const float scale = planar >= 0.25f ? 1.0f / kMath::sqrt(planar) : 0.0f;
        m_headingX = forward.x * scale;
        m_headingY = forward.y * scale;
        m_facingRotation = rotation;
    }
    m_facingNow = facesDirection(m_heading, m_headingX, m_headingY, offset);
    m_facingOffset = offset;
    m_facingKnown = true;
}

inline void aNPCController::updateFacing(aControllerCommandStructure& record)
{
    const kQuatF4& rotation = m_avatarTransform.rotation;
    const kVectorF3 offset = m_targetPosition - m_avatarTransform.getTranslate();
    // The known flag must be tested first, because before the first measurement the stored
    // rotation and offset mean nothing.
    if (!m_facingKnown || std::memcmp(&rotation, &m_facingRotation, sizeof rotation) != 0 ||
        !sameBits(offset, m_facingOffset))
        measureFacing(offset);
    if (m_facingNow != m_lastFacing)
    {
        record.addVariableChange(VARIABLE_FACING, m_facingNow);
        m_lastFacing = m_facingNow;
    }
}

inline void aNPCController::faceTarget(aControllerCommandStructure& record)
{
    // Cleared first so that getAutoAimTargetPosition answers for this frame alone, including
    // frames without a focus or a usable aim rotation.
    m_autoAimTargetValid = false;
    switch (m_focusKind)
    {
    case tFocus::PLAYER:
        m_targetPosition = m_closestPlayerPosition;
        break;
    case tFocus::NEXT_WAYPOINT:
        m_targetPosition = m_waypointDestination;
        break;
    case tFocus::RANDOM_DIRECTION:
        // The target is rebuilt from the current position each frame, so it travels with the NPC
        // and the direction to it stays the same.
        m_targetPosition = m_avatarTransform.getTranslate() + m_randomDirection;
        break;
    case tFocus::CODE_SET_TARGET:
        m_targetPosition = m_codeSetTarget;
        break;
    case tFocus::NONE:
    case tFocus::OTHER:
        // Nothing to turn to.
        m_snap = false;
        return;
    }
    const kVectorF3 position = m_avatarTransform.getTranslate();
    if (m_autoAim)
    {
        kQuatF4 rotation = m_avatarTransform.rotation;
        // When no rotation can be computed, no turn is requested this frame and the auto-aim
        // target stays invalid.
        if (aMathsUtil::computeNodeFacingRotation(m_targetPosition, position, m_aimTransform, rotation))
        {
            // turnToFace takes a direction rather than a rotation, so the computed rotation is
            // applied to the forward axis.
            record.turnToFace(rotation.rotate(FORWARD_AXIS), m_snap);
            m_autoAimTargetValid = true;
        }
    }
    else
    {
        record.turnToFace(m_targetPosition - position, m_snap);
    }
    // The snap is used up even if the aim branch requested no turn, so it cannot carry over to a
    // later frame.
    m_snap = false;
}

void aNPCController::tick(float seconds, const kTransform& avatarTransform,
                          aControllerCommandStructure& record)
{
    aComputerAvatarController::tick(seconds, avatarTransform, record);
    // The path and player steps have to run before faceTarget, which copies the waypoint
    // destination or the player position they refresh.
    if (pathIsValid())
        updatePathInformation(record);
    updatePlayerInformation(record);
    // These two use the target chosen in the previous frame.
    updateTargetDistance(record);
    updateFacing(record);
    faceTarget(record);
}

kVectorF3 aNPCController::drawRandomDirection()
{
    // Two separate statements fix the order of the draws, which C++ leaves open between the
    // arguments of one call. Draws of 0.75 and then 0.25 give (-0.25, 0.25, 0); the result is not
    // normalised.
    const float a = randomFraction();
    const float b = randomFraction();
    return kVectorF3(b - 0.5f, a - 0.5f, 0.0f);
}

void aNPCController::setConstraint(const kiConstraint* constraint)
{
    m_constraint.reset("kiConstraint", constraint ? constraint->getGameObject() : nullptr);
}

void aNPCController::setFocus(const kToken& name, bool snap)
{
    // Drawn for every focus, not just the random one, so each call advances the random sequence by
    // two numbers.
    m_randomDirection = drawRandomDirection();
    m_focus = name;
    m_focusKind = focusKind(name);
    m_snap = snap;
}

void aNPCController::driftToNextWaypoint(bool on)
{
    if (pathIsValid())
        m_drifting = on;
}

bool aNPCController::getAutoAimTargetPosition(kVectorF3& out) const
{
    // When the answer is false, out is left as the caller passed it.
    if (m_autoAimTargetValid)
        out = m_targetPosition;
    return m_autoAimTargetValid;
}

void aNPCController::announceEngagement(bool engaged) const
{
    // Until a level is set there is nobody to tell, so a reset or destruction before that is
    // silent.
    if (!m_level)
        return;
    m_level->broadcastLevelEvent(engaged ? MESSAGE_ENGAGING : MESSAGE_DISENGAGING, m_noArguments);
    m_level->recordGameplayEvent(engaged ? EVENT_ENGAGING : EVENT_DISENGAGING, -1, -1);
}

void aNPCController::reportDistance(const kToken& name, float squared, float& last,
                                    aControllerCommandStructure& record)
{
    // The last value moves only with a report, so slow movement adds up until it is noticed. From
    // a squared 100, a value of 102 is held back, while 102.25 is written as about 10.11. As the
    // step is in squares, reports are coarser close by: from 0 the distance must reach 1.5.
    if (kMath::fabsf(last - squared) >= DISTANCE_SQUARED_REPORT_STEP)
    {
        record.addVariableChange(name, kMath::sqrt(squared));
        last = squared;
    }
}
