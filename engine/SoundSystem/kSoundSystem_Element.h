#pragma once
// The shared definition of a positional sound source: the radius its
// instances get and the cues they play whenever they become active. Its
// definition is complete as soon as it has a radius, so it marks its own
// data loaded; it has no assets of its own to load. Sound elements are not
// replicable, so the world never asks for their seed, but they can write it.
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"

class kSoundInstance;

class kSoundElement : public kElement
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t SOUND_REVISION = 1;
    // Sound instances are never ticked by their component.
    static constexpr std::uint32_t INSTANCE_PROPERTIES = 0x300;
    static constexpr unsigned char REPLICATION_MESSAGE = 4;

    // For loading: the archive names the component.
    kSoundElement() = default;
    // Inserts the element into the component's world's scene database.
    explicit kSoundElement(kWorldComponent& component) : kElement(component) {}
    ~kSoundElement() override = default;

    void loadElement(float radius);
    // A new instance at that transform, inserted at the database's next
    // flush (the database owns it); null when it cannot be allocated.
    kInstance* createInstance(const kTransform& transform) override;
    bool isReplicable() const override { return false; }
    // Message kind 4, then the seed: id, the owning system's name, the
    // radius and the startup cues.
    bool generateReplicationMessage(kSink& sink, std::uint16_t id) const override;

    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe& scribe) override;

    ktArray<kToken>& getStartupCues() { return m_startupCues; }
    const ktArray<kToken>& getStartupCues() const { return m_startupCues; }
    float getRadius() const { return m_radius; }

private:
    void markComplete();

    ktArray<kToken> m_startupCues;
    float m_radius = 0.0f;
};

void registerFactory_kSoundElement();
