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

// Reads or writes the map archived under name; data(value) transcribes one
// "Data" entry. When reading, the entries are inserted into map. A map is
// written from its keys, so a key listed twice can only come from a damaged
// file: the archive is refused, naming the map and the key, and the second
// value (an owned object already read for it) is deleted. A failed archive
// makes no post-load calls, so nothing reaches the deleted object.
template <class V, class DATA>
void transcribeTokenMap(kScribe& s, const char* name, ktHashMap<kToken, V, 1, 31, 32>& map, DATA&& data)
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
    const auto drop = [](V& value) {
        if constexpr (std::is_pointer_v<V>)
            delete value;
    };
    for (std::int32_t i = 0; i < count && !s.failed(); ++i)
    {
        kToken key;
        V value{};
        s.transcribeUnregistered("Key", key);
        data(value);
        if (s.failed())
        {
            drop(value);
            return;
        }
        if (map.exists(key))
        {
            kString message;
            message.printf("%s: the key \"%s\" is listed twice (before %s)", name, key.str(),
                           s.getReader()->where().c_str());
            s.flagFailure(message);
            drop(value);
            return;
        }
        if (map.insert(key, value) == map.end())
        {
            kScribeImp::outOfMemory(s);
            drop(value);
            return;
        }
    }
}

// Item name to value ("Data" in the variant's own form), archived under name.
inline void transcribeValueMap(kScribe& s, const char* name, tValueMap& map)
{
    transcribeTokenMap(s, name, map, [&s](kDDFVariant& value) { s.transcribeUnregistered("Data", value); });
}

// Values read from files older than token values: a string becomes a token
// with the same text, a string list a token list with the same texts in order.
// False when memory ran out (the value is then left as it was).
bool convertStringsToTokens(tValueMap& map);
} // namespace kRecordSystemImp
