#pragma once
// aQuorvObjectsSystems: creates, ticks and destroys the game-object systems
// that live for the whole program, in fixed orders.
// Limitations: the dialog and controller systems, and the damage-type name
// table, join the orders when their systems land.
#include "engine/Foundation/kFoundation_System.h"

class aQuorvObjectsSystems : public ktBaseSingletonSystem<aQuorvObjectsSystems>
{
public:
    // Body, attack, audio, tug of war, world-UI definitions.
    void createSystems();
    // Tug of war, then audio.
    void tickSystems(float seconds);
    // Tug of war, attack, body, world-UI definitions, audio.
    void destroySystems();
};
