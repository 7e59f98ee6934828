#pragma once
// The archetype classes of this system that levels name:
// aRangedWeaponPickupArchetype, the kind of a gun lying in the level: the
// gun it gives (whose projectile kinds load with it), its action box and
// prompt, and its model. Its record's own name is the pickup a holder drops
// the gun as again. Registered by class name in the archetype factories.
#include "engine/Foundation/kFoundation_Token.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "game/ActionableSystem/aActionableSystem_ActionableComponent.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponData.h"

class kPropElement;

class aRangedWeaponPickupArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static const char* const ERROR_MESH;
    static const char* const ERROR_NOT_ACTIONABLE;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override;
    void onDeload() const override;

    const kToken& getPickupName() const { return m_pickupName; }
    const aRangedWeaponData& getWeaponData() const { return m_weaponData; }
    const aActionableArchetypeComponent& getActionableData() const { return m_actionable; }
    kPropElement* getPropElement() const { return m_model; }

private:
    kToken m_pickupName;
    aRangedWeaponData m_weaponData;
    aActionableArchetypeComponent m_actionable;
    kPropElement* m_model = nullptr;
};

void registerFactory_aRangedWeaponPickupArchetype();
