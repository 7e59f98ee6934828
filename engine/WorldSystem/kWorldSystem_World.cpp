#include "engine/WorldSystem/kWorldSystem_World.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kWorld)
TESSAN_DEFINE_ROOT_FACTORY(kWorld)

void kWorld::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
}

kWorld::~kWorld()
{
    for (kWorldComponent* component : m_components)
        delete component;
}

void kWorld::tick(float seconds)
{
    m_clock += seconds;
    for (std::int32_t i = 0; i < m_components.getCount(); ++i)
        m_components[i]->tick(seconds);
    flushSceneDatabase();
}
