#include "engine/WorldSystem/kWorldSystem_World.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kWorld)
TESSAN_DEFINE_ROOT_FACTORY(kWorld)

void kWorld::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
}
