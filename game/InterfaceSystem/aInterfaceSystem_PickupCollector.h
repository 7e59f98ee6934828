#pragma once
// aiPickupCollector: how a pickup asks an object whether it wants it and
// hands it over, found on the object as the interface "aiPickupCollector".
#include "engine/Foundation/kFoundation_Token.h"

class aiPickupCollector
{
public:
    virtual bool shouldCollectPickup(const kToken& type) const = 0;
    virtual void collectPickup(const kToken& type, float value, const kToken& name) = 0;

protected:
    ~aiPickupCollector() = default;
};
