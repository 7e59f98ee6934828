#pragma once
// aiComboPerformer: what an enemy asks of the character that hits it, found
// on the attacker's game object as the interface "aiComboPerformer" (the
// standard heroes answer it). A performer keeps an enemy's stun window open
// for its combo time after each hit, and fires the killing shot of a special
// death.
#include "engine/Foundation/kFoundation_Token.h"

class kGameObject;

class aiComboPerformer
{
public:
    static constexpr const char* INTERFACE_NAME = "aiComboPerformer";

    // Seconds in which the performer's next hit still adds to a stun.
    virtual float getComboStackWindowTime() const = 0;
    // Fires the named projectile at victim.
    virtual void executeShootingDeath(const kToken& projectile, const kGameObject& victim) = 0;

protected:
    ~aiComboPerformer() = default;
};
