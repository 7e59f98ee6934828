#pragma once
// aPropCounterSystem: counts the props of a story level that break under
// hits and are typed "Wall" or "Floor", while the level loads, so that
// breaking all of them hands out about 100 coins in all. It follows the
// objects the manager creates between loadingLevel and loadedLevel, and
// each counted prop learns the counter; the count then stays fixed.
#include <cstdint>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectSystem.h"
#include "game/PropSystem/aPropSystem_PropInterfaces.h"

class kiGameLevel;

class aPropCounterSystem : public kiGameObjectSystem, public aiPropCounter
{
public:
    aPropCounterSystem();
    virtual ~aPropCounterSystem();
    aPropCounterSystem(const aPropCounterSystem&) = delete;
    aPropCounterSystem& operator=(const aPropCounterSystem&) = delete;

    void tick(float) override {}
    void onGameObjectCreate(kGameObject& object) override;
    void onGameObjectDestroy(kGameObject&) override {}
    ktTokenMask<kObjectMask> getObjectsOfInterest() const override { return m_interest; }
    std::int32_t getPropCount() const override { return m_count; }

    void loadingLevel(kiGameLevel& level);
    void loadedLevel(kiGameLevel& level);

private:
    std::int32_t m_count = 0;
    ktTokenMask<kObjectMask> m_interest;
    kiGameLevel* m_level = nullptr;
};
