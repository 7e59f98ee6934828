#pragma once
// The animation system: a named engine system that gives every world a
// component of its own. Its per-world work joins it with the world content.
// Clips, models, texture entries and actor templates load (kAnimation,
// kModel, kTexture, kAnimationTemplate); clips play as states
// (kAnimationState) and pose skeletons (kSkeletalAnimation) and geometry
// groups' materials and textures (kPropertyAnimation).
// Limitations: no animation instance plays clips on actors or props yet; the world component is empty.
#include "engine/Foundation/kFoundation_System.h"
#include "engine/WorldSystem/kWorldSystem.h"

class kAnimationSystem : public ktBaseSingletonSystem<kAnimationSystem>, public kABCWorldableSystem
{
public:
    kAnimationSystem() = default;
    ~kAnimationSystem() override = default;
};
