#pragma once
// aAudioSystem: the game objects' sounds, ticked once a frame.
// Limitations: no sound is managed yet; the tick does nothing, and the
// audio components it makes play nothing.
#include "engine/Foundation/kFoundation_System.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"

class aAudioSystem : public ktBaseSingletonSystem<aAudioSystem>
{
public:
    void tick(float) {}

    // A new component on the system's heap, or null.
    aAudioComponent* createAudioComponent() { return new (getHeap()) aAudioComponent(); }
    // The component is gone; its sounds would fade out over fadeSeconds.
    void releaseAudioComponent(aAudioComponent& component, bool, float) { delete &component; }
};
