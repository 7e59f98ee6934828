#pragma once
// aiRangedWeaponPickup: the side of a weapon pickup that a dropping gun and
// its holder use; found on the pickup as the interface "aiRangedWeaponPickup".
#include <cstdint>

#include "engine/Math/kMath_Vector.h"

class aiRangedWeaponPickup
{
public:
    static constexpr const char* INTERFACE_NAME = "aiRangedWeaponPickup";

    // Makes a freshly created pickup a dropped gun with that ammunition.
    virtual void updatePickupAmmo(std::int32_t ammo) = 0;
    // Throws the pickup off along the horizontal direction.
    virtual void bouncePickup(const kVectorF3& direction) = 0;

protected:
    ~aiRangedWeaponPickup() = default;
};
