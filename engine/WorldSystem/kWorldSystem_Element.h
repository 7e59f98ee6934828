#pragma once
// Class shell: type information and class factory. The system that owns
// these classes fills in their data and behaviour.
#include "engine/Foundation/kFoundation_Factory.h"

class kElement : public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kElement() = default;
    virtual ~kElement() = default;
};

void registerFactory_kElement();
