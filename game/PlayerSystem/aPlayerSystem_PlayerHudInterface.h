#pragma once
// aiPlayerHud: what the HUD shows of a player character: its name, health,
// power level, ranged weapon and place. A game object offers it through its
// "aiPlayerHud" interface.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Vector.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

class aiPlayerHud
{
public:
    // The HUD interface of an object; null for none or no object.
    static aiPlayerHud* fromObject(kGameObject* object)
    {
        const std::ptrdiff_t offset = object ? object->getThunk("aiPlayerHud") : -1;
        return offset < 0 ? nullptr : reinterpret_cast<aiPlayerHud*>(reinterpret_cast<char*>(object) + offset);
    }

    virtual kToken getName() const = 0;
    virtual void getHealthData(float& health, float& maximum) const = 0;
    virtual bool hasPowerLevels() const = 0;
    virtual void getPowerUpData(std::int32_t& level, std::int32_t& points, std::int32_t& nextLevelPoints,
                                float& fraction) const = 0;
    virtual bool hasRangeWeapon() const = 0;
    virtual void getRangeWeaponData(std::int32_t& ammunition, kToken& weapon) const = 0;
    virtual kVectorF3 getPlayerLocation() const = 0;

    virtual ~aiPlayerHud() = default;
};
