/*
 * Loads the HUD's world from a file, builds the prototype elements from its records, and then
 * ticks and draws them. The load is a list of member functions that updateLoad works through one
 * per call, so startLoadHud has to come first and the caller repeats updateLoad until it returns
 * true. The file step fills the world and the record manager, and the element step reads the
 * records to make archetypes and, from those, elements. Without a world, priming, ticking and
 * drawing do nothing, so a HUD that did not load needs no special handling by the caller.
 */
#include "game/PlayStates/aPlayStates_HudComponentWorld.h"

#include <cstdio>

#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/DDFSystem/kDDFSystem.h"
#include "framework/DDFSystem/kDDFSystem_Owner.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameLevelRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "game/HudSystem/aHudSystem_Fade.h"
#include "game/HudSystem/aHudSystem_HudBar.h"
#include "game/HudSystem/aHudSystem_HudBase.h"
#include "game/HudSystem/aHudSystem_HudIcon.h"
#include "game/HudSystem/aHudSystem_HudLayout.h"
#include "game/HudSystem/aHudSystem_Nif.h"
#include "game/HudSystem/aHudSystem_Radar.h"
#include "game/HudSystem/aHudSystem_Reticule.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "platform/Log/plLog_Channel.h"

const kToken aHudComponentWorld::s_hudWorldExtentionBin("TBR");

namespace
{
// The seconds of each settling tick after the load.
constexpr float SETTLE_SECONDS = 0.001f;
constexpr std::int32_t SETTLE_TICKS = 3;
} // namespace

// ---------------------------------------------------------------------------
// aHudComponentWorldObjects

aHudComponentWorldObjects::~aHudComponentWorldObjects()
{
    // Elements go before the archetypes that made them. Both calls clear their lists, so running
    // them again after the owning world's destructor has done so does nothing.
    releaseObjects();
    releaseArchetype();
}

// Neither result nor error is touched when all goes well, so the caller sets result beforehand, as
// updateLoad does. One troubled record is enough to change result for good, while error keeps the
// text of the last one.
bool aHudComponentWorldObjects::createObjectsFromRecords(kRecordManager& records, keResult& result,
                                                         kString& error)
{
    for (const kGameObjectRecord* record : records.getGameObjectRecords())
    {
        kString text;
        if (tArchetype* entry = loadArchetype(records, record->getArchetypeName(), text))
            if (aHudBase* object = entry->m_archetype->instantiateHudElement(*record, text))
            {
                // An element the array does not take has no owner and is deleted at once.
                if (m_objects.add(object))
                    m_objectRecords.add(ktPair<aHudBase*, const kGameObjectRecord*>(object, record));
                else
                    delete object;
            }
        // The text is tested whether or not an element was made, so an element that came with a
        // complaint is kept and still reported.
        if (!text.isEmpty())
        {
            pl::logLine(pl::LogLevel::Warning, "PlayStates", "HUD element %s (%s): %s\n",
                        record->getName().str(), record->getArchetypeName().str(), text.c_str());
            error = text;
            result = K_RESULT_SUCCEEDED_WITH_PROBLEMS;
        }
    }
    // Loading is a second pass, so every element has been made before the first one loads its
    // assets.
    for (aHudBase* object : m_objects)
        object->load();
    return true;
}

void aHudComponentWorldObjects::tick(float seconds)
{
    for (aHudBase* object : m_objects)
        object->tick(seconds);
}

// Each element is deloaded before its deletion. The record pairs hold the same element pointers,
// so they are cleared along with the list.
void aHudComponentWorldObjects::releaseObjects()
{
    for (aHudBase* object : m_objects)
    {
        object->deload();
        delete object;
    }
    m_objects.clear();
    m_objectRecords.clear();
}

// The result points into the map's own entry and is valid only while that entry stays there.
aHudComponentWorldObjects::tArchetype* aHudComponentWorldObjects::getArchetype(const kToken& archetypeName)
{
    auto it = m_archetypes.find(archetypeName);
    return it == m_archetypes.end() ? nullptr : &it->data();
}

