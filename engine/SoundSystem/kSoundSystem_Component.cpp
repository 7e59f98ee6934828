#include "engine/SoundSystem/kSoundSystem_Component.h"

#include "engine/SoundSystem/kSoundSystem_Element.h"
#include "engine/SoundSystem/kSoundSystem_Heap.h"

TESSAN_DEFINE_TYPEINFO(kSoundComponent, kWorldComponent)
TESSAN_DEFINE_FACTORY(kSoundComponent, kWorldComponent)

kSoundElement* kSoundComponent::loadSoundElement(float radius)
{
    kABCHeap* heap = &soundHeapOf(this);
    auto* element = new (*heap) kSoundElement();
    if (element)
        element->loadElement(radius);
    return element;
}
