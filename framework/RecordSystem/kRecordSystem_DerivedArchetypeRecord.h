#pragma once
// kDerivedArchetypeRecord: an archetype that exists only inside a level file.
// It names a DDF record and overrides some of its item values; overrides that
// no longer fit the DDF record are dropped, each with a warning in the log,
// when it is bound again.
#include <cstdint>

#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_MapTranscribe.h"

class kDerivedArchetypeRecord : public kArchetypeRecord
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    using tOverriddenItems = kRecordSystemImp::tValueMap;

    static constexpr std::int32_t CURRENT_REVISION = 2;
    static constexpr std::int32_t MINIMUM_REVISION = 1;

    kDerivedArchetypeRecord() = default;
    ~kDerivedArchetypeRecord() override = default;

    void scribecall_transcribe(kScribe& scribe) override;
    void scribecall_onPostLoad(kScribe&) override {}
    // "OverridenItems"; revision 1 stored text values as strings.
    void transcribe(kScribe& scribe, std::int32_t revision);

    // The override when the item has one, else the DDF record's value.
    const kDDFVariant* getVariant(const kToken& item) const override;
    // An overridden item counts as specified.
    bool isItemUnspecified(const kToken& item) const override;
    // Binds to record and keeps only the overrides of derivable items whose
    // value type still matches the record's; each dropped one is logged.
    void resynch(const kDDFRecord& record) override;

    tOverriddenItems& getOverriddenItems() { return m_overriddenItems; }
    const tOverriddenItems& getOverriddenItems() const { return m_overriddenItems; }

private:
    tOverriddenItems m_overriddenItems;
};

void registerFactory_kDerivedArchetypeRecord();
