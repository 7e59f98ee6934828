#pragma once
// Chained hash maps whose items come from the shared pool. The bucket count
// is fixed when the map is made. Pointer and integer keys hash by their low
// 32 bits; string keys by h = 33 h + c over their (signed) bytes.
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "scenegraph/main/NiMain_TPool.h"

using NiTMapIterator = void*;

template <class K, class V>
struct NiTMapItem
{
    NiTMapItem* m_pkNext = nullptr;
    K m_key{};
    V m_val{};
};

template <class K>
std::uint32_t NiTMapKeyBits(const K& key)
{
    if constexpr (std::is_pointer_v<K>)
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key));
    else
        return static_cast<std::uint32_t>(key);
}

template <class TAlloc, class K, class V>
class NiTMapBase : public NiMemObject
{
protected:
    using Item = NiTMapItem<K, V>;

public:
    // The bucket array may fail to allocate: the map then holds nothing and
    // every SetAt answers false.
    explicit NiTMapBase(unsigned int hashSize = 37) : m_uiHashSize(hashSize ? hashSize : 1)
    {
        m_ppkHashTable = static_cast<Item**>(_NiMalloc(sizeof(Item*) * m_uiHashSize, 32, this));
        if (m_ppkHashTable)
            std::memset(m_ppkHashTable, 0, sizeof(Item*) * m_uiHashSize);
    }
    virtual ~NiTMapBase() { _NiFree(m_ppkHashTable); }
    NiTMapBase(const NiTMapBase&) = delete;
    NiTMapBase& operator=(const NiTMapBase&) = delete;

    unsigned int GetCount() const { return m_kAllocator.m_uiCount; }
    bool IsEmpty() const { return m_kAllocator.m_uiCount == 0; }
    unsigned int GetHashSize() const { return m_uiHashSize; }

    // Replaces the value of an equal key (the stored key stays), else adds
    // the pair at the front of its bucket. False when it could not be added.
    bool SetAt(K key, const V& val)
    {
        if (!m_ppkHashTable)
            return false;
        const unsigned int index = KeyToHashIndex(key);
        for (Item* item = m_ppkHashTable[index]; item; item = item->m_pkNext)
            if (IsKeysEqual(item->m_key, key))
            {
                item->m_val = val;
                return true;
            }
        return AddNew(key, val);
    }

    // SetAt for a key the caller knows is not in the map: the pair goes to
    // the front of its bucket without a walk of the bucket.
    bool AddNew(K key, const V& val)
    {
        if (!m_ppkHashTable)
            return false;
        Item* item = NewItem();
        if (!item)
            return false;
        if (!SetValue(item, key, val))
        {
            DeleteItem(item);
            return false;
        }
        const unsigned int index = KeyToHashIndex(key);
        item->m_pkNext = m_ppkHashTable[index];
        m_ppkHashTable[index] = item;
        ++m_kAllocator.m_uiCount;
        return true;
    }

    bool Lookup(K key, V& val) const
    {
        if (!m_ppkHashTable)
            return false;
        for (Item* item = m_ppkHashTable[KeyToHashIndex(key)]; item; item = item->m_pkNext)
            if (IsKeysEqual(item->m_key, key))
            {
                val = item->m_val;
                return true;
            }
        return false;
    }

    // A missing key changes nothing (and answers false).
    bool RemoveKey(K key)
    {
        if (!m_ppkHashTable)
            return false;
        Item** link = &m_ppkHashTable[KeyToHashIndex(key)];
        for (Item* item = *link; item; link = &item->m_pkNext, item = item->m_pkNext)
            if (IsKeysEqual(item->m_key, key))
            {
                *link = item->m_pkNext;
                ClearValue(item);
                DeleteItem(item);
                --m_kAllocator.m_uiCount;
                return true;
            }
        return false;
    }

    void RemoveAll()
    {
        if (m_ppkHashTable)
            for (unsigned int i = 0; i < m_uiHashSize; ++i)
                while (Item* item = m_ppkHashTable[i])
                {
                    m_ppkHashTable[i] = item->m_pkNext;
                    ClearValue(item);
                    DeleteItem(item);
                }
        m_kAllocator.m_uiCount = 0;
    }

