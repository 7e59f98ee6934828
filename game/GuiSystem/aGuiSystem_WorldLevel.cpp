/*
 * Builds the world UI of a level from a record file and runs it. Loading derives the file's path
 * from the pak's folder, reads the records, takes over the world and the record manager, and then
 * makes archetypes first and objects second. Archetypes are shared by name through m_archetypes,
 * so records of the same kind use one instance. After that tick and render only pass the frame on
 * to the container and the world, and the destructor takes everything down in dependency order.
 */
#include "game/GuiSystem/aGuiSystem_WorldLevel.h"

#include "engine/FileSystem/kFileSystem.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameLevelRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "framework/TextPakSystem/kTextPakSystem_TextPak.h"
#include "game/GuiSystem/aUiFaceDDFSystem.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "platform/Log/plLog_Channel.h"

aUiFaceWorldLevel::~aUiFaceWorldLevel()
{
    delete m_ui;
    for (const tArchetype& entry : m_archetypes)
    {
        // Pairs with the load call in archetypeFor; each archetype in the list has had it.
        entry.archetype->deload();
        delete entry.archetype;
    }
    delete m_records;
    // The world is not deleted here but given back to the world system, after the objects and
    // archetypes that use it are gone.
    if (m_world)
        if (kWorldSystem* worlds = kWorldSystem::get())
            worlds->releaseWorld(*m_world);
}

kTokenPath aUiFaceWorldLevel::recordFileFor(const kTokenPath& levelFile)
{
    aUiFaceDDFSystem* mdf = aUiFaceDDFSystem::get();
    // The text-pak system makes every pak it hands out as a kTextPak.
    const auto* pak = mdf ? static_cast<const kTextPak*>(mdf->getDDFTextPak()) : nullptr;
    if (!pak || !levelFile.hasFilename() || !pak->getPath().hasFilename())
        return kTokenPath();
    kTokenPath file(pak->getPath());
    // Leaves the pak's folder, to which the level's own relative path is appended before the
    // extension is replaced.
    file.clearFilename();
    file.append(levelFile);
    if (!file.hasFilename() || !file.setExtension("TBR"))
        return kTokenPath();
    return file;
}

bool aUiFaceWorldLevel::existsFor(const kTokenPath& levelFile)
{
    const kTokenPath file = recordFileFor(levelFile);
    kFileSystem* files = kFileSystem::get();
    return !file.isEmpty() && files && files->exists(file);
}

// Call this once per object, since the members are assigned without releasing earlier values. A
// true result may still come with text in error, so only the return value tells whether the UI
// runs.
bool aUiFaceWorldLevel::load(const kTokenPath& levelFile, kString& error)
{
    m_file = recordFileFor(levelFile);
    aUiFaceDDFSystem* mdf = aUiFaceDDFSystem::get();
    if (m_file.isEmpty() || !mdf)
    {
        error = "no world UI pak";
        return false;
    }
    // The records bind to their definitions while the file is read, so the
    // pak must be in memory first.
    if (!mdf->isPakLoaded() && (!mdf->loadPak(true) || !mdf->isPakLoaded()))
    {
        error = "the world UI pak does not load";
        return false;
    }
    // Everything made here goes on the heap that holds this object.
    kABCHeap& heap = *kMemorySystem::get().whatHeap(this);
    m_ui = new (heap) aUiFaceWorld();
    kGameLevelRecord* level = new (heap) kGameLevelRecord();
    if (!m_ui || !level)
    {
        delete level;
        error = "out of memory loading the world UI";
        return false;
    }
    kString why;
    const std::int32_t loaded = level->load(m_file, true, mdf, why);
    if (loaded != kGameLevelRecord::LOAD_FAILED)
    {
        // Ownership must be taken before the level record is deleted. This also happens for a load
        // that is neither failed nor fully OK, so that whatever was read can still be used.
        m_world = level->yieldWorld();
        m_records = level->yieldRecordManager();
    }
    delete level;
    if (loaded != kGameLevelRecord::LOAD_OK)
    {
        error.printf("%s: %s", m_file.asString('\\').c_str(), why.c_str());
        pl::logLine(pl::LogLevel::Warning, "GuiSystem", "world UI %s\n", error.c_str());
        // With records in hand a partly failed load carries on after the warning.
        if (!m_records)
            return false;
    }
    // Every archetype is loaded before any object exists: a font's glyphs
    // must be held before a text lays itself out.
    for (const kGameObjectRecord* record : m_records->getGameObjectRecords())
    {
        // This pass only notes the error. A failed archetype is not kept in the list, so the
        // second pass tries it again and logs the failure with the record's name.
        kString text;
        archetypeFor(record->getArchetypeName(), text);
        if (!text.isEmpty())
            error = text;
    }
    for (const kGameObjectRecord* record : m_records->getGameObjectRecords())
    {
        kString text;
        aUiFaceWorldObjectBaseArchetype* archetype = archetypeFor(record->getArchetypeName(), text);
        aUiFaceWorldObjectBase* object = archetype ? archetype->instantiateWorldObject(*record, text) : nullptr;
        if (object)
            m_ui->addObject(object, *record, text);
        if (!text.isEmpty())
        {
            pl::logLine(pl::LogLevel::Warning, "GuiSystem", "world UI %s, %s (%s): %s\n",
                        m_file.asString('\\').c_str(), record->getName().str(), record->getArchetypeName().str(),
                        text.c_str());
            error = text;
        }
    }
    // Activation waits until all objects have been added to the container.
    m_ui->activate();
    return true;
}

aUiFaceWorldObjectBaseArchetype* aUiFaceWorldLevel::archetypeFor(const kToken& name, kString& error)
{
    for (const tArchetype& entry : m_archetypes)
        if (entry.name == name)
            return entry.archetype;
    kArchetypeRecord* record = m_records->loadArchetype(name, error);
    if (!record)
        return nullptr;
    auto* archetype = aMakeArchetypeOfType<aUiFaceWorldObjectBaseArchetype>(
        *record, aUiFaceWorldObjectBaseArchetype::getFactory(), *kMemorySystem::get().whatHeap(this), "world UI", error);
    if (!archetype)
        return nullptr;
    // The archetype joins the list only after it is initialised. If either step fails it is
    // deleted at once, without deload, because load has not been called yet.
    if (!archetype->initialise(*record, error) || !m_archetypes.add(tArchetype{name, archetype}))
    {
        if (error.isEmpty())
            error = "out of memory making a world UI archetype";
        delete archetype;
        return nullptr;
    }
    archetype->load();
    return archetype;
}

void aUiFaceWorldLevel::tick(float seconds)
{
    // Both pointers are checked because a load that failed early leaves them null.
    if (m_ui)
        m_ui->update(seconds);
    if (m_world)
        m_world->tick(seconds);
}

void aUiFaceWorldLevel::render(std::uint32_t mask)
{
    if (m_world)
        m_world->render(mask);
}
