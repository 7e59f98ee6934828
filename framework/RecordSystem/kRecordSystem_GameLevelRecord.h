#pragma once
// kGameLevelRecord: the root object of a level file: the level's world and
// its record manager. load reads the file, then binds the records to the DDF
// data; the caller takes the world and the record manager away with the two
// yield operations, and whatever it leaves is released with the record.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kiDDFOwner;
class kRecordManager;
class kWorld;

class kGameLevelRecord : public kScribable, public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 2;
    static constexpr std::int32_t MINIMUM_REVISION = 1;

    enum keLoadResult : std::int32_t
    {
        LOAD_FAILED = 0,
        LOAD_OK = 1,
        LOAD_WITH_ERRORS = 2,
    };

    kGameLevelRecord() = default;
    virtual ~kGameLevelRecord();
    kGameLevelRecord(const kGameLevelRecord&) = delete;
    kGameLevelRecord& operator=(const kGameLevelRecord&) = delete;

    // Deletes the record manager and releases the world through the world
    // system.
    void clear();
    kRecordManager* yieldRecordManager();
    kWorld* yieldWorld();

    // 0 when the file could not be read (the archive's first message in
    // error), 1 when it was read and every record bound, 2 when records were
    // dropped (one line each in error).
    std::int32_t load(const kTokenPath& path, bool binary, kiDDFOwner* ddfOwner, kString& error);
    // One archive pass over path in mode; false (first message in error)
    // when the archive failed.
    bool transcribeSelf(const kTokenPath& path, kScribe::keScribeMode mode, kString& error,
                        kiDDFOwner* ddfOwner, bool flag);

    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe&) override {}
    void transcribe(kScribe& scribe, std::int32_t revision);

    kRecordManager* getRecordManager() const { return m_recordManager; }
    kWorld* getWorld() const { return m_world; }
    kiDDFOwner* getDDFOwner() const { return m_ddfOwner; }
    // Both take ownership (a record held before is released first).
    void setRecordManager(kRecordManager* manager);
    void setWorld(kWorld* world);
    void setDDFOwner(kiDDFOwner* owner) { m_ddfOwner = owner; }

private:
    void releaseWorld();

    kRecordManager* m_recordManager = nullptr;
    kWorld* m_world = nullptr;
    kiDDFOwner* m_ddfOwner = nullptr;
};

void registerFactory_kGameLevelRecord();
