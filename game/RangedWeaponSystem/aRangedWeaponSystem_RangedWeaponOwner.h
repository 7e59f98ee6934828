#pragma once
// aiRangedWeaponOwner: the holder of a gun, as the gun and the weapon
// pickups see it; found on an object as the interface "aiRangedWeaponOwner".
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"

class aRangedWeaponData;
class kGameObjectArchetype;

class aiRangedWeaponOwner
{
public:
    static constexpr const char* INTERFACE_NAME = "aiRangedWeaponOwner";

    // The holder collected a gun of data with ammo shots from a pickup of
    // that archetype and name.
    virtual void youPickedUpRangedWeapon(const aRangedWeaponData& data, std::int32_t ammo,
                                         const kGameObjectArchetype& pickupArchetype,
                                         const kToken& pickupName) = 0;
    // The gun's cool-down started or ended.
    virtual void rangedWeaponCoolDownStateModified() = 0;
    // The gun fired its last shot.
    virtual void rangedWeaponAmmoSpent() = 0;
    // An attached projectile of this holder appeared (true) or went (false).
    virtual void projectileAttaching(bool attached) = 0;
    // Whether the holder takes a gun of that weapon name on coming near it.
    virtual bool shouldYouAutomaticallyAquireRangedWeapon(const kToken&) { return false; }

protected:
    ~aiRangedWeaponOwner() = default;
};
