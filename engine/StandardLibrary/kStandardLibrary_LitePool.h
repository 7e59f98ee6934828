#pragma once
// Lite pools: fixed-size slots carved from heap pages, one availability bit
// per slot and one summary bit per 32 slots, so an item carries no header and
// its page is found from its address (pages are kept sorted by address).
// An allocation always takes the free slot with the lowest address over the
// whole pool; a page is freed the moment its last slot is released.
//
// A page is one block: C mask words (bit k%32 of word k/32 set while slot k
// is in use), then 32*C slots of S bytes. The slot area starts at 4C rounded
// up to the item alignment, so items with pointers stay aligned on a 64-bit
// host; the untyped pool recovers that offset as pageSize - 32*C*S.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "engine/StandardLibrary/kStandardLibrary_Array.h"

using kMask = std::uint32_t;

class kLitePool
{
public:
    // The start of a page: its C mask words, then the slots.
    struct kLitePage
    {
        kMask* getMasks() { return reinterpret_cast<kMask*>(this); }
        const kMask* getMasks() const { return reinterpret_cast<const kMask*>(this); }
        std::uint8_t* getBytes() { return reinterpret_cast<std::uint8_t*>(this); }
    };

    // Builds an item in slot `slot` of page as a copy of prototype; returns it.
    using tCreateItem = void* (*)(kLitePage& page, std::int32_t slot, const void* prototype);
    // Destroys the item in slot `slot` of page.
    using tDestroyItem = void (*)(kLitePage& page, std::int32_t slot);

    kLitePool() = default;
    kLitePool(const kLitePool&) = delete;
    kLitePool& operator=(const kLitePool&) = delete;
    // Frees any pages still held (without destroying items: the untyped pool
    // cannot; ktLitePool clears first).
    ~kLitePool();

    // Takes the lowest free slot and lets create build the item there. Null,
    // with the pool unchanged, when a needed page (or bookkeeping) cannot be
    // allocated.
    void* talloc(const void* prototype, std::int32_t C, std::size_t pageSize, tCreateItem create);
    // Destroys item with destroy and frees its slot; frees its page when that
    // was the page's last item. item must come from this pool.
    void trelease(void* item, std::size_t pageSize, std::size_t slotSize, std::int32_t C, tDestroyItem destroy);
    // Destroys every live item (pages in address order, slots in order) and
    // frees all pages and the bookkeeping. destroy may be null.
    void tclear(std::int32_t C, tDestroyItem destroy);
    // Rebuilds the summary masks from the pages.
    void tregenerate(std::int32_t C);

    static bool tsortPages(kLitePage* const& a, kLitePage* const& b)
    {
        return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
    }

    kLitePage* tcreatePage(std::size_t pageSize);
    void tdestroyPage(kLitePage* page);

    std::int32_t getPageCount() const { return m_pages.getCount(); }
    kLitePage* getPage(std::int32_t i) const { return m_pages[i]; }
    std::uint32_t getSummaryCount() const { return m_summary.getCount(); }
    kMask getSummary(std::uint32_t i) const { return m_summary[i]; }
    // Pages stepped over to keep the array in address order, and pages read
    // to rebuild the summary, since the pool was made: the bookkeeping work
    // beyond the one page an allocation or release touches.
    std::uint64_t getPageVisits() const { return m_pageVisits; }

private:
    // The heap that holds the pool object: pages live next to their owner.
    kABCHeap& getPoolHeap() const { return *kMemorySystem::get().whatHeap(this); }
    void dropPageAt(std::int32_t index);

    ktBuffer<kMask, 16> m_summary;
    ktArray<kLitePage*> m_pages;
    std::uint64_t m_pageVisits = 0;
};

template <class T, std::int32_t PAGE>
class ktLitePool : public kLitePool
{
public:
    static_assert(PAGE > 0 && PAGE % 32 == 0, "a lite-pool page holds a multiple of 32 items");
    static_assert(alignof(T) <= 16, "lite-pool pages are 16-byte aligned");

    static constexpr std::int32_t MASK_WORDS = PAGE / 32;
    static constexpr std::size_t SLOT_SIZE = sizeof(T);
    static constexpr std::size_t SLOT_OFFSET =
        (MASK_WORDS * sizeof(kMask) + alignof(T) - 1) / alignof(T) * alignof(T);
    static constexpr std::size_t PAGE_SIZE = SLOT_OFFSET + static_cast<std::size_t>(PAGE) * sizeof(T);

    ktLitePool() = default;
    ~ktLitePool() { clear(); }

    // A new item copied from prototype, or null when no page could be had.
    T* alloc(const T& prototype) { return static_cast<T*>(talloc(&prototype, MASK_WORDS, PAGE_SIZE, createItem)); }
    void release(T* item) { trelease(item, PAGE_SIZE, SLOT_SIZE, MASK_WORDS, destroyItem); }
    void clear() { tclear(MASK_WORDS, destroyItem); }

    static T* getSlot(kLitePage& page, std::int32_t slot)
    {
        return reinterpret_cast<T*>(page.getBytes() + SLOT_OFFSET + static_cast<std::size_t>(slot) * SLOT_SIZE);
    }

    static void* createItem(kLitePage& page, std::int32_t slot, const void* prototype)
    {
        return ::new (static_cast<void*>(getSlot(page, slot))) T(*static_cast<const T*>(prototype));
    }

    static void destroyItem(kLitePage& page, std::int32_t slot)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            getSlot(page, slot)->~T();
        else
            (void)page, (void)slot;
    }
};
