#pragma once
// kInventory: the named item counts the players collect. One belongs to the
// level state and outlives the levels loaded in turn; items marked level-only
// vanish when the next level is entered.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kInventory : public kPooledObject
{
public:
    struct tItemInfo
    {
        bool levelOnly;
        std::int32_t count;
    };

    kInventory() = default;
    virtual ~kInventory() = default;

    // The count grows by count (an absent item starts at 0, a negative count
    // lowers it without removing the item); the flag is replaced. The count
    // stops at the ends of the 32-bit range.
    void addItem(const kToken& item, bool levelOnly, std::int32_t count);
    // Removes the item when count reaches its count, else lowers it (a
    // negative count raises it, up to the end of the 32-bit range).
    void removeItem(const kToken& item, std::int32_t count);
    // Present with at least count.
    bool exists(const kToken& item, std::int32_t count) const;
    // Drops every level-only item, the others keep their order.
    void levelLoadReset();

    // Null when the item is absent.
    const tItemInfo* getItem(const kToken& item) const;
    // The items in the order they were first added.
    std::int32_t getItemCount() const { return m_items.getCount(); }
    const kToken& getItemName(std::int32_t i) const { return m_items[i].name; }
    const tItemInfo& getItemInfo(std::int32_t i) const { return m_items[i].info; }

private:
    struct tEntry
    {
        kToken name;
        tItemInfo info;
    };
    tEntry* findEntry(const kToken& item);

    ktArray<tEntry> m_items;
};
