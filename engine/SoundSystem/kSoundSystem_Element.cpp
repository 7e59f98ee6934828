#include "engine/SoundSystem/kSoundSystem_Element.h"

#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/SoundSystem/kSoundSystem_Heap.h"
#include "engine/SoundSystem/kSoundSystem_Instance.h"

TESSAN_DEFINE_TYPEINFO(kSoundElement, kElement)
TESSAN_DEFINE_FACTORY(kSoundElement, kElement)

// The radius is the whole definition: once set, the scene database may
// activate instances (and load the, empty, assets) without polling.
void kSoundElement::markComplete()
{
    setStateFlags(ELEMENT_LOADED);
}

void kSoundElement::loadElement(float radius)
{
    m_radius = radius;
    markComplete();
}

kInstance* kSoundElement::createInstance(const kTransform& transform)
{
    kABCHeap* heap = &soundHeapOf(this);
    return admit(new (*heap) kSoundInstance(*this, transform));
}

bool kSoundElement::generateReplicationMessage(kSink& sink, std::uint16_t id) const
{
    unsigned char kind = REPLICATION_MESSAGE;
    sink.sink(kind);
    sink.sink(id);
    // The sound system is the only one that makes sound components.
    const kSoundSystem* system = getComponent() ? kSoundSystem::get() : nullptr;
    kString systemName = system ? system->getName() : kString();
    sink.sink(systemName);
    float radius = m_radius;
    sink.sink(radius);
    // Writing leaves the cues as they are.
    kSinkImp::sink(sink, const_cast<ktArray<kToken>&>(m_startupCues));
    return sink.isGood();
}

void kSoundElement::scribecall_transcribe(kScribe& scribe)
{
    kElement::scribecall_transcribe(scribe);
    const std::int32_t revision = scribe.transcribeRevision("kSoundElement", SOUND_REVISION, SOUND_REVISION);
    if (revision != SOUND_REVISION)
        return;
    scribe.transcribe("Radius", m_radius);
    scribe.transcribe("StartupCues", m_startupCues);
}

void kSoundElement::scribecall_onPostLoad(kScribe& scribe)
{
    kElement::scribecall_onPostLoad(scribe);
    markComplete();
}
