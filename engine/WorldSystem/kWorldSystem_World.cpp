/*
 * Binds a scene database, its two views (pond and sphere view) and the main pebble task into one
 * lifetime. A world comes alive through initialise() or by being read from a file; both paths load
 * the asset settings, attach the views and start the task, and release() undoes the last two. Each
 * tick runs the components, then the pond, then flushes the database, while render() draws from
 * the sphere view with the renderer's camera. Loading has two stages: transcribe() reads elements
 * and instances into holding lists, and the post-load call deletes those that did not join the
 * database.
 */
#include "engine/WorldSystem/kWorldSystem_World.h"

#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/TaskSystem/kTaskSystem.h"
#include "engine/WorldSystem/kWorldSystem.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kWorld)
TESSAN_DEFINE_ROOT_FACTORY(kWorld)

// The parts live in the world's own heap; a part that cannot be made there
// leaves the world unusable, which the system's allocation failure stands for.
kWorld::kWorld()
    : m_database(new (getHeap()) kSceneDatabase()), m_pond(new (getHeap()) kPond()),
      m_mainPebble(new (getHeap()) kMainPebbleTask(*this)), m_sphereView(new (getHeap()) kSphereView()),
      m_fogColour(kColour::GRAY)
{
    if (!m_database || !m_pond || !m_mainPebble || !m_sphereView)
        kFatalOutOfMemory(sizeof(kMainPebbleTask), &getHeap());
}

kWorld::~kWorld()
{
    // Must come first: it still uses the task, the pond, the database and both views, which are
    // deleted below.
    release();
    // What a failed load read but never handed to the database.
    for (kInstance* instance : m_loadedInstances)
        delete instance;
    for (kElement* element : m_loadedElements)
        delete element;
    delete m_sphereView;
    delete m_mainPebble;
    delete m_pond;
    delete m_database;
    if (m_settingsLoaded)
        if (kAssetSystem* assets = kAssetSystem::get())
            assets->unloadSettings(m_assetSettings);
}

bool kWorld::initialise(const kViewerSetup& viewers, float width, const kTokenPath& assetSettings)
{
    // Stored before the call below, which reads the settings path and the viewers from these
    // members.
    m_viewers = viewers;
    m_width = width;
    m_assetSettings = assetSettings;
    return initialise();
}

// The flag is set only when an asset system took the request, so a call made without one can be
// repeated later, and the destructor unloads only what was loaded.
void kWorld::loadAssetSettings()
{
    if (m_settingsLoaded || m_assetSettings.isEmpty())
        return;
    if (kAssetSystem* assets = kAssetSystem::get())
    {
        assets->loadSettings(m_assetSettings);
        m_settingsLoaded = true;
    }
}

bool kWorld::initialise()
{
    loadAssetSettings();
    m_database->addView(*m_sphereView);
    m_database->addView(*m_pond);
    createMainPebble();
    return true;
}

// The task stops first, and both views stay attached until the database has flushed and released
// its contents.
bool kWorld::release()
{
    destroyMainPebble();
    m_database->flush();
    m_database->release();
    m_database->removeView(*m_pond);
    m_database->removeView(*m_sphereView);
    for (kWorldComponent* component : m_components)
    {
        // A file that failed to load can leave empty slots.
        if (!component)
            continue;
        kABCWorldableSystem* system = component->getParentSystem();
        if (system)
            system->releaseWorldComponent(component);
        else
            delete component;
    }
    // Flushes again so that anything the components queued while being released does not stay
    // pending.
    m_database->flush();
    // With the list empty, the destructor can call release() again after an explicit call without
    // releasing a component twice.
    m_components.clear();
    return true;
}

// A system may return null and then has no component here. One that cannot be added to the list
// goes back to its system, since nothing else would hold it.
void kWorld::registerWorldableSystem(kABCWorldableSystem& system)
{
    kWorldComponent* component = system.createWorldComponent(*this);
    if (component && !m_components.add(component))
        system.releaseWorldComponent(component);
}

kWorldComponent* kWorld::getWorldComponent(const kABCWorldableSystem& system) const
{
    for (kWorldComponent* component : m_components)
        if (component->getParentSystem() == &system)
            return component;
    return nullptr;
}

