#pragma once
// aPowerUpComponentFoundation: a hero type's power levels: the point counts
// at which levels 2 ... n+1 begin (sorted when loaded) and the most points a
// hero of the type can carry. Loaded once with the type, read-only after.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kArchetypeRecord;
class kWorld;

class aPowerUpComponentFoundation
{
public:
    static const kToken DDFVALUE_POWER_LEVEL_THRESHOLDS;
    static const kToken DDFVALUE_POWER_POINT_COUNT_MAXIMUM;
    static const char* const NO_THRESHOLDS_ERROR;
    static const char* const MAXIMUM_TOO_LOW_ERROR;

    aPowerUpComponentFoundation() = default;
    virtual ~aPowerUpComponentFoundation() = default;
    aPowerUpComponentFoundation(const aPowerUpComponentFoundation&) = delete;
    aPowerUpComponentFoundation& operator=(const aPowerUpComponentFoundation&) = delete;

    // Reads both items (both required); false with error set on the first
    // missing item, an empty threshold list or a maximum below the highest
    // threshold. The world is not needed.
    bool initialise(const kArchetypeRecord& record, kWorld& world, kString& error);

    std::int32_t getLevelCount() const { return m_thresholds.getCount() + 1; }
    std::int32_t getMaximum() const { return m_maximum; }
    const ktArray<std::int32_t>& getThresholds() const { return m_thresholds; }

    bool isValidPowerlevel(std::int32_t level) const { return level >= 1 && level <= getLevelCount(); }
    bool isValidPowerPointCount(std::int32_t count) const { return count >= 0 && count <= m_maximum; }
    // The lowest count of a level from 2 to n+1; 0 for level 1 or an invalid one.
    std::int32_t getPowerLevelPointThreshold(std::int32_t level) const;
    // Lowest count and upper bound of the level's range; false, outputs
    // untouched, for an invalid level.
    bool getPowerPointRangeFromPowerLevel(std::int32_t level, std::int32_t& lowest,
                                          std::int32_t& upper) const;
    // False, output untouched, for an invalid count.
    bool getPowerLevelFromPowerPointCount(std::int32_t count, std::int32_t& level) const;

private:
    ktArray<std::int32_t> m_thresholds;
    std::int32_t m_maximum = 0;
};
