#pragma once
// aTOWSystem: the tug-of-war contests between objects, ticked once a frame.
// Limitations: no contest exists yet; registerCreators and the tick do
// nothing.
#include "engine/Foundation/kFoundation_System.h"

class aTOWSystem : public ktBaseSingletonSystem<aTOWSystem>
{
public:
    void registerCreators() {}
    void tick(float) {}
};