void kWorld::tick(float seconds)
{
    m_clock += seconds;
    // Goes by index and reads the count afresh each turn, so a component registered during a tick
    // does not invalidate the loop and is ticked in the same pass.
    for (std::int32_t i = 0; i < m_components.getCount(); ++i)
        m_components[i]->tick(seconds);
    // The flush comes last so that changes queued by the components or the pond are handled within
    // the same tick.
    m_pond->update();
    m_database->flush();
}

void kWorld::render(std::uint32_t mask)
{
    kABCRenderer* renderer = kRenderer::get();
    if (!renderer)
        return;
    if (m_fogEnabled)
        renderer->renderFog(m_fogValue, m_fogColour, m_fogRangeStart, m_fogRangeEnd);
    kFrustum frustum;
    renderer->getCamera().getFrustum(frustum);
    m_sphereView->render(frustum, mask);
}

// Has the pond look at every instance again and flushes before counting, so the total covers the
// activations and loads this has set going. updatePrime() measures its progress against that
// total.
void kWorld::startPrime()
{
    for (kInstance& instance : m_database->getInstances())
        m_pond->refreshInstance(instance);
    m_database->flush();
    m_priming = true;
    m_primeTotal = m_database->getActivatingCount() + m_database->getLoadingCount();
}

bool kWorld::updatePrime(float& progress)
{
    m_database->flush();
    const std::int32_t pending = m_database->getActivatingCount() + m_database->getLoadingCount();
    // Work that appears during priming raises the total, which keeps progress from going below 0
    // but can make it fall back. With a total of 40 and 10 pending, progress is 0.75; if pending
    // then rises to 50, the total becomes 50 and progress 0.
    if (pending > m_primeTotal)
        m_primeTotal = pending;
    // Nothing to wait for counts as complete and avoids dividing by zero.
    if (m_primeTotal == 0)
        progress = 1.0f;
    else
    {
        const float share = static_cast<float>(pending) / static_cast<float>(m_primeTotal);
        progress = 1.0f - (share < 1.0f ? share : 1.0f);
    }
    if (pending != 0)
        return false;
    m_priming = false;
    return true;
}

void kWorld::addReplicator(kABCSceneReplicator& replicator)
{
    m_database->addReplicator(replicator);
    m_replicator = &replicator;
}

void kWorld::getInstances(ktArray<kInstance*>& instances) const
{
    instances.clear();
    for (kInstance& instance : m_database->getInstances())
        instances.add(&instance);
}

void kWorld::setViewers(const kViewerSetup& viewers)
{
    m_viewers = viewers;
    m_mainPebble->setViewers(m_viewers);
}

// Passes the position straight to the task and does not write m_viewers, the setup that is saved
// and handed over again by createMainPebble().
void kWorld::setViewerPosition(std::int32_t viewer, const kVectorF3& position)
{
    m_mainPebble->setViewerPosition(viewer, position);
}

// The largest radius of any viewer, but at least 1: radiuses of 100 and 300 give 300, and no
// viewers give 1.
float kWorld::getRecommendedFarPlane() const
{
    float farPlane = 1.0f;
    for (const kPebble& viewer : m_mainPebble->getViewers())
        for (float radius : viewer.getRadiuses())
            if (radius > farPlane)
                farPlane = radius;
    return farPlane;
}

// Takes down an earlier registration first, so it can be called again. The viewers are set before
// the task is registered and started, so its first run already has them.
void kWorld::createMainPebble()
{
    destroyMainPebble();
    m_mainPebble->setViewers(m_viewers);
    m_pond->registerPebbleTask(*m_mainPebble);
    if (kTaskSystem* tasks = kTaskSystem::get())
        tasks->executeContinuousIm(m_mainPebble, static_cast<eTaskPriority>(MAIN_PEBBLE_PRIORITY),
                                   kTaskSystem::tCompletion());
    else
    {
        // Without a scheduler the owner runs the task's stages itself.
        m_mainPebble->resetTask();
        m_mainPebble->setupStages();
    }
}

// Also called when the task was never started or is already down, by createMainPebble() and by a
// repeated release(), so both calls here must accept that state.
void kWorld::destroyMainPebble()
{
    m_mainPebble->stopTask();
    m_pond->unregisterPebbleTask(*m_mainPebble);
}

