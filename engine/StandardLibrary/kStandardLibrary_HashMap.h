#pragma once
// Chained hash map with a bucket count fixed at compile time (it never
// rehashes, unless GROW says so). Items live in a lite pool on the map's own
// heap and never move, so an iterator stays valid until its item is removed
// or the map cleared.
//
//   ktHashMap<K, V, ORDERED, BUCKETS, PAGE, HASH, COMPARE, GROW>
//     ORDERED  1: items are threaded on an iteration list that runs from the
//                 newest item to the oldest; 0: the map cannot be iterated.
//     BUCKETS  number of chains; PAGE items per pool page (multiple of 32).
//     HASH     (key, uint32 result); default ktGenHash<K>::hash.
//     COMPARE  (key, key) -> equal; default compareLogical<K>.
//     GROW     0: BUCKETS chains for good. Otherwise the most chains the map
//              may have: once it holds more than two items a chain it moves
//              its items to twice as many chains plus one (on its own heap),
//              so a lookup walks a few items however many the map holds.
//              Only the order of items within chains changes, which only
//              forEachInChains shows.
//
// Allocation failures never write anything: insert/replace answer end(),
// get answers null; operator[] cannot answer and treats exhaustion as fatal.
//
// In the checked build a walk (iterating, or forEachInChains) that steps on
// after the map gained or lost an item other than through its own iterator
// stops the program (platform/Log/plLog_WalkGuard.h); a found position held
// without walking stays usable, as items do not move.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "engine/StandardLibrary/kStandardLibrary_Algorithm.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_ContainerClass.h"
#include "engine/StandardLibrary/kStandardLibrary_LitePool.h"
#include "platform/Log/plLog_WalkGuard.h"

// The value type of a set.
struct kEmptyType
{
    bool operator==(const kEmptyType&) const { return true; }
};

// Default hash functions. Key types with a stored hash of their own (tokens,
// token paths) add a specialisation next to their definition.
template <class K>
struct ktGenHash;

// Integers and enumerations: the value itself as an unsigned 32-bit number.
template <class K>
    requires(std::is_integral_v<K> || std::is_enum_v<K>)
struct ktGenHash<K>
{
    static void hash(const K& key, std::uint32_t& result) { result = static_cast<std::uint32_t>(key); }
};

// Pointers: the low 32 bits of the address.
template <class T>
struct ktGenHash<T*>
{
    static void hash(T* const& key, std::uint32_t& result)
    {
        result = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key));
    }
};

// A record of two numbers a, b: (a << 16) | (b & 0xFFFF).
template <class A, class B>
    requires((std::is_integral_v<A> || std::is_enum_v<A>) && (std::is_integral_v<B> || std::is_enum_v<B>))
struct ktGenHash<ktPair<A, B>>
{
    static void hash(const ktPair<A, B>& key, std::uint32_t& result)
    {
        result = (static_cast<std::uint32_t>(key.first) << 16) | (static_cast<std::uint32_t>(key.second) & 0xFFFFu);
    }
};

// The links of an item: the chain link, and for iterable maps the previous
// and next items of the iteration list.
template <int ORDERED>
struct kBaseTableItem;

template <>
struct kBaseTableItem<0>
{
    kBaseTableItem* m_chain = nullptr;
};

template <>
struct kBaseTableItem<1>
{
    kBaseTableItem* m_chain = nullptr;
    kBaseTableItem* m_prev = nullptr;
    kBaseTableItem* m_next = nullptr;
};

template <class K, class V, int ORDERED, int BUCKETS, int PAGE,
          void (*HASH)(const K&, std::uint32_t&) = &ktGenHash<K>::hash,
          bool (*COMPARE)(const K&, const K&) = &compareLogical<K>, std::uint32_t GROW = 0>
