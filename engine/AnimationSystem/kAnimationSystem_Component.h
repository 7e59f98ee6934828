#pragma once
// Class shell: type information and class factory. The system that owns
// these classes fills in their data and behaviour.
// Limitations: no data or behaviour yet; only creation by class name works.
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/WorldSystem/kWorldSystem_WorldComponent.h"

class kAnimationComponent : public kWorldComponent
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kAnimationComponent() = default;
};

void registerFactory_kAnimationComponent();
