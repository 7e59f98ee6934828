#pragma once
// aControlManager: every avatar's owner of its two controllers, the normal
// one (pad, computer, enemy or vehicle) and the scripted one. Each frame it
// picks the controller that drives the avatar, lets it fill a fresh command
// record and applies the record to the avatar's movement component, state
// engine, position and message handler, in a fixed order. The avatar ticks
// it first in its own tick. It owns neither controller.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Quaternion.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class aControllerCommandStructure;
class aMovementComponent;
class aVisualsComponent;
class aiAvatarController;
class kGameObject;
class kGameObjectManager;
class kStateEngine;
class kiGameLevel;
class kiMessageHandler;

class aControlManager
{
public:
    static const kToken MOVE_SPEED_RATIO_FLOAT;
    static const kToken CHANGE_MOVE_SPEED_RATIO_EVENT;
    static const kToken MOVING_PROPERTY;
    // Speed ratios below it count as 0, and changes up to it are ignored.
    static constexpr float MINIMUM_MOVEMENT_SPEED_CHANGE_EPSILON = 0.01f;

    aControlManager() = default;
    aControlManager(const aControlManager&) = delete;
    aControlManager& operator=(const aControlManager&) = delete;

    // Keeps the avatar's parts (not the level or the manager) and resets.
    bool initialise(kGameObject& owner, kStateEngine& stateEngine, kiMessageHandler& messageHandler,
                    aMovementComponent& movement, aVisualsComponent& visuals, kiGameLevel& level,
                    const kGameObjectManager& manager, kString& error);

    // The normal controller becomes the active one; record is what its
    // initialise asked for, applied now.
    void setController(aiAvatarController* controller, const aControllerCommandStructure& record);
    // The active controller stays as it is.
    void setScriptedController(aiAvatarController* controller, const aControllerCommandStructure& record);
    aiAvatarController* getController() const { return controller; }
    aiAvatarController* getScriptedController() const { return scriptedController; }
    aiAvatarController* getActiveController() const { return activeController; }

    // While set, the scripted controller drives even without an action.
    void setScriptedSequenceMode(bool on) { scriptedSequenceMode = on; }
    // Without control the controller's turns, speed and messages do not
    // reach the avatar; teleports, events and variables still do.
    void allowControl(bool on) { controlAllowed = on; }

    void tick(float seconds);
    void processResetMessage(bool keepScriptedSequenceMode) { reset(keepScriptedSequenceMode); }
    void reset(bool keepScriptedSequenceMode);
    // Both controllers' soft resets into one record, applied twice.
    void resetControllersOnly();
    void selectActiveController();
    void processCommands(const aControllerCommandStructure& record);
    // Normalised (zero when too short), with the rotation that turns the
    // facing axis onto it.
    void setStoredControllerDirection(const kVectorF3& direction);

    kStateEngine* stateEngine = nullptr;
    aMovementComponent* movement = nullptr;
    aVisualsComponent* visuals = nullptr;
    kiMessageHandler* messageHandler = nullptr;
    kGameObject* owner = nullptr;
    aiAvatarController* controller = nullptr;
    aiAvatarController* scriptedController = nullptr;
    aiAvatarController* activeController = nullptr;
    bool controlAllowed = false;
    // While set the avatar adds no movement impulse this frame.
    bool teleportedThisFrame = false;
    // The last ratio the state engine was told.
    float moveSpeedRatio = 0.0f;
    bool scriptedSequenceMode = false;
    kQuatF4 storedControllerRotation;
    kVectorF3 storedControllerDirection;
    kVectorF3 storedMoveDirection;
};
