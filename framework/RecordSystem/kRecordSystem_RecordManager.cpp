/*
 * Keeps a level's object records and archetypes, and pairs each DDF load it takes with one
 * release. Reading a level runs scribecall_transcribe, then onPostLoad, which lists the stored
 * derived archetypes beside the plain ones; resynch then binds archetypes first and objects
 * second. A derived archetype can sit in both tables as the same pointer, and the archetype table
 * then does the deleting. The DDF owner has to be set before anything is loaded.
 */
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"

#include <cstdint>

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "framework/DDFSystem/kDDFSystem_Owner.h"
#include "framework/DDFSystem/kDDFSystem_Record.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kRecordManager)
TESSAN_DEFINE_ROOT_FACTORY(kRecordManager)

namespace
{
const kDDFRecord* loadRecord(kiDDFOwner* owner, const kToken& name, kString& error)
{
    // Without an owner the load fails with a reason instead of a crash, so resynch run too early
    // drops archetypes and objects as unloadable.
    if (!owner)
    {
        error = "no DDF owner";
        return nullptr;
    }
    return owner->loadDDFRecord(name, error, false);
}
} // namespace

// The DDF owner, if one is still set, must be alive here, since clear hands loads back through it.
kRecordManager::~kRecordManager()
{
    clear();
}

void kRecordManager::clear()
{
    // Objects go first, because resynch has bound them to the archetypes deleted further down.
    releaseAllGameObjectRecords();
    // Derived archetypes that never made it into the archetype table (a load
    // that failed before its post-load calls, or a name already taken) are
    // owned by the derived table alone.
    for (auto it = m_derivedArchetypes.begin(); it != m_derivedArchetypes.end(); ++it)
        deleteUnlistedDerived(it->data());
    // Only the pointers go here; the derived archetypes that are also listed in m_archetypes are
    // deleted by the next loop.
    m_derivedArchetypes.clear();
    for (auto it = m_archetypes.begin(); it != m_archetypes.end(); ++it)
    {
        if (it->data())
            releaseArchetype(*it->data());
    }
    m_archetypes.clear();
    m_firstFreeID = 0;
}

void kRecordManager::deleteUnlistedDerived(kDerivedArchetypeRecord* record)
{
    if (!record)
        return;
    // Compares pointers, not names: the name may be listed for a different record, and this one
    // would then still need deleting.
    for (auto it = m_archetypes.begin(); it != m_archetypes.end(); ++it)
    {
        if (it->data() == record)
            return;
    }
    releaseArchetype(*record);
}

void kRecordManager::releaseAllGameObjectRecords()
{
    for (kGameObjectRecord* record : m_gameObjectRecords)
        delete record;
    m_gameObjectRecords.setCount(0);
    m_gameObjectRecords.flush();
}

void kRecordManager::releaseArchetype(kArchetypeRecord& record)
{
    // The DDF record is reached through the archetype, so it is given back before the delete.
    if (record.getDDFRecord() && m_ddfOwner)
        m_ddfOwner->releaseDDFRecord(*record.getDDFRecord());
    delete &record;
}

// With the first free id at 5, a record of id 9 raises it to 10, while one of id 3 leaves it at 5.
bool kRecordManager::backwardsCompatibilityAdd(kGameObjectRecord* record)
{
    if (!record || !m_gameObjectRecords.add(record))
        return false;
    // The largest id leaves no id after it: a level's load refuses such a
    // record, and one made in memory leaves the first free id where it was
    // (raised to that id, the first free id would be handed out again).
    if (record->getID() >= m_firstFreeID && record->getID() != INT32_MAX)
        m_firstFreeID = record->getID() + 1;
    return true;
}

// Does not enter the archetype table; onPostLoad does that. On false (null, a name already taken,
// a failed insert) the caller still owns record.
bool kRecordManager::addDerivedArchetype(kDerivedArchetypeRecord* record)
{
    if (!record || m_derivedArchetypes.exists(record->getArchetypeName()))
        return false;
    return m_derivedArchetypes.insert(record->getArchetypeName(), record) != m_derivedArchetypes.end();
}

// Callers look in the archetype table first, so name is not listed yet when this runs.
kArchetypeRecord* kRecordManager::createArchetype(const kToken& name, kString& error)
{
    const kDDFRecord* ddf = loadRecord(m_ddfOwner, name, error);
    if (!ddf)
        return nullptr;
    kArchetypeRecord* record = new (getHeap()) kArchetypeRecord(*ddf, name, name);
    if (record && m_archetypes.insert(name, record) != m_archetypes.end())
        return record;
    // Out of memory: give the load back.
    delete record;
    m_ddfOwner->releaseDDFRecord(*ddf);
    error = "out of memory";
    return nullptr;
}

