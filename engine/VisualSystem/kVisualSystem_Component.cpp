/*
 * Makes and deletes the visual system's component for a world, and builds elements through it.
 * Each object goes on the heap that holds its maker, the component on the system's and an element
 * on the component's. An element is constructed first and then handed its setup by loadElement,
 * which requests no assets; that waits for the element's onAssetLoad.
 */
#include "engine/VisualSystem/kVisualSystem_Component.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/VisualSystem/kVisualSystem_Element.h"
#include "engine/VisualSystem/kVisualSystem_Geometry.h"
#include "engine/VisualSystem/kVisualSystem_Heap.h"

TESSAN_DEFINE_TYPEINFO(kVisualComponent, kWorldComponent)
TESSAN_DEFINE_FACTORY(kVisualComponent, kWorldComponent)

kWorldComponent* kVisualSystem::createWorldComponent(kWorld& world)
{
    return new (visualHeapOf(this)) kVisualComponent(world);
}

void kVisualSystem::releaseWorldComponent(kWorldComponent* component)
{
    delete component;
}

kABCWorldableSystem* kVisualComponent::getParentSystem() const
{
    return kVisualSystem::get();
}

kGeometryElement* kVisualComponent::loadGeometryElement(const kGeometrySetup& setup)
{
    auto* element = new (visualHeapOf(this)) kGeometryElement(*this);
    if (element)
        element->loadElement(setup);
    return element;
}

kVisualElement* kVisualComponent::loadVisualElement(const kVisualSetup& setup)
{
    auto* element = new (visualHeapOf(this)) kVisualElement(*this);
    if (element)
        element->loadElement(setup);
    return element;
}

void kVisualComponent::scribecall_transcribe(kScribe& scribe)
{
    kWorldComponent::scribecall_transcribe(scribe);
    // The one constant is passed as both current and minimum revision, and no fields follow it.
    scribe.transcribeRevision("kVisualComponent", VISUAL_REVISION, VISUAL_REVISION);
}
