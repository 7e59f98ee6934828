#pragma once
// The two interfaces of the data-definition systems: kiDDFOwner supplies DDF
// files and records, kiTextPakOwner is a system that owns one text pak.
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
