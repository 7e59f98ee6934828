#pragma once
// The state engine's system: a plain singleton. Its classes register their
// creators in initialise once they exist; there are none yet.
// Limitations: no state machines, states, conditions or actions yet.
#include "engine/Foundation/kFoundation_Singleton.h"

class kStateEngineSystem
{
public:
    kStateEngineSystem() = default;
    virtual ~kStateEngineSystem() = default;

    bool initialise() { return true; }
};
