#include "game/CameraSystem/aCameraSystem_FallingDeathCamera.h"

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"

TESSAN_DEFINE_TYPEINFO(aCameraFallingDeath, kGameObject)
TESSAN_DEFINE_TYPEINFO(aCameraFallingDeathArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aCameraFallingDeathArchetype, kGameObjectArchetype)

const kToken aCameraFallingDeath::FUNCNAME_MESSAGE_SET_FALLING_CORPSE("message_setFallingCorpse");

void aCameraFallingDeath::onPostCreate(const kGameObjectRecord& record, kString& err)
{
    kGameObject::onPostCreate(record, err);
    // The level sends the corpse before the camera is ever activated.
    aCameraFallingDeath* self = this;
    registerMessage(FUNCNAME_MESSAGE_SET_FALLING_CORPSE,
                    ktMessageFunc(self, &aCameraFallingDeath::setFallingCorpse, getHeap()));
}

void aCameraFallingDeath::setFallingCorpse(std::int32_t corpseId, std::int32_t playerNumber)
{
    kGameObjectManager* manager = getGameObjectManager();
    if (playerNumber < 0 || !manager || !manager->getGameObject(corpseId))
    {
        if (manager)
            manager->destroyGameObject(*this);
        return;
    }
    m_corpseId = corpseId;
    m_playerNumber = playerNumber;
}

kGameObject* aCameraFallingDeathArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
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
