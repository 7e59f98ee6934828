#pragma once
// aReadRecordItem: one item of a placed object's or an archetype's record
// into a field, for components that read their type's items in a fixed
// order and stop at the first one missing.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"

// False, out untouched, when the item is missing or of another type (error
// then says "Could not get item: <item>") or error already held a message.
template <class T, class R> bool aReadRecordItem(const R& record, const kToken& item, T& out, kString& error)
{
    const T& value = kGameObjectArchetype::getValueFromRecord<T>(record, item, error);
    if (!error.isEmpty())
        return false;
    out = value;
    return true;
}

// The OR of the bits of type names in the mask registry M (kObjectMask,
// aDamageMask, ...); a name not met before is registered.
template <class M> kMask aMaskOfNames(const ktArray<kToken>& names)
{
    kMask mask = 0;
    for (const kToken& name : names)
        mask |= ktTokenMask<M>::getMaskFromToken(name);
    return mask;
}

// A list of type names read as the OR of their bits in the mask registry M;
// false as aReadRecordItem.
template <class M, class R>
bool aReadRecordMask(const R& record, const kToken& item, kMask& out, kString& error)
{
    ktArray<kToken> names;
    if (!aReadRecordItem(record, item, names, error))
        return false;
    out = aMaskOfNames<M>(names);
    return true;
}

// The same into a mask of the registry's own type (aDamageMask, ...).
template <class M, class R> bool aReadRecordMask(const R& record, const kToken& item, M& out, kString& error)
{
    kMask mask = 0;
    if (!aReadRecordMask<M>(record, item, mask, error))
        return false;
    out = M(mask);
    return true;
}
