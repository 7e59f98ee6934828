#pragma once
// The sound system's part of a world: it makes the sound elements (shared
// definitions of positional sound sources) that game systems place in the
// world. Sound instances need no ticking, so its tick does nothing.
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/WorldSystem/kWorldSystem_WorldComponent.h"

class kSoundElement;
class kWorld;

class kSoundComponent : public kWorldComponent
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t SOUND_REVISION = 1;

    // For loading: the world comes from the archive.
    kSoundComponent() = default;
    explicit kSoundComponent(kWorld& world) : kWorldComponent(world) {}
    ~kSoundComponent() override = default;

    // A new element with that radius, in this world's scene database and
    // ready to make instances; null when it cannot be allocated. The
    // database owns it.
    kSoundElement* loadSoundElement(float radius);
    void tick(float) override {}
    kABCWorldableSystem* getParentSystem() const override;

    // The "kWorldComponent" section, then an empty "kSoundComponent" one.
    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe& scribe) override { kWorldComponent::scribecall_onPostLoad(scribe); }
};

void registerFactory_kSoundComponent();
