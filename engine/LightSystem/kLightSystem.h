#pragma once
// The light system: a named engine system that gives every world a
// component of its own. Its per-world work joins it with the world content.
// Limitations: no lights or shadows yet; the world component is empty.
#include "engine/Foundation/kFoundation_System.h"
#include "engine/WorldSystem/kWorldSystem.h"

class kLightSystem : public ktBaseSingletonSystem<kLightSystem>, public kABCWorldableSystem
{
public:
    kLightSystem() = default;
    ~kLightSystem() override = default;
};