class ktHashMap : public kContainerClass
{
    static_assert(ORDERED == 0 || ORDERED == 1, "ORDERED is 0 or 1");
    static_assert(BUCKETS > 0, "a hash map needs at least one chain");
    static_assert(GROW == 0 || GROW >= BUCKETS, "a growing map starts with BUCKETS chains");

public:
    using tLinks = kBaseTableItem<ORDERED>;
    using tPair = ktKeyPair<K, V>;

    struct kDataTableItem : tLinks
    {
        kDataTableItem(const K& key, const V& value) : tLinks(), m_pair(key, value) {}
        tPair m_pair;
    };

    struct kHashTableItem
    {
        kDataTableItem* m_first;
    };

    using tPool = ktLitePool<kDataTableItem, PAGE>;

    template <bool CONST>
    class tIterator
    {
    public:
        using tPairRef = std::conditional_t<CONST, const tPair&, tPair&>;
        using tPairPtr = std::conditional_t<CONST, const tPair*, tPair*>;
        using tLinkPtr = std::conditional_t<CONST, const tLinks*, tLinks*>;
        using tItemPtr = std::conditional_t<CONST, const kDataTableItem*, kDataTableItem*>;

        tIterator() = default;
        explicit tIterator(tLinkPtr item) : m_item(item) {}
        tIterator(tLinkPtr item, const pl::WalkGuard& walks) : m_item(item), m_mark(walks) {}
        // iterator -> const_iterator
        template <bool OTHER>
            requires(CONST && !OTHER)
        tIterator(const tIterator<OTHER>& other) : m_item(other.getLinks()), m_mark(other.getMark())
        {
        }

        tPairRef operator*() const { return static_cast<tItemPtr>(m_item)->m_pair; }
        tPairPtr operator->() const { return &static_cast<tItemPtr>(m_item)->m_pair; }

        tIterator& operator++()
            requires(ORDERED == 1)
        {
            m_mark.check();
            m_item = m_item->m_next;
            return *this;
        }
        tIterator operator++(int)
            requires(ORDERED == 1)
        {
            tIterator old = *this;
            ++*this;
            return old;
        }
        tIterator& operator--()
            requires(ORDERED == 1)
        {
            m_mark.check();
            m_item = m_item->m_prev;
            return *this;
        }

        bool operator==(const tIterator& other) const { return m_item == other.m_item; }
        bool operator!=(const tIterator& other) const { return m_item != other.m_item; }

        bool isNull() const { return m_item == nullptr; }
        tLinkPtr getLinks() const { return m_item; }
        tItemPtr getItem() const { return static_cast<tItemPtr>(m_item); }
        const pl::WalkMark<ktHashMap>& getMark() const { return m_mark; }

    private:
        tLinkPtr m_item = nullptr;
        [[no_unique_address]] pl::WalkMark<ktHashMap> m_mark;
    };

    using iterator = tIterator<false>;
    using const_iterator = tIterator<true>;

    ktHashMap() { reset(); }
    ktHashMap(const ktHashMap& other) : kContainerClass()
    {
        reset();
        copyFrom(other);
    }
    ~ktHashMap()
    {
        clear();
        if constexpr (GROW != 0)
            if (m_grown)
                kMemorySystem::get().free(m_grown);
    }

    // Clears this map and inserts every item of other; an iterable source is
    // inserted in its iteration order, so the copy iterates in reverse.
    ktHashMap& operator=(const ktHashMap& other)
    {
        if (this != &other)
        {
            clear();
            copyFrom(other);
        }
        return *this;
    }

    std::uint32_t getCount() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // The number of chains (BUCKETS unless the map has grown).
    std::uint32_t getChainCount() const
    {
        if constexpr (GROW != 0)
            return m_chainCount;
        else
            return static_cast<std::uint32_t>(BUCKETS);
    }

