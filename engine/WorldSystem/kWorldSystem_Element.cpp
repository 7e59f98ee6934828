#include "engine/WorldSystem/kWorldSystem_Element.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kElement)
TESSAN_DEFINE_ABSTRACT_ROOT_FACTORY(kElement)

void kElement::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    const std::int32_t revision = scribe.transcribeRevision("kElement", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision >= MINIMUM_REVISION && revision <= CURRENT_REVISION)
        transcribe(scribe, revision);
}

void kElement::transcribe(kScribe&, std::int32_t) {}
