#pragma once
// aGiantRobotLankyEnemyCounter: the object system, registered with the
// level's object manager for a lanky robot's lifetime, that counts the
// objects of the types of interest ("Enemy") created meanwhile. A destroyed
// object counts down only if it was counted, so enemies made before the
// counter never drive the count below the truth.
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectSystem.h"

class aGiantRobotLankyEnemyCounter : public kiGameObjectSystem
{
public:
    aGiantRobotLankyEnemyCounter() = default;
    virtual ~aGiantRobotLankyEnemyCounter() = default;

    void initialise(kMask objectsOfInterest) { m_objectsOfInterest = objectsOfInterest; }
    void tick(float) override {}
    void onGameObjectCreate(kGameObject& object) override;
    void onGameObjectDestroy(kGameObject& object) override;
    ktTokenMask<kObjectMask> getObjectsOfInterest() const override
    {
        return ktTokenMask<kObjectMask>(m_objectsOfInterest);
    }
    std::int32_t getCount() const { return m_counted.getCount(); }

private:
    kMask m_objectsOfInterest = 0;
    // The ids counted, each once.
    ktArray<std::int32_t> m_counted;
};
