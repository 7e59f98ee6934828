/*
 * Finds a name by linear search and appends it when absent, so earlier indices never shift.
 */
#include "game/PlayStates/aPlayStates_SoftFlag.h"

std::int32_t aSoftFlag::nameIndex(const kToken& name)
{
    for (std::int32_t i = 0; i < m_names.getCount(); ++i)
        if (m_names[i] == name)
            return i;
    if (!m_names.add(name))
        return -1;
    return m_names.getCount() - 1;
}
