/*
 * Puts a map of override values in front of the DDF lookups of the base class. Reading an archive
 * fills the names and then the map, and resynch afterwards binds the DDF record and removes the
 * overrides that do not fit it. Until resynch has run, getVariant can return an override that no
 * DDF record has confirmed. Both lookups try the map first and fall back to the base class.
 */
#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "platform/Log/plLog_Channel.h"

TESSAN_DEFINE_TYPEINFO(kDerivedArchetypeRecord, kArchetypeRecord)
TESSAN_DEFINE_FACTORY(kDerivedArchetypeRecord, kArchetypeRecord)

void kDerivedArchetypeRecord::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    // The archive holds two revisioned blocks, the base class's names first and the overrides
    // second, so each class can raise its revision on its own. The qualified call below is needed
    // because this class's transcribe hides the base's.
    std::int32_t revision = scribe.transcribeRevision("kArchetypeRecord", kArchetypeRecord::CURRENT_REVISION,
                                                      kArchetypeRecord::MINIMUM_REVISION);
    if (revision >= kArchetypeRecord::MINIMUM_REVISION && revision <= kArchetypeRecord::CURRENT_REVISION)
        kArchetypeRecord::transcribe(scribe, revision);
    revision = scribe.transcribeRevision("kDerivedArchetypeRecord", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision >= MINIMUM_REVISION && revision <= CURRENT_REVISION)
        transcribe(scribe, revision);
}

void kDerivedArchetypeRecord::transcribe(kScribe& scribe, std::int32_t revision)
{
    scribe.transcribeSection("OverridenItems",
                             [&] { kRecordSystemImp::transcribeValueMap(scribe, "OverridenItems", m_overriddenItems); });
    // In a revision 1 file a text override arrives as a string. Left so, it would differ in type
    // from a token item of the DDF record, and resynch would drop it.
    if (scribe.isReading() && !scribe.failed() && revision < 2 &&
        !kRecordSystemImp::convertStringsToTokens(m_overriddenItems))
        scribe.flagFailure("Out of memory while converting overridden items.");
}

const kDDFVariant* kDerivedArchetypeRecord::getVariant(const kToken& item) const
{
    auto it = m_overriddenItems.find(item);
    if (it != m_overriddenItems.end())
        return &it->data();
    return kArchetypeRecord::getVariant(item);
}

bool kDerivedArchetypeRecord::isItemUnspecified(const kToken& item) const
{
    if (m_overriddenItems.exists(item))
        return false;
    return kArchetypeRecord::isItemUnspecified(item);
}

void kDerivedArchetypeRecord::resynch(const kDDFRecord& record)
{
    // Binding comes first because the base lookups in the loop must read the new record.
    kArchetypeRecord::resynch(record);
    for (auto it = m_overriddenItems.begin(); it != m_overriddenItems.end(); ++it)
    {
        // The qualified call skips the overrides. The virtual one would find the override itself
        // and compare it with itself.
        const kDDFVariant* base = kArchetypeRecord::getVariant(it->key());
        const kDDFVariant& value = it->data();
        const char* why = nullptr;
        // The first reason that applies is the one logged, and the null and empty tests must
        // precede the type comparison. For example, a float override of an integer item is
        // dropped, and getVariant then answers the DDF record's integer.
        if (!base)
            why = "has no such item";
        else if (base->isEmpty())
            why = "gives it no value";
        else if (value.isEmpty())
            why = "keeps its value: the override holds none";
        else if (base->getType() != value.getType())
            why = "keeps its value: the override is of another type";
        else if (!record.isItemDerivable(it->key()))
            why = "keeps its value: it does not mark the item derivable";
        if (!why)
            continue;
        // The level still loads, on the DDF's own value; a designer who
        // meant the kind to differ hears that it does not.
        pl::logLine(pl::LogLevel::Warning, "RecordSystem", "Archetype %s: the override of %s is ignored: %s %s\n",
                    getArchetypeName().str(), it->key().str(), record.getName().c_str(), why);
        // Removal waits until the warning is written, since the message takes its key from this
        // entry.
        it = m_overriddenItems.removeit(it);
    }
}
