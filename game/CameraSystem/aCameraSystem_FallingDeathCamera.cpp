#include "game/CameraSystem/aCameraSystem_FallingDeathCamera.h"

#include <algorithm>

#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/Math/kMath.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"
#include "game/CameraSystem/aCameraSystem_GameCamera.h"

TESSAN_DEFINE_TYPEINFO(aCameraFallingDeath, kGameObject)
TESSAN_DEFINE_TYPEINFO(aCameraFallingDeathArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aCameraFallingDeathArchetype, kGameObjectArchetype)

const kToken aCameraFallingDeath::FUNCNAME_MESSAGE_SET_FALLING_CORPSE("message_setFallingCorpse");
const kToken aCameraFallingDeath::FALLING_DEATH_CAMERA_NAME("FallingDeath");

aCameraFallingDeath::~aCameraFallingDeath()
{
    if (m_camera)
    {
        if (kiGameLevel* level = getGameLevel())
            level->removeCamera(*m_camera, m_playerNumber);
        if (kCameraSystem* cameras = kCameraSystem::get())
            cameras->releaseCamera(m_camera);
    }
    if (kGameObject* corpse = m_corpse.get())
        if (kGameObjectManager* manager = getGameObjectManager())
            manager->deregisterReference(*corpse, *this);
}

void aCameraFallingDeath::onPostCreate(const kGameObjectRecord& record, kString& err)
{
    kGameObject::onPostCreate(record, err);
    // The level sends the corpse before the camera is ever activated.
    aCameraFallingDeath* self = this;
    registerMessage(FUNCNAME_MESSAGE_SET_FALLING_CORPSE,
                    ktMessageFunc(self, &aCameraFallingDeath::setFallingCorpse, getHeap()));
}

void aCameraFallingDeath::destroySelf()
{
    if (kGameObjectManager* manager = getGameObjectManager())
        manager->destroyGameObject(*this);
}

void aCameraFallingDeath::setFallingCorpse(std::int32_t corpseId, std::int32_t playerNumber)
{
    // One fall per camera: a later message changes nothing.
    if (m_corpse.get() || m_camera)
        return;
    kGameObjectManager* manager = getGameObjectManager();
    kiGameLevel* level = getGameLevel();
    m_playerNumber = playerNumber;
    if (playerNumber < 0 || !manager || !level)
        return destroySelf();
    kGameObject* corpse = manager->getGameObject(corpseId);
    // A corpse the manager cannot tell us the end of is not watched.
    if (!corpse || !manager->registerReference(*corpse, *this))
        return destroySelf();
    m_corpse = corpse;
    const kCamera* current = level->getCamera(playerNumber);
    kCameraSystem* cameras = kCameraSystem::get();
    if (!current || !cameras)
        return destroySelf();
    const kCameraParams params = current->getBaseParams();
    kString name;
    name.printf("%s%ld", FALLING_DEATH_CAMERA_NAME.str(), static_cast<long>(playerNumber));
    m_camera = cameras->createCamera(kToken(name.c_str()), params);
    if (!m_camera)
        return destroySelf();
    m_targetPoint = corpse->getPosition();
    m_cameraPosition = params.m_position;
    m_lookDirection = params.m_direction;
    level->pushCamera(*m_camera, playerNumber);
}

void aCameraFallingDeath::tick(float dt)
{
    kGameObject::tick(dt);
    kGameObject* corpse = m_corpse.get();
    if (!m_camera || !corpse)
        return;
    // The eye glides toward where the player fell; the view turns toward
    // where the body is now.
    const float a = 2.5f * dt;
    m_cameraPosition = m_cameraPosition * (1.0f - a) + m_targetPoint * a;
    kVectorF3 d = corpse->getPosition() - m_cameraPosition;
    d.normalize();
    const float b = 5.0f * dt;
    m_lookDirection = m_lookDirection * (1.0f - b) + d * b;
    kCameraParams& base = m_camera->getBaseParams();
    base.m_position = m_cameraPosition;
    kVectorF3 up = base.m_up;
    // An up axis lost to a degenerate frame, or one the view has turned
    // onto, gives no basis: take the game cameras' rule instead.
    const kVectorF3 view = m_lookDirection.normalized();
    if (up.squaredLength() < kMath::K_ZERO_MARGIN || kMath::fabsf(view.dot(up)) >= 1.0f - kMath::K_EPSILON)
        up = aCameraUpFor(view);
    base.setViewDirection(m_lookDirection, up);
}

void aCameraFallingDeath::detachReference(kGameObject& object)
{
    if (!(m_corpse == kGameObjectHandle(&object)))
        return;
    m_corpse.reset();
    // A corpse that is not dying goes with the whole level, which releases
    // this camera as well; a request to destroy it then would outlive it.
    if (object.isDying())
        destroySelf();
}

kGameObject* aCameraFallingDeathArchetype::instantiateGameObject(const kGameObjectRecord& record,
                                                                 kString& err)
{
    aCameraFallingDeath* camera = new (getHeap()) aCameraFallingDeath();
    if (!camera)
        return nullptr;
    if (!camera->initialise(record, *this, err))
    {
        delete camera;
        return nullptr;
    }
    return camera;
}
