#pragma once
// Class shell: type information and class factory. The system that owns
// these classes fills in their data and behaviour.
#include "engine/Foundation/kFoundation_Factory.h"

class kInstance : public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kInstance() = default;
    virtual ~kInstance() = default;
};

class kRenderableInstance : public kInstance
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kRenderableInstance() = default;
};

void registerFactory_kInstance();
void registerFactory_kRenderableInstance();
