/*
 * Turns gains and losses of points into level steps. A gain or loss changes the points at once but
 * only queues a step, and comparisons use the level plus the queued steps, so several calls
 * between two ticks build on each other. The tick then folds the steps into the level and reports
 * them. The setters for level and point count write both together and drop queued steps, so the
 * next tick reports no change for them.
 */
#include "game/HeroSystem/aHeroSystem_PowerUpComponent.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

const kToken aPowerUpComponent::GAMEPLAY_EVENT_POWERED_UP("event_poweredUp");

bool aPowerUpComponent::initialise(const aPowerUpComponentFoundation& foundation, const kTransform&, kString&)
{
    m_foundation = &foundation;
    processResetMessage(false);
    return true;
}

void aPowerUpComponent::processResetMessage(bool keep)
{
    if (keep)
        return;
    m_level = 1;
    m_points = 0;
    m_pending = 0;
    m_unlimited = false;
}

void aPowerUpComponent::tick(std::int32_t& change)
{
    change = m_pending;
    if (m_pending != 0)
    {
        m_level += m_pending;
        m_pending = 0;
    }
}

void aPowerUpComponent::modifyPowerPointCount(std::int32_t delta, const kGameObject& source)
{
    modifyPowerPointCount(delta, source.getGameLevel(), source.getID());
}

// With thresholds 10 and 30 and a maximum of 50, level 1 with 8 points and a gain of 30 ends at 38
// points but queues only the step to level 2; the step to 3 needs another gain. Without a
// foundation the maximum is 0 and the first test returns.
void aPowerUpComponent::modifyPowerPointCount(std::int32_t delta, kiGameLevel* level, std::int32_t sourceId)
{
    const std::int32_t most = maximum();
    if (m_unlimited || delta == 0 || (delta > 0 && m_points >= most) || (delta < 0 && m_points <= 0))
        return;
    // Summed wide: a delta near the integers' end must not wrap the count.
    m_points = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(m_points) + delta, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
    if (m_points >= most && level)
        level->recordGameplayEvent(GAMEPLAY_EVENT_POWERED_UP, sourceId, -1);
    const std::int32_t effective = m_level + m_pending;
    if (delta > 0 && effective < topLevel() && m_points >= threshold(effective + 1))
        ++m_pending;
    else if (delta < 0 && effective > 1 && m_points < threshold(effective))
        --m_pending;
    m_points = std::clamp(m_points, 0, most);
}

void aPowerUpComponent::setPowerLevel(std::int32_t level)
{
    std::int32_t lowest = 0, upper = 0;
    if (m_unlimited || !m_foundation || !m_foundation->getPowerPointRangeFromPowerLevel(level, lowest, upper))
        return;
    m_level = level;
    m_pending = 0;
    m_points = std::min(std::max(m_points, lowest), upper);
}

void aPowerUpComponent::setPowerPointCount(std::int32_t count)
{
    std::int32_t level = 1;
    if (m_unlimited || !m_foundation || !m_foundation->getPowerLevelFromPowerPointCount(count, level))
        return;
    m_points = count;
    m_pending = 0;
    m_level = level;
}

void aPowerUpComponent::setUnlimitedPowerUp(bool on)
{
    m_unlimited = on;
    if (!on)
        return;
    m_points = maximum();
    // Replaces queued steps instead of adding to them: at level 1 of 3 it is 2, which the next
    // tick reports in one go.
    m_pending = topLevel() - m_level;
}

void aPowerUpComponent::debugAddPowerLevel()
{
    if (m_level + m_pending >= topLevel())
        return;
    ++m_pending;
    m_points = threshold(m_level + m_pending);
}

void aPowerUpComponent::debugRemovePowerLevel()
{
    if (m_level + m_pending <= 1)
        return;
    --m_pending;
    m_points = threshold(m_level + m_pending);
}

float aPowerUpComponent::getPowerPointCurrentRatio() const
{
    std::int32_t lowest = 0, upper = 0;
    // Equal bounds, as when the maximum equals the last threshold, would divide by zero below.
    if (!m_foundation || !m_foundation->getPowerPointRangeFromPowerLevel(m_level, lowest, upper) ||
        lowest == upper)
        return 0.0f;
    // The level lags behind queued steps, so the points can lie outside its range until the next
    // tick: 38 points at level 1 (0 to 10) give 3.8, clamped to 1.
    const float ratio = static_cast<float>(m_points - lowest) / static_cast<float>(upper - lowest);
    return std::clamp(ratio, 0.0f, 1.0f);
}

std::int32_t aPowerUpComponent::getPowerPointNextCount() const
{
    std::int32_t lowest = 0, upper = 0;
    if (!m_foundation || !m_foundation->getPowerPointRangeFromPowerLevel(m_level, lowest, upper))
        return maximum();
    return upper;
}
