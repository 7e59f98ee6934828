/*
 * Answers item lookups by forwarding them to a DDF record held by plain pointer, which may be
 * null. This class archives its two names but not that pointer, so a record read from a file
 * answers null and false until resynch binds it. isAbstract and getFirstUnspecifiedItemName ask
 * through the virtual isItemUnspecified, so a derived class's overrides count in both.
 */
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kArchetypeRecord)
// Plain archetype records are never stored in archives: no creator of their
// own, the factory only exists as the parent of the derived records'.
TESSAN_DEFINE_ABSTRACT_ROOT_FACTORY(kArchetypeRecord)

kArchetypeRecord::kArchetypeRecord(const kDDFRecord& record, const kToken& ddfName,
                                   const kToken& archetypeName)
    : m_ddfRecord(&record), m_ddfName(ddfName), m_archetypeName(archetypeName)
{
}

void kArchetypeRecord::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    const std::int32_t revision =
        scribe.transcribeRevision("kArchetypeRecord", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision >= MINIMUM_REVISION && revision <= CURRENT_REVISION)
        transcribe(scribe, revision);
}

void kArchetypeRecord::transcribe(kScribe& scribe, std::int32_t)
{
    scribe.transcribe("ArchetypeName", m_archetypeName);
    scribe.transcribe("DDFName", m_ddfName);
}

// An unbound record has no items.
const kDDFVariant* kArchetypeRecord::getVariant(const kToken& item) const
{
    return m_ddfRecord ? m_ddfRecord->getVariant(item) : nullptr;
}

bool kArchetypeRecord::isItemUnspecified(const kToken& item) const
{
    return m_ddfRecord && m_ddfRecord->isItemUnspecified(item);
}

// The record is kept by address, so it must outlive this object or be replaced by another resynch
// before the next lookup.
void kArchetypeRecord::resynch(const kDDFRecord& record)
{
    m_ddfRecord = &record;
}

const char* kArchetypeRecord::getFirstUnspecifiedItemName() const
{
    // With items A and B unspecified in the DDF record and A overridden, A is passed over and B is
    // the answer.
    if (m_ddfRecord)
        for (const kToken& item : m_ddfRecord->getUnspecifiedItems())
            if (isItemUnspecified(item))
                return item.str();
    return "unknown";
}

bool kArchetypeRecord::isAbstract() const
{
    // An unbound record also answers false, so false alone does not prove that the archetype has
    // its values.
    if (!m_ddfRecord)
        return false;
    for (auto it = m_ddfRecord->getItems().begin(); it != m_ddfRecord->getItems().end(); ++it)
    {
        if (isItemUnspecified(it->key()))
            return true;
    }
    return false;
}
