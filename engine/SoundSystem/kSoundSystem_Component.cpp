/*
 * Makes sound elements on the heap chosen for this component, gives each its radius at once, and
 * writes the component's archive section after its base class's.
 */
#include "engine/SoundSystem/kSoundSystem_Component.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/SoundSystem/kSoundSystem_Element.h"
#include "engine/SoundSystem/kSoundSystem_Heap.h"

TESSAN_DEFINE_TYPEINFO(kSoundComponent, kWorldComponent)
TESSAN_DEFINE_FACTORY(kSoundComponent, kWorldComponent)

kSoundElement* kSoundComponent::loadSoundElement(float radius)
{
    kABCHeap* heap = &soundHeapOf(this);
    auto* element = new (*heap) kSoundElement(*this);
    if (element)
        element->loadElement(radius);
    return element;
}

kABCWorldableSystem* kSoundComponent::getParentSystem() const
{
    return kSoundSystem::get();
}

void kSoundComponent::scribecall_transcribe(kScribe& scribe)
{
    kWorldComponent::scribecall_transcribe(scribe);
    // The base section comes first, so reading depends on that order too; no fields follow this
    // revision.
    scribe.transcribeRevision("kSoundComponent", SOUND_REVISION, SOUND_REVISION);
}