    // The bucket a key falls in.
    virtual unsigned int KeyToHashIndex(K key) const { return NiTMapKeyBits(key) % m_uiHashSize; }

protected:
    virtual bool IsKeysEqual(K a, K b) const { return a == b; }
    // False when the pair could not be stored.
    virtual bool SetValue(Item* item, K key, const V& val)
    {
        item->m_key = key;
        item->m_val = val;
        return true;
    }
    virtual void ClearValue(Item*) {}
    virtual Item* NewItem() = 0;
    virtual void DeleteItem(Item* item) = 0;

    unsigned int m_uiHashSize;
    Item** m_ppkHashTable;
    TAlloc m_kAllocator;
};

template <class K, class V>
class NiTPointerMap : public NiTMapBase<NiTPoolAllocator, K, V>
{
    using Base = NiTMapBase<NiTPoolAllocator, K, V>;
    using Item = typename Base::Item;
    static_assert(NiTFitsPoolItem<Item>, "map keys and values must fit a pool item");

public:
    explicit NiTPointerMap(unsigned int hashSize = 37) : Base(hashSize) {}
    ~NiTPointerMap() override { this->RemoveAll(); }

protected:
    Item* NewItem() override
    {
        void* mem = this->m_kAllocator.Allocate(this);
        return mem ? ::new (mem) Item() : nullptr;
    }
    void DeleteItem(Item* item) override
    {
        item->~Item();  // releases a counted value
        this->m_kAllocator.Deallocate(item);
    }
};

// A map keyed by C strings (case-sensitive). With the copy flag the map
// keeps its own copy of each key.
template <class TParent, class V>
class NiTStringTemplateMap : public TParent
{
    using Item = NiTMapItem<const char*, V>;

public:
    explicit NiTStringTemplateMap(unsigned int hashSize = 37, bool copy = true) : TParent(hashSize), m_bCopy(copy) {}
    ~NiTStringTemplateMap() override
    {
        // The keys go first; the parent's removal then only drops items.
        if (m_bCopy && this->m_ppkHashTable)
            for (unsigned int i = 0; i < this->m_uiHashSize; ++i)
                for (Item* item = this->m_ppkHashTable[i]; item; item = item->m_pkNext)
                {
                    _NiFree(const_cast<char*>(item->m_key));
                    item->m_key = nullptr;
                }
    }

    static std::uint32_t Hash(const char* key)
    {
        std::uint32_t h = 0;
        if (key)
            for (; *key; ++key)
                h = 33u * h + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*key)));
        return h;
    }

    unsigned int KeyToHashIndex(const char* key) const override { return Hash(key) % this->m_uiHashSize; }

protected:
    bool IsKeysEqual(const char* a, const char* b) const override
    {
        if (!a || !b)
            return a == b;
        return std::strcmp(a, b) == 0;
    }

    bool SetValue(Item* item, const char* key, const V& val) override
    {
        if (m_bCopy && key)
        {
            const std::size_t n = std::strlen(key) + 1;
            auto* copy = static_cast<char*>(_NiMalloc(n, 32, this));
            if (!copy)
                return false;
            std::memcpy(copy, key, n);
            key = copy;
        }
        item->m_key = key;
        item->m_val = val;
        return true;
    }

    void ClearValue(Item* item) override
    {
        if (m_bCopy)
        {
            _NiFree(const_cast<char*>(item->m_key));
            item->m_key = nullptr;
        }
    }

    bool m_bCopy;
};

template <class V>
class NiTStringPointerMap : public NiTStringTemplateMap<NiTPointerMap<const char*, V>, V>
{
    using Base = NiTStringTemplateMap<NiTPointerMap<const char*, V>, V>;

public:
    explicit NiTStringPointerMap(unsigned int hashSize = 37, bool copy = true) : Base(hashSize, copy) {}
};
