#pragma once
// aScriptedAvatarController: the controller through which scripts make an
// avatar play an animation or walk a path. Every avatar owns one; the
// control manager lets it drive the avatar while it has an action or while
// the avatar is in a scripted sequence.
//
// A verb only sets the pending action; the next tick ends the current
// action (clearing the animation variables, or broadcasting
// "onPathComplete") and starts the pending one. An animation action lasts
// until any animation of the avatar ends, a path action until the end
// waypoint is the last one reached. A reset drops both actions without
// ending them.
//
// A path name that finds no path leaves the path action current with
// nothing to walk: the controller stays active, moving nothing, until a new
// verb or a reset.
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "game/AvatarSystem/aAvatarSystem_ComputerAvatarController.h"

class aScriptedAvatarController : public aComputerAvatarController, public kABCAnimationListener
{
public:
    enum eAction : std::int32_t
    {
        ACTION_NONE = 0,
        ACTION_ANIMATION = 1,
        ACTION_PATH = 2,
        // Pending only: end the current action and start nothing.
        ACTION_FINISH = 3,
    };

    static const kToken FUNCNAME_MESSAGE_BROADCAST;
    static const kToken SCRIPTED_ANIMATION_TO_PLAY_STRING;
    static const kToken SCRIPTED_ANIMATION_PLAY_SPEED;
    static const kToken SCRIPTED_ACTION_INTERRUPTED_EVENT;
    static const kToken NO_ANIMATION_CONST_STRING;
    static const kToken NO_PATH_CONST_STRING;
    static const kToken ON_PATH_COMPLETE;
    static const kToken ON_PATH_WAYPOINT_REACHED;

    aScriptedAvatarController() = default;

    bool initialise(aControllerCommandStructure& record, kString& error);

    void processResetMessage(bool keep, aControllerCommandStructure& record) override;
    void tick(float seconds, const kTransform& avatarTransform, aControllerCommandStructure& record) override;
    bool isActive() const override { return m_currentAction != ACTION_NONE; }

    // The verbs: each replaces whatever was pending.
    void playAnimation(const kToken& animation, float playSpeed);
    void followPatrolPath(const kToken& path, std::int32_t startWaypoint, std::int32_t endWaypoint,
                          bool forwards, float moveSpeedRatio);

    // The end of any animation of the avatar ends a scripted animation.
    void onAnimationEnd(const kToken& animation) override;

    std::int32_t getCurrentAction() const { return m_currentAction; }
    std::int32_t getPendingAction() const { return m_pendingAction; }

protected:
    void reset(bool keep, aControllerCommandStructure& record);
    void processActionChanges(aControllerCommandStructure& record);
    void terminateCurrentAction(aControllerCommandStructure& record);
    void startNextAction(aControllerCommandStructure& record);
    void processActionTick(aControllerCommandStructure& record);
    void traversePatrolPath(aControllerCommandStructure& record);

    std::int32_t m_currentAction = ACTION_NONE;
    std::int32_t m_pendingAction = ACTION_NONE;
    kToken m_animationName;
    float m_animationPlaySpeed = 1.0f;
    kToken m_pathName;
    std::int32_t m_startWaypoint = 0;
    std::int32_t m_endWaypoint = 0;
    bool m_forwards = true;
    // Kept through resets: only a new path verb sets it.
    float m_pathMoveSpeedRatio = 0.0f;
};
