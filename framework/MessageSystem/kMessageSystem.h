#pragma once
// The message system: a named singleton system with nothing to do per frame
// yet.
// Limitations: no message components and no delivery of messages yet.
#include "engine/Foundation/kFoundation_System.h"

class kMessageSystem : public ktBaseSingletonSystem<kMessageSystem>
{
public:
    kMessageSystem() = default;
    ~kMessageSystem() override = default;

    void tick(float) {}
};
