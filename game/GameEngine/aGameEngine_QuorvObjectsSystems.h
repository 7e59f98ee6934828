#pragma once
// aQuorvObjectsSystems: creates, ticks and destroys the game-object systems
// that live for the whole program. Each of the three passes walks its own
// fixed table, so the orders are stated once, in the tables.
#include <span>

#include "engine/Foundation/kFoundation_System.h"

class aQuorvObjectsSystems : public ktBaseSingletonSystem<aQuorvObjectsSystems>
{
public:
    static constexpr const char* INPUT_MAP_FILE = "INPUTMAP.XML";

    // One system's part in a pass: the system's name and what the pass does
    // to it.
    struct tCreateStep
    {
        const char* system;
        void (*run)(kABCHeap& heap, const char* name);
    };
    struct tTickStep
    {
        const char* system;
        void (*run)(float seconds);
    };
    struct tDestroyStep
    {
        const char* system;
        void (*run)();
    };

    // Body, attack, audio, tug of war, world-UI definitions, dialog,
    // controllers (with their mapping file).
    static std::span<const tCreateStep> getCreateOrder();
    // Dialog, tug of war, controllers, audio.
    static std::span<const tTickStep> getTickOrder();
    // Dialog, tug of war, attack, body, world-UI definitions, controllers,
    // audio.
    static std::span<const tDestroyStep> getDestroyOrder();

    // The create order on the default heap, each system under its class
    // name; then room for every damage-type name.
    void createSystems();
    void tickSystems(float seconds);
    void destroySystems();
};
