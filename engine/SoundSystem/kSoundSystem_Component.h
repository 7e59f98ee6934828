#pragma once
// The sound system's part of a world: it makes the sound elements (shared
// definitions of positional sound sources) that game systems place in the
// world.
// Limitations: the world component base has no archive of its own yet, so
// a sound component archives nothing.
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/WorldSystem/kWorldSystem_WorldComponent.h"

class kSoundElement;
class kWorld;

class kSoundComponent : public kWorldComponent
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kSoundComponent() = default;
    explicit kSoundComponent(kWorld& world) : m_world(&world) {}

    // A new element with that radius, ready to make instances; null when it
    // cannot be allocated. The caller owns it.
    kSoundElement* loadSoundElement(float radius);
    void tick(float) {}
    kWorld* getWorld() const { return m_world; }

private:
    kWorld* m_world = nullptr;
};

void registerFactory_kSoundComponent();
