#include "engine/WorldSystem/kWorldSystem_Instance.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kInstance)
TESSAN_DEFINE_ABSTRACT_ROOT_FACTORY(kInstance)

TESSAN_DEFINE_TYPEINFO(kRenderableInstance, kInstance)
TESSAN_DEFINE_ABSTRACT_FACTORY(kRenderableInstance, kInstance)

void kInstance::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    const std::int32_t revision = scribe.transcribeRevision("kInstance", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision >= MINIMUM_REVISION && revision <= CURRENT_REVISION)
        transcribe(scribe, revision);
}

void kInstance::transcribe(kScribe&, std::int32_t) {}
