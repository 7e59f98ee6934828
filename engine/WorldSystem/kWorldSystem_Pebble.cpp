/*
 * Carries a viewer's position and ring radii through a scribe, leaving both untouched when the
 * revision that comes back is not exactly 2.
 */
#include "engine/WorldSystem/kWorldSystem_Pebble.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kPebble)
TESSAN_DEFINE_ROOT_FACTORY(kPebble)

void kPebble::scribecall_transcribe(kScribe& scribe)
{
    const std::int32_t revision = scribe.transcribeRevision("kPebble", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision < MINIMUM_REVISION || revision > CURRENT_REVISION)
        return;
    scribe.transcribe("Position", m_position);
    scribe.transcribe("Radiuses", m_radiuses);
}
