#pragma once
// aCameraFallingDeath: the camera that watches a player fall to its death.
// The level tells it whom to watch with "message_setFallingCorpse" (the
// corpse's object id, the logical player number); a negative player number
// or an id that names no live object makes the camera remove itself.
// Limitations: the camera only records what it follows; it does not yet
// place or aim a view.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"

class aCameraFallingDeath : public kGameObject
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken FUNCNAME_MESSAGE_SET_FALLING_CORPSE;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void onPostCreate(const kGameObjectRecord& record, kString& err) override;
    void setFallingCorpse(std::int32_t corpseId, std::int32_t playerNumber);

    std::int32_t getCorpseId() const { return m_corpseId; }
    std::int32_t getPlayerNumber() const { return m_playerNumber; }

private:
    std::int32_t m_corpseId = -1;
    std::int32_t m_playerNumber = -1;
};

class aCameraFallingDeathArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
};
