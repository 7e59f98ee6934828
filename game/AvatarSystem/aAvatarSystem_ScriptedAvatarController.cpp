/*
 * Carries out queued script actions by writing variable changes, commands, turns and move speeds
 * into the controller command record. The verbs and onAnimationEnd touch only members. On each
 * tick, after the base class has run, processActionChanges swaps the pending action in and
 * processActionTick then walks the path if one is current. The single pending slot is the only
 * link between the two sides, so the last write before a tick wins.
 */
#include "game/AvatarSystem/aAvatarSystem_ScriptedAvatarController.h"

#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/PathSystem/aPathSystem_Path.h"

const kToken aScriptedAvatarController::FUNCNAME_MESSAGE_BROADCAST("message_broadcast");
const kToken aScriptedAvatarController::SCRIPTED_ANIMATION_TO_PLAY_STRING("scriptedAnimationToPlay");
const kToken aScriptedAvatarController::SCRIPTED_ANIMATION_PLAY_SPEED("scriptedAnimationPlaySpeed");
const kToken aScriptedAvatarController::SCRIPTED_ACTION_INTERRUPTED_EVENT("SCRIPTED_ACTION_INTERRUPTED");
const kToken aScriptedAvatarController::NO_ANIMATION_CONST_STRING;
const kToken aScriptedAvatarController::NO_PATH_CONST_STRING;
const kToken aScriptedAvatarController::ON_PATH_COMPLETE("onPathComplete");
const kToken aScriptedAvatarController::ON_PATH_WAYPOINT_REACHED("onPathWaypointReached");

bool aScriptedAvatarController::initialise(aControllerCommandStructure& record, kString& error)
{
    if (!aComputerAvatarController::initialise(record, error))
        return false;
    reset(false, record);
    return true;
}

void aScriptedAvatarController::processResetMessage(bool keep, aControllerCommandStructure& record)
{
    aComputerAvatarController::processResetMessage(keep, record);
    reset(keep, record);
}

// Both parameters are ignored, so a reset clears the same fields whether or not keep is set.
// Nothing is written to the record here.
void aScriptedAvatarController::reset(bool, aControllerCommandStructure&)
{
    m_currentAction = ACTION_NONE;
    m_pendingAction = ACTION_NONE;
    m_animationName = NO_ANIMATION_CONST_STRING;
    m_animationPlaySpeed = 1.0f;
    m_pathName = NO_PATH_CONST_STRING;
    m_startWaypoint = 0;
    m_endWaypoint = 0;
    m_forwards = true;
}

void aScriptedAvatarController::tick(float seconds, const kTransform& avatarTransform,
                                     aControllerCommandStructure& record)
{
    aComputerAvatarController::tick(seconds, avatarTransform, record);
    // Changes must come before the action's tick. A new path is then walked in the tick that
    // starts it, and a finish requested by traversePatrolPath takes effect one tick later.
    processActionChanges(record);
    processActionTick(record);
}

void aScriptedAvatarController::playAnimation(const kToken& animation, float playSpeed)
{
    m_pendingAction = ACTION_ANIMATION;
    m_animationName = animation;
    m_animationPlaySpeed = playSpeed;
}

void aScriptedAvatarController::followPatrolPath(const kToken& path, std::int32_t startWaypoint,
                                                 std::int32_t endWaypoint, bool forwards,
                                                 float moveSpeedRatio)
{
    // The path fields are overwritten at once, even while an older path is current. That path is
    // never walked with the new end waypoint or speed, because the next tick ends it before
    // traversePatrolPath runs.
    m_pendingAction = ACTION_PATH;
    m_pathName = path;
    m_startWaypoint = startWaypoint;
    m_endWaypoint = endWaypoint;
    m_forwards = forwards;
    m_pathMoveSpeedRatio = moveSpeedRatio;
}

