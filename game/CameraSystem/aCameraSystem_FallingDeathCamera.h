#pragma once
// aCameraFallingDeath: the camera that watches a player fall to its death.
// The level tells it whom to watch with "message_setFallingCorpse" (the
// corpse's object id, the logical player number); it then puts its own
// engine camera, "FallingDeath<n>", on that player's camera stack, glides
// toward where the player fell and keeps looking at the falling body.
// Whatever it cannot do (a negative player, no such corpse, no camera of
// that player, no engine camera) makes it remove itself quietly, and the
// corpse's destruction removes it too, which returns the player's view.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"

class kCamera;

class aCameraFallingDeath : public kGameObject, public kiGameObjectReferent
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken FUNCNAME_MESSAGE_SET_FALLING_CORPSE;
    static const kToken FALLING_DEATH_CAMERA_NAME;

    ~aCameraFallingDeath() override;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void onPostCreate(const kGameObjectRecord& record, kString& err) override;
    void tick(float dt) override;
    void detachReference(kGameObject& object) override;
    void setFallingCorpse(std::int32_t corpseId, std::int32_t playerNumber);

    std::int32_t getCorpseId() const
    {
        const kGameObject* corpse = m_corpse.get();
        return corpse ? corpse->getID() : -1;
    }
    std::int32_t getPlayerNumber() const { return m_playerNumber; }
    kCamera* getCamera() const { return m_camera; }

private:
    void destroySelf();

    kCamera* m_camera = nullptr;
    std::int32_t m_playerNumber = -1;
    // By handle: detachReference ends the watch as the corpse goes, and a
    // corpse gone without it answers null and is never looked at.
    kGameObjectHandle m_corpse;
    kVectorF3 m_cameraPosition;
    kVectorF3 m_targetPoint;
    kVectorF3 m_lookDirection;
};

class aCameraFallingDeathArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
};
