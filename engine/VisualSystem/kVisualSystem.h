#pragma once
// The visual system: a named engine system that gives every world a visual
// component, which owns the world's visual and procedural-geometry elements.
#include "engine/Foundation/kFoundation_System.h"
#include "engine/WorldSystem/kWorldSystem.h"

class kVisualSystem : public ktBaseSingletonSystem<kVisualSystem>, public kABCWorldableSystem
{
public:
    kVisualSystem() = default;
    ~kVisualSystem() override = default;

    kVisualSystem* getSystem() { return this; }
    // A visual component for the world, on the system's heap.
    kWorldComponent* createWorldComponent(kWorld& world) override;
    void releaseWorldComponent(kWorldComponent* component) override;
};
