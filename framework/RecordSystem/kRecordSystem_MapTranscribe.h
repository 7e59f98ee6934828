#pragma once
// Archive forms shared by the level records: token-keyed maps ("Count", then
// "Key" and "Data" per entry, in the map's iteration order) and the reading of
// old files whose text values were stored as strings.
#include <cstdint>
#include <type_traits>

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "framework/DDFSystem/kDDFSystem_Variant.h"

namespace kRecordSystemImp
{
using tValueMap = ktHashMap<kToken, kDDFVariant, 1, 31, 32>;

// Reads or writes map; data(value) transcribes one "Data" entry. When
// reading, the entries are inserted into map; an entry whose key is already
// present is dropped (an owned object read for it is deleted).
template <class V, class DATA>
void transcribeTokenMap(kScribe& s, ktHashMap<kToken, V, 1, 31, 32>& map, DATA&& data)
{
    std::int32_t count = static_cast<std::int32_t>(map.getCount());
    s.transcribeUnregistered("Count", count);
    if (s.failed())
        return;
    if (s.isWriting())
    {
        for (auto it = map.begin(); it != map.end() && !s.failed(); ++it)
        {
            kToken key = it->key();
            s.transcribeUnregistered("Key", key);
            data(it->data());
        }
        return;
    }
    if (!kScribeImp::prepareCount(s, count, 2))
        return;
    for (std::int32_t i = 0; i < count && !s.failed(); ++i)
    {
        kToken key;
        V value{};
        s.transcribeUnregistered("Key", key);
        data(value);
        const bool keep = !s.failed() && !map.exists(key);
        if (keep && map.insert(key, value) == map.end())
        {
            kScribeImp::outOfMemory(s);
            if constexpr (std::is_pointer_v<V>)
                delete value;
            return;
        }
        if constexpr (std::is_pointer_v<V>)
        {
            if (!keep)
                delete value;
        }
    }
}

// Item name to value ("Data" in the variant's own form).
inline void transcribeValueMap(kScribe& s, tValueMap& map)
{
    transcribeTokenMap(s, map, [&s](kDDFVariant& value) { s.transcribeUnregistered("Data", value); });
}

// Values read from files older than token values: a string becomes a token
// with the same text, a string list a token list with the same texts in order.
// False when memory ran out (the value is then left as it was).
bool convertStringsToTokens(tValueMap& map);
} // namespace kRecordSystemImp