kArchetypeRecord* kRecordManager::loadArchetype(const kToken& name, kString& error)
{
    auto it = m_archetypes.find(name);
    if (it != m_archetypes.end())
        return it->data();
    return createArchetype(name, error);
}

// Two passes: the objects look up their archetypes in the table the first pass has already cleared
// of failures.
std::int32_t kRecordManager::resynch(kString& error)
{
    for (auto it = m_archetypes.begin(); it != m_archetypes.end(); ++it)
    {
        kArchetypeRecord* record = it->data();
        kString reason;
        const kDDFRecord* ddf = record ? loadRecord(m_ddfOwner, record->getDDFName(), reason) : nullptr;
        if (ddf)
        {
            // Each archetype holds exactly one load of its DDF record.
            const kDDFRecord* previous = record->getDDFRecord();
            // The new load is bound before the old one is released, so the archetype never refers
            // to a record already given back.
            record->resynch(*ddf);
            if (previous)
                m_ddfOwner->releaseDDFRecord(*previous);
            continue;
        }
        const kToken key = it->key();
        if (record)
        {
            error += "Archetype ";
            error += record->getArchetypeName().str();
            error += " of DDF ";
            error += record->getDDFName().str();
            error += " failed to load; ";
            error += reason;
            error += "\n";
            // The derived table may hold the same pointer, which is deleted below; left there,
            // clear would visit a dead record. Another record under the same name stays.
            auto derived = m_derivedArchetypes.find(key);
            if (derived != m_derivedArchetypes.end() && derived->data() == record)
                m_derivedArchetypes.remove(derived);
        }
        it = m_archetypes.removeit(it);
        if (record)
            releaseArchetype(*record);
    }

    // The header does not advance: a removal moves the next record into slot i, so only a bound
    // object steps on.
    for (std::int32_t i = 0; i < m_gameObjectRecords.getCount();)
    {
        kGameObjectRecord* object = m_gameObjectRecords[i];
        if (!object)
        {
            m_gameObjectRecords.remove(m_gameObjectRecords.begin() + i);
            continue;
        }
        kString reason;
        kArchetypeRecord* archetype = nullptr;
        // An archetype not listed, even one dropped above, gets a try here as a plain one, with
        // the archetype name used as the DDF name.
        auto found = m_archetypes.find(object->getArchetypeName());
        if (found != m_archetypes.end())
            archetype = found->data();
        else
            archetype = createArchetype(object->getArchetypeName(), reason);
        if (archetype)
        {
            object->resynch(*archetype);
            ++i;
            continue;
        }
        error += "Game object ";
        error += object->getName().str();
        error += " of archetype ";
        error += object->getArchetypeName().str();
        error += " failed to load; ";
        error += reason;
        error += "\n";
        m_gameObjectRecords.remove(m_gameObjectRecords.begin() + i);
        delete object;
    }
    // Error is not emptied at the start, so text the caller left in it also gives 2.
    return error.isEmpty() ? 1 : 2;
}

void kRecordManager::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    const std::int32_t revision =
        scribe.transcribeRevision("kRecordManager", CURRENT_REVISION, MINIMUM_REVISION);
    // A revision outside the range reads nothing and leaves the members as they were.
    if (revision >= MINIMUM_REVISION && revision <= CURRENT_REVISION)
        transcribe(scribe, revision);
}

void kRecordManager::transcribe(kScribe& scribe, std::int32_t)
{
    // The archetype table itself is not transcribed: onPostLoad restores its derived entries, and
    // resynch makes plain ones as objects ask for them.
    scribe.transcribe("FirstFreeID", m_firstFreeID);
    scribe.transcribe("GameObjectRecords", m_gameObjectRecords, true);
    scribe.transcribeSection("DerivedArchetypes",
                             [&]
                             {
                                 kRecordSystemImp::transcribeTokenMap(
                                     scribe, "DerivedArchetypes", m_derivedArchetypes,
                                     [&](kDerivedArchetypeRecord*& record)
                                     { scribe.transcribe("Data", record, true); });
                             });
}

void kRecordManager::onPostLoad(kScribe&)
{
    for (auto it = m_derivedArchetypes.begin(); it != m_derivedArchetypes.end(); ++it)
    {
        // From here both tables hold the same pointer. If the name is taken, the record stays with
        // the derived table, and deleteUnlistedDerived frees it later.
        if (it->data() && !m_archetypes.exists(it->key()))
            m_archetypes.insert(it->key(), it->data());
    }
}
