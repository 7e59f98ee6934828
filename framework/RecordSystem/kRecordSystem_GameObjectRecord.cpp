/*
 * Keeps one object's own item values in front of its archetype's. The archive stores the archetype
 * by name only, so a record that was read has no archetype pointer until resynch is given one.
 * resynch also removes the instance values that the archetype's DDF record does not admit, so the
 * archetype has to be bound to its own record beforehand.
 */
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kGameObjectRecord)
TESSAN_DEFINE_ROOT_FACTORY(kGameObjectRecord)

kGameObjectRecord::kGameObjectRecord(const kArchetypeRecord& archetype, const kTransform& transform,
                                     const kToken& name, std::int32_t id)
    : m_archetype(&archetype), m_archetypeName(archetype.getArchetypeName()), m_transform(transform),
      m_name(name), m_id(id)
{
}

void kGameObjectRecord::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    const std::int32_t revision =
        scribe.transcribeRevision("kGameObjectRecord", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision >= MINIMUM_REVISION && revision <= CURRENT_REVISION)
        transcribe(scribe, revision);
}

void kGameObjectRecord::transcribe(kScribe& scribe, std::int32_t revision)
{
    // The branches differ in the entry's name as well as its type: a revision 2 file has the
    // archetype's name under "DDFName".
    if (revision >= 3)
        scribe.transcribe("ArchetypeName", m_archetypeName);
    else
    {
        // Revision 2 kept the archetype's name as a plain string.
        kString text(m_archetypeName.str());
        scribe.transcribeUnregistered("DDFName", text);
        // The name is replaced only after a successful read, so a failed archive leaves the former
        // one.
        if (scribe.isReading() && !scribe.failed())
            m_archetypeName = kToken(text);
    }
    scribe.transcribe("Transform", m_transform);
    scribe.transcribe("Name", m_name);
    scribe.transcribe("ID", m_id);
    // The first free id follows the largest id read, and the level tools
    // number new records from it: the largest id a level can hold would
    // leave none after it.
    if (scribe.isReading() && !scribe.failed() && m_id == INT32_MAX)
    {
        // An id of 2147483646 still passes, as 2147483647 can follow it; 2147483647 itself is
        // refused because adding one would overflow.
        kString message;
        message.printf("Object record \"%s\" has the id %d, which leaves no id after it", m_name.str(),
                       static_cast<int>(m_id));
        scribe.flagFailure(message);
    }
    scribe.transcribeSection("InstanceValues",
                             [&] { kRecordSystemImp::transcribeValueMap(scribe, "InstanceValues", m_instanceValues); });
    // Revisions 2 and 3 both held text values as strings. They become tokens here, before resynch
    // compares types, or it would drop them against token items.
    if (scribe.isReading() && !scribe.failed() && revision < 4 &&
        !kRecordSystemImp::convertStringsToTokens(m_instanceValues))
        scribe.flagFailure("Out of memory while converting instance values.");
}

const kDDFVariant* kGameObjectRecord::getVariant(const kToken& item) const
{
    auto it = m_instanceValues.find(item);
    if (it != m_instanceValues.end())
        return &it->data();
    // The call is virtual, so a derived archetype's override is found before the DDF record's
    // value.
    return m_archetype ? m_archetype->getVariant(item) : nullptr;
}

void kGameObjectRecord::resynch(const kArchetypeRecord& archetype)
{
    // Only the address is kept, so the archetype must outlive this record or be replaced by
    // another resynch.
    m_archetype = &archetype;
    const kDDFRecord* record = archetype.getDDFRecord();
    for (auto it = m_instanceValues.begin(); it != m_instanceValues.end(); ++it)
    {
        // The comparison is with the archetype's effective value, overrides included.
        const kDDFVariant* base = archetype.getVariant(it->key());
        const kDDFVariant& value = it->data();
        // An archetype without a DDF record makes this false for every item, which would empty the
        // whole map. The null tests come first because the later terms use both pointers.
        const bool keep = base && record && record->hasInstanceScope(it->key()) && !base->isEmpty() &&
                          !value.isEmpty() && base->getType() == value.getType();
        if (!keep)
            it = m_instanceValues.removeit(it);
    }
}
