#pragma once
// The collision system: a named engine system that gives every world a
// component of its own. Its per-world work joins it with the world content.
// Limitations: nothing collides or sweeps yet; the world component is empty.
#include "engine/Foundation/kFoundation_System.h"
#include "engine/WorldSystem/kWorldSystem.h"

class kCollisionSystem : public ktBaseSingletonSystem<kCollisionSystem>, public kABCWorldableSystem
{
public:
    kCollisionSystem() = default;
    ~kCollisionSystem() override = default;
};
