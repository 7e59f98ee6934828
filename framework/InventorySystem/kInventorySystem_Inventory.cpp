#include "framework/InventorySystem/kInventorySystem_Inventory.h"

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
    if (tEntry* entry = findEntry(item))
        entry->info = {levelOnly, entry->info.count + count};
    else
        m_items.add(tEntry{item, {levelOnly, count}});
}

void kInventory::removeItem(const kToken& item, std::int32_t count)
{
    tEntry* entry = findEntry(item);
    if (!entry)
        return;
    if (count >= entry->info.count)
        m_items.remove(entry);
    else
        entry->info.count -= count;
}

bool kInventory::exists(const kToken& item, std::int32_t count) const
{
    const tItemInfo* info = getItem(item);
    return info && info->count >= count;
}

void kInventory::levelLoadReset()
{
    for (tEntry* entry = m_items.begin(); entry != m_items.end(); ++entry)
        if (entry->info.levelOnly)
            entry = m_items.remove(entry);
}
