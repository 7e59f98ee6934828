#pragma once
// Class shell: type information and class factory. The system that owns
// these classes fills in their data and behaviour.
// Limitations: no data yet; tick does nothing unless a derived component
// does its own work.
#include "engine/Foundation/kFoundation_Factory.h"

class kWorldComponent : public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kWorldComponent() = default;
    virtual ~kWorldComponent() = default;

    // The world's per-frame work for this system.
    virtual void tick(float) {}
};

void registerFactory_kWorldComponent();
