#pragma once
// Class shell: type information and class factory. The system that owns
// these classes fills in their data and behaviour.
// Limitations: no data or behaviour yet; only creation by class name works.
#include "engine/Foundation/kFoundation_Factory.h"

class kWorldComponent : public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kWorldComponent() = default;
    virtual ~kWorldComponent() = default;
};

void registerFactory_kWorldComponent();
