#include "framework/RecordSystem/kRecordSystem_GameLevelRecord.h"

#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kGameLevelRecord)
TESSAN_DEFINE_ROOT_FACTORY(kGameLevelRecord)

kGameLevelRecord::~kGameLevelRecord()
{
    clear();
}

void kGameLevelRecord::releaseWorld()
{
    if (!m_world)
        return;
    if (kWorldSystem* worlds = kWorldSystem::get())
        worlds->releaseWorld(*m_world);
    else
        delete m_world;
    m_world = nullptr;
}

void kGameLevelRecord::clear()
{
    delete m_recordManager;
    m_recordManager = nullptr;
    releaseWorld();
}

kRecordManager* kGameLevelRecord::yieldRecordManager()
{
    kRecordManager* manager = m_recordManager;
    m_recordManager = nullptr;
    return manager;
}

kWorld* kGameLevelRecord::yieldWorld()
{
    kWorld* world = m_world;
    m_world = nullptr;
    return world;
}

void kGameLevelRecord::setRecordManager(kRecordManager* manager)
{
    if (manager == m_recordManager)
        return;
    delete m_recordManager;
    m_recordManager = manager;
}

void kGameLevelRecord::setWorld(kWorld* world)
{
    if (world == m_world)
        return;
    releaseWorld();
    m_world = world;
}

std::int32_t kGameLevelRecord::load(const kTokenPath& path, bool binary, kiDDFOwner* ddfOwner, kString& error)
{
    if (!transcribeSelf(path, binary ? kScribe::BINARY_READ : kScribe::TEXT_READ, error, ddfOwner, true))
    {
        // A world read before the failure is of no use to anyone.
        releaseWorld();
        return LOAD_FAILED;
    }
    if (m_world)
        m_world->flushSceneDatabase();
    if (!m_recordManager)
    {
        // A level without records cannot be bound to its data.
        if (error.isEmpty())
            error = "The level holds no record manager.";
        return LOAD_FAILED;
    }
    return m_recordManager->resynch(error);
}

bool kGameLevelRecord::transcribeSelf(const kTokenPath& path, kScribe::keScribeMode mode, kString& error,
                                      kiDDFOwner* ddfOwner, bool flag)
{
    if (ddfOwner)
        m_ddfOwner = ddfOwner;
    kScribe scribe(path, mode, flag);
    if (!scribe.failed())
    {
        scribe.transcribe("GameLevelRecord", *this);
    }
    scribe.close();
    if (scribe.failed())
    {
        // The first message is the caller's to report. The world's reader
        // printed the messages of a world that failed; those of a failure
        // after the world was read it never saw, and the first rarely says
        // where (a class refused, then the revision met and the place), so
        // the others are printed here: each message reaches the log once.
        const ktArray<kString>& messages = scribe.getErrorMessages();
        error = messages.getCount() ? messages[0] : kString("The archive failed.");
        scribe.printErrorMessages(1);
        return false;
    }
    return true;
}

void kGameLevelRecord::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    const std::int32_t revision =
        scribe.transcribeRevision("kGameLevelRecord", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision >= MINIMUM_REVISION && revision <= CURRENT_REVISION)
        transcribe(scribe, revision);
}

void kGameLevelRecord::transcribe(kScribe& scribe, std::int32_t revision)
{
    kWorldSystem* worlds = kWorldSystem::get();
    if (!worlds)
    {
        scribe.flagFailure("The world system does not exist.");
        return;
    }
    if (scribe.isWriting())
    {
        if (m_world)
            worlds->saveWorld(*m_world, scribe);
        else
        {
            kWorld* none = nullptr;
            scribe.transcribe("World", none, true);
        }
    }
    else
    {
        releaseWorld();
        m_world = worlds->loadWorld(scribe);
    }
    if (scribe.failed())
        return;

    if (revision >= 2)
    {
        if (scribe.isReading())
            setRecordManager(nullptr);
        scribe.transcribe("RecordManager", m_recordManager, true);
        if (m_recordManager)
            m_recordManager->setDDFOwner(m_ddfOwner);
        return;
    }
    // Older files kept the object records in a plain list.
    if (!scribe.isReading())
        return;
    kRecordManager* manager = new (getHeap()) kRecordManager();
    if (!manager)
    {
        scribe.flagFailure("Out of memory while creating a record manager.");
        return;
    }
    setRecordManager(manager);
    manager->setDDFOwner(m_ddfOwner);
    ktArray<kGameObjectRecord*> records;
    scribe.transcribe("Records", records, true);
    for (kGameObjectRecord*& record : records)
    {
        if (record && manager->backwardsCompatibilityAdd(record))
            record = nullptr;
    }
    // Records the manager could not take (null entries, no room) are ours.
    for (kGameObjectRecord* record : records)
        delete record;
    records.setCount(0);
}