void kWorld::setFog(bool enabled, float value, const kColour& colour)
{
    m_fogEnabled = enabled;
    m_fogValue = value;
    m_fogColour = colour;
}

void kWorld::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    const std::int32_t revision = scribe.transcribeRevision("kWorld", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision >= MINIMUM_REVISION && revision <= CURRENT_REVISION)
        transcribe(scribe, revision);
}

// The order of the fields is the file format. Revision 5 and later put the asset path, width and
// fog ahead of the viewers; revision 4 has no path or fog and keeps its width after the sphere
// view.
void kWorld::transcribe(kScribe& scribe, std::int32_t revision)
{
    if (revision >= 5)
    {
        // Revision 5 holds the path as a plain string, so it passes through a local that is turned
        // into a token path on reading.
        if (revision == 5)
        {
            kString path = m_assetSettings.asString();
            scribe.transcribe("AssetFile", path);
            if (scribe.isReading())
                m_assetSettings = path.isEmpty() ? kTokenPath() : kTokenPath(path);
        }
        else
            scribe.transcribe("AssetFile", m_assetSettings);
        scribe.transcribe("Width", m_width);
        scribe.transcribe("FogEnabled", m_fogEnabled);
        scribe.transcribe("FogValue", m_fogValue);
        scribe.transcribe("FogColour", m_fogColour);
    }
    scribe.transcribe("ViewerSetup", m_viewers);
    scribe.transcribe("WorldComponents", m_components, true);
    scribe.transcribe("SphereView", *m_sphereView);
    if (revision == 4)
        scribe.transcribe("Width", m_width);

    if (scribe.isWriting())
    {
        // Only elements and instances registered for saving are written, gathered in temporary
        // lists that leave the database untouched.
        ktArray<kElement*> elements;
        for (kElement* element : m_database->getElements())
            if (element->getRegisteredForSaving())
                elements.add(element);
        ktArray<kInstance*> instances;
        for (kInstance& instance : m_database->getInstances())
            if (instance.getRegisteredForSaving())
                instances.add(&instance);
        scribe.transcribe("Elements", elements, true);
        scribe.transcribe("Instances", instances, true);
        return;
    }

    scribe.transcribe("Elements", m_loadedElements, true);
    scribe.transcribe("Instances", m_loadedInstances, true);
    // After a failure no view is attached and no task started; what was read stays in the loaded
    // lists for the destructor to delete.
    if (scribe.failed())
        return;
    // The same steps as initialise(). The views must be attached here, because the elements and
    // instances join the database in their own post-load calls, before this world's.
    loadAssetSettings();
    m_database->addView(*m_sphereView);
    m_database->addView(*m_pond);
    createMainPebble();
}

// Settles who owns each loaded object: the database keeps those that joined, the rest are deleted.
// Instances are handled before elements, because a refused instance may report to its element,
// which must still exist.
void kWorld::scribecall_onPostLoad(kScribe&)
{
    // Post-load calls run last registered first: the elements and instances
    // have already tried to join this world's database.
    // One without a handle slot (the table of instances full) is refused
    // too: no handle, query or holder could ever find it.
    for (kInstance* instance : m_loadedInstances)
        if (instance && (instance->getSceneDatabase() != m_database || instance->getHandleSlot() == 0))
        {
            if (instance->getHandleSlot() == 0 && instance->getElement())
                instance->getElement()->reportInstanceRefused();
            delete instance;
        }
    // An element that did not join (it names no component of this world)
    // is deleted; a component's map read from the same file may name it,
    // and must forget it first, as the database tells them when it
    // destroys one.
    for (kElement* element : m_loadedElements)
        if (element && !m_database->getElements().exists(element))
        {
            for (kWorldComponent* component : m_components)
                if (component)
                    component->onElementRemove(*element);
            delete element;
        }
    // The database now owns what is left, so the lists must be emptied or the destructor would
    // delete it a second time.
    m_loadedInstances.clear();
    m_loadedElements.clear();
    // Drops the empty slots, since tick() and getWorldComponent() use each component without
    // checking for null.
    m_components.del(nullptr);
    // The setup's own post-load may have added the default viewer after the
    // main pebble task took the viewers read from the file.
    m_mainPebble->setViewers(m_viewers);
}