    // Iteration (ORDERED = 1): newest item first. For ORDERED = 0 begin() is
    // a null iterator: such maps are not iterated.
    iterator begin()
    {
        if constexpr (ORDERED == 1)
            return at(m_end.m_next);
        else
            return iterator();
    }
    const_iterator begin() const
    {
        if constexpr (ORDERED == 1)
            return at(m_end.m_next);
        else
            return const_iterator();
    }
    // Visits every pair chain by chain, bucket 0 first and each chain from
    // its head; works for maps that cannot be iterated. fn must not insert
    // or remove.
    template <class FN>
    void forEachInChains(FN fn)
    {
        const pl::WalkMark<ktHashMap> walk(m_walks);
        kHashTableItem* chains = getChains();
        for (std::uint32_t c = 0; c < getChainCount(); ++c)
            for (kDataTableItem* item = chains[c].m_first; item; item = next(item))
            {
                fn(item->m_pair);
                walk.check();
            }
    }

    iterator end() { return at(&m_end); }
    const_iterator end() const { return at(&m_end); }

    // A map whose walks cope with changes made under them.
    void allowChangeDuringWalk() { m_walks.allowChangeDuringWalk(); }

    iterator find(const K& key)
    {
        kDataTableItem* item = searchChain(getHashItem(key), key);
        return item ? at(item) : end();
    }
    const_iterator find(const K& key) const
    {
        const kDataTableItem* item = searchChain(getHashItem(key), key);
        return item ? at(item) : end();
    }

    bool exists(const K& key) const { return searchChain(getHashItem(key), key) != nullptr; }

    // The item with an equal key (value unchanged), else a new item; end()
    // when the new item could not be allocated.
    iterator insert(const K& key, const V& value)
    {
        kHashTableItem& chain = getHashItem(key);
        if (kDataTableItem* item = searchChain(chain, key))
            return at(item);
        kDataTableItem* item = createItem(key, value);
        if (!item)
            return end();
        insertItem(chain, item);
        return at(item);
    }

    // Overwrites the value of the item with an equal key, else inserts;
    // end() when a new item could not be allocated.
    iterator replace(const K& key, const V& value)
    {
        kHashTableItem& chain = getHashItem(key);
        if (kDataTableItem* item = searchChain(chain, key))
        {
            item->m_pair.data() = value;
            return at(item);
        }
        kDataTableItem* item = createItem(key, value);
        if (!item)
            return end();
        insertItem(chain, item);
        return at(item);
    }

    // The value for key, inserting a default-constructed one when absent;
    // null when that item could not be allocated.
    V* get(const K& key)
    {
        kHashTableItem& chain = getHashItem(key);
        kDataTableItem* item = searchChain(chain, key);
        if (!item)
        {
            item = createItem(key, V());
            if (!item)
                return nullptr;
            insertItem(chain, item);
        }
        return &item->m_pair.data();
    }

    // get() for callers that cannot go on without the value.
    V& operator[](const K& key)
    {
        V* value = get(key);
        if (!value)
            kFatalOutOfMemory(tPool::PAGE_SIZE, &getHeap());
        return *value;
    }

    // Removes the item with an equal key (nothing when absent).
    void remove(const K& key)
    {
        kHashTableItem& chain = getHashItem(key);
        kDataTableItem* before = nullptr;
        for (kDataTableItem* item = chain.m_first; item; item = next(item))
        {
            if (COMPARE(item->m_pair.key(), key))
            {
                removeItem(chain, before ? before : item, item);
                deleteItem(item);
                return;
            }
            before = item;
        }
    }

    // Removes the iterator's item (nothing for a null or end iterator).
    void remove(iterator position) { unlinkAndDelete(position); }

    // Removes the iterator's item and returns the item before it in
    // iteration order (end() when it was the first), so that advancing the
    // result reaches the item that followed the removed one.
    iterator removeit(iterator position)
        requires(ORDERED == 1)
    {
        if (position.isNull() || position == end())
            return position;
        tLinks* previous = position.getLinks()->m_prev;
        unlinkAndDelete(position);
        return at(previous);
    }

