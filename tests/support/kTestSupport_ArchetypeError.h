#pragma once
// The load error expected of an archetype loaded from the DDF of its own
// name: a missing or mistyped item's reason comes after the DDF, the
// archetype and the item; other reasons stand as they are.
#include <string>

namespace archetypetest
{
inline std::string itemError(const std::string& ddf, const std::string& reason)
{
    const std::string missing = "Could not get item: ";
    if (reason.rfind(missing, 0) != 0)
        return reason;
    return "DDF " + ddf + ", archetype " + ddf + ", item " + reason.substr(missing.size()) + ": " + reason;
}
} // namespace archetypetest
