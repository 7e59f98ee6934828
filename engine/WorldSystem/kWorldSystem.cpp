#include "engine/WorldSystem/kWorldSystem.h"

#include "engine/WorldSystem/kWorldSystem_World.h"

kWorldSystem::~kWorldSystem() { releaseAllWorlds(); }

void kWorldSystem::registerWorldableSystem(kABCWorldableSystem& system) { m_worldables.addUnique(&system); }

void kWorldSystem::deregisterWorldableSystem(kABCWorldableSystem& system) { m_worldables.del(&system); }

bool kWorldSystem::addWorld(kWorld* world) { return world && m_worlds.addUnique(world) >= 0; }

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
