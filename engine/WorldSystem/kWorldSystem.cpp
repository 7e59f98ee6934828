/*
 * Keeps two lists of pointers: the worlds, which it deletes, and the systems that supply them with
 * components, which it does not. Created and loaded worlds both pass through registerWorld, where
 * missing components are made. A world that fails on the way is deleted before null is returned.
 */
#include "engine/WorldSystem/kWorldSystem.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

void kABCWorldableSystem::releaseWorldComponent(kWorldComponent* component)
{
    delete component;
}

kWorldSystem::kWorldSystem()
{
    m_worlds.reserve(RESERVED_WORLDS);
}

kWorldSystem::~kWorldSystem()
{
    releaseAllWorlds();
}

// Worlds registered earlier get no component from this call, so a system has to be listed before
// the worlds that need it.
void kWorldSystem::registerWorldableSystem(kABCWorldableSystem& system)
{
    m_worldables.addUnique(&system);
}

void kWorldSystem::deregisterWorldableSystem(kABCWorldableSystem& system)
{
    m_worldables.del(&system);
}

kWorld* kWorldSystem::createWorld(const kViewerSetup& viewers, float width, const kTokenPath& assetSettings)
{
    kWorld* world = new (getHeap()) kWorld();
    if (!world)
        return nullptr;
    world->initialise(viewers, width, assetSettings);
    if (!registerWorld(*world))
    {
        delete world;
        return nullptr;
    }
    return world;
}

bool kWorldSystem::registerWorld(kWorld& world)
{
    // A refused world is not deleted here; createWorld and loadWorld do that themselves.
    if (m_worlds.addUnique(&world) < 0)
        return false;
    for (kABCWorldableSystem* system : m_worldables)
        if (!world.getWorldComponent(*system))
            world.registerWorldableSystem(*system);
    return true;
}

void kWorldSystem::releaseWorld(kWorld& world)
{
    m_worlds.del(&world);
    delete &world;
}

void kWorldSystem::releaseAllWorlds()
{
    while (m_worlds.getCount() > 0)
    {
        // The pointer leaves the list before the delete, so the list never holds a deleted world.
        kWorld* world = m_worlds.tail();
        m_worlds.delTail();
        delete world;
    }
    m_worlds.clear();
}

kWorld* kWorldSystem::readWorld(kScribe& scribe)
{
    kWorld* world = nullptr;
    if (!scribe.failed())
        scribe.transcribe("World", world, true);
    // The archive can fail after the world object was made, so a partly read world is deleted
    // here.
    if (scribe.failed())
    {
        delete world;
        return nullptr;
    }
    return world;
}

kWorld* kWorldSystem::loadWorld(kScribe& scribe)
{
    kWorld* world = readWorld(scribe);
    if (world && !registerWorld(*world))
    {
        delete world;
        world = nullptr;
        scribe.flagFailure("Out of memory while registering a world.");
    }
    if (scribe.failed())
        scribe.printErrorMessages();
    return world;
}

kWorld* kWorldSystem::loadWorld(const kTokenPath& path, bool binary)
{
    kScribe scribe(path, binary ? kScribe::BINARY_READ : kScribe::TEXT_READ);
    kWorld* world = loadWorld(scribe);
    // Closing comes before the check so that a failure at close counts too; by then the world is
    // registered and must leave the list before its deletion.
    scribe.close();
    if (scribe.failed())
    {
        // Nobody else sees this archive: its messages say what failed where
        // (those of the read were printed already).
        scribe.printErrorMessages();
        if (world)
        {
            deregisterWorld(*world);
            delete world;
        }
        return nullptr;
    }
    if (world)
        world->flushSceneDatabase();
    return world;
}

bool kWorldSystem::saveWorld(kWorld& world, kScribe& scribe)
{
    // Instances write their committed values, so requests still queued would be missing from the
    // archive without this flush.
    world.flushSceneDatabase();
    kWorld* written = &world;
    scribe.transcribe("World", written, true);
    return !scribe.failed();
}
