#pragma once
// The light system: a named engine system that gives every world a light
// component (its registry, light view and light manager, and the shadow
// manager when the renderer draws shadows).
#include "engine/Foundation/kFoundation_System.h"
#include "engine/WorldSystem/kWorldSystem.h"

class kLightSystem : public ktBaseSingletonSystem<kLightSystem>, public kABCWorldableSystem
{
public:
    kLightSystem() = default;
    ~kLightSystem() override = default;

    kLightSystem* getSystem() { return this; }
    // A light component for the world, on the system's heap.
    kWorldComponent* createWorldComponent(kWorld& world) override;
    void releaseWorldComponent(kWorldComponent* component) override;
};
