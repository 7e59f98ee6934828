#pragma once
// Class shell: type information and class factory. The system that owns
// these classes fills in their data and behaviour.
// Limitations: no data or behaviour yet; only creation by class name works.
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"

class kAnimationElement : public kElement
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kAnimationElement() = default;
};

class kActorElement : public kAnimationElement
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kActorElement() = default;
};

class kPropElement : public kAnimationElement
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kPropElement() = default;
};

void registerFactory_kActorElement();
void registerFactory_kPropElement();
