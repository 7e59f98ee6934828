#pragma once
// aSpawnPoint: brings objects of one archetype into the level at its own
// place, when the level is built and whenever a script sends "spawn". It
// follows the life of every object it made (its children) and passes their
// events on as its own ("onChildInitialise", "onChildDestroy",
// "onChildStunDestroy", "onChildHitMask") with running counts, so that one
// script callback can follow a whole wave. A child counts once it announces
// itself at its first activation, not when it is made; one destroyed before
// that lowers the live count all the same, which may go below zero.
#include <cstdint>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

class aSpawnPointArchetype;

class aSpawnPoint : public kGameObject
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }

    bool initialise(const kGameObjectRecord& record, const aSpawnPointArchetype& archetype, kString& err);
    // The base, then the initial children.
    void onPostCreate(const kGameObjectRecord& record, kString& err) override;
    void onActivate() override;

    // One child per count; nothing for 0 or less.
    void spawn(std::int32_t count);
    void onInitialise(kGameObject* child);
    void onDestroy(kGameObject* child);
    void onStunDestroy(kGameObject* child, const kToken& token);
    void onHitMask(kGameObject* child, const kToken& token);

    std::int32_t getLiveChildren() const { return m_liveChildren; }
    std::int32_t getChildrenInitialised() const { return m_childrenInitialised; }

private:
    void doSpawn();

    const aSpawnPointArchetype* m_spawnArchetype = nullptr;
    std::int32_t m_liveChildren = 0;
    std::int32_t m_childrenInitialised = 0;
};
