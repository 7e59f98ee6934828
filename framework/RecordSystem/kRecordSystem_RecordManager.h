#pragma once
// kRecordManager: a level's records: the game-object records in file order,
// the derived archetypes stored in the level and a table of every archetype
// in use (derived ones from the file, plain ones made on demand from DDF
// records). After a level has been read, resynch binds every archetype to a
// freshly loaded DDF record and every object record to its archetype,
// dropping and reporting what no longer fits.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"

class kiDDFOwner;
class kScribe;

class kRecordManager : public kScribable, public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    using tGameObjectRecords = ktArray<kGameObjectRecord*>;
    using tDerivedArchetypes = ktHashMap<kToken, kDerivedArchetypeRecord*, 1, 31, 32>;
    using tArchetypes = ktHashMap<kToken, kArchetypeRecord*, 1, 31, 32>;

    static constexpr std::int32_t CURRENT_REVISION = 1;
    static constexpr std::int32_t MINIMUM_REVISION = 1;

    kRecordManager() = default;
    virtual ~kRecordManager();
    kRecordManager(const kRecordManager&) = delete;
    kRecordManager& operator=(const kRecordManager&) = delete;

    // Releases every record and archetype (their DDF records go back to the
    // DDF owner); the first free id returns to 0.
    void clear();
    // Deletes every game-object record and empties the list.
    void releaseAllGameObjectRecords();
    // Gives the record's DDF record back to the DDF owner and deletes the
    // record; the archetype table is not touched.
    void releaseArchetype(kArchetypeRecord& record);
    // Appends record (owned) and raises the first free id past its id.
    // False, record not taken, when the list cannot grow.
    bool backwardsCompatibilityAdd(kGameObjectRecord* record);
    // The archetype of that name, made from its DDF record on first use; null
    // with the DDF owner's reason in error when that record cannot be loaded.
    kArchetypeRecord* loadArchetype(const kToken& name, kString& error);
    // Binds archetypes and object records to freshly loaded DDF records; what
    // cannot be bound is dropped with one line in error. 2 when error is not
    // empty afterwards, else 1.
    std::int32_t resynch(kString& error);

    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe& scribe) override { onPostLoad(scribe); }
    // Enters the derived archetypes read from the file into the archetype
    // table (a name already there keeps its entry).
    void onPostLoad(kScribe& scribe);
    void transcribe(kScribe& scribe, std::int32_t revision);

    tGameObjectRecords& getGameObjectRecords() { return m_gameObjectRecords; }
    const tGameObjectRecords& getGameObjectRecords() const { return m_gameObjectRecords; }
    const tDerivedArchetypes& getDerivedArchetypes() const { return m_derivedArchetypes; }
    // Takes record (owned) as a derived archetype stored with the level.
    bool addDerivedArchetype(kDerivedArchetypeRecord* record);
    const tArchetypes& getArchetypes() const { return m_archetypes; }
    std::int32_t getFirstFreeID() const { return m_firstFreeID; }
    void setFirstFreeID(std::int32_t id) { m_firstFreeID = id; }
    kiDDFOwner* getDDFOwner() const { return m_ddfOwner; }
    void setDDFOwner(kiDDFOwner* owner) { m_ddfOwner = owner; }

private:
    // A plain archetype bound to the DDF record of name, entered in the
    // table; null (reason in error) when the record cannot be loaded.
    kArchetypeRecord* createArchetype(const kToken& name, kString& error);
    // Deletes a derived archetype that is not in the archetype table (that
    // table owns the ones it holds).
    void deleteUnlistedDerived(kDerivedArchetypeRecord* record);

    tGameObjectRecords m_gameObjectRecords;
    std::int32_t m_firstFreeID = 0;
    tDerivedArchetypes m_derivedArchetypes;
    tArchetypes m_archetypes;
    kiDDFOwner* m_ddfOwner = nullptr;
};

void registerFactory_kRecordManager();