    void clear()
    {
        m_pool.clear();
        kHashTableItem* chains = getChains();
        for (std::uint32_t c = 0; c < getChainCount(); ++c)
            chains[c].m_first = nullptr;
        m_count = 0;
        if constexpr (ORDERED == 1)
            m_end.m_next = m_end.m_prev = &m_end;
        m_walks.changed();
    }

    // Rebuilds the map in fresh pages: the pairs are copied out in iteration
    // order, the map is cleared, its heap compacted and the pairs inserted
    // again in that order (which reverses the iteration order). False, with
    // the map unchanged, when the copy cannot be made; false also when an
    // item could not be inserted again (not expected: the map's own pages
    // have just been released).
    bool flush()
    {
        ktArray<tPair> pairs;
        if (m_count > 0 && !pairs.reserve(static_cast<std::int32_t>(m_count)))
            return false;
        forEachItem(*this, [&](const kDataTableItem* item) { pairs.add(item->m_pair); });
        clear();
        getHeap().compactHeap();
        bool complete = true;
        for (const tPair& pair : pairs)
            complete = insert(pair.key(), pair.data()) != end() && complete;
        return complete;
    }

    // Internal steps, public for the few users that work on chains directly.
    // Always built in: a lookup is these steps and little more, and a call
    // left in a hot lookup (interning a token) costs more than the walk.
    [[gnu::always_inline]] kHashTableItem& getHashItem(const K& key) { return getChains()[bucketOf(key)]; }
    [[gnu::always_inline]] const kHashTableItem& getHashItem(const K& key) const
    {
        return getChains()[bucketOf(key)];
    }

    [[gnu::always_inline]] std::uint32_t bucketOf(const K& key) const
    {
        std::uint32_t hash = 0;
        HASH(key, hash);
        if constexpr (GROW != 0)
            return hash % m_chainCount;
        else
            return hash % static_cast<std::uint32_t>(BUCKETS);
    }

    [[gnu::always_inline]] static kDataTableItem* searchChain(const kHashTableItem& chain, const K& key)
    {
        for (kDataTableItem* item = chain.m_first; item; item = next(item))
            if (COMPARE(item->m_pair.key(), key))
                return item;
        return nullptr;
    }

private:
    iterator at(tLinks* item) { return iterator(item, m_walks); }
    const_iterator at(const tLinks* item) const { return const_iterator(item, m_walks); }

    [[gnu::always_inline]] static kDataTableItem* next(kDataTableItem* item)
    {
        return static_cast<kDataTableItem*>(item->m_chain);
    }

    [[gnu::always_inline]] kHashTableItem* getChains()
    {
        if constexpr (GROW != 0)
            return m_grown ? m_grown : m_buckets;
        else
            return m_buckets;
    }
    [[gnu::always_inline]] const kHashTableItem* getChains() const
    {
        return const_cast<ktHashMap*>(this)->getChains();
    }

    // Moves every item to twice as many chains plus one. When the new chains
    // cannot be had the map keeps its chains: lookups only walk further.
    void grow()
    {
        const std::uint32_t oldCount = m_chainCount;
        std::uint32_t newCount = 2 * oldCount + 1;
        if (newCount > GROW)
            newCount = GROW;
        auto* chains = static_cast<kHashTableItem*>(kMemorySystem::get().malloc(
            newCount * sizeof(kHashTableItem), alignof(kHashTableItem), &getHeap()));
        if (!chains)
            return;
        for (std::uint32_t c = 0; c < newCount; ++c)
            chains[c].m_first = nullptr;
        kHashTableItem* old = getChains();
        m_chainCount = newCount;
        for (std::uint32_t c = 0; c < oldCount; ++c)
        {
            for (kDataTableItem* item = old[c].m_first; item;)
            {
                kDataTableItem* following = next(item);
                kHashTableItem& chain = chains[bucketOf(item->m_pair.key())];
                item->m_chain = chain.m_first;
                chain.m_first = item;
                item = following;
            }
        }
        if (m_grown)
            kMemorySystem::get().free(m_grown);
        m_grown = chains;
    }