void aScriptedAvatarController::onAnimationEnd(const kToken&)
{
    // An animation that ends while a path is being walked, or while nothing is current, must not
    // disturb the pending action.
    if (m_currentAction == ACTION_ANIMATION)
        m_pendingAction = ACTION_FINISH;
}

void aScriptedAvatarController::processActionChanges(aControllerCommandStructure& record)
{
    if (m_pendingAction == ACTION_NONE)
        return;
    terminateCurrentAction(record);
    startNextAction(record);
}

void aScriptedAvatarController::terminateCurrentAction(aControllerCommandStructure& record)
{
    if (m_currentAction == ACTION_ANIMATION)
    {
        // When one animation replaces another, this clearing change is added before
        // startNextAction adds the new name and speed, so the new values come last in the record.
        record.addVariableChange(SCRIPTED_ANIMATION_TO_PLAY_STRING, NO_ANIMATION_CONST_STRING);
        record.addVariableChange(SCRIPTED_ANIMATION_PLAY_SPEED, 1.0f);
    }
    else if (m_currentAction == ACTION_PATH)
    {
        // This runs for every ending of a path action through a tick, so scripts also hear
        // onPathComplete when a new verb cuts the walk short.
        kMessageVariantArray arguments;
        arguments.add(ON_PATH_COMPLETE);
        record.addCommand(FUNCNAME_MESSAGE_BROADCAST, arguments);
        releasePatrolPath();
    }
    // Stops the avatar whatever the old action was. If a valid path starts in the same tick,
    // traversePatrolPath sets the ratio again afterwards.
    record.setMoveSpeedRatio(0.0f);
    m_currentAction = ACTION_NONE;
}

void aScriptedAvatarController::startNextAction(aControllerCommandStructure& record)
{
    if (m_pendingAction == ACTION_ANIMATION)
    {
        record.addVariableChange(SCRIPTED_ANIMATION_TO_PLAY_STRING, m_animationName);
        record.addVariableChange(SCRIPTED_ANIMATION_PLAY_SPEED, m_animationPlaySpeed);
    }
    else if (m_pendingAction == ACTION_PATH)
    {
        // Without a path there is no iterator to place; the action still
        // becomes current and walks nothing.
        if (setPatrolPath(m_pathName) && m_pathIterator)
        {
            m_pathIterator->setWaypoint(m_startWaypoint);
            m_pathIterator->direction = m_forwards ? 1 : -1;
        }
    }
    else if (m_pendingAction == ACTION_FINISH)
        m_pendingAction = ACTION_NONE;
    // ACTION_FINISH has been turned into ACTION_NONE by now, so it never becomes current and
    // isActive() turns false.
    m_currentAction = m_pendingAction;
    m_pendingAction = ACTION_NONE;
}

void aScriptedAvatarController::processActionTick(aControllerCommandStructure& record)
{
    if (m_currentAction == ACTION_PATH)
        traversePatrolPath(record);
}

void aScriptedAvatarController::traversePatrolPath(aControllerCommandStructure& record)
{
    // Also covers a path action whose path was not found, before the iterator is dereferenced.
    if (!pathIsValid())
        return;
    // The end test comes before the waypoint broadcast. With end waypoint 3, reaching 3 sends no
    // onPathWaypointReached; the next tick sends onPathComplete instead.
    if (m_pathIterator->previous == m_endWaypoint)
    {
        m_pendingAction = ACTION_FINISH;
        return;
    }
    if (m_pathIterator->changed)
    {
        kMessageVariantArray arguments;
        arguments.add(ON_PATH_WAYPOINT_REACHED);
        arguments.add(m_pathIterator->previous);
        record.addCommand(FUNCNAME_MESSAGE_BROADCAST, arguments);
    }
    // The direction runs from the avatar to the iterator's destination and is not normalised here,
    // so its length is the distance left.
    record.turnToFace(m_pathIterator->getDestination() - m_avatarTransform.getTranslate(), false);
    record.setMoveSpeedRatio(m_pathMoveSpeedRatio);
}
