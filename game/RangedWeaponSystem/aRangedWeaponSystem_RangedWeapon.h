#pragma once
// aRangedWeapon: a gun held by its holder (not a game object): ammunition
// (at most MAXIMUM_AMMO; a negative count never runs down), a cool-down
// between shots, automatic fire, drawn or put away, and, for a gun that came
// from a pickup, the pickup it turns back into when dropped. It reports to
// its holder through aiRangedWeaponOwner.
// Limitations: the gun has no model, sound or wall tilt: it is drawn and put
// away at once, its projectile node is its own origin, and a dropped gun's
// pickup is told its ammunition but nothing else of the gun.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponData.h"

class aiRangedWeaponOwner;
class kGameObject;
class kGameObjectArchetype;
class kGameObjectManager;
class kWorld;

class aRangedWeapon : public kPooledObject
{
public:
    static constexpr std::int32_t MAXIMUM_AMMO = 9999;

    // A built-in gun: it never turns into a pickup.
    aRangedWeapon() = default;
    // A gun from a pickup: keeps the pickup's archetype loaded while it lives.
    aRangedWeapon(const kGameObjectArchetype& pickupArchetype, const kToken& pickupName);
    virtual ~aRangedWeapon();
    aRangedWeapon(const aRangedWeapon&) = delete;
    aRangedWeapon& operator=(const aRangedWeapon&) = delete;

    bool initialise(std::int32_t ammo, const kTransform& at, const aRangedWeaponData& data,
                    aiRangedWeaponOwner& owner, kWorld& world, const kToken& holderName);
    void tick(float seconds);
    // Nothing while cooling down; else starts the cool-down, spends a shot
    // and tells the owner when the last one went.
    void shoot();
    void setAutoFire(bool on) { m_autoFire = on; }
    // Only a gun with ammunition left takes more.
    void addAmmo(std::int32_t ammo);
    void setVisible(bool visible) { m_visible = visible; }
    void setTransfrom(const kTransform& transform) { m_transform = transform; }
    void setUnlimitedAmmo(bool on) { m_unlimitedAmmo = on; }
    // A pickup of the gun's pickup name at at, told the ammunition left;
    // null for a built-in gun or when none can be made.
    kGameObject* spawnPickup(kGameObjectManager& manager, const kTransform& at) const;
    bool getProjectileNodeTransform(kTransform& out) const;

    const kTransform& getTransform() const { return m_transform; }
    const aRangedWeaponData& getData() const { return *m_data; }
    const ktArray<kToken>& getProjectiles() const { return m_data->getProjectiles(); }
    bool isVisible() const { return m_visible; }
    bool isRapidFire() const { return m_data->isRapidFire(); }
    bool canRunAndFire() const { return m_data->canRunAndFire(); }
    bool isCooldownComplete() const { return m_coolDown <= 0.0f; }
    bool hasAmmo() const { return m_ammo != 0; }
    std::int32_t getCurrentAmmo() const { return m_ammo; }
    float getKickBackSpeedScale() const { return m_data->getKickBackSpeedScale(); }
    float getKickBackDurationFactor() const { return m_data->getKickBackDurationFactor(); }
    bool isAutoFiring() const { return m_autoFire; }
    bool hasUnlimitedAmmo() const { return m_unlimitedAmmo; }
    const kGameObjectArchetype* getPickupArchetype() const { return m_pickupArchetype; }
    const kToken& getPickupName() const { return m_pickupName; }

private:
    const kGameObjectArchetype* m_pickupArchetype = nullptr;
    kToken m_pickupName;
    const aRangedWeaponData* m_data = nullptr;
    aiRangedWeaponOwner* m_owner = nullptr;
    kTransform m_transform;
    std::int32_t m_ammo = 0;
    float m_coolDown = 0.0f;
    bool m_visible = false;
    bool m_autoFire = false;
    bool m_unlimitedAmmo = false;
};
