#include "engine/StandardLibrary/kStandardLibrary_LitePool.h"

namespace
{
constexpr kMask FULL = 0xFFFFFFFFu;

// Index of the lowest clear bit of a word that is not all ones.
inline std::uint32_t lowestClearBit(kMask word)
{
    return static_cast<std::uint32_t>(__builtin_ctz(~word));
}

inline std::uint32_t summaryWordsFor(std::int32_t C, std::int32_t pages)
{
    const std::uint32_t words = static_cast<std::uint32_t>(C) * static_cast<std::uint32_t>(pages);
    return (words + 31) / 32;
}
} // namespace

kLitePool::~kLitePool()
{
    tclear(0, nullptr);
}

kLitePool::kLitePage* kLitePool::tcreatePage(std::size_t pageSize)
{
    return static_cast<kLitePage*>(kMemorySystem::get().malloc(pageSize, 16, &getPoolHeap()));
}

void kLitePool::tdestroyPage(kLitePage* page)
{
    kMemorySystem::get().free(page);
}

void* kLitePool::talloc(const void* prototype, std::int32_t C, std::size_t pageSize, tCreateItem create)
{
    // 1. The first summary word with a free bit; one past the end when every
    //    word is full (that word is only appended once nothing can fail).
    const std::uint32_t summaryCount = m_summary.getCount();
    std::uint32_t i = 0;
    while (i < summaryCount && m_summary[i] == FULL)
        ++i;
    // 2. Global mask word w on page g.
    const std::uint32_t b = i < summaryCount ? lowestClearBit(m_summary[i]) : 0;
    const std::uint32_t w = 32 * i + b;
    const std::int32_t g = static_cast<std::int32_t>(w / static_cast<std::uint32_t>(C));
    const std::int32_t pageCount = m_pages.getCount();
    if (g > pageCount)
        return nullptr; // a summary that points past the pages: refuse rather than corrupt

    // 3. A new page when every existing slot is in use. Everything that can
    //    fail happens before the pool is touched, so a failure leaves the
    //    pool exactly as it was.
    bool created = false;
    kLitePage* page = nullptr;
    if (g == pageCount)
    {
        page = tcreatePage(pageSize);
        if (!page)
            return nullptr;
        for (std::int32_t k = 0; k < C; ++k)
            page->getMasks()[k] = 0;
        if (!m_pages.add(page))
        {
            tdestroyPage(page);
            return nullptr;
        }
        // Summary words for the whole new page, so that regeneration below
        // never has to grow it.
        std::uint32_t needed = summaryWordsFor(C, pageCount + 1);
        if (needed < i + 1)
            needed = i + 1;
        if (needed > summaryCount && !m_summary.setCount(needed, 0))
        {
            m_pages.remove(m_pages.end() - 1);
            if (m_pages.getCount() == 0)
                m_pages.clear();
            tdestroyPage(page);
            return nullptr;
        }
        created = true;
    }
    else
    {
        if (i == summaryCount && !m_summary.setCount(summaryCount + 1, 0))
            return nullptr;
        page = m_pages[g];
    }

    // 4. The lowest free slot of that word.
    kMask& word = page->getMasks()[w % static_cast<std::uint32_t>(C)];
    const std::uint32_t h = lowestClearBit(word);
    word |= 1u << h;
    if (word == FULL)
        m_summary[i] |= 1u << b;

    // 5. Build the item.
    void* item = create(*page, static_cast<std::int32_t>(32 * (w % static_cast<std::uint32_t>(C)) + h), prototype);

    // 6. Keep the pages in address order. All pages but the new last one are
    //    already in order, so one insertion step places it: a full sorting
    //    pass here would cost a walk over every page per page created, which
    //    makes filling a pool quadratic in its items. The summary describes
    //    the pages by position: when the page moves, the bits of the pages it
    //    passed move up with them, which is what regenerating from the pages
    //    would give without reading them (the new page, one slot in use, has
    //    no full word).
    if (created && m_pages.getCount() >= 2)
    {
        const std::int32_t last = m_pages.getCount() - 1;
        std::int32_t at = last;
        while (at > 0 && tsortPages(page, m_pages[at - 1]))
        {
            m_pages[at] = m_pages[at - 1];
            --at;
            ++m_pageVisits;
        }
        if (at != last)
        {
            m_pages[at] = page;
            const std::uint32_t perPage = static_cast<std::uint32_t>(C);
            const std::uint32_t first = static_cast<std::uint32_t>(at) * perPage;
            for (std::uint32_t moved = static_cast<std::uint32_t>(last + 1) * perPage; moved-- > first;)
            {
                const std::uint32_t from = moved - perPage;
                if (moved >= first + perPage && ((m_summary[from / 32] >> (from % 32)) & 1u))
                    m_summary[moved / 32] |= 1u << (moved % 32);
                else
                    m_summary[moved / 32] &= ~(1u << (moved % 32));
            }
        }
    }
    return item;
}

