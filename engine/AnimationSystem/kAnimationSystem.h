#pragma once
// The animation system: a named engine system that gives every world an
// animation component (kAnimationComponent), through which game code loads
// shared actor and prop elements and whose tick plays the world's animated
// instances. Clips, models, texture entries and actor templates load
// (kAnimation, kModel, kTexture, kAnimationTemplate); clips play as states
// (kAnimationState) and pose skeletons (kSkeletalAnimation) and geometry
// groups' materials and textures (kPropertyAnimation).
#include "engine/Foundation/kFoundation_System.h"
#include "engine/WorldSystem/kWorldSystem.h"

class kAnimationSystem : public ktBaseSingletonSystem<kAnimationSystem>, public kABCWorldableSystem
{
public:
    kAnimationSystem() = default;
    ~kAnimationSystem() override = default;

    kAnimationSystem* getSystem() { return this; }
    kWorldComponent* createWorldComponent(kWorld& world) override;
};
