/*
 * Keeps named item counts in a list searched from front to back. A name is looked up before it is
 * appended, which keeps one entry a name, and later changes to a stored count are clamped to the
 * 32-bit range. Level-only entries are meant to go when a level loads.
 */
#include "framework/InventorySystem/kInventorySystem_Inventory.h"

#include <climits>

namespace
{
// Counts come from scripts and data: a sum or difference past the 32-bit
// range stops at its end rather than wrapping to the other sign.
std::int32_t saturated(long long value)
{
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<std::int32_t>(value);
}
} // namespace

kInventory::tEntry* kInventory::findEntry(const kToken& item)
{
    for (tEntry& entry : m_items)
        if (entry.name == item)
            return &entry;
    return nullptr;
}

const kInventory::tItemInfo* kInventory::getItem(const kToken& item) const
{
    for (const tEntry& entry : m_items)
        if (entry.name == item)
            return &entry.info;
    return nullptr;
}

void kInventory::addItem(const kToken& item, bool levelOnly, std::int32_t count)
{
    // Widened before adding, so the sum itself cannot overflow: 2147483000 plus 1000 gives
    // 2147484000, which is stored as 2147483647.
    if (tEntry* entry = findEntry(item))
        entry->info = {levelOnly, saturated(static_cast<long long>(entry->info.count) + count)};
    else
        m_items.add(tEntry{item, {levelOnly, count}});
}

void kInventory::removeItem(const kToken& item, std::int32_t count)
{
    tEntry* entry = findEntry(item);
    if (!entry)
        return;
    // With 3 held, removing 3 or 5 drops the entry and removing 2 leaves 1.
    if (count >= entry->info.count)
        m_items.remove(entry);
    else
        entry->info.count = saturated(static_cast<long long>(entry->info.count) - count);
}

bool kInventory::exists(const kToken& item, std::int32_t count) const
{
    const tItemInfo* info = getItem(item);
    // An absent item fails even for a count of 0 or less.
    return info && info->count >= count;
}

void kInventory::levelLoadReset()
{
    for (tEntry* entry = m_items.begin(); entry != m_items.end(); ++entry)
        if (entry->info.levelOnly)
            entry = m_items.remove(entry);
}
