#pragma once
// aAudioSystem: the game objects' sounds, ticked once a frame.
// Limitations: no sound is managed yet; the tick does nothing.
#include "engine/Foundation/kFoundation_System.h"

class aAudioSystem : public ktBaseSingletonSystem<aAudioSystem>
{
public:
    void tick(float) {}
};
