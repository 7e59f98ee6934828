/*
 * Runs the per-frame work of a component over a list of its active instances. Activation puts an
 * instance on the list, deactivation takes it off, and tick walks whatever is there.
 */
#include "engine/WorldSystem/kWorldSystem_WorldComponent.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kWorldComponent)
TESSAN_DEFINE_ABSTRACT_ROOT_FACTORY(kWorldComponent)

kWorldComponent::~kWorldComponent()
{
    // Instances are unlinked here, not deleted.
    while (kInstance* instance = m_tickList.getHead())
        tTickList::remove(instance);
}

void kWorldComponent::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    const std::int32_t revision =
        scribe.transcribeRevision("kWorldComponent", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision >= MINIMUM_REVISION && revision <= CURRENT_REVISION)
        scribe.transcribe("ParentWorld", m_world);
}

void kWorldComponent::tick(float seconds)
{
    // An instance may leave the list while it ticks.
    tTickList::kWalk walk(m_tickList);
    while (kInstance* instance = walk.next())
        instance->tick(seconds);
}

void kWorldComponent::onInstanceActivation(kInstance& instance)
{
    // Instances marked unticked never join the list, so tick costs nothing for them.
    if (!(instance.getPropertyMask() & kInstance::PROPERTY_UNTICKED))
        m_tickList.insert(&instance);
}

void kWorldComponent::onInstanceDeactivation(kInstance& instance)
{
    // The mask is not consulted again, so an instance whose mask changed since activation is still
    // unlinked.
    tTickList::remove(&instance);
}
