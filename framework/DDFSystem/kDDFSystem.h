#pragma once
// The data-definition system: owns the DDF text pak and a cache of parsed
// records by name with use counts. kDDFSystemImp does the work; the world-UI
// data system keeps one of its own with the pak extension "MDF".
#include <cstdint>

#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/DDFSystem/kDDFSystem_Owner.h"
#include "framework/DDFSystem/kDDFSystem_Record.h"

class kiTextPak;

class kDDFSystemImp
{
public:
    struct tDDFEntry
    {
        std::int32_t useCount = 0;
        kDDFRecord* record = nullptr;
    };
    using tNameMap = ktHashMap<kToken, kTokenPath, 1, 31, 32>;
    using tRecordCache = ktHashMap<kToken, tDDFEntry, 1, 31, 32>;

    kDDFSystemImp() = default;
    virtual ~kDDFSystemImp();
    kDDFSystemImp(const kDDFSystemImp&) = delete;
    kDDFSystemImp& operator=(const kDDFSystemImp&) = delete;

    // Releases the pak and empties the cache. Records still in use are not
    // deleted under their users: they are set aside and deleted by their
    // last release (or with the system).
    void clear();
    // clear(), then a new pak directory + extension + "_PAK.PAK".
    void setPakDirectory(const kString& directory, const kString& second, const kString& extension);
    // Without a pak (no setPakDirectory yet) these report nothing loaded.
    bool loadPak(bool synchronous);
    bool isPakLoaded();
    // Drops the pak's data and the name map; cached records stay valid.
    void unloadPak();

    // The cached record of name (use count + 1), else a new record parsed
    // through owner and cached. Null with error set when the pak is not
    // loaded or the parse fails.
    const kDDFRecord* loadDDFRecord(const kToken& name, kString& error, kiDDFOwner& owner, bool withMetaData);
    // Use count - 1; the record is deleted at 0. Records the system does not
    // hold are ignored.
    void releaseDDFRecord(const kDDFRecord& record);

    // DDF name (upper-case file name) to pak path, built from the pak's file
    // list on first use; the first path listed for a name wins.
    const tNameMap& getNameMap();
    bool getDDFPath(const kString& name, kTokenPath& path);
    // Appends every DDF name, in the pak's list order.
    void getDDFNameList(ktArray<kToken>& names);

    kiTextPak* getTextPak() const { return m_textPak; }
    const tRecordCache& getRecordCache() const { return m_recordCache; }
    // The use count of the cached record of name, 0 when it is not cached.
    std::int32_t getUseCount(const kToken& name) const;

private:
    void deleteRecords();

    kiTextPak* m_textPak = nullptr;
    tNameMap m_nameMap;
    tRecordCache m_recordCache;
    // Records dropped from the cache by clear() while still in use.
    ktArray<tDDFEntry> m_detached;
};

// A DDF service: a singleton system whose two interfaces are answered by
// an implementation of its own, over the pak SYSTEM::PAK_EXTENSION +
// "_PAK.PAK". Records parsed through it find the files they inherit from
// through it, so each service's records stay within its own pak.
template <class SYSTEM>
class ktDDFService : public ktBaseSingletonSystem<SYSTEM>, public kiTextPakOwner, public kiDDFOwner
{
public:
    void setPakDirectory(const kString& directory, const kString& second) override
    {
        m_imp.setPakDirectory(directory, second, SYSTEM::PAK_EXTENSION);
    }
    bool loadPak(bool synchronous) override { return m_imp.loadPak(synchronous); }
    bool isPakLoaded() override { return m_imp.isPakLoaded(); }
    void unloadPak() override { m_imp.unloadPak(); }

    const kDDFRecord* loadDDFRecord(const kToken& name, kString& error, bool withMetaData) override
    {
        return m_imp.loadDDFRecord(name, error, *this, withMetaData);
    }
    void releaseDDFRecord(const kDDFRecord& record) override { m_imp.releaseDDFRecord(record); }
    void getDDFNameList(ktArray<kToken>& names) override { m_imp.getDDFNameList(names); }
    bool getDDFPath(const kString& name, kTokenPath& path) override { return m_imp.getDDFPath(name, path); }
    kiTextPak* getDDFTextPak() override { return m_imp.getTextPak(); }

    kDDFSystemImp& getImp() { return m_imp; }

private:
    kDDFSystemImp m_imp;
};

class kDDFSystem : public ktDDFService<kDDFSystem>
{
public:
    static constexpr const char* PAK_EXTENSION = "DDF";
};
