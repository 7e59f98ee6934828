/*
 * Keeps one text pak and a cache of parsed records that callers share by use count. A name is
 * looked up in the cache first; on a miss the pak has to be loaded, and a new record is parsed
 * through the owner passed in. Clearing moves records still in use from the cache to m_detached,
 * so a release looks in both places. The name map is built from the pak's file list when asked for
 * and dropped when the pak is unloaded.
 */
#include "framework/DDFSystem/kDDFSystem.h"

#include "framework/TextPakSystem/kTextPakSystem.h"

kDDFSystemImp::~kDDFSystemImp()
{
    clear();
    // This has to follow clear(), which may itself move records to m_detached; here they go
    // whatever their count.
    for (tDDFEntry& entry : m_detached)
        delete entry.record;
    m_detached.clear();
}

void kDDFSystemImp::deleteRecords()
{
    for (auto it = m_recordCache.begin(); it != m_recordCache.end(); ++it)
    {
        const tDDFEntry& entry = it->data();
        // The entry is copied with its count: a record loaded twice goes to m_detached with 2 and
        // is deleted by its second release.
        if (entry.useCount > 0 && m_detached.add(entry))
            continue;
        delete entry.record;
    }
    m_recordCache.clear();
}

void kDDFSystemImp::clear()
{
    if (m_textPak)
    {
        // unloadPak() works on m_textPak, so it has to run before the pak is released and the
        // pointer nulled.
        unloadPak();
        kTextPakSystem::releaseTextPak(*m_textPak);
        m_textPak = nullptr;
    }
    deleteRecords();
}

void kDDFSystemImp::setPakDirectory(const kString& directory, const kString& second, const kString& extension)
{
    clear();
    m_textPak = kTextPakSystem::createTextPak(directory, second, extension);
}

bool kDDFSystemImp::loadPak(bool synchronous) { return m_textPak && m_textPak->load(synchronous); }

bool kDDFSystemImp::isPakLoaded() { return m_textPak && m_textPak->isLoaded(); }

void kDDFSystemImp::unloadPak()
{
    m_nameMap.clear();
    if (m_textPak)
        m_textPak->unload();
}

const kDDFRecord* kDDFSystemImp::loadDDFRecord(const kToken& name, kString& error, kiDDFOwner& owner,
                                               bool withMetaData)
{
    auto cached = m_recordCache.find(name);
    if (cached == m_recordCache.end())
    {
        if (!isPakLoaded())
        {
            error = "DDF Pak is not loaded.";
            return nullptr;
        }
        kDDFRecord* record = new (*kMemorySystem::get().whatHeap(this)) kDDFRecord();
        if (!record)
        {
            error = "Out of memory while loading a DDF record.";
            return nullptr;
        }
        const kDDFRecord::keParseResult result = record->load(kString(name.str()), withMetaData, owner);
        // The test leans on the order of the enum: a record that ends in PARSE_UNSPECIFIED is
        // still cached and handed out.
        if (result > kDDFRecord::PARSE_UNSPECIFIED)
        {
            error = record->getErrorText();
            delete record;
            return nullptr;
        }
        tDDFEntry entry;
        entry.record = record;
        cached = m_recordCache.insert(name, entry);
        if (cached == m_recordCache.end())
        {
            error = "Out of memory while loading a DDF record.";
            delete record;
            return nullptr;
        }
    }
    ++cached->data().useCount;
    return cached->data().record;
}

void kDDFSystemImp::releaseDDFRecord(const kDDFRecord& record)
{
    auto cached = m_recordCache.find(kToken(record.getName()));
    // The pointer decides, not the name: after clear() a newer record of the same name may be
    // cached while the caller returns the detached one.
    if (cached != m_recordCache.end() && cached->data().record == &record)
    {
        if (--cached->data().useCount <= 0)
        {
            delete cached->data().record;
            m_recordCache.remove(cached);
        }
        return;
    }
    for (tDDFEntry& entry : m_detached)
        if (entry.record == &record)
        {
            if (--entry.useCount <= 0)
            {
                delete entry.record;
                m_detached.remove(&entry);
            }
            // Leaving at once matters, because remove() has just changed the array the loop walks.
            return;
        }
}

std::int32_t kDDFSystemImp::getUseCount(const kToken& name) const
{
    auto cached = m_recordCache.find(name);
    return cached == m_recordCache.end() ? 0 : cached->data().useCount;
}

const kDDFSystemImp::tNameMap& kDDFSystemImp::getNameMap()
{
    // An empty map counts as not built, so an empty file list is asked for again on each call.
    if (m_nameMap.isEmpty() && m_textPak)
        for (const kTokenPath& path : m_textPak->getFileList())
            if (path.hasFilename())
                m_nameMap.insert(path.getFilename(), path);
    return m_nameMap;
}

bool kDDFSystemImp::getDDFPath(const kString& name, kTokenPath& path)
{
    kString upper(name);
    upper.uppercase();
    const tNameMap& map = getNameMap();
    auto it = map.find(kToken(upper));
    if (it == map.end())
        return false;
    path = it->data();
    return true;
}

void kDDFSystemImp::getDDFNameList(ktArray<kToken>& names)
{
    const tNameMap& map = getNameMap();
    // The map iterates newest first; walk it back to front for the pak's
    // list order.
    if (map.isEmpty())
        return;
    auto it = map.end();
    do
    {
        --it;
        names.add(it->key());
    } while (it != map.begin());
}