    // Construction only: a grown map keeps its chains when cleared.
    void reset()
    {
        if constexpr (GROW != 0)
            m_chainCount = static_cast<std::uint32_t>(BUCKETS);
        for (kHashTableItem& chain : m_buckets)
            chain.m_first = nullptr;
        m_count = 0;
        if constexpr (ORDERED == 1)
            m_end.m_next = m_end.m_prev = &m_end;
    }

    // Every item of map: in iteration order when the map is iterable, chain
    // by chain otherwise.
    template <class MAP, class FN>
    static void forEachItem(MAP& map, FN fn)
    {
        if constexpr (ORDERED == 1)
        {
            for (const tLinks* links = map.m_end.m_next; links != &map.m_end; links = links->m_next)
                fn(static_cast<const kDataTableItem*>(links));
        }
        else
        {
            const kHashTableItem* chains = map.getChains();
            for (std::uint32_t c = 0; c < map.getChainCount(); ++c)
                for (const kDataTableItem* item = chains[c].m_first; item;
                     item = static_cast<const kDataTableItem*>(item->m_chain))
                    fn(item);
        }
    }

    void copyFrom(const ktHashMap& other)
    {
        forEachItem(other, [&](const kDataTableItem* item) { insert(item->m_pair.key(), item->m_pair.data()); });
    }

    // A new item from the pool, copied from a temporary holding copies of the
    // key and value; null when the pool could not get a page.
    kDataTableItem* createItem(const K& key, const V& value)
    {
        const kDataTableItem temporary(key, value);
        return m_pool.alloc(temporary);
    }

    void insertItem(kHashTableItem& chain, kDataTableItem* item)
    {
        ++m_count;
        m_walks.changed();
        if constexpr (ORDERED == 1)
        {
            item->m_next = m_end.m_next;
            item->m_prev = &m_end;
            m_end.m_next->m_prev = item;
            m_end.m_next = item;
        }
        item->m_chain = chain.m_first;
        chain.m_first = item;
        // chain is not valid after this: no caller looks at it again.
        if constexpr (GROW != 0)
            if (m_count > 2 * m_chainCount && m_chainCount < GROW)
                grow();
    }

    // before: the item before item in its chain, or item itself when it is
    // the chain's head.
    void removeItem(kHashTableItem& chain, kDataTableItem* before, kDataTableItem* item)
    {
        --m_count;
        m_walks.changed();
        if constexpr (ORDERED == 1)
        {
            item->m_prev->m_next = item->m_next;
            item->m_next->m_prev = item->m_prev;
        }
        if (before == item)
            chain.m_first = next(item);
        else
            before->m_chain = item->m_chain;
    }

    void deleteItem(kDataTableItem* item) { m_pool.release(item); }

    void unlinkAndDelete(iterator position)
    {
        if (position.isNull() || position == end())
            return;
        kDataTableItem* item = position.getItem();
        kHashTableItem& chain = getHashItem(item->m_pair.key());
        kDataTableItem* before = nullptr;
        for (kDataTableItem* walk = chain.m_first; walk; walk = next(walk))
        {
            if (walk == item)
            {
                removeItem(chain, before ? before : item, item);
                deleteItem(item);
                return;
            }
            before = walk;
        }
    }

    kHashTableItem m_buckets[BUCKETS];
    tLinks m_end;
    std::uint32_t m_count = 0;
    tPool m_pool;
    [[no_unique_address]] pl::WalkGuard m_walks;
    struct tNoChains
    {
    };
    // The chains of a grown map, replacing m_buckets (GROW != 0 only).
    [[no_unique_address]] std::conditional_t<GROW != 0, kHashTableItem*, tNoChains> m_grown{};
    [[no_unique_address]] std::conditional_t<GROW != 0, std::uint32_t, tNoChains> m_chainCount{};
};
