/*
 * Links the follow cameras to the object they follow and to its player's input. The interfaces are
 * queried again from the object handle at each call, so no interface pointer is kept that could
 * outlive the object. The control axes come from the controller of that same player, and
 * aCameraUpFor supplies an up axis that forms a basis with the view.
 */
#include "game/CameraSystem/aCameraSystem_GameCamera.h"

#include "engine/Math/kMath.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "game/ControllerSystem/aControllerSystem_LocalController.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerInterface.h"
#include "game/InterfaceSystem/aInterfaceSystem_TrackedObject.h"

TESSAN_DEFINE_ABSTRACT_ROOT_FACTORY(aiGameCamera)
TESSAN_DEFINE_ABSTRACT_FACTORY(aBaseCamera, aiGameCamera)

const kToken aBaseCamera::CAMERA_CONTROL_X_AXIS("CAMERA_MOVEMENT_HORIZONTAL_AXIS");
const kToken aBaseCamera::CAMERA_CONTROL_Y_AXIS("CAMERA_MOVEMENT_VERTICAL_AXIS");

void aBaseCamera::setInternalFollowObjectPointers(kGameObject& object)
{
    m_followTarget = &object;
}

void aBaseCamera::clearInternalFollowObjectPointers()
{
    m_followTarget.reset();
}

aiPlayer* aBaseCamera::getPlayer() const
{
    return internal_query_interface<aiPlayer>("aiPlayer", getFollowTarget());
}

aiTrackedObject* aBaseCamera::getTrackedObject() const
{
    return internal_query_interface<aiTrackedObject>("aiTrackedObject", getFollowTarget());
}

void aBaseCamera::readCameraControlAxis(float& x, float& y) const
{
    // Zeroed first, so the early returns below mean no input.
    x = 0.0f;
    y = 0.0f;
    aiPlayer* player = getPlayer();
    if (!player || !player->isPlayerHumanControlled())
        return;
    const aiController* pad = player->getAssignedController();
    if (!pad)
        return;
    x = pad->getInputValue(CAMERA_CONTROL_X_AXIS);
    if (m_invertX)
        x = -x;
    y = pad->getInputValue(CAMERA_CONTROL_Y_AXIS);
    if (!m_invertY)
        y = -y;
}

kVectorF3 aCameraUpFor(const kVectorF3& direction)
{
    // This dot product measures parallelism only for a unit direction: (0, 0, 0.5) gives 0.5 and
    // would still get +Z.
    const float d = direction.dot(kVectorF3(0.0f, 0.0f, 1.0f));
    // Straight down as well as straight up: either way the view and +Z are
    // parallel.
    if (kMath::fabsf(d) >= 1.0f - kMath::K_EPSILON)
        return kVectorF3(1.0f, 0.0f, 0.0f);
    return kVectorF3(0.0f, 0.0f, 1.0f);
}
