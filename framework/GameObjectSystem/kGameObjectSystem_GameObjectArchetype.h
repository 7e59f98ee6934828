#pragma once
// Class shell: the base archetype class of game objects, with its type
// information and class factory so that archives can recreate it by name.
// Limitations: no prerequisites, DDF values, object creation or update order yet.
#include "engine/Foundation/kFoundation_Factory.h"

class kGameObjectArchetype : public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObjectArchetype() = default;
    virtual ~kGameObjectArchetype() = default;
};

void registerFactory_kGameObjectArchetype();
