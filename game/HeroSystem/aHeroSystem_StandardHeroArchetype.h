#pragma once
// aStandardHeroArchetype: the hero type with weapons: on top of the hero
// base's data, the auto-aim settings, the melee weapon's props and state
// machine, the bone that carries the ranged weapon, the cue of a weapon
// pickup and, when the type has one, the data of its default ranged weapon.
#include "engine/Foundation/kFoundation_Token.h"
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponentFoundation.h"
#include "game/HeroSystem/aHeroSystem_HeroBaseArchetype.h"
#include "game/HeroSystem/aHeroSystem_PoweredWeaponFoundation.h"

class aRangedWeaponData;

class aStandardHeroArchetype : public aHeroBaseArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static const kToken DDFVALUE_DEFAULT_RANGED_WEAPON;
    static const char* const RANGED_WEAPON_DATA_ALLOCATION_ERROR;

    aStandardHeroArchetype() = default;
    ~aStandardHeroArchetype() override;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    // The hero base's data, the auto-aim settings, then the six items in
    // order; the first failure stops it with its text.
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override;
    void onDeload() const override;

    const aAutoAimComponentFoundation& getAutoAimFoundation() const { return m_autoAimFoundation; }
    const aPoweredWeaponFoundation& getPoweredWeaponFoundation() const { return m_poweredWeaponFoundation; }
    const kToken& getRangedWeaponInstanceBoneName() const { return m_rangedWeaponBoneName; }
    const kToken& getMeleeWeaponInstanceBoneName(std::int32_t prop) const
    {
        return m_poweredWeaponFoundation.getPropElementBoneName(prop);
    }
    const kToken& getPickupSoundCueName() const { return m_pickupSoundCueName; }
    // Null for a type without a default ranged weapon.
    const aRangedWeaponData* getDefaultRangedWeaponData() const { return m_defaultRangedWeaponData; }

private:
    aAutoAimComponentFoundation m_autoAimFoundation;
    aPoweredWeaponFoundation m_poweredWeaponFoundation;
    kToken m_rangedWeaponBoneName;
    kToken m_pickupSoundCueName;
    aRangedWeaponData* m_defaultRangedWeaponData = nullptr;
};
