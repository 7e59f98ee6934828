#pragma once
// The collision system: a named engine system that gives every world a
// collision component, through which the game reaches that world's
// collision queries and its per-frame collision pass.
#include "engine/Foundation/kFoundation_System.h"
#include "engine/WorldSystem/kWorldSystem.h"

class kCollisionSystem : public ktBaseSingletonSystem<kCollisionSystem>, public kABCWorldableSystem
{
public:
    // Fills the narrow phase's dispatch tables.
    kCollisionSystem();
    ~kCollisionSystem() override = default;

    kCollisionSystem* getSystem() { return this; }
    kWorldComponent* createWorldComponent(kWorld& world) override;
};
