#include "engine/WorldSystem/kWorldSystem.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

kWorldSystem::~kWorldSystem()
{
    releaseAllWorlds();
}

void kWorldSystem::registerWorldableSystem(kABCWorldableSystem& system)
{
    m_worldables.addUnique(&system);
}

void kWorldSystem::deregisterWorldableSystem(kABCWorldableSystem& system)
{
    m_worldables.del(&system);
}

bool kWorldSystem::addWorld(kWorld* world)
{
    return world && m_worlds.addUnique(world) >= 0;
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
        kWorld* world = m_worlds.tail();
        m_worlds.delTail();
        delete world;
    }
    m_worlds.flush();
}

kWorld* kWorldSystem::loadWorld(kScribe& scribe)
{
    kWorld* world = nullptr;
    scribe.transcribe("World", world, true);
    if (scribe.failed())
    {
        scribe.printErrorMessages();
        delete world;
        return nullptr;
    }
    if (world && !addWorld(world))
    {
        delete world;
        scribe.flagFailure("Out of memory while registering a world.");
        return nullptr;
    }
    return world;
}

kWorld* kWorldSystem::loadWorld(const kTokenPath& path, bool binary)
{
    kScribe scribe(path, binary ? kScribe::BINARY_READ : kScribe::TEXT_READ, true);
    const bool opened = !scribe.failed();
    kWorld* world = opened ? loadWorld(scribe) : nullptr;
    const bool readFailed = scribe.failed();
    scribe.close();
    if (scribe.failed())
    {
        // loadWorld printed what failed while reading; the rest is said here.
        if (!opened || !readFailed)
            scribe.printErrorMessages();
        if (world)
            releaseWorld(*world);
        return nullptr;
    }
    return world;
}

bool kWorldSystem::saveWorld(kWorld& world, kScribe& scribe)
{
    world.flushSceneDatabase();
    kWorld* written = &world;
    scribe.transcribe("World", written, true);
    return !scribe.failed();
}