// Records that share an archetype name share one entry, and a cached hit leaves error alone.
// Failures are not cached, so each record that names a bad archetype tries again and reports its
// own error.
aHudComponentWorldObjects::tArchetype*
aHudComponentWorldObjects::loadArchetype(kRecordManager& records, const kToken& archetypeName, kString& error)
{
    if (tArchetype* cached = getArchetype(archetypeName))
        return cached;
    kArchetypeRecord* record = records.loadArchetype(archetypeName, error);
    if (!record)
        return nullptr;
    auto* archetype = aMakeArchetypeOfType<aHudBaseArchetype>(*record, aHudBaseArchetype::getFactory(),
                                                               *kMemorySystem::get().whatHeap(this), "HUD element", error);
    if (!archetype)
        return nullptr;
    auto it = m_archetypes.insert(archetypeName, tArchetype{record, archetype});
    // The map did not take the entry, so the archetype still belongs to this function.
    if (it == m_archetypes.end())
    {
        delete archetype;
        return nullptr;
    }
    // The entry is already in the map while initialise runs. On failure it has to be removed along
    // with deleting the archetype, or the next lookup would return a deleted object.
    if (archetype->initialise(*record, error))
        return &it->data();
    m_archetypes.remove(archetypeName);
    delete archetype;
    return nullptr;
}

// Touches only m_archetype: when the owning world is destroyed, the record manager behind m_record
// has already been deleted.
void aHudComponentWorldObjects::releaseArchetype()
{
    for (auto it = m_archetypes.begin(); it != m_archetypes.end(); ++it)
        delete it->data().m_archetype;
    m_archetypes.clear();
}

// Scans in record order, so with several elements of one class the file's order decides which is
// the prototype.
template <class T> T* aHudComponentWorldObjects::first() const
{
    for (aHudBase* object : m_objects)
        if (T* found = tessan_cast<T>(object))
            return found;
    return nullptr;
}

aHudBarPower* aHudComponentWorldObjects::getHudBarPower() const
{
    return first<aHudBarPower>();
}

aHudBarHealth* aHudComponentWorldObjects::getHudBarHealth() const
{
    return first<aHudBarHealth>();
}

aHudBarBoss* aHudComponentWorldObjects::getHudBarBoss() const
{
    return first<aHudBarBoss>();
}

aHudRadar* aHudComponentWorldObjects::getHudRadar() const
{
    return first<aHudRadar>();
}

aHudReticule* aHudComponentWorldObjects::getHudReticule() const
{
    return first<aHudReticule>();
}

aHudIcon* aHudComponentWorldObjects::getHudIcon() const
{
    return first<aHudIcon>();
}

aHudFade* aHudComponentWorldObjects::getHudFade() const
{
    return first<aHudFade>();
}

aHudNif* aHudComponentWorldObjects::getHudNif() const
{
    return first<aHudNif>();
}

aHudLayout* aHudComponentWorldObjects::getHudLayout(std::int32_t n) const
{
    // n drops only when a layout is met. For an icon, a layout, a bar and a layout, n = 1 passes
    // the first layout and returns the second.
    for (aHudBase* object : m_objects)
        if (aHudLayout* layout = tessan_cast<aHudLayout>(object))
            if (n-- == 0)
                return layout;
    return nullptr;
}

// ---------------------------------------------------------------------------
// aHudComponentWorld

aHudComponentWorld::~aHudComponentWorld()
{
    // The elements go while their world still exists.
    m_objects.releaseObjects();
    if (m_world)
    {
        // The world goes back through the world system, and is deleted directly only when that
        // system no longer exists.
        if (kWorldSystem* worlds = kWorldSystem::get())
            worlds->releaseWorld(*m_world);
        else
            delete m_world;
        m_world = nullptr;
    }
    if (m_recordManager)
    {
        m_recordManager->releaseAllGameObjectRecords();
        delete m_recordManager;
        m_recordManager = nullptr;
    }
    m_objects.releaseArchetype();
}

void aHudComponentWorld::initialise(const kTokenPath& file)
{
    m_file = file;
    m_currentStep = 0;
}

// Only the pointer is kept, so the owner must outlive the load. It must also be registered before
// the first step runs to have its loading started.
void aHudComponentWorld::registerPakOwner(kiTextPakOwner& owner)
{
    m_pakOwners.add(&owner);
}

void aHudComponentWorld::startLoadHud()
{
    m_currentStep = 0;
    m_steps.clear();
    // With no steps, updateLoad returns true at once and leaves result and progress as the caller
    // had them.
    if (m_file.isEmpty())
        return;
    // The order matters: the file is read once the paks are in, the elements need the records from
    // the file, and the paks are let go only after the elements have loaded.
    const tLoadStep steps[] = {&aHudComponentWorld::startPakLoads, &aHudComponentWorld::waitForPakLoads,
                               &aHudComponentWorld::loadLevelRecord,
                               &aHudComponentWorld::initialiseGameObjectManager,
                               &aHudComponentWorld::unloadPaks};
    for (tLoadStep step : steps)
        m_steps.add(step);
}

