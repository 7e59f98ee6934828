#pragma once
// The two interfaces of the data-definition systems: kiDDFOwner supplies DDF
// files and records, kiTextPakOwner is a system that owns one text pak.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kDDFRecord;
class kiTextPak;

class kiDDFOwner
{
public:
    virtual ~kiDDFOwner() = default;
    // The record of a DDF name (null on failure, with the reason in error).
    virtual const kDDFRecord* loadDDFRecord(const kToken& name, kString& error, bool withMetaData) = 0;
    virtual void releaseDDFRecord(const kDDFRecord& record) = 0;
    virtual void getDDFNameList(ktArray<kToken>& names) = 0;
    // The pak path of the DDF file called name.
    virtual bool getDDFPath(const kString& name, kTokenPath& path) = 0;
    virtual kiTextPak* getDDFTextPak() = 0;
};

class kiTextPakOwner
{
public:
    virtual ~kiTextPakOwner() = default;
    virtual void setPakDirectory(const kString& directory, const kString& second) = 0;
    virtual bool loadPak(bool synchronous) = 0;
    virtual bool isPakLoaded() = 0;
    virtual void unloadPak() = 0;
};

// A load that needs several text paks starts them together, waits for all
// and lets them go together.
namespace kTextPakOwners
{
// Starts every owner's asynchronous load; the index of the last owner whose
// load could not start, or -1.
inline std::int32_t startLoads(const ktArray<kiTextPakOwner*>& owners)
{
    std::int32_t failed = -1;
    for (std::int32_t i = 0; i < owners.getCount(); ++i)
        if (!owners[i]->loadPak(false))
            failed = i;
    return failed;
}

// Asks the owners in order, stopping at the first not yet loaded.
inline bool allLoaded(const ktArray<kiTextPakOwner*>& owners)
{
    for (kiTextPakOwner* owner : owners)
        if (!owner->isPakLoaded())
            return false;
    return true;
}

inline void unloadAll(const ktArray<kiTextPakOwner*>& owners)
{
    for (kiTextPakOwner* owner : owners)
        owner->unloadPak();
}
} // namespace kTextPakOwners
