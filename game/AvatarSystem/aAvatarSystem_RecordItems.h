#pragma once
// Reading one required item of an avatar type's record into a field: the
// archetype's lookup, with "Could not get item: %s" in error when the item
// is missing or of another kind.
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"

template <class T>
bool aReadRecordItem(const kArchetypeRecord& record, const char* item, T& out, kString& error)
{
    error.empty();
    const T& value = kGameObjectArchetype::getValueFromRecord<T>(record, kToken(item), error);
    if (!error.isEmpty())
        return false;
    out = value;
    return true;
}
