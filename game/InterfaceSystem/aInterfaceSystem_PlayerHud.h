#pragma once
// aiPlayerHud: what the head-up display reads of a player, found on an
// object as the interface "aiPlayerHud". A stored player (aPlayerMemento)
// answers the same queries, so the display reads it in the player's place.
#include <cstddef>
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Vector.h"

class kGameObject;

class aiPlayerHud
{
public:
    // The display interface of an object; null for none or no object.
    static aiPlayerHud* fromObject(kGameObject* object);

    virtual const kToken& getName() const = 0;
    // A character playing in the level (not a stored one).
    virtual bool hasGameActiveState() const = 0;
    virtual bool hasHealth() const = 0;
    virtual void getHealthData(float& health, float& maximum) const = 0;
    virtual bool hasPowerLevels() const = 0;
    virtual void getPowerUpData(std::int32_t& level, std::int32_t& points, std::int32_t& nextCount,
                                float& ratio) const = 0;
    virtual bool hasRangeWeapon() const = 0;
    virtual void getRangeWeaponData(std::int32_t& ammo, kToken& name) const = 0;
    virtual kVectorF3 getPlayerLocation() const = 0;

    virtual ~aiPlayerHud() = default;
};
