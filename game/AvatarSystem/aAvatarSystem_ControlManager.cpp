/*
 * Chooses which of two controllers drives an avatar and turns that controller's requests into
 * effects. A tick selects the controller, has it fill an empty command record and passes the
 * record to processCommands, which handles turning, speed, teleport, state engine data and
 * messages in that order. Resets and newly set controllers go through the same function, so their
 * requests obey the same control lock.
 */
#include "game/AvatarSystem/aAvatarSystem_ControlManager.h"

#include "engine/Math/kMath.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/AvatarSystem/aAvatarSystem_AvatarController.h"
#include "game/AvatarSystem/aAvatarSystem_MovementComponent.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/UtilitySystem/aUtilitySystem_MathsUtil.h"

const kToken aControlManager::MOVE_SPEED_RATIO_FLOAT("moveSpeedRatio");
const kToken aControlManager::CHANGE_MOVE_SPEED_RATIO_EVENT("CHANGE_MOVESPEEDRATIO");
const kToken aControlManager::MOVING_PROPERTY("moving");

bool aControlManager::initialise(kGameObject& owner_, kStateEngine& stateEngine_,
                                 kiMessageHandler& messageHandler_, aMovementComponent& movement_,
                                 aVisualsComponent& visuals_, kiGameLevel&, const kGameObjectManager&,
                                 kString&)
{
    owner = &owner_;
    stateEngine = &stateEngine_;
    messageHandler = &messageHandler_;
    movement = &movement_;
    visuals = &visuals_;
    // Comes after the pointers are stored, because the reset runs processCommands, which already
    // acts on the movement component and the owner.
    reset(false);
    return true;
}

void aControlManager::setController(aiAvatarController* controller_,
                                    const aControllerCommandStructure& record)
{
    // The new controller is active at once, but a scripted one that is still running takes over
    // again at the next tick's selection.
    controller = controller_;
    activeController = controller_;
    processCommands(record);
}

void aControlManager::setScriptedController(aiAvatarController* controller_,
                                            const aControllerCommandStructure& record)
{
    scriptedController = controller_;
    processCommands(record);
}

void aControlManager::selectActiveController()
{
    // In sequence mode the scripted controller may be null; the active one is then null too and
    // tick does nothing more.
    if (scriptedSequenceMode || (scriptedController && scriptedController->isActive()))
    {
        activeController = scriptedController;
        return;
    }
    if (activeController == controller)
        return;
    activeController = controller;
    // Only the change back to the normal controller resets the two; a scripted controller takes
    // over without a reset.
    resetControllersOnly();
}

void aControlManager::tick(float seconds)
{
    selectActiveController();
    if (!activeController)
        return;
    teleportedThisFrame = false;
    aControllerCommandStructure record;
    activeController->tick(seconds, owner ? owner->getTransform() : kTransform(), record);
    processCommands(record);
}

void aControlManager::reset(bool keepScriptedSequenceMode)
{
    if (!keepScriptedSequenceMode)
        scriptedSequenceMode = false;
    // Runs before control is allowed again, so if control was locked, the turns, speed and
    // messages these resets ask for are still held back.
    resetControllersOnly();
    controlAllowed = true;
    teleportedThisFrame = false;
    moveSpeedRatio = 0.0f;
    setStoredControllerDirection(aAvatarControllerBase::DEFAULT_FACEDIRECTION);
}

void aControlManager::resetControllersOnly()
{
    // One record gathers both resets and is applied after each: what the
    // scripted controller's reset asks for is applied twice.
    aControllerCommandStructure record;
    if (scriptedController)
        scriptedController->processResetMessage(true, record);
    processCommands(record);
    if (controller)
        controller->processResetMessage(true, record);
    processCommands(record);
}

void aControlManager::processCommands(const aControllerCommandStructure& record)
{
    bool turned = false;
    if (record.turnRequested)
    {
        if (controlAllowed && movement)
            turned = movement->turnToFace(record.faceDirection, record.instantTurn);
        // Stored even when the turn was refused, so it tells where the controller wants to face,
        // not where the avatar faces.
        setStoredControllerDirection(record.faceDirection);
    }
    // Without a turn the avatar is held on its present heading: the
    // rotation applied to the facing axis (0, -1, 0).
    if (!turned && movement && owner)
    {
        movement->turnToFace(
            owner->getTransform().rotation.rotate(aAvatarControllerBase::DEFAULT_FACEDIRECTION), true);
    }

    storedMoveDirection = record.controllerDirection;

    // Starts from 0, so a controller has to ask for its speed in every record; one that stays
    // silent, or has no control, stops the avatar.
    float ratio = 0.0f;
    if (controlAllowed && record.moveSpeedRatioRequested)
    {
        ratio = record.moveSpeedRatio;
        if (ratio < MINIMUM_MOVEMENT_SPEED_CHANGE_EPSILON)
            ratio = 0.0f;
    }
    // Compared with the last ratio sent, not last frame's, so slow drift still gets through: after
    // 0.500 was sent, 0.508 is ignored, but 0.516 differs by 0.016 and is sent.
    if (kMath::fabsf(ratio - moveSpeedRatio) > MINIMUM_MOVEMENT_SPEED_CHANGE_EPSILON)
    {
        if (stateEngine)
        {
            stateEngine->setVariable(MOVE_SPEED_RATIO_FLOAT, ratio);
            stateEngine->setEvent(CHANGE_MOVE_SPEED_RATIO_EVENT);
            stateEngine->setVariable(MOVING_PROPERTY, kMath::fabsf(ratio) > kMath::K_EPSILON);
        }
        moveSpeedRatio = ratio;
    }

    if (record.teleportRequested && owner)
    {
        owner->setPosition(record.teleportPosition);
        teleportedThisFrame = true;
    }

    if (stateEngine)
        record.receiveStateEngineDataChanges(*stateEngine);
    if (controlAllowed && messageHandler)
        record.receiveCommands(*messageHandler);
}

void aControlManager::setStoredControllerDirection(const kVectorF3& direction)
{
    storedControllerDirection = direction.normalized();
    // Tested after normalising: a usable direction has length 1 by now, and a zero one gives the
    // alignment below nothing to turn onto.
    if (storedControllerDirection.squaredLength() < kMath::K_ZERO_MARGIN)
    {
        storedControllerDirection = kVectorF3();
        storedControllerRotation = kQuatF4();
        return;
    }
    storedControllerRotation =
        aMathsUtil::alignQuaternion(aAvatarControllerBase::DEFAULT_FACEDIRECTION, storedControllerDirection);
}
