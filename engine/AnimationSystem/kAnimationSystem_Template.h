#pragma once
// Class shell: type information and class factory. The system that owns
// these classes fills in their data and behaviour.
// Limitations: no data or behaviour yet; only creation by class name works.
#include "engine/Foundation/kFoundation_Factory.h"

class kAnimationTemplate : public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kAnimationTemplate() = default;
    virtual ~kAnimationTemplate() = default;
};

class kAnimationTemplateData : public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kAnimationTemplateData() = default;
    virtual ~kAnimationTemplateData() = default;
};

void registerFactory_kAnimationTemplate();
void registerFactory_kAnimationTemplateData();
