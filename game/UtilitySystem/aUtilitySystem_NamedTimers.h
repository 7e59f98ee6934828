#pragma once
// aTickNamedTimers: the countdown of a map of named timers, as the life and
// visuals components keep them for invincibility and invisibility. A timer
// set to K_FLOAT_MAX has no time limit and is kept until it is removed by
// name.
#include <cmath>

#include "engine/Math/kMath.h"

constexpr float aNO_TIME_LIMIT = kMath::K_FLOAT_MAX;

// Takes seconds off every timed entry and removes the entries that reach 0.
template <class MAP> void aTickNamedTimers(MAP& timers, float seconds)
{
    // removeit answers the entry before the removed one, so the loop's step
    // reaches the entry that followed it.
    for (auto it = timers.begin(); it != timers.end(); ++it)
    {
        float& left = it->data();
        if (std::fabs(left - aNO_TIME_LIMIT) <= kMath::K_EPSILON)
            continue;
        left -= seconds;
        if (left <= 0.0f)
            it = timers.removeit(it);
    }
}
