#pragma once
// aReadRecordItem: one item of a placed object's or an archetype's record
// into a field, for components that read their type's items in a fixed
// order and stop at the first one missing.
#include <type_traits>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"

// An archetype's load error says where it comes from: "DDF <ddf>, archetype
// <archetype>, item <item>: " goes before the reason error holds (a level's
// load report shows nothing else of a failed archetype); aArchetypeError
// puts "DDF <ddf>, archetype <archetype>: " before a reason of no one item,
// unless error names its place already. A record made on the spot, of no
// DDF, has no place to name.
inline kString aArchetypePlace(const kArchetypeRecord& record)
{
    kString text;
    text.printf("DDF %s, archetype %s", record.getDDFName().str(), record.getArchetypeName().str());
    return text;
}

inline void aArchetypeItemError(const kArchetypeRecord& record, const kToken& item, kString& error)
{
    if (record.getDDFName().isEmpty())
        return;
    kString text = aArchetypePlace(record);
    text += kString(", item ") + item.str() + ": " + error;
    error = text;
}

inline void aArchetypeError(const kArchetypeRecord& record, kString& error)
{
    if (record.getDDFName().isEmpty())
        return;
    const kString place = aArchetypePlace(record);
    if (error.find(0, place.c_str()) == 0)
        return;
    error = place + ": " + error;
}

// False, out untouched, when the item is missing or of another type (error
// then says "Could not get item: <item>", after the place of the item when
// it was read from an archetype's record) or error already held a message.
template <class T, class R> bool aReadRecordItem(const R& record, const kToken& item, T& out, kString& error)
{
    const bool held = !error.isEmpty();
    const T& value = kGameObjectArchetype::getValueFromRecord<T>(record, item, error);
    if (!error.isEmpty())
    {
        if constexpr (std::is_base_of_v<kArchetypeRecord, R>)
            if (!held)
                aArchetypeItemError(record, item, error);
        return false;
    }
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

// For kinds that make their own objects from their own archetype factory
// (the HUD elements, the world UI): a new archetype of the class the record
// names in "typeName", that name followed by "Archetype", made by factory on
// heap. Null with error set when the record names no type or the factory has
// no such class ("Unknown <kind> type <name>"); A is the factory's root
// archetype class.
template <class A>
A* aMakeArchetypeOfType(const kArchetypeRecord& record, kFactory& factory, kABCHeap& heap, const char* kind,
                        kString& error)
{
    const kToken* typeName = nullptr;
    if (!record.getValue<kToken>(kGameObjectArchetype::DDFVALUE_TYPE_NAME, typeName))
    {
        error = "The archetype has no type name";
        return nullptr;
    }
    // Every class the factory makes derives from its root A.
    auto* archetype = static_cast<A*>(factory.create(*typeName + "Archetype", heap));
    if (!archetype)
        error.printf("Unknown %s type %s", kind, typeName->str());
    return archetype;
}
