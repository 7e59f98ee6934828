/*
 * Loads a hero type's level thresholds and point maximum and answers lookups between points and
 * levels. Both directions rest on the thresholds being sorted in ascending order and the maximum
 * not lying below the last one, which initialise ensures before it returns true. Level 1 has no
 * stored threshold, so the one for level n is at index n - 2.
 */
#include "game/HeroSystem/aHeroSystem_PowerUpComponentFoundation.h"

#include <algorithm>

#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

const kToken aPowerUpComponentFoundation::DDFVALUE_POWER_LEVEL_THRESHOLDS("powerLevelThresholds");
const kToken aPowerUpComponentFoundation::DDFVALUE_POWER_POINT_COUNT_MAXIMUM("powerPointCountMaximum");
const char* const aPowerUpComponentFoundation::NO_THRESHOLDS_ERROR =
    "No power level thresholds were specified";
const char* const aPowerUpComponentFoundation::MAXIMUM_TOO_LOW_ERROR =
    "The maximum number of power points that can be carried is less than the number it takes to power up "
    "to the highest level";

bool aPowerUpComponentFoundation::initialise(const kArchetypeRecord& record, kWorld&, kString& error)
{
    if (!aReadRecordItem(record, DDFVALUE_POWER_LEVEL_THRESHOLDS, m_thresholds, error))
        return false;
    if (m_thresholds.isEmpty())
    {
        error = NO_THRESHOLDS_ERROR;
        return false;
    }
    // Sorted before the maximum is checked, so that tail() is the highest threshold.
    std::sort(m_thresholds.begin(), m_thresholds.end());
    if (!aReadRecordItem(record, DDFVALUE_POWER_POINT_COUNT_MAXIMUM, m_maximum, error))
        return false;
    if (m_maximum < m_thresholds.tail())
    {
        error = MAXIMUM_TOO_LOW_ERROR;
        return false;
    }
    return true;
}

std::int32_t aPowerUpComponentFoundation::getPowerLevelPointThreshold(std::int32_t level) const
{
    if (level < 2 || !isValidPowerlevel(level))
        return 0;
    return m_thresholds[level - 2];
}

bool aPowerUpComponentFoundation::getPowerPointRangeFromPowerLevel(std::int32_t level, std::int32_t& lowest,
                                                                   std::int32_t& upper) const
{
    if (!isValidPowerlevel(level))
        return false;
    lowest = getPowerLevelPointThreshold(level);
    // The upper bound is the count at which the next level begins: thresholds 10 and 30 with
    // maximum 50 give 0 to 10, 10 to 30 and 30 to 50.
    upper = level == getLevelCount() ? m_maximum : m_thresholds[level - 1];
    return true;
}

bool aPowerUpComponentFoundation::getPowerLevelFromPowerPointCount(std::int32_t count,
                                                                   std::int32_t& level) const
{
    if (!isValidPowerPointCount(count))
        return false;
    std::int32_t result = 1;
    for (std::int32_t threshold : m_thresholds)
    {
        // A count equal to a threshold already belongs to the higher level: with 10 and 30, a
        // count of 29 gives level 2 and 30 gives 3.
        if (threshold > count)
            break;
        ++result;
    }
    level = result;
    return true;
}
