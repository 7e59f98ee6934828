#pragma once
// aiComboPerformer: the side of a hero that stunned enemies ask about combos
// and shooting deaths; found on the object as the interface
// "aiComboPerformer".
#include "engine/Foundation/kFoundation_Token.h"

class kGameObject;

class aiComboPerformer
{
public:
    static constexpr const char* INTERFACE_NAME = "aiComboPerformer";

    // Seconds a stunned enemy waits for the next hit of a combo.
    virtual float getComboStackWindowTime() const = 0;
    // Fires the named projectile at the victim.
    virtual void executeShootingDeath(const kToken& projectile, const kGameObject& victim) = 0;

protected:
    ~aiComboPerformer() = default;
};
