#pragma once
// The framework systems root: registers the framework's archivable classes
// and creates, ticks and destroys the framework's systems in fixed orders.
#include "engine/Foundation/kFoundation_System.h"

// Registers the creators of the level, object, archetype and record classes.
void registerBrevindoClasses();
// Registers the collision object masks the framework knows (Wall,
// MovingSolid, Floor, LedgeGrab, CameraSolid: bits 0 to 4 when nothing was
// registered before), in the order the game gives them; a tool that stores
// masks in files registers them the same way first.
void registerBrevindoObjectMasks();

class kBrevindoSystems : public ktBaseSingletonSystem<kBrevindoSystems>
{
public:
    kBrevindoSystems() = default;
    ~kBrevindoSystems() override = default;

    // Registers the collision object masks (registerBrevindoObjectMasks),
    // then creates the script, text-pak, DDF, message and state-engine
    // systems.
    void createSystems();
    void tickSystems(float seconds);
    // Destroys the DDF, message, state-engine, text-pak and script systems;
    // systems that do not exist are skipped.
    void destroySystems();
};