bool aHudComponentWorld::updateLoad(keResult& result, float& progress)
{
    const std::int32_t count = m_steps.getCount();
    if (m_currentStep >= count)
        return true;
    // Reset at each call, so result speaks only for the step just run. A caller that wants to know
    // of problems has to note them as they come, since a later step reports success again.
    result = K_RESULT_SUCCEEDED;
    kString error;
    const bool complete = (this->*m_steps[m_currentStep])(result, error);
    // The step counter and progress stay as they were, so another call would run the failed step
    // again.
    if (result == K_RESULT_FAILED)
        return true;
    if (complete)
        ++m_currentStep;
    // Counts finished steps: while the second of five is waiting, progress stays at 1 / 5 = 0.2.
    progress = static_cast<float>(m_currentStep) / static_cast<float>(count);
    return m_currentStep == count;
}

bool aHudComponentWorld::startPakLoads(keResult& result, kString&)
{
    // startLoads signals failure with a value of 0 or more and success with a negative one.
    result = kTextPakOwners::startLoads(m_pakOwners) >= 0 ? K_RESULT_FAILED : K_RESULT_SUCCEEDED;
    return true;
}

bool aHudComponentWorld::waitForPakLoads(keResult& result, kString&)
{
    if (kTextPakOwners::allLoaded(m_pakOwners))
        return true;
    // Returning false keeps the step current, so the test is repeated at the next call without
    // blocking.
    result = K_RESULT_WAITING;
    return false;
}

bool aHudComponentWorld::loadLevelRecord(keResult& result, kString& error)
{
    const bool binary = m_file.hasExtension() && m_file.getExtension() == s_hudWorldExtentionBin;
    kiDDFOwner* ddfOwner = kDDFSystem::get();
    kString loadError;
    std::int32_t loaded = kGameLevelRecord::LOAD_FAILED;
    kGameLevelRecord* record = new (getHeap()) kGameLevelRecord();
    if (record)
        loaded = record->load(m_file, binary, ddfOwner, loadError);
    else
        loadError = "Out of memory reading the HUD world";
    result = static_cast<keResult>(loaded);
    if (loaded == kGameLevelRecord::LOAD_OK)
    {
        // World and records are taken over before the reader is deleted below; from here on this
        // class's destructor frees them.
        m_world = record->yieldWorld();
        m_recordManager = record->yieldRecordManager();
        m_loadError.empty();
    }
    else
    {
        error = "Failed to load play state hud world ";
        error.add(m_file.asString('\\').c_str());
        // Without the reader's message nobody could tell what was wrong.
        m_loadError = error;
        // m_loadError outlives the step, whereas updateLoad drops the error text it passes in.
        if (!loadError.isEmpty())
        {
            m_loadError.add(": ");
            m_loadError.add(loadError.c_str());
        }
        pl::logLine(pl::LogLevel::Warning, "PlayStates", "%s\n", m_loadError.c_str());
        // Replaces the reader's own code. A plain failure would make updateLoad stop here, and the
        // paks would not be unloaded by the last step.
        result = K_RESULT_SUCCEEDED_WITH_PROBLEMS;
    }
    delete record;
    return true;
}

bool aHudComponentWorld::initialiseGameObjectManager(keResult& result, kString& error)
{
    // After a failed file load there is nothing to build from; the step still counts as done so
    // that the paks are let go.
    if (m_recordManager && m_world)
        m_objects.createObjectsFromRecords(*m_recordManager, result, error);
    return true;
}

bool aHudComponentWorld::unloadPaks(keResult&, kString&)
{
    kTextPakOwners::unloadAll(m_pakOwners);
    return true;
}

void aHudComponentWorld::startPrimeHud()
{
    if (m_world)
        m_world->startPrime();
}

bool aHudComponentWorld::updatePrimeHud(float, float& progress)
{
    // No world, or one that is not priming, counts as fully primed. Otherwise the world writes its
    // own progress over the 1.
    progress = 1.0f;
    if (m_world && m_world->isPriming())
        return m_world->updatePrime(progress);
    return true;
}

void aHudComponentWorld::levelLoadComplete()
{
    if (!m_world)
        return;
    m_world->flushSceneDatabase();
    // Only the world is ticked here; the elements get their first tick from tick().
    for (std::int32_t i = 0; i < SETTLE_TICKS; ++i)
        m_world->tick(SETTLE_SECONDS);
}

void aHudComponentWorld::tick(float seconds)
{
    if (!m_world)
        return;
    // The flush comes last so that what the elements change in their tick is committed before the
    // next render.
    m_world->tick(seconds);
    m_objects.tick(seconds);
    m_world->flushSceneDatabase();
}

void aHudComponentWorld::render()
{
    if (m_world)
        m_world->render(2);
}
