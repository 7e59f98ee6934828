#pragma once
// aiRangedWeaponOwner: the holder of a gun, as the gun, its pickup and the
// gun's attached projectiles talk to it (found by getThunk under
// INTERFACE_NAME). aiRangedWeaponPickup: the side of a weapon pickup that a
// dropped gun fills in.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Vector.h"

class aRangedWeaponData;
class kGameObjectArchetype;

class aiRangedWeaponOwner
{
public:
    static constexpr const char* INTERFACE_NAME = "aiRangedWeaponOwner";

    // The holder collected a gun of that data with that ammunition.
    virtual void youPickedUpRangedWeapon(const aRangedWeaponData& data, std::int32_t ammo,
                                         const kGameObjectArchetype& pickupArchetype,
                                         const kToken& pickupName) = 0;
    // The gun's cool-down started or ended.
    virtual void rangedWeaponCoolDownStateModified() = 0;
    // The gun fired its last shot of ammunition.
    virtual void rangedWeaponAmmoSpent() = 0;
    // An attached projectile of this holder was made (true) or went (false).
    virtual void projectileAttaching(bool attached) = 0;
    // Whether the holder takes a gun of that weapon name on sight.
    virtual bool shouldYouAutomaticallyAquireRangedWeapon(const kToken&) { return false; }

protected:
    ~aiRangedWeaponOwner() = default;
};

class aiRangedWeaponPickup
{
public:
    static constexpr const char* INTERFACE_NAME = "aiRangedWeaponPickup";

    // A freshly made pickup becomes a dropped gun with this ammunition.
    virtual void updatePickupAmmo(std::int32_t ammo) = 0;
    // Throws the pickup off in that horizontal direction.
    virtual void bouncePickup(const kVectorF3& direction) = 0;

protected:
    ~aiRangedWeaponPickup() = default;
};
