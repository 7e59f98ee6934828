#pragma once
// Pairs and the sorted array map.
//
// ktArrayMap<K, V> keeps its pairs in ascending key order under K's
// operator< with unique keys; lookups are binary searches over the
// contiguous block, insertions move the tail. Key equality uses K's
// operator==.
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_Array.h"

template <class K, class V>
class ktKeyPair
{
public:
    ktKeyPair(const K& key, const V& data) : m_key(key), m_data(data) {}
    ktKeyPair(const ktKeyPair&) = default;
    ktKeyPair& operator=(const ktKeyPair&) = default;

    const K& key() const { return m_key; }
    V& data() { return m_data; }
    const V& data() const { return m_data; }

private:
    K m_key;
    V m_data;
};

template <class A, class B>
struct ktPair
{
    ktPair() : first(), second() {}
    ktPair(const A& a, const B& b) : first(a), second(b) {}

    bool operator==(const ktPair& other) const { return first == other.first && second == other.second; }
    bool operator!=(const ktPair& other) const { return !(*this == other); }

    A first;
    B second;
};

template <class K, class V>
class ktArrayMap : public ktArray<ktKeyPair<K, V>>
{
public:
    using tPair = ktKeyPair<K, V>;
    using tBase = ktArray<tPair>;

    ktArrayMap() = default;
    ktArrayMap(const ktArrayMap&) = default;
    ktArrayMap& operator=(const ktArrayMap&) = default;
    ~ktArrayMap() { this->clear(); }

    // The first pair whose key is not less than key, or the end.
    tPair* lowerBound(const K& key) { return this->begin() + lowerIndex(key); }
    const tPair* lowerBound(const K& key) const { return this->begin() + lowerIndex(key); }

    tPair* find(const K& key)
    {
        tPair* position = lowerBound(key);
        return position != this->end() && position->key() == key ? position : this->end();
    }

    const tPair* find(const K& key) const
    {
        const tPair* position = lowerBound(key);
        return position != this->end() && position->key() == key ? position : this->end();
    }

    bool exists(const K& key) const { return find(key) != this->end(); }

    // Inserts the pair in key order; when the key is present the map is left
    // as it is (the first value stays) and that pair's position is answered.
    // Null when the array could not grow.
    tPair* insert(const tPair& pair)
    {
        tPair* position = lowerBound(pair.key());
        if (position == this->end() || pair.key() < position->key())
            return tBase::insert(position, pair);
        return position;
    }

    tPair* insert(const K& key, const V& value) { return insert(tPair(key, value)); }

    // Like insert, but a present key takes the new value.
    tPair* replace(const tPair& pair)
    {
        tPair* position = lowerBound(pair.key());
        if (position == this->end() || pair.key() < position->key())
            return tBase::insert(position, pair);
        position->data() = pair.data();
        return position;
    }

    tPair* replace(const K& key, const V& value) { return replace(tPair(key, value)); }

    // The value for key; a missing key is first inserted with a
    // value-initialised value. Should that insertion fail the map is left
    // unchanged and the answer is a scratch value (reset on every failure)
    // that belongs to no key.
    V& get(const K& key)
    {
        tPair* position = lowerBound(key);
        if (position == this->end() || key < position->key())
        {
            position = tBase::insert(position, tPair(key, V()));
            if (!position)
            {
                static V s_scratch;
                s_scratch = V();
                return s_scratch;
            }
        }
        return position->data();
    }

    using tBase::remove;

private:
    std::int32_t lowerIndex(const K& key) const
    {
        std::int32_t lo = -1;
        std::int32_t hi = this->getCount();
        while (hi - lo > 1)
        {
            const std::int32_t mid = (lo + hi) / 2;
            if ((*this)[mid].key() < key)
                lo = mid;
            else
                hi = mid;
        }
        return hi;
    }
};
