#pragma once
// aPowerUpComponent: a hero's power points and the power level derived from
// them. A level change is never applied here: it waits as a pending step
// that the next tick hands to the owner, at most one step per change of
// points.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/HeroSystem/aHeroSystem_PowerUpComponentFoundation.h"

class kGameObject;
class kTransform;
class kiGameLevel;

class aPowerUpComponent
{
public:
    static const kToken GAMEPLAY_EVENT_POWERED_UP;

    aPowerUpComponent() = default;
    virtual ~aPowerUpComponent() = default;
    aPowerUpComponent(const aPowerUpComponent&) = delete;
    aPowerUpComponent& operator=(const aPowerUpComponent&) = delete;

    // Keeps the foundation and performs a full reset; always true.
    bool initialise(const aPowerUpComponentFoundation& foundation, const kTransform& transform,
                    kString& error);
    // false: level 1, no points, nothing pending, unlimited off; true: nothing.
    void processResetMessage(bool keep);
    // change receives the pending steps, which are folded into the level.
    void tick(std::int32_t& change);
    // Adds delta points; reaching the maximum records "event_poweredUp" at
    // the source's level with the source's id.
    void modifyPowerPointCount(std::int32_t delta, const kGameObject& source);
    // The same with the level and the source's id given directly.
    void modifyPowerPointCount(std::int32_t delta, kiGameLevel* level, std::int32_t sourceId);
    void setPowerLevel(std::int32_t level);
    void setPowerPointCount(std::int32_t count);
    void setUnlimitedPowerUp(bool on);
    void debugAddPowerLevel();
    void debugRemovePowerLevel();

    float getPowerPointCurrentRatio() const;
    std::int32_t getPowerPointNextCount() const;
    bool canCollectMorePowerPoints() const { return m_points < maximum(); }

    std::int32_t getPowerLevel() const { return m_level; }
    std::int32_t getPowerPoints() const { return m_points; }
    std::int32_t getPendingSteps() const { return m_pending; }
    bool isUnlimited() const { return m_unlimited; }

private:
    std::int32_t maximum() const { return m_foundation ? m_foundation->getMaximum() : 0; }
    std::int32_t topLevel() const { return m_foundation ? m_foundation->getLevelCount() : 1; }
    std::int32_t threshold(std::int32_t level) const
    {
        return m_foundation ? m_foundation->getPowerLevelPointThreshold(level) : 0;
    }

    const aPowerUpComponentFoundation* m_foundation = nullptr;
    std::int32_t m_level = 1;
    std::int32_t m_points = 0;
    std::int32_t m_pending = 0;
    bool m_unlimited = false;
};
