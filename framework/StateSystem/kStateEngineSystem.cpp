/*
 * Keeps parsed state-engine files in a cache keyed by path and builds engines from them. A load
 * reads the text from the pak, parses the XML, then returns the cached data or creates and inserts
 * new data. Each load must be matched by one unloadStateEngine call, which lowers the counts along
 * the same chain of parents that a load raises. The list of loads under way catches files that
 * include each other.
 */
#include "framework/StateSystem/kStateEngineSystem.h"

#include "framework/TextPakSystem/kTextPakSystem.h"

namespace
{
const char* const DEBUG_OUTPUT_STATE_ENGINE_PREFIX = "\nSTATE ENGINE ERROR:\n- File: ";
}

kStateEngineSystem::~kStateEngineSystem()
{
    clear();
}

void kStateEngineSystem::setPakDirectory(const kString& directory, const kString& second)
{
    clear();
    m_textPak = kTextPakSystem::createTextPak(directory, second, "SEL");
}

bool kStateEngineSystem::loadPak(bool synchronous)
{
    return m_textPak && m_textPak->load(synchronous);
}

bool kStateEngineSystem::isPakLoaded()
{
    return m_textPak && m_textPak->isLoaded();
}

void kStateEngineSystem::unloadPak()
{
    if (m_textPak)
        m_textPak->unload();
}

std::int32_t kStateEngineSystem::getUseCount(const kTokenPath& path) const
{
    auto it = m_cache.find(path);
    return it == m_cache.end() ? 0 : it->data().useCount;
}

const kStateEngineCommonData* kStateEngineSystem::loadStateEngine(const kTokenPath& path, kString& error)
{
    // Only the outermost load starts with a fresh message; nested ones must keep what a deeper
    // load reported.
    if (m_loading.isEmpty())
        m_cycleMessage.empty();
    kString text;
    if (!m_textPak || !m_textPak->getFile(path, text))
        return nullptr;
    kXmlDocument document;
    if (!document.LoadMemory(static_cast<unsigned long>(text.length()), text.c_str()) || document.Error())
        return nullptr;

    auto cached = m_cache.find(path);
    if (cached != m_cache.end())
    {
        // The ancestors gain a use along with the file. If C has parent P and both counts are 1,
        // this makes both 2, and two unloads of C bring both to 0.
        increaseParentsReferenceCount(*cached->data().data);
        ++cached->data().useCount;
        return cached->data().data;
    }
    // A file enters the cache only after it is parsed, so one found here is still being read
    // further up the call chain.
    if (m_loading.exists(path))
    {
        m_cycleMessage = kString("The state engine file ") + path.asString() +
                         " includes itself, directly or through the files it includes.";
        return nullptr;
    }
    if (m_loading.getCount() >= MAX_INCLUDE_DEPTH)
    {
        m_cycleMessage.printf("The state engine file %s is included more than %d files deep.",
                              path.asString().c_str(), static_cast<int>(MAX_INCLUDE_DEPTH));
        return nullptr;
    }

    kStateEngineCommonData* data = new (*kMemorySystem::get().whatHeap(this)) kStateEngineCommonData(path);
    if (!data || !m_loading.add(path))
    {
        delete data;
        return nullptr;
    }
    kRuleOfficer officer;
    const bool loaded = data->createFromXML(document.RootElement(), officer);
    // Removed on success and failure alike. Nested loads have already removed their own entries,
    // so the last one is this path.
    m_loading.delTail();
    if (loaded && m_cache.insert(path, tStateEngineCommonData{1, data}) != m_cache.end())
        return data;

    officer.addErrorOutput(kString(DEBUG_OUTPUT_STATE_ENGINE_PREFIX) + path.asString());
    error = officer.getErrorOutput();
    // The failed file's use of its parent is given back before data, which knows the parent, is
    // deleted.
    if (const kStateEngineCommonData* parent = data->getParent())
        unloadStateEngine(*parent);
    delete data;
    return nullptr;
}

void kStateEngineSystem::increaseParentsReferenceCount(const kStateEngineCommonData& data)
{
    for (const kStateEngineCommonData* parent = data.getParent(); parent; parent = parent->getParent())
    {
        auto it = m_cache.find(parent->getXmlName());
        if (it == m_cache.end())
            break;
        ++it->data().useCount;
    }
}

void kStateEngineSystem::unloadStateEngine(const kStateEngineCommonData& data)
{
    for (const kStateEngineCommonData* file = &data; file;)
    {
        // Read before the delete below, which may destroy file. The caller must not touch data
        // after its last use is gone.
        const kStateEngineCommonData* parent = file->getParent();
        auto it = m_cache.find(file->getXmlName());
        if (it == m_cache.end())
            return;
        if (--it->data().useCount <= 0)
        {
            delete it->data().data;
            m_cache.remove(it);
        }
        file = parent;
    }
}

kStateEngine* kStateEngineSystem::createStateEngine(const kStateEngineCommonData& data,
                                                    kiStateEngineOwner& owner)
{
    kStateEngine* engine = new (*kMemorySystem::get().whatHeap(this)) kStateEngine(data, owner);
    if (engine && !engine->isUsable())
    {
        delete engine;
        return nullptr;
    }
    return engine;
}

void kStateEngineSystem::releaseStateEngine(kStateEngine& engine)
{
    delete &engine;
}

// Ignores use counts, so data handed out earlier is dead after this.
void kStateEngineSystem::clear()
{
    // A file's destructor never touches its parent, so any order will do.
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
        delete it->data().data;
    m_cache.clear();
    if (m_textPak)
        kTextPakSystem::releaseTextPak(*m_textPak);
    m_textPak = nullptr;
}
