#pragma once
// The visual system: a named engine system that gives every world a
// component of its own. Its per-world work joins it with the world content.
// Limitations: no visual components are set up or drawn; the world component is empty.
#include "engine/Foundation/kFoundation_System.h"
#include "engine/WorldSystem/kWorldSystem.h"

class kVisualSystem : public ktBaseSingletonSystem<kVisualSystem>, public kABCWorldableSystem
{
public:
    kVisualSystem() = default;
    ~kVisualSystem() override = default;
};
