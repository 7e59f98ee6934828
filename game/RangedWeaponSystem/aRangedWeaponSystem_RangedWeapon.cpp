#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeapon.h"

#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponOwner.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponPickupInterface.h"

aRangedWeapon::aRangedWeapon(const kGameObjectArchetype& pickupArchetype, const kToken& pickupName)
    : m_pickupArchetype(&pickupArchetype), m_pickupName(pickupName)
{
    m_pickupArchetype->load();
}

aRangedWeapon::~aRangedWeapon()
{
    if (m_pickupArchetype)
        m_pickupArchetype->deload();
}

bool aRangedWeapon::initialise(std::int32_t ammo, const kTransform& at, const aRangedWeaponData& data,
                               aiRangedWeaponOwner& owner, kWorld&, const kToken&)
{
    m_data = &data;
    m_owner = &owner;
    m_transform = at;
    m_ammo = ammo < MAXIMUM_AMMO ? ammo : MAXIMUM_AMMO;
    m_coolDown = 0.0f;
    m_visible = false;
    return true;
}

void aRangedWeapon::tick(float seconds)
{
    if (m_coolDown > 0.0f)
    {
        m_coolDown -= seconds;
        if (m_coolDown <= 0.0f)
            m_owner->rangedWeaponCoolDownStateModified();
    }
}

void aRangedWeapon::shoot()
{
    if (m_coolDown > 0.0f)
        return;
    if (m_data->getCoolDownTime() != 0.0f)
    {
        m_coolDown = m_data->getCoolDownTime();
        m_owner->rangedWeaponCoolDownStateModified();
    }
    if (m_ammo == 0)
        return;
    if (m_ammo > 0 && !m_unlimitedAmmo)
        --m_ammo;
    if (m_ammo == 0)
        m_owner->rangedWeaponAmmoSpent();
}

void aRangedWeapon::addAmmo(std::int32_t ammo)
{
    if (m_ammo <= 0)
        return;
    m_ammo += ammo;
    if (m_ammo > MAXIMUM_AMMO)
        m_ammo = MAXIMUM_AMMO;
}

kGameObject* aRangedWeapon::spawnPickup(kGameObjectManager& manager, const kTransform& at) const
{
    if (!m_pickupArchetype)
        return nullptr;
    kGameObject* pickup = manager.createGameObject(m_pickupName, at);
    if (auto* side =
            internal_query_interface<aiRangedWeaponPickup>(aiRangedWeaponPickup::INTERFACE_NAME, pickup))
        side->updatePickupAmmo(m_ammo);
    return pickup;
}

bool aRangedWeapon::getProjectileNodeTransform(kTransform& out) const
{
    out = kTransform();
    return true;
}
