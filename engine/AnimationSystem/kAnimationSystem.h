#pragma once
// The animation system: a named engine system that gives every world a
// component of its own. Its per-world work joins it with the world content.
// Clips, models, texture entries and actor templates load (kAnimation,
// kModel, kTexture, kAnimationTemplate).
// Limitations: nothing plays clips or poses actors yet; the world component is empty.
#include "engine/Foundation/kFoundation_System.h"
#include "engine/WorldSystem/kWorldSystem.h"

class kAnimationSystem : public ktBaseSingletonSystem<kAnimationSystem>, public kABCWorldableSystem
{
public:
    kAnimationSystem() = default;
    ~kAnimationSystem() override = default;
};