void kLitePool::trelease(void* item, std::size_t pageSize, std::size_t slotSize, std::int32_t C,
                         tDestroyItem destroy)
{
    if (!item || m_pages.getCount() == 0)
        return;
    // 1. The last page that starts at or below the item. The halving steps
    //    select rather than branch: which half an item falls in is as good as
    //    random, and a mispredicted step costs more than the whole search.
    const auto address = reinterpret_cast<std::uintptr_t>(item);
    kLitePage* const* const pages = m_pages.begin();
    kLitePage* const* base = pages;
    for (std::int32_t n = m_pages.getCount(); n > 1;)
    {
        const std::int32_t half = n / 2;
        base = reinterpret_cast<std::uintptr_t>(base[half]) <= address ? base + half : base;
        n -= half;
    }
    const std::int32_t p =
        static_cast<std::int32_t>(base - pages) - (reinterpret_cast<std::uintptr_t>(*base) <= address ? 0 : 1);
    if (p < 0)
        return; // below every page: not ours

    // 2. The slot (the slot area begins where the masks end, padded).
    kLitePage* page = m_pages[p];
    const std::size_t slotsBytes = static_cast<std::size_t>(32) * static_cast<std::size_t>(C) * slotSize;
    const std::size_t slotOffset = pageSize - slotsBytes;
    const std::uintptr_t offset = address - reinterpret_cast<std::uintptr_t>(page);
    if (offset < slotOffset || offset - slotOffset >= slotsBytes)
        return; // not inside a slot area: not ours
    const std::uint32_t k = static_cast<std::uint32_t>((offset - slotOffset) / slotSize);

    // 3. Free the slot and destroy the item.
    kMask& word = page->getMasks()[k / 32];
    const kMask bit = 1u << (k % 32);
    if (!(word & bit))
        return; // a slot that is not in use: a second release
    word &= ~bit;
    if (destroy)
        destroy(*page, static_cast<std::int32_t>(k));

    // 4. Its mask word is no longer full.
    const std::uint32_t global = k / 32 + static_cast<std::uint32_t>(p) * static_cast<std::uint32_t>(C);
    if (global / 32 < m_summary.getCount())
        m_summary[global / 32] &= ~(1u << (global % 32));

    // 5. Free the page with its last item.
    if (word != 0)
        return;
    for (std::int32_t m = 0; m < C; ++m)
        if (page->getMasks()[m] != 0)
            return;
    dropPageAt(p);
    tregenerate(C);
}

void kLitePool::dropPageAt(std::int32_t index)
{
    kLitePage* page = m_pages[index];
    m_pages.remove(m_pages.begin() + index);
    if (m_pages.getCount() == 0)
        m_pages.clear();
    tdestroyPage(page);
}

void kLitePool::tregenerate(std::int32_t C)
{
    const std::int32_t pageCount = m_pages.getCount();
    const std::uint32_t needed = summaryWordsFor(C, pageCount);
    // Shrinking reallocates and may fail; a longer summary is still valid
    // (bits past the last page are cleared below), a shorter one is not.
    if (!m_summary.setCount(needed, 0) && m_summary.getCount() < needed)
        return;
    for (std::uint32_t i = 0; i < m_summary.getCount(); ++i)
        m_summary[i] = 0;
    // Mask words in global order, page by page: the bit of word w is bit
    // w % 32 of summary word w / 32. Runs on every page drop, so no divisions.
    std::uint32_t global = 0;
    for (std::int32_t p = 0; p < pageCount; ++p)
    {
        const kMask* masks = m_pages[p]->getMasks();
        ++m_pageVisits;
        for (std::int32_t m = 0; m < C; ++m, ++global)
            if (masks[m] == FULL)
                m_summary[global / 32] |= 1u << (global % 32);
    }
}

void kLitePool::tclear(std::int32_t C, tDestroyItem destroy)
{
    for (std::int32_t p = 0; p < m_pages.getCount(); ++p)
    {
        kLitePage* page = m_pages[p];
        if (destroy)
        {
            for (std::int32_t m = 0; m < C; ++m)
            {
                const kMask word = page->getMasks()[m];
                if (word == 0)
                    continue;
                for (std::int32_t b = 0; b < 32; ++b)
                    if (word & (1u << b))
                        destroy(*page, 32 * m + b);
            }
        }
        tdestroyPage(page);
    }
    m_pages.clear();
    m_summary.clear();
}
