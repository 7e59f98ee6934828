#pragma once
// An archetype record whose items are set by the test, one call per item,
// with no DDF file behind it: setItem(record, "maxHealth", 100.0f).
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_MapTranscribe.h"

class kItemArchetypeRecord : public kArchetypeRecord
{
public:
    const kDDFVariant* getVariant(const kToken& item) const override
    {
        const auto it = items.find(item);
        return it == items.end() ? nullptr : &it->data();
    }
    bool isItemUnspecified(const kToken&) const override { return false; }

    kRecordSystemImp::tValueMap items;
};

// The item's value on a placed object's record or on an item record.
template <class T> void setItem(kGameObjectRecord& record, const char* item, const T& value)
{
    record.getInstanceValues().replace(kToken(item), kDDFVariant(value));
}
template <class T> void setItem(kItemArchetypeRecord& record, const char* item, const T& value)
{
    record.items.replace(kToken(item), kDDFVariant(value));
}

// A token list from texts.
inline ktArray<kToken> tokenList(std::initializer_list<const char*> texts)
{
    ktArray<kToken> out;
    for (const char* text : texts)
        out.add(kToken(text));
    return out;
}
