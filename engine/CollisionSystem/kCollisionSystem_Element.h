#pragma once
// Class shell: type information and class factory. The system that owns
// these classes fills in their data and behaviour.
// Limitations: no data or behaviour yet; only creation by class name works.
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"

class kCollisionElement : public kElement
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kCollisionElement() = default;
};

class kCollisionBox : public kCollisionElement
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kCollisionBox() = default;
};

class kCollisionSphere : public kCollisionElement
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kCollisionSphere() = default;
};

void registerFactory_kCollisionElement();
void registerFactory_kCollisionBox();
void registerFactory_kCollisionSphere();
